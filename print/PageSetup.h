// TFormPageSetup: the page-setup dialog "页面设置" as plain data and logic.
//
// Five pages: 页面 (orientation, paper, scale or fit to pages, what to print and
// the page range), 页边距 (margins in millimetres, centring), 页眉页脚 (three
// header and three footer texts, band sizes, fonts), 标题 (the list of titles and
// tails with the text, font and distance of the item selected, and the conjunction
// texts), 表格 (the print options).
//
// Flow: constructor → Load (the grid's page settings into the controls) → the
// user's edits (plain assignments to the controls, or the operations below) →
// BtnOkClick (validate everything, then write the settings) or BtnCancelClick
// (nothing written). Every edit works on the dialog's own copies, so Cancel
// changes nothing. The Qt view (print/qt/PageSetupView.cpp) mirrors the controls;
// a test plays the user through HeadlessPlatform::ModalScripts.
#pragma once

#include <array>
#include <string>

#include "cellprop/CellProp.h"
#include "printsettings/PageInfo.h"

namespace tavo {

// The header and footer field notation, shown on the dialog's 页眉页脚 page.
inline constexpr const char* SHeaderFieldHelp = "&P 页码  &N 总页数  &D 日期  &T 时间  && 一个&";

// The refusals of OK.
inline constexpr const char* SPageSetupScale = "缩放比例必须在10到200之间。";
inline constexpr const char* SPageSetupFitPages = "调整为的页数必须在1到100之间。";
inline constexpr const char* SPageSetupNegative = "页边距和页眉页脚的高度不能为负数。";
inline constexpr const char* SPageSetupNoRoom = "页边距太大,页面上没有打印表格的空间。";
inline constexpr const char* SPageSetupPageRange = "起始页不能大于终止页。";
inline constexpr const char* SPageSetupFontSize = "字号必须在1到1638之间。";
inline constexpr const char* SPageSetupDistance = "标题间距必须在0到1000毫米之间。";
inline constexpr const char* SPageSetupConjunction = "承上页、过次页的文字最多10个字节(5个汉字)。";

// The pages, in order.
enum TPageSetupPage : int32_t { pspPage = 0, pspMargins, pspHeaderFooter, pspTitles, pspOptions };
constexpr int32_t PageSetupPageCount = 5;

// One font of a header, footer, title or tail item.
struct TItemFont {
    std::string Name = "宋体";
    int32_t Size = 9;
    TFontStyles Style = 0;
    TColor Color = clBlack;
};

class TFormPageSetup : public TComponent, public TModalForm {
public:
    explicit TFormPageSetup(TCustomTavoGrid& AGrid);
    const char* FormClassName() const override { return "TFormPageSetup"; }

    TCustomTavoGrid* Grid;
    std::string Caption = "页面设置";
    int32_t ActivePage = pspPage;
    std::array<std::string, PageSetupPageCount> PageCaptions{"页面", "页边距", "页眉页脚", "标题", "表格"};

    // Page 页面.
    bool RbtnLandscape = false;  // RbtnPortrait is its opposite
    TListControl CbxPaper{{"打印机默认纸张", "A4", "A3", "B5", "Letter", "Legal"}};
    bool RbtnFitToPages = false;  // RbtnScale is its opposite
    TEditControl SEditScale{"缩放比例"};
    TEditControl SEditPagesWide{"页宽"}, SEditPagesTall{"页高"};
    TCheckBoxControl ChkBoxPrintSelection{"只打印选定区域"};
    TCheckBoxControl ChkBoxAllPages{"打印全部页"};
    TEditControl SEditFirstPage{"起始页"}, SEditLastPage{"终止页"};
    // Page 页边距 (millimetres).
    TEditControl SEditLMargin{"左边距"}, SEditTMargin{"上边距"}, SEditRMargin{"右边距"}, SEditBMargin{"下边距"};
    TCheckBoxControl ChkBoxCenterH{"水平居中"}, ChkBoxCenterV{"垂直居中"};
    // Page 页眉页脚: EditHeader1..3 and EditFooter1..3 are Edits[0..5] (tags 1 to 6).
    std::array<TEditControl, 6> EditHeaders{TEditControl{"页眉左"}, TEditControl{"页眉中"}, TEditControl{"页眉右"},
                                            TEditControl{"页脚左"}, TEditControl{"页脚中"}, TEditControl{"页脚右"}};
    std::array<TItemFont, 6> HeaderFonts;
    TEditControl SEditHeaderSize{"页眉高度"}, SEditFooterSize{"页脚高度"};
    TCheckBoxControl ChkBoxShowHeader{"打印页眉"}, ChkBoxShowFooter{"打印页脚"};
    std::string LabelFields = SHeaderFieldHelp;
    // Page 标题.
    TListControl LbxTitles{{"-----主标题-----", "小标题 1", "小标题 2", "小标题 3", "小标题 4", "小标题 5", "小标题 6",
                            "结尾 1", "结尾 2", "结尾 3", "结尾 4", "结尾 5", "结尾 6"}};
    std::array<std::string, 13> TitleTexts;
    std::array<TItemFont, 13> TitleFonts;
    std::array<std::string, 13> TitleDistances;  // millimetres, as typed
    TEditControl EditTitleText{"标题内容"};
    TEditControl SEditTitleDistance{"标题间距"}, SEditTailDistance{"结尾间距"};  // the one of the item's kind shows
    TEditControl EditTopConjunction{"承上页"}, EditBottomConjunction{"过次页"};
    // Page 表格: PrintOptions in order, then the grid lines and the titles.
    std::array<TCheckBoxControl, 10> ChkBoxOptions{
        TCheckBoxControl{"每页重复固定行"}, TCheckBoxControl{"每页重复固定列"}, TCheckBoxControl{"打印列标题(A, B, C...)"},
        TCheckBoxControl{"打印承上页"},     TCheckBoxControl{"打印过次页"},     TCheckBoxControl{"打印行号"},
        TCheckBoxControl{"每页打印标题"},   TCheckBoxControl{"每页打印结尾"},   TCheckBoxControl{"彩色打印"},
        TCheckBoxControl{"先行后列"}};
    TCheckBoxControl ChkBoxGridLines{"打印网格线"}, ChkBoxPrintTitles{"打印标题和结尾"};

    // Loads the grid's page settings into the controls.
    void Load();
    // Load, then the dialog modally through the platform; the modal result.
    int ShowModal();

    // The title list's selection: stores the edits of the item shown, then shows item Index.
    void LbxTitlesClick(int32_t Index);
    // A font dialog answered for header item Item (0 .. 5) or title item Item (0 .. 12).
    void HeaderFontChosen(int32_t Item, const TItemFont& Font);
    void TitleFontChosen(int32_t Item, const TItemFont& Font);
    // Text typed into a conjunction edit: kept to its first 10 characters.
    void ConjunctionChange(TEditControl& Edit, std::string_view Text);

    // OK: validates every value first; on the first fault shows its message through
    // ShowErrorBox and returns false with nothing written (the dialog stays open).
    // Otherwise writes the settings, sets ModalResult to mrOk and returns true.
    bool BtnOkClick();
    void BtnCancelClick() { ModalResult = mrCancel; }

private:
    void StoreTitleItem();
    void ShowTitleItem();
    int32_t shownTitle_ = 0;
};

}  // namespace tavo
