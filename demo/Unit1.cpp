// The demonstration form (see Unit1.h). The constructor builds the controls in
// their tab order, assigns the grid's stored properties through the same setters
// a program would use at run time, wires the handlers and then runs FormCreate,
// as the form's OnCreate runs after its parts exist.
#include "demo/Unit1.h"
#include "demo/SheetFileButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <exception>

#include "expr/DemoFunctions.h"
#include "expr/Expr.h"
#include "grid/TavoGrid.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"
#include "platform/runtime/Encoding.h"

namespace tavo::demo {

namespace {

// Tahoma 8 pt, or the nearest installed face; the Chinese captions come from the
// system's Chinese sans face, which Tahoma and its stand-ins do not cover.
QFont FormFont(int DpiY) {
    QFont f;
    f.setFamilies({"Tahoma", "DejaVu Sans", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "AR PL UMing CN"});
    // Points to pixels as the grid's own fonts do (MulDiv(8, 96, 72) = 11 pixels at 96 dpi).
    f.setPixelSize(std::max(1, (8 * (DpiY > 0 ? DpiY : 96) + 36) / 72));
    return f;
}

QLabel* MakeLabel(QWidget* Form, const char* Caption, QRect Bounds) {
    auto* label = new QLabel(QString::fromUtf8(Caption), Form);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels size themselves to their caption, keeping their top-left corner.
    const QSize hint = label->sizeHint();
    Bounds.setWidth(std::max(Bounds.width(), hint.width()));
    Bounds.setHeight(std::max(Bounds.height(), hint.height()));
    label->setGeometry(Bounds);
    return label;
}

QLineEdit* MakeEdit(QWidget* Form, const char* Text, QRect Bounds) {
    auto* edit = new QLineEdit(QString::fromUtf8(Text), Form);
    edit->setGeometry(Bounds);
    edit->setCursorPosition(0);
    return edit;
}

QPushButton* MakeButton(QWidget* Form, const char* Caption, QRect Bounds) {
    auto* button = new QPushButton(QString::fromUtf8(Caption), Form);
    button->setGeometry(Bounds);
    button->setAutoDefault(false);
    return button;
}

std::string ToUtf8(const QString& S) { return S.toStdString(); }

}  // namespace

double FormulaFunction(std::string_view Name, std::string_view Args) { return DemoFunction(Name, Args); }

void RunHandler(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (const std::exception& e) {
        if (qt::QtPlatform* platform = qt::Current()) {
            platform->HandleException(e);
            return;
        }
        throw;
    }
}

TForm1::TForm1(QWidget* Parent) : QWidget(Parent) {
    setWindowTitle("Form1");
    setFixedSize(723, 382);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, qt::ToQColor(clBtnFace));
    setPalette(face);
    setFont(FormFont(logicalDpiY()));

    Label1 = MakeLabel(this, "演示单元格1,1", {552, 8, 76, 13});
    Label2 = MakeLabel(this, "onBeforeSetEditText得到修改历史", {32, 248, 172, 13});

    // The grid as stored with the form; everything else keeps its default.
    tavoGrid1_ = std::make_unique<TTavoGrid>(nullptr);
    TTavoGrid& grid = *tavoGrid1_;
    grid.Name = "TavoGrid1";
    grid.SetBounds(32, 8, 505, 225);
    grid.SetclickToEdit(true);
    grid.SetAlwaysDrawFocus(true);
    grid.SetUndoLimit(100);  // Ctrl+Z / Ctrl+Y undo and redo the last hundred actions
    grid.SetCtl3D(false);
    grid.SetDefaultRowHeight(40);
    grid.SetOptions(OptionBit(goFixedVertLine) | OptionBit(goFixedHorzLine) | OptionBit(goVertLine) |
                    OptionBit(goHorzLine) | OptionBit(goEditing));
    grid.SetHighLightColor(clBlue);
    grid.SetClearForeTextOnly(false);
    // Copy and paste with other spreadsheets and text programs as well.
    grid.SetExternalClipboard(true);
    grid.onBeforeSetEditText = [this](TObject* Sender, int32_t ACol, int32_t ARow, TText& Value) {
        TavoGrid1BeforeSetEditText(Sender, ACol, ARow, Value);
    };
    qt::SetParentWidget(grid, this);

    edit1 = MakeEdit(this, "测试数据A", {576, 40, 121, 21});
    Button1 = MakeButton(this, "取得后端数据", {576, 89, 91, 33});
    Button2 = MakeButton(this, "取得前端数据", {576, 128, 91, 33});
    Edit2 = MakeEdit(this, "测试后端数据", {576, 192, 121, 21});
    Button3 = MakeButton(this, "设置后端数据", {576, 232, 91, 33});
    Button4 = MakeButton(this, "设置前端数据", {576, 271, 91, 33});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(32, 277, 505, 97);
    Memo1->setPlainText("Memo1");
    Button5 = MakeButton(this, "公式解析", {576, 318, 75, 25});

    const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
        {Button1, &TForm1::Button1Click}, {Button2, &TForm1::Button2Click}, {Button3, &TForm1::Button3Click},
        {Button4, &TForm1::Button4Click}, {Button5, &TForm1::Button5Click}};
    for (const auto& [button, handler] : clicks)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { RunHandler([&] { (this->*handler)(); }); });

    // The grid comes first in the tab order, so it holds the focus when the form opens.
    if (QWidget* w = qt::WidgetOf(grid)) {
        setTabOrder(w, edit1);
        w->setFocus();
    }

    FormCreate();
}

// The grid's window is a child of the form: the grid goes first, taking its window with it.
TForm1::~TForm1() { tavoGrid1_.reset(); }

void TForm1::FormCreate() { tavoGrid1_->SetCurrentCol(2); }

void TForm1::Button1Click() { edit1->setText(QString::fromUtf8(tavoGrid1_->GetCellInfo(1, 1).BackText.view())); }

void TForm1::Button2Click() { edit1->setText(QString::fromUtf8(tavoGrid1_->GetCellInfo(1, 1).ForeText.view())); }

void TForm1::Button3Click() {
    tavoGrid1_->GetCellInfo(1, 1).BackText = ToUtf8(Edit2->text());
    tavoGrid1_->Invalidate();
    tavoGrid1_->Update();
}

void TForm1::Button4Click() {
    tavoGrid1_->GetCellInfo(1, 1).ForeText = ToUtf8(Edit2->text());
    tavoGrid1_->Invalidate();
    tavoGrid1_->Update();
}

void TForm1::Button5Click() {
    TCellInfo& cell = tavoGrid1_->GetCellInfo(2, 2);
    cell.BackText = SampleFormula;
    // The cell shows its back text when ShowForeText is off: let it show the formula.
    tavoGrid1_->RepaintRange({2, 2, 2, 2});

    TYacc yacc;
    TLex lex;
    yacc.Lexer = &lex;
    lex.SetInputText(Utf8ToUtf16(cell.BackText + ";"));
    yacc.FunctionHandler = FormulaFunction;
    if (yacc.Parse() != 0) return;
    std::string entry = "公式";
    entry.append(cell.BackText.view()).append("\r\n").append("计算结果:").append(Utf16ToUtf8(lex.OutputText()));
    AddMemoLine(entry);
}

void TForm1::TavoGrid1BeforeSetEditText(TObject*, int32_t ACol, int32_t ARow, TText& Value) {
    std::string line(tavoGrid1_->GetCellInfo(ACol, ARow).ForeText.view());
    line.append(" ==> ").append(Value.view());
    AddMemoLine(line);
}

void TForm1::AddMemoLine(std::string_view Line) {
    QString text = QString::fromUtf8(Line.data(), static_cast<qsizetype>(Line.size()));
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    Memo1->appendPlainText(text);
}

std::vector<std::string> TForm1::MemoLines() const {
    std::vector<std::string> lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines.push_back(ToUtf8(b.text()));
    return lines;
}

std::unique_ptr<TForm1> CreateForm1() {
    auto form = std::make_unique<TForm1>();
    AddSheetFileButtons(*form);  // 打开 / 保存 and file drop (SheetFileButtons.cpp)
    return form;
}

}  // namespace tavo::demo
