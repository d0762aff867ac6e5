// TFormCellProp: the cell format dialog "单元格格式" as plain data and logic.
//
// The dialog shows the attributes of the grid's current cell on four pages (type,
// alignment, font, other), marks every attribute on which the cells of the selection
// disagree as undetermined, and on OK writes exactly the determined attributes into
// every cell of the selection, one at a time through ApplyCellPropToRange.
//
// Flow: constructor (font list from the screen) → Show (load the current cell, one
// scan of the selection for disagreements, undetermined controls) → the user's edits
// (the *Click/*Change operations below, called by a view or a script) → BtnOkClick
// (check the edits, BeforeSetCellProp, apply in order under an AutoUpdate guard) or
// BtnCancelClick.
//
// Every control is a small struct of plain state; the Qt form (cellprop/qt/) is a
// thin view over them and the headless platform lets a test play the user
// (HeadlessPlatform::ModalScripts).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/TavoGrid.h"
#include "platform/Application.h"

namespace tavo {

// ---------------------------------------------------------------- controls as plain data

enum TCheckBoxState : uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

struct TCheckBoxControl {
    explicit TCheckBoxControl(std::string ACaption = {}) : Caption(std::move(ACaption)) {}
    std::string Caption;
    TCheckBoxState State = cbChecked;  // every check box starts checked
    bool AllowGrayed = false;          // true exactly while the attribute is undetermined
    bool Visible = true;
    bool Determined() const { return State != cbGrayed; }
};

// A list box or a drop-down combo box: ItemIndex -1 selects nothing (undetermined).
struct TListControl {
    explicit TListControl(std::vector<std::string> AItems = {}) : Items(std::move(AItems)) {}
    std::vector<std::string> Items;
    int32_t ItemIndex = -1;
    bool Determined() const { return ItemIndex >= 0 && ItemIndex < static_cast<int32_t>(Items.size()); }
    const std::string& Selected() const { return Items.at(static_cast<size_t>(ItemIndex)); }
};

// An edit: empty text is undetermined.
struct TEditControl {
    explicit TEditControl(std::string ACaption = {}) : Caption(std::move(ACaption)) {}
    std::string Caption;  // the caption of the label in front of it (named in messages)
    std::string Text;
    bool Visible = true;
};

struct TLabelControl {
    explicit TLabelControl(std::string ACaption = {}) : Caption(std::move(ACaption)) {}
    std::string Caption;
    bool Visible = true;
};

// A colour panel: hidden is undetermined.
struct TColorPanel {
    explicit TColorPanel(TColor AColor = clWhite, bool AVisible = true) : Color(AColor), Visible(AVisible) {}
    TColor Color = clWhite;
    bool Visible = true;
};

// The preview panel's font ("中文字体 English").
struct TPreviewFont {
    std::string Name = "楷体_GB2312";
    int32_t Size = 20;  // in the preview this is the size typed; 1 while the size edit is empty
    TFontStyles Style = 0;
    TColor Color = clWhite;
};

// The five numeric edits.
enum TCellPropEdit : uint8_t { edMaxLength, edIntLength, edDecLength, edFrameSize, edFontSize };

// The pages, in the page control's order.
enum TCellPropPage : int32_t { cpgCellType = 0, cpgAlign = 1, cpgFont = 2, cpgOthers = 3 };
constexpr int32_t CellPropPageCount = 4;

// ---------------------------------------------------------------- pure helpers

// The sample lines and description of a cell type item (0 常规 .. 3 时间); whether
// the number controls show. Empty for any other index.
struct TCellTypeSample {
    std::vector<std::string> Lines;
    std::string Description;
    bool NumberControls = false;
};
TCellTypeSample CellTypeSample(int32_t TypeIndex);

// The font style item of a style: 0 常规 [], 1 倾斜 [fsItalic], 2 加粗 [fsBold],
// 3 加粗倾斜 [fsBold, fsItalic]; -1 for any other style (underline or strike-out).
int32_t FontStyleItem(TFontStyles Style);
// The style of a font style item (0 .. 3).
TFontStyles FontStyleOfItem(int32_t Item);

// Whether a typed character is accepted by the numeric edits: 0-9, Backspace, "#",
// "$" and "-"; any other character is discarded.
bool NumericEditAccepts(char32_t Ch);
// The text a numeric edit holds after a change: a text that is a decimal integer
// above the edit's limit becomes the limit ("255", "5", "409"); any other text stays.
std::string ClampNumericEditText(TCellPropEdit Edit, std::string_view Text);
// A strict decimal integer within the signed 32-bit range the cell fields hold:
// optional "-", then digits. Anything else (a lone "-", "#", "$", blanks) is nullopt.
std::optional<int32_t> ParseCellPropInteger(std::string_view Text);

// The message shown by OK when an edit does not hold an integer, naming the field.
std::string InvalidIntegerMessage(std::string_view FieldCaption);

// ---------------------------------------------------------------- the dialog

class TFormCellProp : public TComponent, public TModalForm {
public:
    // Creates the dialog for Grid (also its owner) and fills the font list from
    // Screen.Fonts. The view or script calls the operations below; the grid side sets
    // MergeCells and SplitCells.
    explicit TFormCellProp(TCustomTavoGrid& AGrid);

    const char* FormClassName() const override { return "TFormCellProp"; }

    // ------------------------------------------------------------ dialog state
    TCustomTavoGrid* Grid;
    TCellRange Range;  // the grid's SelectedRange, taken by Show
    std::string Caption = "单元格格式";
    int32_t ActivePage = cpgCellType;  // PageCtlCellProp's active page
    std::array<std::string, CellPropPageCount> PageCaptions{"类 型", "对 齐", "字 体", "其 他"};

    // Page 类 型.
    TListControl LbxCellType{{"常规", "数值", "日期", "时间"}};
    std::vector<std::string> MemoExample1;
    TLabelControl LabelIntro1;
    TLabelControl LabelMaxLength{"最大长度(包含小数点在内):"}, LabelIntLength{"整数部分长度:"},
        LabelDecLength{"小数部分长度:"};
    TEditControl EditMaxLength{"最大长度(包含小数点在内)"}, EditIntLength{"整数部分长度"},
        EditDecLength{"小数部分长度"};
    TCheckBoxControl ChkBoxAllowNeg{"是否允许输入负数"}, ChkBoxThousandSep{"使用千分分隔符"},
        ChkBoxTrailingZero{"在小数部分末尾补零"}, ChkBoxZeroNull{"数值为零时不显示内容"};
    // Page 对 齐.
    TListControl CbxHAlign{{"文本居左", "文本居中", "文本居右"}};
    TListControl CbxVAlign{{"文本居上", "文本居中", "文本居下"}};
    TCheckBoxControl ChkBoxAutoWordBreak{"自动换行"}, ChkBoxMerge{"合并单元格"};
    // Page 字 体.
    TListControl LbxFontName;
    TListControl LbxFontStyle{{"常规", "倾斜", "加粗", "加粗倾斜"}};
    TEditControl EditFontSize{"字号"};
    TListControl LbxFontSize{{"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36",
                              "48", "72"}};
    TCheckBoxControl ChkBoxUnderLine{"下划线(&U)"};
    TColorPanel PanelFontColor{clBlack};
    TPreviewFont PreviewFont;
    // Page 其 他.
    TCheckBoxControl ChkBoxDrawLeft{"左边边框"}, ChkBoxDrawRight{"右边边框"}, ChkBoxDrawTop{"顶部边框"},
        ChkBoxDrawBottom{"底部边框"};
    TEditControl EditFrameSize{"边框线宽"};
    TListControl CbxPenStyle{{"实线", "长虚线", "短虚线", "长短相间虚线", "两短一长相间虚线", "空白线", "框架线"}};
    TColorPanel PanelBackColor{clWhite};
    TCheckBoxControl ChkBoxReadOnly{"设置单元格为只读"};

    TEditControl& Edit(TCellPropEdit Which);
    // The ten number controls, shown only for the type 数值.
    bool NumberControlsVisible() const { return EditMaxLength.Visible; }

    // ------------------------------------------------------------ merging and splitting
    // Called by OK when ChkBoxMerge is determined: checked merges Range (asking before
    // data would be lost), unchecked splits it. They call the grid's MergeCells and
    // SplitCells; a test may replace them to watch the calls.
    std::function<void(TCellRange Range, bool Ask)> MergeCells;
    std::function<void(TCellRange Range)> SplitCells;

    // ------------------------------------------------------------ showing
    // Loads the current cell, takes Range and marks the undetermined controls; then
    // shows the dialog modally through the platform and returns the modal result.
    int ShowModal();
    // The loading part of ShowModal alone (also for benchmarks and views).
    void Show();

    // ------------------------------------------------------------ the user's edits
    void LbxCellTypeClick(int32_t Index);   // selects a type and fills the samples
    // Types Text into a numeric edit (after the character filter) and runs its change handler.
    void EditChange(TCellPropEdit Which, std::string_view Text);
    void CbxHAlignChange(int32_t Index);
    void CbxVAlignChange(int32_t Index);
    void LbxFontNameClick(int32_t Index);
    void LbxFontStyleClick(int32_t Index);
    void LbxFontSizeClick(int32_t Index);
    // A click on a check box: unchecked → checked → grey (only while grey is allowed) → unchecked.
    void CheckBoxClick(TCheckBoxControl& Box);
    void SetCheckBox(TCheckBoxControl& Box, TCheckBoxState State);  // sets a state directly
    // The colour dialog answered OK with Color.
    void FontColorChosen(TColor Color);
    void BackColorChosen(TColor Color);

    // ------------------------------------------------------------ buttons
    // OK: checks every non-empty numeric edit first; when one is not an integer shows
    // InvalidIntegerMessage for it and returns false with nothing changed (the dialog
    // stays open). Otherwise fires BeforeSetCellProp, applies the determined
    // attributes, sets ModalResult to mrOk (also when the handler refused) and returns true.
    bool BtnOkClick();
    void BtnCancelClick() { ModalResult = mrCancel; }

private:
    void LoadCurrentCell(const TCellInfo& Cell);
    void MarkDisagreements(const TCellInfo& Current);
    void ApplyToRange();
    void ApplyUnderline(bool Add);
    void ReformatForeTexts();
    void UpdatePreviewSize();
};

}  // namespace tavo
