// Opening and saving sheet files from the demonstration form: two buttons, 打开
// (open) and 保存 (save), in a row under the form's own buttons, and a file dropped
// on the window opens it. The kinds are those of files/SheetFiles.h, by extension.
#pragma once

#include <QString>

class QMimeData;

namespace tavo::demo {

class TForm1;

// Adds the buttons (BtnOpen, BtnSave) and the drop handling to Form.
void AddSheetFileButtons(TForm1& Form);
// Opens Path into the form's grid: an error or a report of what was left out is
// shown in a message box; the grid is unchanged when the file is refused.
void OpenSheetFile(TForm1& Form, const QString& Path);
// What a drop on the window does: one local sheet file is opened (true); any
// other data is not taken (false).
bool OpenDroppedFile(TForm1& Form, const QMimeData* Data);
// Saves the form's grid to Path (a name without an extension gets .tavogrid).
void SaveSheetFile(TForm1& Form, const QString& Path);

}  // namespace tavo::demo
