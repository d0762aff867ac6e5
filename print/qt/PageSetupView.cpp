// The Qt view of the page-setup dialog "页面设置": five tabs over the controls of
// a TFormPageSetup. Every widget writes its control when the user changes it, and
// Refresh copies the controls back (after the title list's selection changes the
// item shown); OK runs the logic's validation, which keeps the dialog open with
// its message when a value is refused. Widgets carry the controls' names as their
// objectName. Registered with the Qt platform as the view of "TFormPageSetup".
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtReport.h"
#include "print/PageSetup.h"

namespace tavo::qt {

namespace {

// A QFont carries no colour, so the caller hands over the one to keep.
TItemFont FromQFont(const QFont& F, TColor Color) {
    TItemFont f;
    f.Name = F.family().toStdString();
    // pointSize() is -1 for a font whose size was set in pixels; such a font becomes 9 points.
    f.Size = F.pointSize() > 0 ? F.pointSize() : 9;
    f.Style = (F.bold() ? FontStyleBit(fsBold) : 0) | (F.italic() ? FontStyleBit(fsItalic) : 0) |
              (F.underline() ? FontStyleBit(fsUnderline) : 0) | (F.strikeOut() ? FontStyleBit(fsStrikeOut) : 0);
    f.Color = Color;
    return f;
}

QFont ToQFontOf(const TItemFont& F) { return ToQFont(TFont{F.Name, F.Size, F.Color, F.Style}, 72); }

class PageSetupDialog : public QDialog {
public:
    // Form is held by reference and changed directly as the user edits, and the widgets' handlers
    // keep references to its controls, so it must outlive the dialog.
    explicit PageSetupDialog(TFormPageSetup& Form) : QDialog(QApplication::activeWindow()), form_(Form) {
        setObjectName("FormPageSetup");
        setWindowTitle(ToQString(form_.Caption));
        auto* layout = new QVBoxLayout(this);
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName("PageCtlPageSetup");
        layout->addWidget(tabs_);

        // 页面
        QFormLayout* page = Tab(pspPage);
        auto* portrait = new QRadioButton("纵向");
        portrait->setObjectName("RbtnPortrait");
        auto* landscape = Radio("RbtnLandscape", "横向", form_.RbtnLandscape);
        page->addRow("方向", Row({portrait, landscape}));
        // Portrait has no field or handler of its own. The two buttons share a parent, so Qt makes
        // them exclusive: choosing portrait unchecks landscape, whose handler then stores false.
        // For display, the getter returns the opposite of that field.
        radios_.push_back({portrait, [this] { return !form_.RbtnLandscape; }});
        page->addRow("纸张", Combo("CbxPaper", form_.CbxPaper));
        auto* scale = new QRadioButton("缩放比例(%)");
        scale->setObjectName("RbtnScale");
        radios_.push_back({scale, [this] { return !form_.RbtnFitToPages; }});
        page->addRow(Row({scale, Edit("SEditScale", form_.SEditScale)}));
        page->addRow(Row({Radio("RbtnFitToPages", "调整为(页宽 x 页高)", form_.RbtnFitToPages),
                          Edit("SEditPagesWide", form_.SEditPagesWide), Edit("SEditPagesTall", form_.SEditPagesTall)}));
        page->addRow(Check("ChkBoxPrintSelection", form_.ChkBoxPrintSelection));
        page->addRow(Row({Check("ChkBoxAllPages", form_.ChkBoxAllPages), new QLabel("起始页"),
                          Edit("SEditFirstPage", form_.SEditFirstPage), new QLabel("终止页"),
                          Edit("SEditLastPage", form_.SEditLastPage)}));
        // 页边距
        QFormLayout* margins = Tab(pspMargins);
        margins->addRow("左(毫米)", Edit("SEditLMargin", form_.SEditLMargin));
        margins->addRow("上(毫米)", Edit("SEditTMargin", form_.SEditTMargin));
        margins->addRow("右(毫米)", Edit("SEditRMargin", form_.SEditRMargin));
        margins->addRow("下(毫米)", Edit("SEditBMargin", form_.SEditBMargin));
        margins->addRow("居中方式", Row({Check("ChkBoxCenterH", form_.ChkBoxCenterH), Check("ChkBoxCenterV", form_.ChkBoxCenterV)}));
        // 页眉页脚
        QFormLayout* headers = Tab(pspHeaderFooter);
        // The first three entries of EditHeaders are headers and the last three footers, and the
        // names must follow that order.
        static const char* names[6] = {"EditHeader1", "EditHeader2", "EditHeader3", "EditFooter1", "EditFooter2", "EditFooter3"};
        for (int i = 0; i < 6; ++i) {
            auto* font = new QPushButton("字体...");
            font->setObjectName(QString("BtnHeaderFont%1").arg(i + 1));
            // Cancelling the font dialog leaves ok false and the stored font untouched. The index
            // is captured by value because the handler runs long after the loop has ended.
            connect(font, &QPushButton::clicked, this, [this, i] {
                bool ok = false;
                const TItemFont& current = form_.HeaderFonts[static_cast<size_t>(i)];
                QFont f = QFontDialog::getFont(&ok, ToQFontOf(current), this);
                if (ok) form_.HeaderFontChosen(i, FromQFont(f, current.Color));
            });
            headers->addRow(ToQString(form_.EditHeaders[static_cast<size_t>(i)].Caption),
                            Row({Edit(names[i], form_.EditHeaders[static_cast<size_t>(i)]), font}));
        }
        headers->addRow("页眉高度(毫米)", Row({Edit("SEditHeaderSize", form_.SEditHeaderSize),
                                              Check("ChkBoxShowHeader", form_.ChkBoxShowHeader)}));
        headers->addRow("页脚高度(毫米)", Row({Edit("SEditFooterSize", form_.SEditFooterSize),
                                              Check("ChkBoxShowFooter", form_.ChkBoxShowFooter)}));
        auto* fields = new QLabel(ToQString(form_.LabelFields));
        fields->setObjectName("LabelFields");
        // By default a QLabel guesses whether its text is markup; plain text shows the codes
        // exactly as written.
        fields->setTextFormat(Qt::PlainText);
        headers->addRow("可用代码", fields);
        // 标题
        QFormLayout* titles = Tab(pspTitles);
        titleList_ = new QListWidget;
        titleList_->setObjectName("LbxTitles");
        for (const std::string& item : form_.LbxTitles.Items) titleList_->addItem(ToQString(item));
        // Selecting another title makes the form load that title's values into the shared
        // controls, and Refresh then shows them. Refresh itself sets the current row, so without
        // the guard that would re-enter this handler.
        connect(titleList_, &QListWidget::currentRowChanged, this, [this](int Row) {
            if (refreshing_) return;
            form_.LbxTitlesClick(Row);
            Refresh();
        });
        titles->addRow(titleList_);
        titles->addRow("内容", Edit("EditTitleText", form_.EditTitleText));
        auto* titleFont = new QPushButton("字体...");
        titleFont->setObjectName("BtnTitleFont");
        connect(titleFont, &QPushButton::clicked, this, [this] {
            // One button serves all the titles, so the index is read from the form at the time of
            // the click.
            const int i = form_.LbxTitles.ItemIndex;
            bool ok = false;
            const TItemFont& current = form_.TitleFonts[static_cast<size_t>(i)];
            QFont f = QFontDialog::getFont(&ok, ToQFontOf(current), this);
            if (ok) form_.TitleFontChosen(i, FromQFont(f, current.Color));
        });
        // Both distance fields sit in the same row, and Refresh shows or hides each according to
        // its control's Visible.
        titles->addRow("间距(毫米)", Row({Edit("SEditTitleDistance", form_.SEditTitleDistance),
                                          Edit("SEditTailDistance", form_.SEditTailDistance), titleFont}));
        auto* top = Edit("EditTopConjunction", form_.EditTopConjunction);
        auto* bottom = Edit("EditBottomConjunction", form_.EditBottomConjunction);
        top->setMaxLength(10);
        bottom->setMaxLength(10);
        titles->addRow("承上页", top);
        titles->addRow("过次页", bottom);
        // 表格
        QFormLayout* options = Tab(pspOptions);
        // The temporary UTF-8 buffer lives until the end of the full statement, long enough for
        // Check to copy the name into the widget. Names count from 1 while the array counts from
        // 0.
        for (size_t i = 0; i < form_.ChkBoxOptions.size(); ++i)
            options->addRow(Check(QString("ChkBoxOption%1").arg(i + 1).toUtf8().constData(), form_.ChkBoxOptions[i]));
        options->addRow(Check("ChkBoxGridLines", form_.ChkBoxGridLines));
        options->addRow(Check("ChkBoxPrintTitles", form_.ChkBoxPrintTitles));

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText("确定");
        buttons->button(QDialogButtonBox::Ok)->setObjectName("BtnOk");
        buttons->button(QDialogButtonBox::Cancel)->setText("取消");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("BtnCancel");
        // OK goes through Ok() instead of QDialog::accept(), which would close the dialog even
        // when a value is refused.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] {
            form_.BtnCancelClick();
            done(mrCancel);
        });
        layout->addWidget(buttons);
        tabs_->setCurrentIndex(form_.ActivePage);
        // Connected only after the tabs exist and the stored one is selected. Adding the first tab
        // already emits currentChanged, which would overwrite ActivePage with 0.
        connect(tabs_, &QTabWidget::currentChanged, this, [this](int I) { form_.ActivePage = I; });
        // Must come last, as it fills the widgets registered above and uses titleList_.
        Refresh();
    }

private:
    // Index picks only the caption; the position in the tab bar follows the order of the calls.
    // Tabs must therefore be created in index order for ActivePage to select the right one.
    QFormLayout* Tab(int Index) {
        auto* w = new QWidget;
        auto* f = new QFormLayout(w);
        tabs_->addTab(w, ToQString(form_.PageCaptions[static_cast<size_t>(Index)]));
        return f;
    }
    QWidget* Row(std::initializer_list<QWidget*> Widgets) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget* c : Widgets) h->addWidget(c);
        return w;
    }
    // textEdited fires for the user's typing but not for setText, so Refresh can fill the field
    // without a guard here. Control is captured by reference and must stay at its address while
    // the dialog lives.
    QLineEdit* Edit(const char* Name, TEditControl& Control) {
        auto* e = new QLineEdit;
        e->setObjectName(Name);
        connect(e, &QLineEdit::textEdited, this, [this, &Control](const QString& T) {
            // The two conjunction fields are recognised by address and go through the form's
            // ConjunctionChange; other fields store their text directly.
            if (&Control == &form_.EditTopConjunction || &Control == &form_.EditBottomConjunction)
                form_.ConjunctionChange(Control, T.toStdString());
            else
                Control.Text = T.toStdString();
        });
        edits_.push_back({e, &Control});
        return e;
    }
    QCheckBox* Check(const char* Name, TCheckBoxControl& Control) {
        auto* c = new QCheckBox(ToQString(Control.Caption));
        c->setObjectName(Name);
        // Unlike textEdited, toggled also fires when code calls setChecked, so changes made by
        // Refresh must not be written back.
        connect(c, &QCheckBox::toggled, this, [this, &Control](bool On) {
            if (!refreshing_) Control.State = On ? cbChecked : cbUnchecked;
        });
        checks_.push_back({c, &Control});
        return c;
    }
    QRadioButton* Radio(const char* Name, const char* Text, bool& Value) {
        auto* r = new QRadioButton(QString::fromUtf8(Text));
        r->setObjectName(Name);
        connect(r, &QRadioButton::toggled, this, [this, &Value](bool On) {
            if (!refreshing_) Value = On;
        });
        // Stored as a getter, not a pointer, so that Refresh can treat this button and the ones
        // showing a negated field alike.
        radios_.push_back({r, [&Value] { return Value; }});
        return r;
    }
    QComboBox* Combo(const char* Name, TListControl& Control) {
        auto* c = new QComboBox;
        c->setObjectName(Name);
        for (const std::string& item : Control.Items) c->addItem(ToQString(item));
        // Connected after the items are added: the first addItem makes index 0 current and emits
        // this signal, which would otherwise overwrite the form's ItemIndex.
        connect(c, &QComboBox::currentIndexChanged, this, [this, &Control](int I) {
            if (!refreshing_) Control.ItemIndex = I;
        });
        combos_.push_back({c, &Control});
        return c;
    }

    // Copies from the form to the widgets only. While refreshing_ is set, the handlers for check
    // boxes, radio buttons, combo boxes and the title list ignore the signals this causes.
    void Refresh() {
        refreshing_ = true;
        for (auto& [w, c] : edits_) {
            // Setting an identical text would still move the cursor to the end and drop the undo
            // history, so unchanged fields are left alone.
            if (w->text().toStdString() != c->Text) w->setText(ToQString(c->Text));
            w->setVisible(c->Visible);
        }
        for (auto& [w, c] : checks_) w->setChecked(c->State == cbChecked);
        for (auto& [w, get] : radios_) w->setChecked(get());
        for (auto& [w, c] : combos_) w->setCurrentIndex(c->ItemIndex);
        titleList_->setCurrentRow(form_.LbxTitles.ItemIndex);
        refreshing_ = false;
    }

    void Ok() {
        RunReporting([this] {
            // When validation returns false or raises, done() is not reached and the dialog stays
            // open with the user's entries.
            if (form_.BtnOkClick()) done(form_.ModalResult);
        });
    }

    TFormPageSetup& form_;
    QTabWidget* tabs_ = nullptr;
    QListWidget* titleList_ = nullptr;
    bool refreshing_ = false;
    // None of these pointers own anything: Qt parents delete the widgets, and the controls belong
    // to the form.
    std::vector<std::pair<QLineEdit*, TEditControl*>> edits_;
    std::vector<std::pair<QCheckBox*, TCheckBoxControl*>> checks_;
    std::vector<std::pair<QRadioButton*, std::function<bool()>>> radios_;
    std::vector<std::pair<QComboBox*, TListControl*>> combos_;
};

// Blocks until the dialog closes. A form of another type raises std::bad_cast. The result of
// exec() is not used, since the edits are already in the form.
void RunPageSetup(TModalForm& Form) {
    auto& form = dynamic_cast<TFormPageSetup&>(Form);
    PageSetupDialog dialog(form);
    dialog.exec();
}

// The comma expression performs the registration while static objects are initialised; the
// constant's value itself is not used.
[[maybe_unused]] const bool Registered = (RegisterModalFormView("TFormPageSetup", RunPageSetup), true);

}  // namespace

}  // namespace tavo::qt

// A const at namespace scope has internal linkage by default; this declaration makes it visible to
// other files. A reference to it makes the linker take this object out of a static library, and
// the registration above comes with it.
extern const int tavo_page_setup_qt_view;
const int tavo_page_setup_qt_view = 1;
