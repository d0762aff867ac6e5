// The demonstration form: one grid and a few buttons that read and write the
// front and back texts of cell (1, 1), a memo that logs every text handed to the
// grid through onBeforeSetEditText, and a button that stores a formula in cell
// (2, 2) and shows its value computed by the formula evaluator.
//
// Controls are public members named as on the form and placed at their
// design-time positions (client area 723 x 382). The form owns the grid; Qt owns
// the other controls through their parent. Button handlers run through
// RunHandler, so an exception leaving one is shown in the application's error
// box and the program goes on.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Text.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tavo {
class TObject;
class TTavoGrid;
}  // namespace tavo

namespace tavo::demo {

class TForm1 : public QWidget {
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    tavo::TTavoGrid& TavoGrid1() const { return *tavoGrid1_; }

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button5 = nullptr;

    // OnCreate: the focus starts in column 2.
    void FormCreate();
    // edit1 := back text of cell (1, 1).
    void Button1Click();
    // edit1 := front text of cell (1, 1).
    void Button2Click();
    // Back text of cell (1, 1) := Edit2, straight into the record; then a repaint.
    void Button3Click();
    // Front text of cell (1, 1) := Edit2, straight into the record; then a repaint.
    void Button4Click();
    // Evaluates the sample formula of cell (2, 2) and logs it with its result.
    void Button5Click();
    // onBeforeSetEditText: logs "<current front text> ==> <Value>".
    void TavoGrid1BeforeSetEditText(TObject* Sender, int32_t ACol, int32_t ARow, TText& Value);

    // Adds an entry to Memo1; a CR LF (or LF) inside it starts a new line.
    void AddMemoLine(std::string_view Line);
    // The lines Memo1 shows, in order.
    std::vector<std::string> MemoLines() const;

private:
    std::unique_ptr<tavo::TTavoGrid> tavoGrid1_;
};

// The formula cell's sample and the host function the parser calls for names it
// does not know: TESTFUNC squares its argument (StrToFloat; EConvertError when the
// argument text is not one number), every other name gives 0.
inline constexpr const char* SampleFormula = "TESTFUNC(1 + 2 > 3 ? 2 : 3)";
double FormulaFunction(std::string_view Name, std::string_view Args);

// Runs a handler as the application's message loop does: an exception leaving it
// goes to the Qt platform's exception handler (by default a message box with its
// text) instead of through Qt's event loop, which cannot carry it.
void RunHandler(const std::function<void()>& Handler);

// Creates the form (the Qt platform must be in use).
std::unique_ptr<TForm1> CreateForm1();

}  // namespace tavo::demo
