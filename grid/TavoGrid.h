// TavoGrid: a spreadsheet-style grid control.
//
// Glossary
//   data cells     columns FixedCols + 1 .. ColCount - 1 and rows FixedRows + 1 .. RowCount - 1;
//                  the only cells that are focused or selected.
//   title band     column 0 (row numbers) and row 0 (column letters A .. IV). Their records
//                  exist like any other; their stored texts are not shown, except the corner (0, 0).
//   fixed band     columns 1 .. FixedCols and rows 1 .. FixedRows: never scroll.
//   master cell    the top-left cell of a merged area; it holds the area's texts.
//   merged area    a rectangle of data cells shown and edited as one cell. Every cell of it
//                  holds the whole area in its MergeArea; an unmerged cell holds its own coordinates.
//   hidden extent  a negative column width or row height: the cell is skipped by navigation.
//   scroll position  TopLeftCell, the first scrolling column and row shown.
//
// TCustomTavoGrid carries the grid's operations; its implementation is split by subsystem
// into model/, geometry/, render/, interaction/ and structure/, one source file per
// concern; private state of a subsystem lives in its private header (*_p.h).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/model/CellModel.h"
#include "grid/interaction/EditorSession.h"
#include "grid/model/CellText.h"
#include "grid/GridTypes.h"
#include "grid/geometry/Layout.h"
#include "grid/interaction/GridSelection.h"
#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Menus.h"
#include "platform/Streaming.h"

namespace tavo {

class TInplaceEdit;
class TAccessNotifier;
class IAccessListener;
class TMouseGesture;
struct TGestureFigure;
class TTavoGridPageInfo;
class TUndoRecorder;
class TFormulaCells;
class TUndoHistory;

// A per-page draw record of print pagination (408 bytes, no managed fields; see
// print/Pagination.h for the units). Lengths inside the margins are content units.
struct TPageDrawInfo {
    int32_t PageNumber = 0;            // in the document, from 1
    int32_t ColStrip = 0, RowStrip = 0;  // which strip of columns and of rows the page shows
    int32_t FirstCol = 0, LastCol = 0;   // grid columns of the body shown (the first and last may be cut)
    int32_t FirstRow = 0, LastRow = 0;
    int32_t Flags = 0;                 // PageHas... bits
    int64_t ColFrom = 0, ColTo = 0;    // body pixels shown, [From, To)
    int64_t RowFrom = 0, RowTo = 0;
    TRect Header, Titles, TopConjunction, Table, BottomConjunction, Tails, Footer;
    double Scale = 1;                  // content to page units
    int32_t OffsetX = 0, OffsetY = 0;  // the content box on the page, page units (the margins)
    uint8_t Reserved[216] = {};
};
class TCanvas;
using TPrintPageEvent = std::function<void(TObject* Sender, int32_t PageNumber, TCanvas& Canvas)>;
static_assert(sizeof(TPageDrawInfo) == 408);
constexpr int32_t PageHasTitles = 1, PageHasTails = 2, PageHasTopConjunction = 4, PageHasBottomConjunction = 8;
using TPageDrawInfoList = std::vector<TPageDrawInfo>;

// The numbers naming one cell attribute for bulk application.
enum TCellPropCode : int32_t {
    cpDataStyle = 0, cpAlignMode, cpReadOnly, cpAutoWordBreak, cpShowForeText, cpDrawTop, cpDrawLeft, cpDrawRight,
    cpDrawBottom, cpAllowNegative, cpTrailingZero, cpZeroNull, cpThousandSep, cpMaxLength, cpIntLength, cpDecLength,
    cpLineWidth, cpPenStyle, cpReserved, cpColor, cpFontSize, cpFontColor, cpFontStyle, cpFontName, cpForeText,
    cpBackText
};

// Screen cursor numbers the grid registers.
constexpr int CellCursor = 1001;     // "EXCEL": the cursor over cells
constexpr int ZoomInCursor = 1002;   // "ZOOMIN"
constexpr int ZoomOutCursor = 1003;  // "ZOOMOUT"

// The clipboard format "Caldervon TavoGrid", registered once when the grid unit starts.
extern const uint16_t GridClipboardFormat;
inline constexpr const char* GridClipboardFormatName = "Caldervon TavoGrid";

// What LoadBlock does with the merged areas the block's cells were saved with.
enum TLoadMerges : uint8_t {
    lmAsSaved = 0,     // every cell keeps its saved area, shifted (insert and delete repair the areas afterwards)
    lmInsideBlock = 1  // a cell keeps its area only when the shifted area lies wholly inside the loaded
                       // cells, holds the cell, and every cell of it came with that same area; otherwise
                       // it arrives unmerged (paste: a block from outside never leaves half an area behind)
};

// The refusals of cut and paste.
inline constexpr const char* SCutReadOnlyCells = "不能对含有只读单元格的区域进行剪切操作。";
inline constexpr const char* SCannotPaste =
    "无法粘贴信息,可能是由于以下原因,请更正后再次尝试。\r\n\r\n* 目标区域和现有的合并单元格冲突。\r\n"
    "* 目标区域含有只读的单元格。\r\n* 目标区域超过了表格的最大边界。";

// What the left mouse button is doing.
enum TMouseState : uint8_t {
    msIdle = 0, msSelecting = 1, msRowSizing = 2, msColSizing = 3, msMoving = 4, msCopying = 5, msFilling = 6
};

class TCustomTavoGrid : public TCustomControl {
public:
    explicit TCustomTavoGrid(TComponent* AOwner);
    ~TCustomTavoGrid() override;

    // ---------------------------------------------------------------- cell store
    // The cell model: the store, the merged-area index and the one path through which
    // records change (grid/model/CellModel.h).
    const TCellModel& CellModel() const { return *cellModel_; }
    const TCells& CellStore() const { return cellModel_->Store(); }
    // Writable records for hosts. Raises EListError "List index out of bounds (%d)" for
    // an index outside the store. Each call is logged by the model, which re-checks the
    // cell's merged area before its next merged-area question.
    TCellInfo& GetCellInfo(int32_t ACol, int32_t ARow) const;
    TCellRange& GetMergeArea(int32_t ACol, int32_t ARow) const;
    // Read-only records, for the grid's own code and hosts that only read. A record's
    // MergeArea field is exact only for merged cells (a cell that is not merged may hold
    // a one-cell rectangle elsewhere after rows or columns moved): read merged areas
    // through CellSpan, which gives the cell's own coordinates when it is not merged.
    const TCellInfo& CellAt(int32_t ACol, int32_t ARow) const { return cellModel_->Cell(ACol, ARow); }
    TCellRange CellSpan(int32_t ACol, int32_t ARow) const { return cellModel_->CellSpan(ACol, ARow); }
    TColor GetCellColor(int32_t ACol, int32_t ARow) const;
    bool IsCellMerged(int32_t ACol, int32_t ARow) const;
    // The merged areas that reach into Range (clamped to the store), each once, in no
    // particular order.
    std::vector<TCellRange> MergedAreasIn(TCellRange Range) const;
    // Refills every data cell of Range (clamped) with InitCellInfo, then repaints it.
    void ResetCellRange(TCellRange Range);
    // Range tests of block transfer, without clamping; each answers False for an empty
    // range. RangeCutsMerges: a merged area lies partly inside and partly outside Range.
    bool RangeHasReadOnlyCells(TCellRange Range) const;
    bool RangeHasMergedCells(TCellRange Range) const;
    bool RangeCutsMerges(TCellRange Range) const;
    const TText& CellFontName() const { return cellFontName_; }

    // ---------------------------------------------------------------- cell texts
    void GetForeText(int32_t ACol, int32_t ARow, std::string& S) const;
    void GetBackText(int32_t ACol, int32_t ARow, std::string& S) const;
    // The same texts as values.
    std::string ForeText(int32_t ACol, int32_t ARow) const;
    std::string BackText(int32_t ACol, int32_t ARow) const;
    void SetForeText(int32_t ACol, int32_t ARow, std::string_view S);
    void SetBackText(int32_t ACol, int32_t ARow, std::string_view S);
    // Puts the front text through the cell's data style again (after its rules
    // changed): the text is emptied and set again with SetForeText, whose rules
    // format it or refuse it (then the cell keeps an empty front text).
    void ReformatForeText(int32_t ACol, int32_t ARow);
    virtual void GetCellEditText(int32_t ACol, int32_t ARow, std::string& Value);
    virtual void SetCellEditText(int32_t ACol, int32_t ARow, const std::string& Value);

    // ---------------------------------------------------------------- formula cells
    // A dsFormula cell (any data cell with goFormulas) given a text that begins with
    // "=" keeps it as its back text and shows the formula's value as its front text
    // (numbers by the cell's number rules in dsNumber cells); the editor opens on the
    // formula. Values follow every change of the cells they read. Errors show as
    // "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#CIRCULAR!" and
    // "#ERROR!" (a formula that does not parse); nothing raises. The dialect is
    // sheet/Formula.h's.
    bool IsFormulaCell(int32_t ACol, int32_t ARow) const;
    // Looks at every cell again and computes every formula (after a host wrote
    // records directly, or with AutoCalculate off).
    void Recalculate();
    // False: changes are noted but formulas wait for Recalculate or AutoCalculate True.
    bool AutoCalculate() const;
    void SetAutoCalculate(bool Value);
    // Functions that formulas call and the dialect does not define: the upper-cased
    // name and the argument text, as TYacc's FunctionHandler. None: "#NAME?".
    std::function<double(std::string_view Name, std::string_view Args)> FormulaFunctionHandler;
    // Names of those functions whose value may change on every call (computed on
    // every recalculation).
    std::function<bool(std::string_view UpperName)> IsVolatileFormulaFunction;

    // ---------------------------------------------------------------- published properties
    bool AlwaysDrawFocus() const { return alwaysDrawFocus_; }
    void SetAlwaysDrawFocus(bool Value) { alwaysDrawFocus_ = Value; }
    bool AutoUpdate() const { return autoUpdate_; }
    void SetAutoUpdate(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    bool ClearForeTextOnly() const { return clearForeTextOnly_; }
    void SetClearForeTextOnly(bool Value) { clearForeTextOnly_ = Value; }
    // True: copy and cut also put text/plain and text/html for other programs, and
    // paste takes their tables when the clipboard holds no grid block.
    bool ExternalClipboard() const { return externalClipboard_; }
    void SetExternalClipboard(bool Value) { externalClipboard_ = Value; }
    bool clickToEdit() const { return clickToEdit_; }
    void SetclickToEdit(bool Value) { clickToEdit_ = Value; }
    TColor ClientLineColor() const { return clientLineColor_; }
    void SetClientLineColor(TColor Value);
    bool ClientSizeable() const { return clientSizeable_; }
    void SetClientSizeable(bool Value) { clientSizeable_ = Value; }
    int32_t ColCount() const { return colCount_; }
    void SetColCount(int32_t Value);
    int32_t DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int32_t Value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value) { defaultDrawing_ = Value; }
    int32_t DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int32_t Value);
    int32_t FixedCols() const { return fixedCols_; }
    void SetFixedCols(int32_t Value);
    TColor FixedLineColor() const { return fixedLineColor_; }
    void SetFixedLineColor(TColor Value);
    int32_t FixedRows() const { return fixedRows_; }
    void SetFixedRows(int32_t Value);
    TColor FocusedTitleColor() const { return focusedTitleColor_; }
    void SetFocusedTitleColor(TColor Value);
    bool GridCanCopyMove() const { return gridCanCopyMove_; }
    void SetGridCanCopyMove(bool Value) { gridCanCopyMove_ = Value; }
    bool GridCanFill() const { return gridCanFill_; }
    void SetGridCanFill(bool Value) { gridCanFill_ = Value; }
    int32_t GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int32_t Value);
    TColor HighLightColor() const { return highLightColor_; }
    void SetHighLightColor(TColor Value);
    TColor HighLightTextColor() const { return highLightTextColor_; }
    void SetHighLightTextColor(TColor Value);
    TTavoGridOptions Options() const { return options_; }
    void SetOptions(TTavoGridOptions Value);
    int32_t RowCount() const { return rowCount_; }
    void SetRowCount(int32_t Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    bool ShowColTitle() const { return showColTitle_; }
    void SetShowColTitle(bool Value);
    bool ShowPopup() const { return showPopup_; }
    void SetShowPopup(bool Value) { showPopup_ = Value; }
    bool ShowRowTitle() const { return showRowTitle_; }
    void SetShowRowTitle(bool Value);
    TColor TitleColor() const { return titleColor_; }
    void SetTitleColor(TColor Value);
    int32_t VisibleColCount() const;
    int32_t VisibleRowCount() const;
    int32_t CurrentCol() const { return selection_.Current().X; }
    void SetCurrentCol(int32_t Value);
    int32_t CurrentRow() const { return selection_.Current().Y; }
    void SetCurrentRow(int32_t Value);

    // ---------------------------------------------------------------- cell defaults (Cell* properties)
    TDataStyle CellDataStyle() const { return cellDataStyle_; }
    void SetCellDataStyle(TDataStyle Value);
    TAlignMode CellAlignMode() const { return cellAlignMode_; }
    void SetCellAlignMode(TAlignMode Value);
    bool CellShowForeText() const { return cellShowForeText_; }
    void SetCellShowForeText(bool Value);
    bool CellReadOnly() const { return cellReadOnly_; }
    void SetCellReadOnly(bool Value);
    bool CellAutoWordBreak() const { return cellAutoWordBreak_; }
    void SetCellAutoWordBreak(bool Value);
    int32_t CellLineWidth() const { return cellLineWidth_; }
    void SetCellLineWidth(int32_t Value);
    TPenStyle CellPenStyle() const { return cellPenStyle_; }
    void SetCellPenStyle(TPenStyle Value);
    bool CellAllowNegative() const { return cellAllowNegative_; }
    void SetCellAllowNegative(bool Value);
    bool CellTrailingZero() const { return cellTrailingZero_; }
    void SetCellTrailingZero(bool Value);
    bool CellZeroNull() const { return cellZeroNull_; }
    void SetCellZeroNull(bool Value);
    bool CellThousandSep() const { return cellThousandSep_; }
    void SetCellThousandSep(bool Value);
    int32_t CellMaxLength() const { return cellMaxLength_; }
    void SetCellMaxLength(int32_t Value);
    int32_t CellIntLength() const { return cellIntLength_; }
    void SetCellIntLength(int32_t Value);
    int32_t CellDecLength() const { return cellDecLength_; }
    void SetCellDecLength(int32_t Value);
    TColor CellColor() const { return cellColor_; }
    void SetCellColor(TColor Value);
    int32_t CellFontSize() const { return cellFontSize_; }
    void SetCellFontSize(int32_t Value);
    TColor CellFontColor() const { return cellFontColor_; }
    void SetCellFontColor(TColor Value);
    TFontStyles CellFontStyle() const { return cellFontStyle_; }
    void SetCellFontStyle(TFontStyles Value);

    // Writes one attribute into every data cell, then RepaintGrid. Codes 0 .. 22 take an
    // integer (ordinal, Boolean 0/1, number, colour, font-style bits); codes 23 .. 25 a
    // text. A code given with the other kind of value, or an unknown code, writes nothing.
    void ApplyCellPropToAll(TCellPropCode Code, int32_t Value);
    void ApplyCellPropToAll(TCellPropCode Code, std::string_view Value);
    // The same for a range clamped to the data cells, then RepaintRange of the clamped range.
    void ApplyCellPropToRange(TCellRange Range, TCellPropCode Code, int32_t Value);
    void ApplyCellPropToRange(TCellRange Range, TCellPropCode Code, std::string_view Value);

    // ---------------------------------------------------------------- undo (grid/history/)
    // Each user-level action is one step; Undo puts back the records, counts, widths,
    // heights, selection and current cell it changed, Redo replays it. UndoLimit is the
    // number of steps kept; 0 (the default) records nothing. Changes written through a
    // host's writable record (GetCellInfo) are not seen by the history.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndo();
    int32_t UndoLimit() const;
    void SetUndoLimit(int32_t Value);
    // Everything between the two calls (they nest) is one step.
    void BeginUndoGroup();
    void EndUndoGroup();
    // Closes a group left by an exception: at the outermost level what the step
    // recorded is put back and no step is kept.
    void AbortUndoGroup() noexcept;
    const TUndoHistory& UndoHistory() const;

    // ---------------------------------------------------------------- geometry
    int32_t GetColWidth(int32_t ACol) const;
    int32_t GetRowHeight(int32_t ARow) const;
    void SetColWidth(int32_t ACol, int32_t Value);
    void SetRowHeight(int32_t ARow, int32_t Value);
    const TExtentArray& ColWidths() const { return colWidths_; }
    const TExtentArray& RowHeights() const { return rowHeights_; }
    bool IsColSizable(int32_t ACol) const;
    bool IsRowSizable(int32_t ARow) const;
    bool IsTabStop(int32_t ACol) const;
    TGridLayout ComputeFixedLayout() const;
    TGridLayout ComputeLayoutFor(int32_t Width, int32_t Height) const;
    TGridLayout ComputeLayout() const;
    TCellCoord CellAtPoint(int32_t X, int32_t Y, const TGridLayout& Layout) const;
    TCellCoord TopLeftToShow(TCellCoord Cell, const TGridLayout& Layout) const;
    // Left (top) pixel of a cell on one axis, also for cells scrolled out of view.
    int32_t CellStartPos(const TAxisLayout& Axis, int32_t Index, bool Horizontal) const;
    TRect RangeToRect(TCellRange Range, bool WithLine) const;
    TRect CellPixelRect(int32_t ACol, int32_t ARow) const;
    TRect CornersToRect(int32_t Col1, int32_t Row1, int32_t Col2, int32_t Row2) const;
    virtual void HitTestSizing(int32_t X, int32_t Y, int32_t& State, int32_t& Index, int32_t& SizingPos,
                               int32_t& SizingOfs, TGridLayout& Layout);
    bool IsOverSizingLine(int32_t X, int32_t Y);
    TCellCoord TopLeftCell() const { return topLeftCell_; }
    int32_t ColumnPixelOffset() const { return columnPixelOffset_; }
    void ResizeGrid(int32_t NewColCount, int32_t NewRowCount);
    virtual void ShiftAxisCells(int32_t Index, int32_t Amount, bool Rows);

    // ---------------------------------------------------------------- scrolling
    void ScrollCellIntoView(TCellCoord Cell);
    void SetTopLeftCell(int32_t ALeft, int32_t ATop);
    void ScrollByBar(int Bar, int Code, int Pos);
    bool IsScrollBarShown(int Bar) const;
    void SyncScrollRanges();
    void SyncScrollThumbs();

    // ---------------------------------------------------------------- painting
    void RepaintGrid();
    void RepaintRange(TCellRange Range);
    void RepaintSelectionChange(TCellRange OldRange);
    bool HasGridFocus() const;
    // The gesture feedback, in XOR: each call draws the figure of the gesture's
    // current state, or erases the figure on the screen when there is one.
    void DrawMoveOutline(const TGridLayout& L);
    void DrawFillOutline(const TGridLayout& L);
    void DrawSizingLine(const TGridLayout& L);

    // ---------------------------------------------------------------- selection and keys
    TCellCoord CurrentCell() const { return selection_.Current(); }
    TCellCoord SelectionEnd() const { return selection_.End(); }
    TCellRange SelectedRange() const { return selection_.Range(); }
    // The focus and selection with their invariants (grid/interaction/GridSelection.h).
    const TGridSelection& Selection() const { return selection_; }
    // The grid's counts and options as the selection rules read them.
    TSelectionBounds SelectionBounds() const;
    bool EditorActive() const { return editorActive_; }
    uint8_t MouseState() const { return mouseState_; }
    // The state of the mouse gesture (grid/interaction/MouseGesture.h).
    const TMouseGesture& Gesture() const { return *gesture_; }
    // The nearest index at or before (after) Index whose extent is not negative;
    // "none" gives Index + 1 (Index - 1).
    int32_t PrevVisibleIndex(int32_t Index, bool Rows) const;
    int32_t NextVisibleIndex(int32_t Index, bool Rows) const;
    void SetCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd, bool Scroll = true);
    void MoveCurrentCell(int32_t ACol, int32_t ARow, bool MoveEnd);
    void SetSelectedRange(TCellRange Range);
    void MoveSelectionEnd(TCellCoord Cell, bool UpdateRange);
    TCellRange ExpandRangeToMerges(TCellCoord A, TCellCoord B) const;
    bool IsRangeMergeAligned(TCellRange Range) const;
    void ExtendSelectionTo(TCellCoord Cell);
    void InitCurrentCell();

    // ---------------------------------------------------------------- in-place editor (interaction/InplaceEditor.cpp)
    TInplaceEdit* InplaceEditor() const { return inplaceEditor_.get(); }
    void ShowInplaceEditor();
    // Ends editor mode and closes the editor, unless the text typed is refused
    // (EditorTextAccepted): the editor then stays open with it.
    void HideInplaceEditor();
    void UpdateInplaceEditor();
    void CloseInplaceEditor();
    void LoadEditor();
    void StoreEditText();
    void ShowEditorWithChar(char32_t Ch);
    virtual std::string GetCellEditMask(int32_t ACol, int32_t ARow);
    virtual int32_t GetCellEditLimit() { return 0; }
    virtual bool EditAcceptsKey(char32_t /*Key*/) { return true; }
    virtual bool EditorCanModify() const { return editorSession_.CanModify; }
    // Where the editor covers CurrentCell: its merged area, 2 pixels inside.
    TRect InplaceEditorRect() const;
    // The cell whose text the editor holds; -1 when none.
    int32_t EditCol() const { return editorSession_.Col(); }
    int32_t EditRow() const { return editorSession_.Row(); }
    // Whether the editor's text may be stored: true when nothing was typed (the text
    // is the one loaded), the cell left the grid, or the text satisfies the mask and
    // the cell's text rules; otherwise the mask's or the rules' message is shown.
    bool EditorTextAccepted();
    // The same question asked without a word to the user.
    bool EditorTextValid();

    // ---------------------------------------------------------------- block transfer and clipboard (structure/BlockTransfer.cpp)
    // Serialises the range, each corner clamped into the data cells, into BlockBuffer.
    void SaveBlock(TCellRange Range);
    // Writes the block in BlockBuffer with its top-left cell at Dest's (clamped)
    // top-left; only cells inside the clamped Dest are written. Merges says what
    // becomes of the saved merged areas. Neither repaints nor fires events.
    void LoadBlock(TCellRange Dest, TLoadMerges Merges = lmAsSaved);
    void ClearBlock();
    void CopyCells(TCellRange Range);
    void CutCells(TCellRange Range);
    void PasteCells(TCellCoord DestCell);
    bool CanPasteCells() const;
    bool CanPasteTo(TCellRange Dest) const;
    // Paste of the text/html or text/plain other programs put (ExternalClipboard).
    void PasteExternal(TCellCoord DestCell);
    void ReadClipboardHeader(TPoint& SrcTopLeft, TPoint& SrcSize) const;
    // Raises EClipboardException "Cannot open clipboard" when the system refuses.
    static void OpenGridClipboard();
    static void CloseGridClipboard();
    static void EmptyGridClipboard();

    // ---------------------------------------------------------------- structural editing
    // Insert and delete (grid/structure/InsertDelete.cpp). Range lies in the scrolling
    // data cells and no merged area crosses its edges; any other range raises
    // EInvalidGridOperation. Each fires its event last, with Range unchanged.
    void InsertCellRight(TCellRange Range);
    void InsertCellDown(TCellRange Range);
    void DeleteCellRight(TCellRange Range);
    void DeleteCellDown(TCellRange Range);
    void InsertRow(TCellRange Range);
    void InsertCol(TCellRange Range);
    void DeleteRow(TCellRange Range);
    void DeleteCol(TCellRange Range);
    // Merge, split, clear, fill and copy-move (grid/structure/).
    void MergeCells(TCellRange Range, bool Confirm);
    void SplitCells(TCellRange Range);
    void ClearCells(TCellRange Range);
    // Direction 1 fills along the row, 2 along the column, 0 nothing.
    void FillCells(TCellRange Source, int32_t Distance, int32_t Direction);
    bool CanFillCells(TCellRange Source, int32_t Distance, int32_t Direction);
    // False when CanMoveCells refused (the user declined, or the destination cuts a
    // merged area or holds read-only cells); the mouse then ends the drag silently.
    bool CopyMoveCells(TCellRange Source, int32_t DeltaCol, int32_t DeltaRow, bool Move);
    bool CanMoveCells(TCellRange Source, int32_t DeltaCol, int32_t DeltaRow);

    // ---------------------------------------------------------------- mouse (interaction/Mouse.cpp)
    // The move/fill zone of the selection at client point (X, Y): 0, 4 move, 5 copy
    // (Ctrl held), 6 fill; 0 when the selection cuts a merged area.
    uint8_t HitTestMoveFill(int32_t X, int32_t Y);
    // Whether the sizing line at Pos is still drawn: not once it lies more than one
    // line width before the start of the cell being sized.
    bool CanDrawSizingLine(const TAxisLayout& Axis, int32_t Pos, uint8_t State) const;
    // The extent the dragged line gives the cell being sized; -1 (hidden) when the
    // line lies on or before the cell's start.
    int32_t SizeFromSizingPos(const TAxisLayout& Axis) const;
    // Ends the gesture under way: the timer stops, the XOR figure is erased, the
    // mouse is released and MouseState becomes idle.
    void CancelMouseAction();

    // ---------------------------------------------------------------- other owned state
    TPopupMenu& ContextMenu() const { return *contextMenu_; }
    TTavoGridPageInfo& PageInfo() const { return *pageInfo_; }
    const TPageDrawInfoList& PageDrawInfos() const { return pageDrawInfos_; }
    int32_t CellFormatPage() const { return cellFormatPage_; }
    // Shows the cell format dialog over the selection at page PageIndex (< 0: CellFormatPage,
    // past the last: the last page) and fires AfterSetCellProp when it closes with OK
    // (cellprop/CellFormatDialog.cpp).
    void ShowCellFormatDialog(int32_t PageIndex);
    // Pops the context menu up at the focused cell, enabled as for a right-click there
    // (the Menu key and Shift+F10); nothing without ShowPopup.
    void PopupContextMenuAtFocus();
    void SetCellFormatPage(int32_t Value) { cellFormatPage_ = Value; }

    // ---------------------------------------------------------------- printing (print/GridPrinting.cpp)
    // Each first stores or cancels an edit in progress. Refusals (nothing to print,
    // no room on the page, no printer) are shown in an error box.
    // The platform's print dialog, then the pages on the chosen printer; false when
    // cancelled or refused.
    bool Print();
    // Writes every page (of the page range) to a PDF file: raises EPrintError with
    // a clear message when nothing can print or the file cannot be written whole; a
    // file that was not written whole is not left under Path.
    void PrintToPdf(const std::string& Path);
    // The print preview "打印预览" (TFormPreview, print/Preview.h), modal.
    void PrintPreview();
    // The page-setup dialog "页面设置" (TFormPageSetup, print/PageSetup.h); true when
    // closed with OK, which wrote the page settings.
    bool PageSetup();
    // Paginates with the page settings, measuring texts on Measure, and keeps one
    // record per page in PageDrawInfos; raises EPrintError when nothing can print.
    void Paginate(TCanvas& Measure);
    TTavoGridOptions DesignSizingOptions() const { return designSizingOptions_; }
    bool StoreExtents() const { return storeExtents_; }
    const TCharArray& BlockBuffer() const { return blockBuffer_; }

    // ---------------------------------------------------------------- accessibility (grid/access/)
    // The listener of a screen reader's bridge (null: none). The grid makes a notifier
    // only while one is attached; without it every announcement is one null test.
    void SetAccessListener(IAccessListener* Listener);
    TAccessNotifier* AccessNotifier() const { return accessNotifier_.get(); }

    // ---------------------------------------------------------------- streaming
    // Writes the published properties that differ from their declared defaults, then
    // "ColWidths" and "RowHeights"; ReadComponent assigns them through the setters.
    std::string WriteComponent();
    void ReadComponent(std::string_view Text);
    void DefineProperties(TFiler& Filer) override;
    // The sheet's own properties for sheet files: the published ones that differ from
    // their declared defaults (DefaultRowHeight always), without those that place the
    // control on its form (Name, Left, Top, Width, Height, Visible, Enabled, TabStop)
    // and the host's AutoUpdate and UndoLimit, and without ColWidths and RowHeights.
    // ReadSheetProperties gives every sheet property the text leaves out its declared
    // default; it is all or nothing, as ReadComponent is.
    std::string WriteSheetProperties();
    void ReadSheetProperties(std::string_view Text);

    // ---------------------------------------------------------------- sheet files (files/NativeFile.cpp)
    // The native sheet file: every record with both texts and every format, merged
    // areas, widths and heights (hidden ones too), the sheet properties (fixed rows and
    // columns and the cell defaults among them) and the page settings. Loading is all or
    // nothing: a file that is not a sheet file, is newer than this program or is damaged
    // raises ESheetFileError naming the place, and the grid stays exactly as it was. A
    // load closes the editor and clears the undo history. SaveToFile writes a new file
    // next to Path and renames it over Path, so a failure half way leaves the old file.
    void SaveToFile(const std::string& Path);
    void LoadFromFile(const std::string& Path);
    void SaveToStream(std::ostream& Stream);
    void LoadFromStream(std::istream& Stream);

    // ---------------------------------------------------------------- events
    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TSetCellTextEvent onBeforeSetEditText;
    TSetCellTextEvent OnSetForeText;
    TSetCellTextEvent OnSetBackText;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnHideEdit;
    TNotifyEvent OnTopLeftChanged;
    TNotifyEvent OnUndo;
    TNotifyEvent OnRedo;
    TBeforeSetCellPropEvent BeforeSetCellProp;
    TAfterSetCellPropEvent AfterSetCellProp;
    TInsertColEvent OnInsertCol;
    TInsertRowEvent OnInsertRow;
    TInsertCellRightEvent OnInsertCellRight;
    TInsertCellDownEvent OnInsertCellDown;
    TDeleteColEvent OnDeleteCol;
    TDeleteRowEvent OnDeleteRow;
    TDeleteCellRightEvent OnDeleteCellRight;
    TDeleteCellDownEvent OnDeleteCellDown;
    TPasteCellsEvent OnPasteCells;
    TCutCellsEvent OnCutCells;
    TCopyMoveCellsEvent OnCopyMoveCells;
    TFillCellsEvent OnFillCells;
    // Printing: fired before and after each page is drawn (printer, PDF or preview),
    // with the page's number in the document and its canvas in content units, so
    // that a host can draw on the page (print/PrintDocument.h).
    TPrintPageEvent OnBeforePrintPage;
    TPrintPageEvent OnAfterPrintPage;

    // ---------------------------------------------------------------- overridable operations
    virtual TInplaceEdit* CreateInplaceEditor();
    virtual bool CanShowEditor();
    virtual void PaintCell(int32_t ACol, int32_t ARow, TRect ARect, TRect AClipRect, TTavoGridDrawState AState);
    virtual bool CanSelectCell(int32_t ACol, int32_t ARow);
    virtual bool EditAcceptsKey(uint16_t Key, TShiftState Shift);
    virtual void AfterGridResized(int32_t OldColCount, int32_t OldRowCount);
    virtual void NotifyTopLeftChanged();
    // One step of drag-selection by the timer toward Directions (tdLeft, tdRight, tdUp, tdDown).
    virtual void TimedSelectionStep(uint32_t Directions);
    virtual void AfterColWidthsChanged();
    virtual void AfterRowHeightsChanged();

    // ---------------------------------------------------------------- platform overrides
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char32_t& Key) override;
    void WMChar(char32_t CharCode) override;
    int WMGetDlgCode() override;
    int CMWantSpecialKey(uint16_t CharCode) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    int CursorAt(TPoint P) override;
    void WMTimer(int Id) override;
    void WMCancelMode() override;
    void DoExit() override;
    void WMSetFocus(TCustomControl* Previous) override;
    void WMKillFocus(TCustomControl* Next) override;
    void WMImeStartComposition() override;
    std::optional<TRect> InputCaretRect() override;
    void WMSize() override;
    void WMHScroll(int Code, int Pos) override;
    void WMVScroll(int Code, int Pos) override;
    void CMShowingChanged() override;
    void CMFontChanged() override;
    void CMCtl3DChanged() override;

private:
    friend void InitCellInfo(const TCustomTavoGrid&, TCellInfo&, int32_t, int32_t);

    // Undo (grid/history/UndoRecorder_p.h) and the editor session (grid/interaction/
    // EditorSession.h) are the grid's own parts.
    friend class TUndoRecorder;
    friend class TUndoGuard;
    friend class TEditorSession;
    friend class TFormulaCells;
    // The grid unit's own code and tests reach the writable model through it.
    friend struct TGridInternals;
    std::unique_ptr<TUndoRecorder> undoRecorder_;
    // Ends the editor session before a change (stores a valid text, drops another).
    void CloseEditorForChange();
    // The message a text typed into the editor's cell would get from the cell's
    // rules; null when it is accepted.
    const char* EditorTextRejection(const std::string& Text) const;

    // Context menu (ContextMenu.cpp).
    void BuildPopupMenu();
    // Enables the top-level items for the selection and the clipboard as they are now.
    void EnableContextMenuItems();
    void PopupMenuClick(TObject* Sender);
    // Mouse (Mouse.cpp).
    void MouseDownLeft(TShiftState Shift, int32_t X, int32_t Y);
    uint8_t MoveFillZoneAt(int32_t X, int32_t Y, bool Ctrl);
    void DragBlockTo(int32_t X, int32_t Y);
    void StartGestureTimer();
    void StopGestureTimer();
    // The gesture's block no longer fits the grid (it shrank during the drag).
    bool GestureBlockLost() const;
    void EraseGestureFigure();

    // Cell store (CellStore.cpp).
    // Begin a two-step resize of the store (TCellModel::BeginResize); ResizeGrid
    // commits it when it succeeds and takes it back when it fails.
    void ResizeCellColumns(int32_t NewColCount);
    void ResizeCellRows(int32_t NewRowCount);
    void ApplyCellProp(TCellInfo& Info, int32_t ACol, int32_t ARow, TCellPropCode Code, int32_t Value);
    // The text codes (cpForeText, cpBackText) through SetForeText / SetBackText.
    void ApplyCellText(int32_t ACol, int32_t ARow, TCellPropCode Code, std::string_view Value);

    // Structural editing (grid/structure/).
    // Raises EInvalidGridOperation unless Range lies in the scrolling data cells and is
    // merge-aligned: the precondition of the insert and delete operations.
    void CheckStructuralRange(const TCellRange& Range, const char* Operation) const;
    // The cell-level family: guard, merge question and split, shift, repaint, event.
    bool ShiftCellsGuarded(const TCellRange& Range, bool Vertical, bool Insert);
    void InsertLinesAt(const TCellRange& Range, bool Rows);
    void DeleteLinesAt(const TCellRange& Range, bool Rows);

    // Geometry (Layout.cpp, Extents.cpp).
    void RepaintFromColumn(int32_t ACol);
    void RepaintFromRow(int32_t ARow);
    void ResizeGridBody(const TGridLayout& Old, int32_t OldColCount, int32_t OldRowCount);
    // Counts the resizes begun, so that a resize learns that a handler resized the
    // grid while it ran.
    uint32_t resizeSerial_ = 0;
    // Reads a streamed "ColWidths" / "RowHeights" list through the setters.
    void ReadExtentList(const TReader::Property& P, bool Rows);
    // Raises EReadError unless P is a list of Count values that fit 32 bits.
    static void CheckExtentList(const TReader::Property& P, int64_t Count, bool Rows);

    // The extent function of one axis (array, default, count) without the pixel layout.
    TAxisLayout ExtentAxis(bool Rows) const;

    // Selection and keys (Selection.cpp).
    // Shift with a movement key: one selection step to the centre of Target.
    void ExtendSelectionByKey(TCellCoord Target);
    // The Tab (Backwards: Shift+Tab) column step from Cur, within its row.
    void TabStep(TCellCoord& Cur, bool Backwards);

    // Scrolling (Scrolling.cpp).
    void AfterTopLeftMoved(TCellCoord OldTopLeft);
    bool ScrollShift(const TAxisLayout& Axis, int32_t OldIndex, int32_t NewIndex, int32_t& Amount);
    void ScrollClientArea(int32_t DX, int32_t DY, const TGridLayout& L);
    void ScrollSingleColumn(int Code, int Pos);
    // TextWidth("0") in the grid's font: one arrow step of single-column scrolling.
    int32_t DigitWidth();

    // Painting (Paint.cpp, PaintLines.cpp, RepaintRequests.cpp, CellDrawing.cpp).
    // The values every paint derives from its one layout, and one of the nine paint
    // regions (grid/render/Paint_p.h).
    struct TPaintValues;
    struct TPaintRegion;
    TPaintValues ComputePaintValues(const TGridLayout& L) const;
    void BuildPaintRegions(const TGridLayout& L, const TPaintValues& V, TPaintRegion* Regions) const;  // Regions[0 .. 8]
    size_t LineSegmentEstimate(const TGridLayout& L, const TPaintValues& V) const;
    void DrawRegionLines(const TGridLayout& L, const TPaintRegion& Region, std::vector<TPoint>& Buffer);
    void DrawAxisLines(const TGridLayout& L, bool Columns, bool OptionOn, const TPaintRegion& Region,
                       std::vector<TPoint>& Buffer);
    // Paints the cells of one region; false when an OnDrawCell handler changed the
    // grid so that L no longer describes it (the walk then stopped).
    bool DrawCellRegion(const TGridLayout& L, const TPaintRegion& Region);
    bool PaintLayoutHolds(const TGridLayout& L) const;
    void DrawSelectionFrame(const TGridLayout& L);
    // True when the default drawing fills the cell with HighLightColor; its text then
    // takes HighLightTextColor.
    bool FilledWithHighLight(int32_t ACol, int32_t ARow, TTavoGridDrawState AState) const;
    // RangeToRect on a layout already at hand (a paint computes one layout only).
    TRect RangeRectIn(const TGridLayout& L, TCellRange Range, bool WithLine) const;
    void DrawGestureOutline(const TGridLayout& L, TCellRange Range);
    void ToggleGestureFigure(const TGestureFigure& F);
    // The clip save slot of BeginCellClip/EndCellClip; the pair does not nest.
    void BeginCellClip(TCanvas& Canvas, const TRect& R);
    void EndCellClip(TCanvas& Canvas);
    std::optional<TRect> savedClip_;
    bool clipSaved_ = false;

    // Published property values.
    bool alwaysDrawFocus_ = false;
    bool autoUpdate_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool clearForeTextOnly_ = false;
    bool externalClipboard_ = false;
    bool clickToEdit_ = false;
    TColor clientLineColor_ = clSilver;
    bool clientSizeable_ = false;
    int32_t colCount_ = 5;
    int32_t defaultColWidth_ = 80;
    bool defaultDrawing_ = true;
    int32_t defaultRowHeight_ = 40;
    int32_t fixedCols_ = 0;
    TColor fixedLineColor_ = clBlack;
    int32_t fixedRows_ = 0;
    TColor focusedTitleColor_ = clBlack;
    bool gridCanCopyMove_ = true;
    bool gridCanFill_ = true;
    int32_t gridLineWidth_ = 1;
    TColor highLightColor_ = clBlack;
    TColor highLightTextColor_ = clWhite;
    TTavoGridOptions options_ = 31;
    int32_t rowCount_ = 5;
    TScrollStyle scrollBars_ = ssBoth;
    bool showColTitle_ = true;
    bool showPopup_ = true;
    bool showRowTitle_ = true;
    TColor titleColor_ = clBtnFace;

    // Cell defaults.
    TDataStyle cellDataStyle_ = dsText;
    TAlignMode cellAlignMode_ = taTopLeft;
    bool cellShowForeText_ = true;
    bool cellReadOnly_ = false;
    bool cellAutoWordBreak_ = true;
    int32_t cellLineWidth_ = 1;
    TPenStyle cellPenStyle_ = psSolid;
    bool cellAllowNegative_ = true;
    bool cellTrailingZero_ = false;
    bool cellZeroNull_ = false;
    bool cellThousandSep_ = true;
    int32_t cellMaxLength_ = 255;
    int32_t cellIntLength_ = 3;
    int32_t cellDecLength_ = 2;
    TColor cellColor_ = clWhite;
    TText cellFontName_ = "宋体";
    int32_t cellFontSize_ = 9;
    TColor cellFontColor_ = clBlack;
    TFontStyles cellFontStyle_ = 0;

    // Interaction state.
    // The focus, the selection's end and the selected range.
    TGridSelection selection_;
    TCellCoord topLeftCell_;
    int32_t columnPixelOffset_ = 0;
    bool editorActive_ = false;
    // The open editor's binding to its cell (grid/interaction/EditorSession.h).
    TEditorSession editorSession_{*this};
    uint8_t mouseState_ = msIdle;
    int32_t cellFormatPage_ = 0;
    TTavoGridOptions designSizingOptions_ = OptionBit(goRowSizing) | OptionBit(goColSizing);
    bool storeExtents_ = true;
    TCharArray blockBuffer_;

    // Extents.
    TExtentArray colWidths_;
    TExtentArray rowHeights_;
    TExtentArray colSizing_;
    TExtentArray tabStops_;
    TExtentArray rowSizing_;

    // Owned objects. The formula cells outlive the model that tells them of changes.
    std::unique_ptr<TFormulaCells> formulas_;
    std::unique_ptr<TCellModel> cellModel_;
    // The mouse gesture under way and its XOR figure (grid/interaction/MouseGesture.h).
    std::unique_ptr<TMouseGesture> gesture_;
    std::unique_ptr<TInplaceEdit> inplaceEditor_;
    std::unique_ptr<TPopupMenu> contextMenu_;
    std::unique_ptr<TTavoGridPageInfo> pageInfo_;
    TPageDrawInfoList pageDrawInfos_;
    std::unique_ptr<TAccessNotifier> accessNotifier_;
    // Tells the notifier, when there is one, that focus, selection or scrolling moved.
    void AccessStateChanged();
    void AccessLinesChanged(bool Rows, int32_t Index, int32_t Count);
};

// The component a host places on a form: publishes the properties and events.
class TTavoGrid : public TCustomTavoGrid {
public:
    explicit TTavoGrid(TComponent* AOwner) : TCustomTavoGrid(AOwner) {}
};

// Title captions: "" for Index < 0 or > 255, A .. Z, then AA .. IV.
std::string ColumnLetters(int32_t Index);

// The pixels that lie in exactly one of R1 and R2, as up to four rectangles (unused
// ones are (0, 0, 0, 0)); for two rectangles that do not meet, R1 and R2 themselves.
std::array<TRect, 4> RectXorParts(const TRect& R1, const TRect& R2);

// How Text lays out in the width of R with the canvas's font (word breaks when
// WordBreak): its height, and the offset from R.Top that centres it vertically
// (negative when the text is taller than R).
struct TCellTextMetrics {
    int32_t TextHeight = 0;
    int32_t MiddleOffset = 0;
};
TCellTextMetrics MeasureCellText(TCanvas& Canvas, std::string_view Text, const TRect& R, bool WordBreak);

// The border sides of a cell as PaintCell draws them around R, the cell's rectangle (the
// printed page draws them alone for the later parts of a merged area a page break cuts).
void DrawCellBorderSides(TCanvas& Canvas, const TCellInfo& Info, const TRect& R);

}  // namespace tavo
