// The demonstration form's printing commands: a second row of buttons under the
// form's own controls (页面设置, 打印预览, 打印), and printing the grid to a PDF file
// for the --print-pdf option.
#pragma once

#include <string>

namespace tavo::demo {

class TForm1;

// Adds the row of printing buttons below the form (which grows by its height) and
// gives the grid's pages a footer with the page number and count.
void AddPrintCommands(TForm1& Form);
// Prints the form's grid to Path; the error's message, or empty on success.
std::string PrintFormToPdf(TForm1& Form, const std::string& Path);
// Fills the grid with a small report (titles, a fixed header row, sixty rows, a
// footer), opens the print preview and saves its picture to Path; false when the
// picture could not be taken or written.
bool SavePreviewScreenshot(TForm1& Form, const std::string& Path);

}  // namespace tavo::demo
