// The component frame: construction and destruction, window creation
// parameters, the published property setters, and the unit's start-up
// registration of the clipboard format and device units.
//
// Construction: base control -> editor and update flags -> property and cell
// defaults (the member initialisers) -> colour, tab stop, bounds -> gesture
// state -> current cell -> cursors -> cell store -> context menu -> page
// settings -> double buffering.
#include <algorithm>

#include "grid/Cursors.h"
#include "grid/interaction/InplaceEditor.h"
#include "grid/TavoGrid.h"
#include "platform/Application.h"
#include "printsettings/PageInfo.h"

namespace tavo {

// Registered when the grid unit is initialised, before any grid exists.
const uint16_t GridClipboardFormat = RegisterClipboardFormat(GridClipboardFormatName);

namespace {
// The device units are measured once, at the same moment, so that every grid's
// page settings start from the same resolution. A program that installs another
// platform later measures again (InitDeviceUnits) before it creates its forms.
const bool DeviceUnitsMeasured = (InitDeviceUnits(), true);
}  // namespace

TCustomTavoGrid::TCustomTavoGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // The editor and update flags, the property values and the cell defaults are
    // the member initialisers of the class, in place before anything below reads
    // them; the control's own settings follow.
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(Left(), Top(), colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
    gesture_ = TGestureState{};
    InitCurrentCell();
    RegisterGridCursors();
    cellStore_ = std::make_unique<TCells>(*this, colCount_, rowCount_);
    contextMenu_ = std::make_unique<TPopupMenu>(nullptr);
    BuildContextMenu();
    pageInfo_ = std::make_unique<TTavoGridPageInfo>();
    pageDrawInfos_.resize(1);
    SetDoubleBuffered(true);
}

TCustomTavoGrid::~TCustomTavoGrid() {
    inplaceEditor_.reset();
    cellStore_.reset();
    contextMenu_.reset();
    pageInfo_.reset();
    pageDrawInfos_.clear();
}

void TCustomTavoGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
    Params.WindowClassStyle = CS_DBLCLKS;
    if (borderStyle_ == bsSingle) {
        // New-style controls are always available here.
        if (Ctl3D()) {
            Params.Style &= ~WS_BORDER;
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        } else {
            Params.Style |= WS_BORDER;
        }
    }
}

void TCustomTavoGrid::InitCurrentCell() {
    topLeftCell_ = currentCell_ = selectionEnd_ = {fixedCols_ + 1, fixedRows_ + 1};
    if (HasOption(options_, goRowSelect)) selectionEnd_.X = colCount_ - 1;
    selectedRange_ = NormalizeRange(currentCell_, selectionEnd_);
    if (HasOption(options_, goRowSelect)) {
        selectedRange_.Left = fixedCols_ + 1;
        selectedRange_.Right = colCount_ - 1;
    }
}

// ---------------------------------------------------------------- setters

void TCustomTavoGrid::SetAutoUpdate(bool Value) {
    autoUpdate_ = Value;
    RepaintGrid();
}

void TCustomTavoGrid::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomTavoGrid::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    RecreateWnd();
}

namespace {
template <typename T>
bool Assign(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void TCustomTavoGrid::SetClientLineColor(TColor Value) { if (Assign(clientLineColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetFixedLineColor(TColor Value) { if (Assign(fixedLineColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetFocusedTitleColor(TColor Value) { if (Assign(focusedTitleColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetGridLineWidth(int32_t Value) { if (Assign(gridLineWidth_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetHighLightColor(TColor Value) { if (Assign(highLightColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetHighLightTextColor(TColor Value) { if (Assign(highLightTextColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetTitleColor(TColor Value) { if (Assign(titleColor_, Value)) RepaintGrid(); }
// The title bands change the layout itself: invalidate whatever AutoUpdate says.
void TCustomTavoGrid::SetShowColTitle(bool Value) { if (Assign(showColTitle_, Value)) Invalidate(); }
void TCustomTavoGrid::SetShowRowTitle(bool Value) { if (Assign(showRowTitle_, Value)) Invalidate(); }

namespace {
// Whether a cell of columns C0 .. C1, rows R0 .. R1 is merged. Walks the column
// lists directly: shrinking a million rows asks this of every removed cell.
bool AnyCellMerged(TCells& Store, int32_t C0, int32_t C1, int32_t R0, int32_t R1) {
    C1 = std::min(C1, Store.Count() - 1);
    for (int32_t c = std::max(C0, 0); c <= C1; ++c) {
        const std::vector<TCellInfo*>& records = Store.Items(c).Records();
        const int32_t last = std::min(R1, static_cast<int32_t>(records.size()) - 1);
        for (int32_t r = std::max(R0, 0); r <= last; ++r) {
            const TCellRange& a = records[static_cast<size_t>(r)]->MergeArea;
            if (a.Left != a.Right || a.Top != a.Bottom) return true;
        }
    }
    return false;
}
}  // namespace

void TCustomTavoGrid::SetColCount(int32_t Value) {
    // Design time never happens here, so the limit message is never shown.
    if (Value > 256) Value = 256;
    if (Value < colCount_) {
        // Shrinking across a merged area is refused silently.
        if (AnyCellMerged(CellStore(), Value, colCount_ - 1, 1, rowCount_ - 1)) return;
    }
    if (Value == colCount_) return;
    if (Value < 2) Value = 2;
    if (fixedCols_ >= Value - 1) SetFixedCols(Value - 2);
    ResizeCellColumns(Value);
    try {
        ResizeGrid(Value, rowCount_);
    } catch (...) {
        // The geometry put the old counts back; the store follows them.
        SyncCellStoreToCounts();
        throw;
    }
}

void TCustomTavoGrid::SetRowCount(int32_t Value) {
    if (Value < rowCount_) {
        if (AnyCellMerged(CellStore(), 1, colCount_ - 1, Value, rowCount_ - 1)) return;
    }
    if (Value == rowCount_) return;
    if (Value < 2) Value = 2;
    // The row-height array refuses more entries than this; find out before
    // creating millions of records only to dispose of them again.
    if (rowHeights_.Exists() && Value > MaxExtentCount) throw EInvalidGridOperation(SGridTooLarge);
    if (fixedRows_ >= Value - 1) SetFixedRows(Value - 2);
    ResizeCellRows(Value);
    try {
        ResizeGrid(colCount_, Value);
    } catch (...) {
        SyncCellStoreToCounts();
        throw;
    }
}

void TCustomTavoGrid::SetFixedCols(int32_t Value) {
    if (Value == fixedCols_ || Value >= colCount_ - 1) return;
    if (Value < 0) throw EInvalidGridOperation(SIndexOutOfRange);
    fixedCols_ = Value;
    InitCurrentCell();
    RepaintGrid();
}

void TCustomTavoGrid::SetFixedRows(int32_t Value) {
    if (Value == fixedRows_ || Value >= rowCount_ - 1) return;
    if (Value < 0) throw EInvalidGridOperation(SIndexOutOfRange);
    fixedRows_ = Value;
    InitCurrentCell();
    RepaintGrid();
}

void TCustomTavoGrid::SetOptions(TTavoGridOptions Value) {
    if (Value == options_) return;
    if (HasOption(Value, goRowSelect)) Value &= static_cast<TTavoGridOptions>(~OptionBit(goAlwaysShowEditor));
    options_ = Value;
    if (!editorActive_) {
        if (HasOption(options_, goAlwaysShowEditor))
            ShowInplaceEditor();
        else
            HideInplaceEditor();
    }
    if (HasOption(options_, goRowSelect)) SetCurrentCell(currentCell_.X, currentCell_.Y, true, false);
    RepaintGrid();
}

void TCustomTavoGrid::SetDefaultColWidth(int32_t Value) {
    if (colWidths_.Exists()) SetExtentCount(colWidths_, colCount_, Value);
    defaultColWidth_ = Value;
    AfterColWidthsChanged();
    RepaintGrid();
}

void TCustomTavoGrid::SetDefaultRowHeight(int32_t Value) {
    if (rowHeights_.Exists()) SetExtentCount(rowHeights_, rowCount_, Value);
    defaultRowHeight_ = Value;
    AfterRowHeightsChanged();
    RepaintGrid();
}

void TCustomTavoGrid::SetCurrentCol(int32_t Value) {
    if (Value != currentCell_.X) MoveCurrentCell(Value, currentCell_.Y, true);
}

void TCustomTavoGrid::SetCurrentRow(int32_t Value) {
    if (Value != currentCell_.Y) MoveCurrentCell(currentCell_.X, Value, true);
}

}  // namespace tavo
