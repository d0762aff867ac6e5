// The Qt view of the cell format dialog: a QDialog "单元格格式" whose widgets sit at
// the form's design-time pixels and mirror the state of a TFormCellProp. Every user
// action calls the matching operation of the logic and then copies the whole state
// back into the widgets (Refresh), so the logic alone decides what a control shows:
// the character filter of the edits, the grey state of the check boxes, the hidden
// colour panels. Registered with the Qt platform as the view of "TFormCellProp".
//
// Each widget carries the control's name as its objectName (tests and hosts find
// them by it).
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <functional>

#include "cellprop/CellProp.h"
#include "cellprop/qt/CellPropView.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtReport.h"

namespace tavo::qt {

namespace {

// Builds a four-page dialog and ties its widgets to the controls of one TFormCellProp. Small
// factory methods create each kind of widget, connect its user signal to a form operation and
// store the widget beside its control's address; Refresh walks these pairs to bring the screen
// back in line after an action. Refresh uses the memo, the panels and the preview without null
// checks, so all pages must be built before its first call. The form is not owned and has to
// outlive the dialog. It can be run modally through the registered function or created by a
// caller.
QFont PixelFont(const char* Name, int Pixels) {
    QFont f(QString::fromUtf8(Name));
    f.setPixelSize(Pixels);
    return f;
}

// A colour panel: a raised frame filled with the colour.
void PaintPanel(QFrame& Panel, TColor Color) {
    // A child widget does not paint its own background by default, so without this the palette
    // colour set below would not show.
    Panel.setAutoFillBackground(true);
    QPalette p = Panel.palette();
    p.setColor(QPalette::Window, ToQColor(Color));
    Panel.setPalette(p);
}

class CellPropDialog : public QDialog {
public:
    // The active window becomes the parent; when there is none the pointer is null and the dialog
    // stands alone.
    explicit CellPropDialog(TFormCellProp& Form) : QDialog(QApplication::activeWindow()), form_(Form) {
        setObjectName("FormCellProp");
        setWindowTitle(ToQString(form_.Caption));
        // No layout is used and the widgets sit at fixed pixels, so the size is fixed too. It must
        // be set before the centring below, which reads rect().
        setFixedSize(441, 341);
        setFont(PixelFont("宋体", 12));
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());

        pages_ = new QTabWidget(this);
        pages_->setObjectName("PageCtlCellProp");
        pages_->setGeometry(8, 8, 425, 297);
        // Ctrl+Tab and Ctrl+Shift+Tab turn the pages; the tab bar is read by this name.
        pages_->tabBar()->setAccessibleName(QString::fromUtf8("页面"));
        // The pages are added in index order, because the same number picks the caption and is
        // stored as ActivePage.
        BuildTypePage(AddPage("TabSheetCellType", 0));
        BuildAlignPage(AddPage("TabSheetAlign", 1));
        BuildFontPage(AddPage("TabSheetFont", 2));
        BuildOthersPage(AddPage("TabSheetOthers", 3));
        // Connected only after the pages exist: adding the first tab already emits
        // currentChanged(0), which would overwrite ActivePage before Refresh has shown it.
        connect(pages_, &QTabWidget::currentChanged, this, [this](int i) { form_.ActivePage = i; });

        auto* ok = new QPushButton(QString::fromUtf8("确定(&Y)"), this);
        ok->setObjectName("BtnOk");
        ok->setGeometry(256, 312, 75, 25);
        // Makes Enter in a one-line edit press OK.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
        auto* cancel = new QPushButton(QString::fromUtf8("取消(&N)"), this);
        cancel->setObjectName("BtnCancel");
        cancel->setGeometry(352, 312, 75, 25);
        connect(cancel, &QPushButton::clicked, this, [this] {
            form_.BtnCancelClick();
            done(form_.ModalResult);
        });
        // Needs all pages, since it searches the finished widget tree for labels and their
        // buddies.
        NameByLabels();
        Refresh();
    }

    // The widgets outlive this class's part of the object (QWidget deletes them) and
    // may still signal while they go (a list clearing its current row): cut them off.
    ~CellPropDialog() override {
        // The handlers were connected with the dialog as context object, so disconnecting by that
        // receiver finds them all, lambdas included.
        for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    }

private:
    QWidget* AddPage(const char* Name, int Index) {
        auto* page = new QWidget;
        page->setObjectName(Name);
        pages_->addTab(page, ToQString(form_.PageCaptions[static_cast<size_t>(Index)]));
        return page;
    }

    // A control a label stands by (its buddy) is read by the label's caption without
    // its accelerator; item views do not look for their label, so each is told it.
    void NameByLabels() {
        for (QLabel* l : findChildren<QLabel*>()) {
            QWidget* b = l->buddy();
            // A name given explicitly wins, as with the colour buttons; labels without a buddy are
            // plain headings.
            if (!b || !b->accessibleName().isEmpty()) continue;
            QString name = l->text();
            // The bracketed accelerator goes first: "字体名(&F)" becomes "字体名". Removing the bare
            // ampersand first would leave "(F)" behind, which the pattern no longer matches.
            name.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
            b->setAccessibleName(name.trimmed());
        }
    }

    QLabel* Label(QWidget* Page, const std::string& Text, int X, int Y, const char* Name = nullptr) {
        auto* l = new QLabel(ToQString(Text), Page);
        if (Name) l->setObjectName(Name);
        l->move(X, Y);
        // Without a layout nothing else fits the label to its text.
        l->adjustSize();
        return l;
    }

    void Check(QWidget* Page, TCheckBoxControl& Box, const char* Name, int X, int Y) {
        auto* b = new QCheckBox(ToQString(Box.Caption), Page);
        b->setObjectName(Name);
        b->adjustSize();
        b->setGeometry(X, Y, b->width(), 17);
        // The signal clicked comes from the user and not from setCheckState, so Refresh cannot
        // trigger it. Qt has already advanced the box by then, and for three states in its own
        // order (unchecked, partial, checked); Refresh replaces that with the state the form
        // chose.
        connect(b, &QCheckBox::clicked, this, [this, &Box] {
            form_.CheckBoxClick(Box);
            Refresh();
        });
        checks_.push_back({b, &Box});
    }

    // Click is a form member function wrapped in std::function, which is why the form is passed as
    // its first argument.
    QListWidget* List(QWidget* Page, TListControl& L, const char* Name, QRect At,
                      std::function<void(TFormCellProp&, int32_t)> Click) {
        auto* w = new QListWidget(Page);
        w->setObjectName(Name);
        w->setGeometry(At);
        // Lets the view measure one item for all, which matters for a long font list; it holds
        // because each item gets the same size hint below.
        w->setUniformItemSizes(true);
        for (const std::string& item : L.Items) {
            auto* i = new QListWidgetItem(ToQString(item), w);
            i->setSizeHint(QSize(0, 12));
        }
        connect(w, &QListWidget::currentRowChanged, this, [this, Click = std::move(Click)](int row) {
            // Unlike clicked or textEdited, currentRowChanged also fires when code moves the row.
            // Without this test, Refresh could feed its own changes back into the form as clicks.
            if (refreshing_) return;
            Click(form_, row);
            Refresh();
        });
        lists_.push_back({w, &L});
        return w;
    }

    QComboBox* Combo(QWidget* Page, TListControl& L, const char* Name, int X, int Y, int Width,
               std::function<void(TFormCellProp&, int32_t)> Change) {
        auto* c = new QComboBox(Page);
        c->setObjectName(Name);
        c->setGeometry(X, Y, Width, 20);
        for (const std::string& item : L.Items) c->addItem(ToQString(item));
        // The signal activated reports a choice by the user, not setCurrentIndex, so no guard
        // against Refresh is needed here.
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, c, &L, Change = std::move(Change)](int i) {
            // Without a handler the index goes straight into the control, which is enough for the
            // pen style because no other control depends on it.
            if (Change) Change(form_, i);
            else L.ItemIndex = i;
            (void)c;
            Refresh();
        });
        combos_.push_back({c, &L});
        return c;
    }

    QLineEdit* Edit(QWidget* Page, TCellPropEdit Which, const char* Name, int X, int Y, int Width) {
        auto* e = new QLineEdit(Page);
        e->setObjectName(Name);
        e->setGeometry(X, Y, Width, 20);
        // The signal textEdited is not sent for setText, so Refresh can put a corrected text into
        // the edit without starting another round.
        connect(e, &QLineEdit::textEdited, this, [this, Which](const QString& Text) {
            form_.EditChange(Which, Text.toStdString());
            Refresh();
        });
        // The pair points to the form's own control, the same one EditChange modifies.
        edits_.push_back({e, &form_.Edit(Which)});
        return e;
    }

    QFrame* Panel(QWidget* Page, const char* Name, QRect At) {
        auto* p = new QFrame(Page);
        p->setObjectName(Name);
        p->setGeometry(At);
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return p;
    }

    QPushButton* ColorButton(QWidget* Page, const char* Name, QRect At, const TColorPanel& Current,
                             std::function<void(TFormCellProp&, TColor)> Chosen) {
        auto* b = new QPushButton(QString::fromUtf8("…"), Page);
        b->setObjectName(Name);
        b->setGeometry(At);
        // Current is captured by reference, so the colour dialog opens with the panel's colour at
        // the time of the click, not the one from when the page was built.
        connect(b, &QPushButton::clicked, this, [this, &Current, Chosen = std::move(Chosen)] {
            const QColor c = QColorDialog::getColor(ToQColor(Current.Color), this);
            // An invalid colour means the user cancelled; the form stays untouched, and an
            // undetermined colour stays undetermined.
            if (!c.isValid()) return;
            // TColor keeps red in the lowest byte, then green, then blue: red 255, green 128, blue
            // 0 gives 255 + 128 * 256 = 33023.
            Chosen(form_, static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
            Refresh();
        });
        return b;
    }

    void BuildTypePage(QWidget* p) {
        // Every label names the control it stands by (its buddy), which is what a screen
        // reader reads for that control; the number edits follow the captions' order.
        Label(p, "单元格类型", 16, 16, "LabelCellType")
            ->setBuddy(List(p, form_.LbxCellType, "LbxCellType", {16, 40, 121, 81}, &TFormCellProp::LbxCellTypeClick));
        QLabel* example = Label(p, "示例", 160, 16, "LabelExample1");
        memo_ = new QPlainTextEdit(p);
        example->setBuddy(memo_);
        memo_->setObjectName("MemoExample1");
        memo_->setGeometry(160, 40, 241, 81);
        memo_->setReadOnly(true);
        memo_->setTabChangesFocus(true);  // Tab leaves the sample texts, as in every other control
        // Starts empty; Refresh fills it with the description of the selected type.
        intro_ = Label(p, "", 16, 240, "LabelIntro1");
        // These labels are kept in an array because Refresh must show and hide them itself, while
        // the edits and check boxes beside them carry their own Visible.
        numberLabels_[0] = Label(p, form_.LabelMaxLength.Caption, 16, 136, "LabelMaxLength");
        numberLabels_[0]->setBuddy(Edit(p, edMaxLength, "EditMaxLength", 176, 133, 65));
        numberLabels_[1] = Label(p, form_.LabelIntLength.Caption, 88, 160, "LabelIntLength");
        numberLabels_[1]->setBuddy(Edit(p, edIntLength, "EditIntLength", 176, 157, 65));
        numberLabels_[2] = Label(p, form_.LabelDecLength.Caption, 88, 184, "LabelDecLength");
        numberLabels_[2]->setBuddy(Edit(p, edDecLength, "EditDecLength", 176, 181, 65));
        Check(p, form_.ChkBoxAllowNeg, "ChkBoxAllowNeg", 248, 136);
        Check(p, form_.ChkBoxThousandSep, "ChkBoxThousandSep", 248, 160);
        Check(p, form_.ChkBoxTrailingZero, "ChkBoxTrailingZero", 248, 184);
        Check(p, form_.ChkBoxZeroNull, "ChkBoxZeroNull", 248, 208);
    }

    // Choosing one direction may set the other in the form, and the Refresh after each choice
    // brings that to the second combo.
    void BuildAlignPage(QWidget* p) {
        Label(p, "文本对齐", 16, 16);
        Label(p, "水平对齐", 64, 40)
            ->setBuddy(Combo(p, form_.CbxHAlign, "CbxHAlign", 64, 56, 145, &TFormCellProp::CbxHAlignChange));
        Label(p, "垂直对齐", 64, 96)
            ->setBuddy(Combo(p, form_.CbxVAlign, "CbxVAlign", 64, 112, 145, &TFormCellProp::CbxVAlignChange));
        Label(p, "文本控制", 16, 144);
        Check(p, form_.ChkBoxAutoWordBreak, "ChkBoxAutoWordBreak", 64, 168);
        Check(p, form_.ChkBoxMerge, "ChkBoxMerge", 64, 192);
    }

    void BuildFontPage(QWidget* p) {
        // The captions' accelerators ("&F") move the focus to the control they name.
        Label(p, "字体名(&F)", 16, 8)->setBuddy(
            List(p, form_.LbxFontName, "LbxFontName", {16, 24, 193, 97}, &TFormCellProp::LbxFontNameClick));
        Label(p, "字形(&O)", 216, 8)->setBuddy(
            List(p, form_.LbxFontStyle, "LbxFontStyle", {216, 24, 105, 97}, &TFormCellProp::LbxFontStyleClick));
        QLabel* size = Label(p, "字号(&S)", 328, 8);
        Edit(p, edFontSize, "EditFontSize", 328, 24, 73);
        // Takes the pair that the Edit call just above appended. Another Edit call in between
        // would tie the label to the wrong field.
        size->setBuddy(edits_.back().first);
        // The size label already belongs to the edit, so the list is given a name of its own.
        List(p, form_.LbxFontSize, "LbxFontSize", {328, 48, 73, 73}, &TFormCellProp::LbxFontSizeClick)
            ->setAccessibleName(QString::fromUtf8("字号列表"));
        Check(p, form_.ChkBoxUnderLine, "ChkBoxUnderLine", 216, 128);
        QLabel* color = Label(p, "字体颜色(&C)", 16, 128);
        fontColor_ = Panel(p, "PanelFontColor", {16, 144, 73, 25});
        fontColor_->setAccessibleName(QString::fromUtf8("字体颜色"));
        QPushButton* chooseFont = ColorButton(p, "BtnSetFontColor", {96, 144, 25, 25}, form_.PanelFontColor,
                                              &TFormCellProp::FontColorChosen);
        chooseFont->setAccessibleName(QString::fromUtf8("选择字体颜色"));
        // The button is the buddy, not the colour panel, because a plain frame takes no keyboard
        // focus and the accelerator needs a target that does.
        color->setBuddy(chooseFont);
        auto* group = new QGroupBox(QString::fromUtf8("预览"), p);
        group->setGeometry(16, 176, 385, 89);
        auto* shadow = new QFrame(group);
        // Same size as the preview but 4 pixels further right and down, and created first so that
        // it lies underneath: only a strip at the right and bottom edges shows, as a shadow.
        shadow->setGeometry(12, 20, 361, 61);
        PaintPanel(*shadow, clBlack);
        preview_ = new QLabel(QString::fromUtf8("中文字体 English"), group);
        preview_->setObjectName("PanelFontPreview1");
        preview_->setAccessibleName(QString::fromUtf8("预览"));
        preview_->setGeometry(8, 16, 361, 61);
        preview_->setAlignment(Qt::AlignCenter);
        PaintPanel(*preview_, clWhite);
    }

    void BuildOthersPage(QWidget* p) {
        Label(p, "边框风格", 24, 24);
        Check(p, form_.ChkBoxDrawLeft, "ChkBoxDrawLeft", 48, 48);
        Check(p, form_.ChkBoxDrawRight, "ChkBoxDrawRight", 48, 72);
        Check(p, form_.ChkBoxDrawTop, "ChkBoxDrawTop", 48, 96);
        Check(p, form_.ChkBoxDrawBottom, "ChkBoxDrawBottom", 48, 120);
        Label(p, "边框线宽", 232, 40)->setBuddy(Edit(p, edFrameSize, "EditFrameSize", 232, 64, 65));
        Label(p, "点宽", 304, 67);
        Label(p, "边框线型", 232, 88)->setBuddy(Combo(p, form_.CbxPenStyle, "CbxPenStyle", 232, 112, 121, nullptr));
        QLabel* back = Label(p, "背景颜色", 24, 168);
        backColor_ = Panel(p, "PanelBackColor", {24, 192, 73, 25});
        backColor_->setAccessibleName(QString::fromUtf8("背景颜色"));
        QPushButton* chooseBack = ColorButton(p, "BtnSetBackColor", {104, 192, 25, 25}, form_.PanelBackColor,
                                              &TFormCellProp::BackColorChosen);
        chooseBack->setAccessibleName(QString::fromUtf8("选择背景颜色"));
        back->setBuddy(chooseBack);
        Label(p, "单元格只读属性", 232, 168);
        Check(p, form_.ChkBoxReadOnly, "ChkBoxReadOnly", 232, 192);
    }

    // Copies the logic's state into every widget, with the widgets' own signals quiet.
    void Refresh() {
        refreshing_ = true;
        // This one may emit currentChanged, which merely stores the same page number in ActivePage
        // again.
        pages_->setCurrentIndex(form_.ActivePage);
        for (auto& [w, l] : lists_) {
            const QSignalBlocker quiet(w);
            w->setCurrentRow(l->ItemIndex);
            // Qt keeps the current row and the selection apart, and an undetermined list must show
            // neither.
            if (l->ItemIndex < 0) w->clearSelection();
        }
        for (auto& [c, l] : combos_) {
            const QSignalBlocker quiet(c);
            // An index of -1 leaves the combo blank, which is how an undetermined choice appears.
            c->setCurrentIndex(l->ItemIndex);
        }
        for (auto& [e, state] : edits_) {
            const QString text = ToQString(state->Text);
            // Rewriting an unchanged text would needlessly move the cursor to the end. When the
            // form did correct it, the old position is cut to the new length: "2555" with the
            // cursor at 4 becomes "255" with the cursor at 3.
            if (e->text() != text) {
                const int cursor = e->cursorPosition();
                e->setText(text);
                e->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
            }
            e->setVisible(state->Visible);
        }
        for (auto& [b, state] : checks_) {
            const QSignalBlocker quiet(b);
            // The third state is offered only where the form allows it, that is, where the
            // selected cells disagreed.
            b->setTristate(state->AllowGrayed);
            b->setCheckState(state->State == cbChecked   ? Qt::Checked
                             : state->State == cbGrayed ? Qt::PartiallyChecked
                                                        : Qt::Unchecked);
            b->setVisible(state->Visible);
        }
        QStringList lines;
        for (const std::string& line : form_.MemoExample1) lines << ToQString(line);
        memo_->setPlainText(lines.join('\n'));
        intro_->setText(ToQString(form_.LabelIntro1.Caption));
        // The descriptions differ in length, so the label is fitted again after each change.
        intro_->adjustSize();
        for (QLabel* l : numberLabels_) l->setVisible(form_.NumberControlsVisible());
        PaintPanel(*fontColor_, form_.PanelFontColor.Color);
        fontColor_->setVisible(form_.PanelFontColor.Visible);
        PaintPanel(*backColor_, form_.PanelBackColor.Color);
        backColor_->setVisible(form_.PanelBackColor.Visible);
        TFont font;
        font.Name = form_.PreviewFont.Name;
        // The form's size can be zero or negative while the user types, so the font gets at least
        // 1.
        font.Size = std::max(form_.PreviewFont.Size, 1);
        font.Style = form_.PreviewFont.Style;
        preview_->setFont(ToQFont(font, 96));
        // Starts from the label's present palette so that the white background painted when the
        // page was built is kept.
        QPalette palette = preview_->palette();
        palette.setColor(QPalette::WindowText, ToQColor(form_.PreviewFont.Color));
        preview_->setPalette(palette);
        refreshing_ = false;
    }

    void Ok() {
        RunReporting([this] {
            // A false result means an edit holds no valid integer, and the dialog stays open for
            // correction. When BeforeSetCellProp refuses, the result is still true and the dialog
            // closes without writing.
            if (form_.BtnOkClick()) done(form_.ModalResult);
        });
    }

    TFormCellProp& form_;
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* numberLabels_[3] = {};
    QFrame* fontColor_ = nullptr;
    QFrame* backColor_ = nullptr;
    QLabel* preview_ = nullptr;
    // True while Refresh runs; read by the list handlers.
    bool refreshing_ = false;
    // These four vectors own neither side: Qt deletes the widgets with their parents, and the
    // controls belong to the form.
    std::vector<std::pair<QListWidget*, TListControl*>> lists_;
    std::vector<std::pair<QComboBox*, TListControl*>> combos_;
    std::vector<std::pair<QLineEdit*, TEditControl*>> edits_;
    std::vector<std::pair<QCheckBox*, TCheckBoxControl*>> checks_;
};

void RunCellPropDialog(TModalForm& Form) {
    // A form of another class makes this cast throw std::bad_cast, so the function must stay
    // registered under the matching class name.
    auto& form = dynamic_cast<TFormCellProp&>(Form);
    CellPropDialog dialog(form);
    // Blocks until the dialog closes. The outcome is read from the form's ModalResult, not from
    // the return value of exec.
    dialog.exec();
}

// Registered when the program starts; the link option of TavoGrid::Qt keeps this
// unit in every program that links the library (CellPropViewLinked).
[[maybe_unused]] const bool Registered = (RegisterModalFormView("TFormCellProp", RunCellPropDialog), true);

}  // namespace

// The dialog is neither shown nor run here. The caller has to delete it unless an active window
// became its parent, and Form must outlive it.
QDialog* CreateCellPropDialog(TFormCellProp& Form) { return new CellPropDialog(Form); }

}  // namespace tavo::qt

extern "C" {
// A const at namespace scope is local to its unit by default; declaring it extern first gives it
// external linkage, so another unit can refer to the symbol and pull this one into the link.
extern const int tavo_cellprop_qt_view;
const int tavo_cellprop_qt_view = 1;
}
