// The component frame: construction and destruction, window creation
// parameters, the published property setters, and the unit's start-up
// registration of the clipboard format and device units.
//
// Construction: base control -> editor and update flags -> property and cell
// defaults (the member initialisers) -> colour, tab stop, bounds -> gesture
// state -> current cell -> cursors -> cell store -> context menu -> page
// settings -> double buffering.
#include <algorithm>
#include <new>
#include <string>

#include "grid/Cursors.h"
#include "grid/access/AccessEvents.h"
#include "grid/interaction/InplaceEditor.h"
#include "grid/interaction/MouseGesture.h"
#include "grid/TavoGrid.h"
#include "grid/formulas/FormulaCells_p.h"
#include "grid/history/UndoRecorder_p.h"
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
    gesture_ = std::make_unique<TMouseGesture>();
    InitCurrentCell();
    RegisterGridCursors();
    cellModel_ = std::make_unique<TCellModel>(*this, colCount_, rowCount_);
    formulas_ = std::make_unique<TFormulaCells>(*this);
    // Formula cells follow every change; a screen reader's bridge only while one listens.
    cellModel_->OnChanged = [this](const TCellRange& Range) {
        formulas_->Changed(Range);
        if (accessNotifier_) accessNotifier_->CellsChanged(Range);
    };
    undoRecorder_ = std::make_unique<TUndoRecorder>(*this);
    contextMenu_ = std::make_unique<TPopupMenu>(nullptr);
    BuildPopupMenu();
    pageInfo_ = std::make_unique<TTavoGridPageInfo>();
    pageDrawInfos_.resize(1);
    SetDoubleBuffered(true);
}

TCustomTavoGrid::~TCustomTavoGrid() {
    SetAccessListener(nullptr);
    inplaceEditor_.reset();
    cellModel_.reset();
    undoRecorder_.reset();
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
    topLeftCell_ = {fixedCols_ + 1, fixedRows_ + 1};
    selection_.Reset(SelectionBounds());
    AccessStateChanged();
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
void TCustomTavoGrid::SetGridLineWidth(int32_t Value) {
    if (Assign(gridLineWidth_, BoundPenWidth(Value))) RepaintGrid();  // 0 .. MaxPenWidth
}
void TCustomTavoGrid::SetHighLightColor(TColor Value) { if (Assign(highLightColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetHighLightTextColor(TColor Value) { if (Assign(highLightTextColor_, Value)) RepaintGrid(); }
void TCustomTavoGrid::SetTitleColor(TColor Value) { if (Assign(titleColor_, Value)) RepaintGrid(); }
// The title bands change the layout itself: invalidate whatever AutoUpdate says.
void TCustomTavoGrid::SetShowColTitle(bool Value) { if (Assign(showColTitle_, Value)) Invalidate(); }
void TCustomTavoGrid::SetShowRowTitle(bool Value) { if (Assign(showRowTitle_, Value)) Invalidate(); }


void TCustomTavoGrid::SetColCount(int32_t Value) {
    // One step from here on: the fixed count lowered below belongs to it.
    TUndoGuard undo(*this);
    // Design time never happens here, so the limit message is never shown.
    if (Value > 256) Value = 256;
    if (Value < colCount_) {
        // Shrinking across a merged area is refused silently.
        if (cellModel_->RangeHasMergedCells({std::max(Value, 1), 1, colCount_ - 1, rowCount_ - 1})) return;
    }
    if (Value == colCount_) return;
    if (Value < 2) Value = 2;
    if (fixedCols_ >= Value - 1) SetFixedCols(Value - 2);
    // The store takes the new count first; ResizeGrid keeps the change or, when it
    // fails, puts back every record as it was.
    // A resize that fails puts every record back itself: what it recorded goes.
    const size_t mark = undoRecorder_->Mark();
    try {
        ResizeCellColumns(Value);
        try {
            ResizeGrid(Value, rowCount_);
        } catch (...) {
            cellModel_->RollbackResize();
            undoRecorder_->Rewind(mark);
            throw;
        }
    } catch (const std::bad_alloc&) {
        // Every record is back where it was; say plainly what could not be had.
        throw EOutOfMemory("Out of memory: the grid cannot hold " + std::to_string(Value) + " columns of " +
                           std::to_string(rowCount_) + " cells");
    }
}

void TCustomTavoGrid::SetRowCount(int32_t Value) {
    TUndoGuard undo(*this);
    if (Value < rowCount_) {
        if (cellModel_->RangeHasMergedCells({1, std::max(Value, 1), colCount_ - 1, rowCount_ - 1})) return;
    }
    if (Value == rowCount_) return;
    if (Value < 2) Value = 2;
    // The row-height array refuses more entries than this; find out before
    // creating millions of records only to dispose of them again.
    if (rowHeights_.Exists() && Value > MaxExtentCount) throw EInvalidGridOperation(SGridTooLarge);
    if (fixedRows_ >= Value - 1) SetFixedRows(Value - 2);
    const size_t mark = undoRecorder_->Mark();
    try {
        ResizeCellRows(Value);
        try {
            ResizeGrid(colCount_, Value);
        } catch (...) {
            cellModel_->RollbackResize();
            undoRecorder_->Rewind(mark);
            throw;
        }
    } catch (const std::bad_alloc&) {
        // Every record is back where it was; say plainly what could not be had.
        throw EOutOfMemory("Out of memory: the grid cannot hold " + std::to_string(Value) + " rows of " +
                           std::to_string(colCount_) + " cells");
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
    const bool formulasChanged = HasOption(Value, goFormulas) != HasOption(options_, goFormulas);
    options_ = Value;
    // Cells that take formulas are others now.
    if (formulasChanged) formulas_->Rescan();
    if (!editorActive_) {
        if (HasOption(options_, goAlwaysShowEditor))
            ShowInplaceEditor();
        else
            HideInplaceEditor();
    }
    if (HasOption(options_, goRowSelect)) SetCurrentCell(selection_.Current().X, selection_.Current().Y, true, false);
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
    if (Value != selection_.Current().X) MoveCurrentCell(Value, selection_.Current().Y, true);
}

void TCustomTavoGrid::SetCurrentRow(int32_t Value) {
    if (Value != selection_.Current().Y) MoveCurrentCell(selection_.Current().X, Value, true);
}

}  // namespace tavo
