// Mouse interaction: presses, moves and releases become the grid's gestures.
//
// Flow: MouseDown -> right button: focus the clicked cell, pop the context menu |
// left button: the first zone that matches (sizing line -> selection border or
// fill handle -> title corner, column title, row title -> data cells) sets
// MouseState and draws the gesture's XOR figure; MouseMove advances the gesture
// of MouseState; MouseUp completes it (a size, a copy-move, a fill, a click) and
// always ends in MouseState idle with the figure erased, the timer stopped and
// the mouse released. The gesture's own state is TMouseGesture (MouseGesture.h).
#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/interaction/InplaceEditor.h"
#include "grid/interaction/MouseGesture.h"

namespace tavo {

namespace {

// Ends the gesture whatever happens in the completion: a completion that raises
// (a handler, a refused operation) still leaves the grid idle.
class TGestureEnd {
public:
    explicit TGestureEnd(TCustomTavoGrid& Grid) : grid_(Grid) {}
    ~TGestureEnd() {
        try {
            grid_.CancelMouseAction();
        } catch (...) {
        }
    }
    TGestureEnd(const TGestureEnd&) = delete;
    TGestureEnd& operator=(const TGestureEnd&) = delete;

private:
    TCustomTavoGrid& grid_;
};

}  // namespace

// ---------------------------------------------------------------- hit tests

uint8_t TCustomTavoGrid::MoveFillZoneAt(int32_t X, int32_t Y, bool Ctrl) {
    if (X < 0 || Y < 0 || (!gridCanCopyMove_ && !gridCanFill_)) return 0;
    if (!IsRangeMergeAligned(selection_.Range())) return 0;
    return MoveFillZone(RangeToRect(selection_.Range(), true), X, Y, Ctrl, gridCanCopyMove_, gridCanFill_);
}

uint8_t TCustomTavoGrid::HitTestMoveFill(int32_t X, int32_t Y) {
    return MoveFillZoneAt(X, Y, Peer().KeyPressed(vk::VK_CONTROL));
}

bool TCustomTavoGrid::CanDrawSizingLine(const TAxisLayout& Axis, int32_t Pos, uint8_t State) const {
    const int32_t count = State == msRowSizing ? rowCount_ : colCount_;
    if (gesture_->SizingIndex < 0 || gesture_->SizingIndex >= count) return false;
    const int64_t start = CellStartPos(Axis, gesture_->SizingIndex, State != msRowSizing);
    return int64_t{Pos} >= start - Axis.AxisLineWidth;
}

int32_t TCustomTavoGrid::SizeFromSizingPos(const TAxisLayout& Axis) const {
    // The start of the cell as it is drawn (the first scrolling column is drawn
    // ColumnPixelOffset further left); the spans come from the prefix sums.
    const int64_t start = CellStartPos(Axis, gesture_->SizingIndex, mouseState_ != msRowSizing);
    const int32_t pos = gesture_->SizingPos;
    return pos > start ? PixelOf(pos - start) : -1;
}

bool TCustomTavoGrid::GestureBlockLost() const {
    const TMouseGesture& g = *gesture_;
    auto fits = [&](const TCellRange& R) { return R.Right < colCount_ && R.Bottom < rowCount_; };
    switch (mouseState_) {
        case msRowSizing: return g.SizingIndex < 0 || g.SizingIndex >= rowCount_;
        case msColSizing: return g.SizingIndex < 0 || g.SizingIndex >= colCount_;
        // The block and where it goes must both still lie in the data cells.
        case msMoving:
        case msCopying:
            return !fits(g.MoveSource) ||
                   !ShiftStaysInData(g.MoveSource, g.MoveOffset.X, g.MoveOffset.Y, fixedCols_, fixedRows_, colCount_,
                                     rowCount_);
        case msFilling:
            return !fits(g.FillSource) ||
                   !ShiftStaysInData(g.FillSource, g.FillOffset.X, g.FillOffset.Y, fixedCols_, fixedRows_, colCount_,
                                     rowCount_);
        default: return false;
    }
}

// ---------------------------------------------------------------- timer and cancel

void TCustomTavoGrid::StartGestureTimer() {
    Peer().SetTimer(GestureTimerId, GestureTimerInterval);
    gesture_->TimerRunning = true;
}

void TCustomTavoGrid::StopGestureTimer() {
    gesture_->TimerRunning = false;
    Peer().KillTimer(GestureTimerId);
}

void TCustomTavoGrid::CancelMouseAction() {
    // Every figure is erased here, the move and fill outlines too: a drag cut off
    // by a lost capture must not leave its dotted outline on the screen.
    mouseState_ = msIdle;
    StopGestureTimer();
    EraseGestureFigure();
    gesture_->ResetDrag();
    if (MouseCapture()) SetMouseCapture(false);
}

void TCustomTavoGrid::WMCancelMode() {
    TCustomControl::WMCancelMode();
    CancelMouseAction();
}

void TCustomTavoGrid::TimedSelectionStep(uint32_t Directions) {
    TCellCoord e = selection_.End();
    if ((Directions & tdLeft) && selection_.End().X > fixedCols_ + 1) e.X -= 1;
    if ((Directions & tdRight) && selection_.End().X < colCount_ - 1) e.X += 1;
    if ((Directions & tdUp) && selection_.End().Y > fixedRows_ + 1) e.Y -= 1;
    if ((Directions & tdDown) && selection_.End().Y < rowCount_ - 1) e.Y += 1;
    if (!(e == selection_.End())) MoveSelectionEnd(e, false);
    SetSelectedRange(ExpandRangeToMerges(selection_.Current(), e));
}

void TCustomTavoGrid::WMTimer(int /*Id*/) {
    if (mouseState_ != msSelecting && mouseState_ != msMoving && mouseState_ != msCopying &&
        mouseState_ != msFilling)
        return;
    const TPoint p = Peer().ScreenToClient(Peer().CursorPos());
    const TGridLayout L = ComputeLayout();
    const uint32_t directions = TimerDirections(p, L);
    if (directions == 0) return;
    if (mouseState_ == msSelecting) {
        TimedSelectionStep(directions);
        // The step itself does not scroll; the view follows the selection's end so
        // that holding the pointer outside keeps revealing cells.
        ScrollCellIntoView(selection_.End());
    } else {
        // A move or fill drag held outside the view: the pointer's cell is past the
        // last one shown, so the same step as a move scrolls one cell further.
        DragBlockTo(p.X, p.Y);
    }
}

// ---------------------------------------------------------------- cursor

int TCustomTavoGrid::CursorAt(TPoint P) {
    gesture_->LastHitPoint = P;
    int cursor = crArrow;
    uint8_t s = mouseState_;
    if (s == msIdle) {
        cursor = CellCursor;
        TGridLayout L = ComputeLayout();
        int32_t state = msIdle, index = 0, pos = 0, ofs = 0;
        HitTestSizing(P.X, P.Y, state, index, pos, ofs, L);
        s = static_cast<uint8_t>(state);
        if (s == msIdle) s = HitTestMoveFill(P.X, P.Y);
    }
    switch (s) {
        case msRowSizing: return crVSplit;
        case msColSizing: return crHSplit;
        case msMoving: return crHandPoint;
        case msCopying: return crDrag;
        case msFilling: return crMultiDrag;
        default: return cursor;
    }
}

// ---------------------------------------------------------------- press

void TCustomTavoGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    HideInplaceEditor();
    // The grid has no parent form of its own: it takes the focus whenever it can.
    if (CanFocus()) SetFocus();
    if (!HasGridFocus()) {
        if (MouseCapture()) SetMouseCapture(false);
        return;
    }
    if (Button == mbRight && mouseState_ == msIdle) {
        const TGridLayout L = ComputeLayout();
        TCellCoord cell = CellAtPoint(X, Y, L);
        ClampCell(cell, 0, 0, colCount_ - 1, rowCount_ - 1);
        const TCellRange& area = CellSpan(cell.X, cell.Y);
        TCellCoord target{area.Left, area.Top};
        ClampCell(target, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
        if (!CellInRange(target.X, target.Y, selection_.Range())) MoveCurrentCell(target.X, target.Y, true);
        if (showPopup_) {
            EnableContextMenuItems();
            const TPoint screen = Peer().ClientToScreen({X, Y});
            contextMenu_->Popup(screen.X, screen.Y);
        }
        return;
    }
    if (Button != mbLeft) {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // A second left press while a gesture runs (its release was lost) ends that
    // gesture before this one starts.
    if (mouseState_ != msIdle) CancelMouseAction();
    try {
        MouseDownLeft(Shift, X, Y);
    } catch (...) {
        CancelMouseAction();
        throw;
    }
    // The press's message time goes to the editor, so a quick second click on the
    // editor this press opened makes a double click (a double click's own press
    // is another message and leaves it).
    if (inplaceEditor_ && !(Shift & ssDouble)) inplaceEditor_->ClickTime = GetMessageTime();
}

void TCustomTavoGrid::MouseDownLeft(TShiftState Shift, int32_t X, int32_t Y) {
    TMouseGesture& g = *gesture_;
    TGridLayout L = ComputeLayout();
    const TCellCoord cell = CellAtPoint(X, Y, L);

    // 1. A column or row line.
    int32_t state = msIdle, index = 0, pos = 0, ofs = 0;
    HitTestSizing(X, Y, state, index, pos, ofs, L);
    if (state != msIdle) {
        g.ResetDrag();
        g.SizingIndex = index;
        g.SizingPos = pos;
        g.SizingOfs = ofs;
        mouseState_ = static_cast<uint8_t>(state);
        SetMouseCapture(true);
        DrawSizingLine(L);
        return;
    }

    // 2, 3. The selection's border and its fill handle.
    const uint8_t zone = MoveFillZoneAt(X, Y, Peer().KeyPressed(vk::VK_CONTROL) || (Shift & ssCtrl) != 0);
    if (zone == msMoving || zone == msCopying) {
        g.ResetDrag();
        g.MoveSource = selection_.Range();
        g.MoveGrab = cell;
        ClampCell(g.MoveGrab, g.MoveSource.Left, g.MoveSource.Top, g.MoveSource.Right, g.MoveSource.Bottom);
        mouseState_ = zone;
        SetMouseCapture(true);
        StartGestureTimer();
        DrawMoveOutline(L);
        return;
    }
    if (zone == msFilling) {
        g.ResetDrag();
        g.FillSource = selection_.Range();
        mouseState_ = msFilling;
        SetMouseCapture(true);
        StartGestureTimer();
        DrawFillOutline(L);
        return;
    }

    // Outside the client area or past the last cell nothing is pressed.
    if (X < 0 || Y < 0 || X >= L.Horz.CellsEnd || Y >= L.Vert.CellsEnd) return;
    const int32_t firstCol = fixedCols_ + 1, firstRow = fixedRows_ + 1;
    const int32_t lastCol = colCount_ - 1, lastRow = rowCount_ - 1;
    if (firstCol > lastCol || firstRow > lastRow) return;
    const bool shift = (Shift & ssShift) != 0, rangeSelect = HasOption(options_, goRangeSelect);
    TCellRange r;
    TCellCoord focus;

    if (cell.X == 0 && cell.Y == 0) {
        // 4. The title corner: everything.
        r = rangeSelect ? TCellRange{firstCol, firstRow, lastCol, lastRow} : CellSpan(firstCol, firstRow);
        focus = {r.Left, r.Top};
    } else if (cell.Y == 0 && cell.X > fixedCols_) {
        // 5. A column title.
        if (shift) {
            r = rangeSelect ? ExpandRangeToMerges({selection_.Current().X, firstRow}, {cell.X, lastRow})
                            : ExpandRangeToMerges({cell.X, firstRow}, {cell.X, firstRow});
            focus = selection_.Current();
        } else {
            r = rangeSelect ? TCellRange{cell.X, firstRow, cell.X, lastRow} : CellSpan(cell.X, firstRow);
            focus = {CellSpan(r.Left, r.Top).Left, r.Top};
        }
    } else if (cell.X == 0 && cell.Y > fixedRows_) {
        // 6. A row title.
        if (shift) {
            r = rangeSelect ? ExpandRangeToMerges({firstCol, selection_.Current().Y}, {lastCol, cell.Y})
                            : ExpandRangeToMerges({firstCol, cell.Y}, {firstCol, cell.Y});
            focus = selection_.Current();
        } else {
            r = rangeSelect ? TCellRange{firstCol, cell.Y, lastCol, cell.Y} : CellSpan(firstCol, cell.Y);
            focus = {r.Left, CellSpan(r.Left, r.Top).Top};
        }
    } else if (cell.X >= topLeftCell_.X && cell.Y >= topLeftCell_.Y) {
        // 7. A data cell: select it and start drag-selection.
        mouseState_ = msSelecting;
        SetMouseCapture(true);
        StartGestureTimer();
        if (shift && rangeSelect) {
            r = ExpandRangeToMerges(selection_.Current(), cell);
            focus = selection_.Current();
        } else {
            r = CellSpan(cell.X, cell.Y);
            focus = {r.Left, r.Top};
        }
    } else {
        // 8. Fixed cells and titles beside the fixed bands.
        return;
    }
    if (mouseState_ == msIdle && r == selection_.Range()) return;

    MoveCurrentCell(focus.X, focus.Y, true);
    if (HasOption(options_, goRowSelect)) {
        r.Left = firstCol;
        r.Right = lastCol;
    }
    SetSelectedRange(r);
    // A press on the cell that already has the focus moves no focus, and so no end:
    // the end still marks the far corner of the last selection. It is put where a
    // drag from this press starts (the clicked cell with Shift), or, when it lies
    // outside the new range, at the corner opposite the focus.
    if (mouseState_ == msSelecting && rangeSelect && cell.X < colCount_ && cell.Y < rowCount_) {
        const TCellRange& a = CellSpan(cell.X, cell.Y);
        selection_.SetEnd(RowSelectEnd(shift ? cell : TCellCoord{a.Right, a.Bottom}, SelectionBounds()));
    }
    const TCellRange now = selection_.Range();
    const TCellCoord cur = selection_.Current(), end = selection_.End();
    if (!CellInRange(end.X, end.Y, now) && CellInRange(cur.X, cur.Y, now))
        selection_.SetEnd({cur.X == now.Left ? now.Right : now.Left, cur.Y == now.Top ? now.Bottom : now.Top});
    // A plain click on an editable cell opens the editor at once.
    if (cell.X >= topLeftCell_.X && cell.Y >= topLeftCell_.Y && cell.X < colCount_ && cell.Y < rowCount_ &&
        selection_.Current().X < colCount_ && selection_.Current().Y < rowCount_) {
        const TCellRange& a = CellSpan(cell.X, cell.Y);
        const TCellRange& c = CellSpan(selection_.Current().X, selection_.Current().Y);
        if (a.Left == c.Left && a.Top == c.Top && !CellAt(cell.X, cell.Y).ReadOnly) ShowInplaceEditor();
    }
    TCustomControl::MouseDown(mbLeft, Shift, X, Y);
}

// ---------------------------------------------------------------- move

void TCustomTavoGrid::DragBlockTo(int32_t X, int32_t Y) {
    if (GestureBlockLost()) {
        CancelMouseAction();
        return;
    }
    TMouseGesture& g = *gesture_;
    const TGridLayout L = ComputeLayout();
    TCellCoord cell = CellAtPoint(X, Y, L);
    const TCellCoord tl = topLeftCell_;
    // A pointer left of (above) the view points at the cell just out of it.
    if (cell.X < tl.X && tl.X > fixedCols_ + 1) cell.X = tl.X - 1;
    if (cell.Y < tl.Y && tl.Y > fixedRows_ + 1) cell.Y = tl.Y - 1;
    ClampCell(cell, fixedCols_ + 1, fixedRows_ + 1, colCount_ - 1, rowCount_ - 1);
    TCellCoord newTL = tl;
    if (cell.X < tl.X || cell.Y < tl.Y || cell.X > L.Horz.LastFullIndex || cell.Y > L.Vert.LastFullIndex)
        newTL = TopLeftToShow(cell, L);
    if (tl.X < cell.X && cell.X <= L.Horz.LastFullIndex) newTL.X = tl.X;
    if (tl.Y < cell.Y && cell.Y <= L.Vert.LastFullIndex) newTL.Y = tl.Y;

    if (mouseState_ == msMoving || mouseState_ == msCopying) {
        const TCellCoord d{cell.X - g.MoveGrab.X, cell.Y - g.MoveGrab.Y};
        if (!ShiftStaysInData(g.MoveSource, d.X, d.Y, fixedCols_, fixedRows_, colCount_, rowCount_)) return;
        EraseGestureFigure();
        if (!(newTL == tl)) SetTopLeftCell(newTL.X, newTL.Y);
        g.MoveOffset = d;
        DrawMoveOutline(ComputeLayout());
    } else {
        const TFillStep step = FillStepToward(g.FillSource, cell, RangeHasMergedCells(g.FillSource));
        g.FillDirection = step.Direction;
        if (!ShiftStaysInData(g.FillSource, step.Offset.X, step.Offset.Y, fixedCols_, fixedRows_, colCount_,
                              rowCount_))
            return;
        EraseGestureFigure();
        if (!(newTL == tl)) SetTopLeftCell(newTL.X, newTL.Y);
        g.FillOffset = step.Offset;
        DrawFillOutline(ComputeLayout());
    }
}

void TCustomTavoGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    switch (mouseState_) {
        case msSelecting: {
            // While selecting (drag selection, or a keyboard extension step), each move
            // runs one selection step toward the cell under the pointer.
            const TGridLayout L = ComputeLayout();
            ExtendSelectionTo(CellAtPoint(X, Y, L));
            break;
        }
        case msRowSizing:
        case msColSizing: {
            if (GestureBlockLost()) {
                CancelMouseAction();
                break;
            }
            const TGridLayout L = ComputeLayout();
            const bool rows = mouseState_ == msRowSizing;
            const TAxisLayout& axis = rows ? L.Vert : L.Horz;
            EraseGestureFigure();
            const int64_t p = int64_t{rows ? Y : X} + gesture_->SizingOfs;
            gesture_->SizingPos = static_cast<int32_t>(std::clamp<int64_t>(p, 0, rows ? Height() : Width()));
            if (CanDrawSizingLine(axis, gesture_->SizingPos, mouseState_)) DrawSizingLine(L);
            break;
        }
        case msMoving:
        case msCopying:
        case msFilling: DragBlockTo(X, Y); break;
        default: break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------- release

void TCustomTavoGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbRight) return;
    {
        TGestureEnd end(*this);
        TMouseGesture& g = *gesture_;
        switch (mouseState_) {
            case msSelecting:
                MouseMove(Shift, X, Y);
                StopGestureTimer();
                UpdateInplaceEditor();
                Click();
                break;
            case msRowSizing:
            case msColSizing: {
                EraseGestureFigure();
                if (GestureBlockLost()) break;
                const TGridLayout L = ComputeLayout();
                const bool rows = mouseState_ == msRowSizing;
                const int32_t size = SizeFromSizingPos(rows ? L.Vert : L.Horz);
                if (rows) SetRowHeight(g.SizingIndex, size);
                else SetColWidth(g.SizingIndex, size);
                break;
            }
            case msMoving:
            case msCopying:
                EraseGestureFigure();
                if (GestureBlockLost()) break;
                // A refused copy-move (CanMoveCells) ends the gesture without OnMouseUp.
                if (!CopyMoveCells(g.MoveSource, g.MoveOffset.X, g.MoveOffset.Y, mouseState_ == msMoving)) return;
                break;
            case msFilling:
                EraseGestureFigure();
                if (GestureBlockLost()) break;
                FillCells(g.FillSource, g.FillDirection == 1 ? g.FillOffset.X : g.FillOffset.Y, g.FillDirection);
                break;
            default: UpdateInplaceEditor(); break;
        }
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- wheel

bool TCustomTavoGrid::DoMouseWheelDown(TShiftState Shift, TPoint P) {
    if (!TCustomControl::DoMouseWheelDown(Shift, P) && selection_.Current().Y < rowCount_ - 1)
        SetCurrentRow(selection_.Current().Y + 1);
    return true;
}

bool TCustomTavoGrid::DoMouseWheelUp(TShiftState Shift, TPoint P) {
    if (!TCustomControl::DoMouseWheelUp(Shift, P) && selection_.Current().Y > fixedRows_ + 1)
        SetCurrentRow(selection_.Current().Y - 1);
    return true;
}

}  // namespace tavo
