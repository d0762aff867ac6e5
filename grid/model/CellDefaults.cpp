// The grid-wide cell defaults (Cell* properties) and bulk application of one
// numbered cell attribute, through the cell model's field updates. Assigning a Cell* property writes the attribute into
// every data cell that exists, then records it as the default for new cells
// (InitCellInfo copies thirteen of the eighteen into new records).
#include <string>

#include <algorithm>

#include "grid/TavoGrid.h"
#include "grid/history/UndoRecorder_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {

namespace {
// Enumerations travel as their ordinal in the low byte; a byte outside the
// enumeration would leave a value in the record that no reader expects, so such
// an assignment writes nothing.
bool ValidDataStyle(uint8_t v) { return v <= dsFormula; }
bool ValidAlignMode(uint8_t v) { return v <= taBottomRight; }
bool ValidPenStyle(uint8_t v) { return v <= psInsideFrame; }
constexpr TFontStyles AllFontStyles = 0x0F;
}  // namespace

void TCustomTavoGrid::ApplyCellProp(TCellInfo& Info, int32_t, int32_t, TCellPropCode Code, int32_t Value) {
    const auto low = static_cast<uint8_t>(Value & 0xFF);
    const bool flag = low != 0;
    switch (Code) {
        case cpDataStyle: if (ValidDataStyle(low)) Info.DataStyle = static_cast<TDataStyle>(low); break;
        case cpAlignMode: if (ValidAlignMode(low)) Info.AlignMode = static_cast<TAlignMode>(low); break;
        case cpReadOnly: Info.ReadOnly = flag; break;
        case cpAutoWordBreak: Info.AutoWordBreak = flag; break;
        case cpShowForeText: Info.ShowForeText = flag; break;
        case cpDrawTop: Info.DrawTop = flag; break;
        case cpDrawLeft: Info.DrawLeft = flag; break;
        case cpDrawRight: Info.DrawRight = flag; break;
        case cpDrawBottom: Info.DrawBottom = flag; break;
        case cpAllowNegative: Info.AllowNegative = flag; break;
        case cpTrailingZero: Info.TrailingZero = flag; break;
        case cpZeroNull: Info.ZeroNull = flag; break;
        case cpThousandSep: Info.ThousandSep = flag; break;
        case cpMaxLength: Info.MaxLength = Value; break;
        case cpIntLength: Info.IntLength = Value; break;
        case cpDecLength: Info.DecLength = Value; break;
        case cpLineWidth: Info.LineWidth = BoundPenWidth(Value); break;  // 0 .. MaxPenWidth
        case cpPenStyle: if (ValidPenStyle(low)) Info.PenStyle = static_cast<TPenStyle>(low); break;
        case cpReserved: Info.Reserved = Value; break;
        case cpColor: Info.Color = Value; break;
        case cpFontSize: Info.FontSize = BoundFontSize(Value); break;  // -MaxFontSize .. MaxFontSize
        case cpFontColor: Info.FontColor = Value; break;
        case cpFontStyle: Info.FontStyle = static_cast<TFontStyles>(low & AllFontStyles); break;
        default: break;  // a text code, or no code at all
    }
}

void TCustomTavoGrid::ApplyCellText(int32_t ACol, int32_t ARow, TCellPropCode Code, std::string_view Value) {
    switch (Code) {
        case cpForeText: SetForeText(ACol, ARow, Value); break;
        case cpBackText: SetBackText(ACol, ARow, Value); break;
        default: break;  // an integer code, or no code at all
    }
}

// Integer codes change fields only: one model update over the data cells. Text
// codes go through SetForeText / SetBackText cell by cell, whose events may resize
// the grid, so those loops read ColCount and RowCount afresh on every step.
void TCustomTavoGrid::ApplyCellPropToAll(TCellPropCode Code, int32_t Value) {
    TUndoGuard undo(*this);
    if (colCount_ > 1 && rowCount_ > 1)
        cellModel_->UpdateFields({1, 1, colCount_ - 1, rowCount_ - 1}, [&](TCellInfo& Info, int32_t c, int32_t r) {
            ApplyCellProp(Info, c, r, Code, Value);
        });
    RepaintGrid();
}

void TCustomTavoGrid::ApplyCellPropToAll(TCellPropCode Code, std::string_view Value) {
    TUndoGuard undo(*this);
    // A private copy: Value may view a cell's own text, which the loop replaces.
    // One shared text also lets every cell hold the same font name buffer.
    const TText text(Value);
    if (Code == cpFontName) {
        if (colCount_ > 1 && rowCount_ > 1)
            cellModel_->UpdateFields({1, 1, colCount_ - 1, rowCount_ - 1},
                                     [&](TCellInfo& Info, int32_t, int32_t) { Info.FontName = text; });
    } else {
        for (int32_t c = 1; c < colCount_; ++c)
            for (int32_t r = 1; r < rowCount_; ++r) ApplyCellText(c, r, Code, text.view());
    }
    RepaintGrid();
}

void TCustomTavoGrid::ApplyCellPropToRange(TCellRange Range, TCellPropCode Code, int32_t Value) {
    TUndoGuard undo(*this);
    const TCellRange r = ClampPastTitles(Range, colCount_, rowCount_);
    cellModel_->UpdateFields(r, [&](TCellInfo& Info, int32_t c, int32_t row) { ApplyCellProp(Info, c, row, Code, Value); });
    RepaintRange(r);
}

void TCustomTavoGrid::ApplyCellPropToRange(TCellRange Range, TCellPropCode Code, std::string_view Value) {
    TUndoGuard undo(*this);
    const TCellRange r = ClampPastTitles(Range, colCount_, rowCount_);
    const TText text(Value);
    if (Code == cpFontName) {
        cellModel_->UpdateFields(r, [&](TCellInfo& Info, int32_t, int32_t) { Info.FontName = text; });
    } else {
        // The text events may change the grid's counts: the walk reads both afresh at
        // every cell, as the whole-grid form does, and never reaches a cell that left
        // the grid (a column removed while its rows are walked included).
        for (int32_t c = r.Left; c <= std::min(r.Right, colCount_ - 1); ++c)
            for (int32_t row = r.Top; row <= std::min(r.Bottom, rowCount_ - 1) && c < colCount_; ++row)
                ApplyCellText(c, row, Code, text.view());
    }
    RepaintRange(ClampPastTitles(r, colCount_, rowCount_));
}

// Each setter writes the attribute into the existing data cells first, then
// records it for cells created later.
void TCustomTavoGrid::SetCellDataStyle(TDataStyle Value) {
    if (!ValidDataStyle(Value)) return;
    ApplyCellPropToAll(cpDataStyle, Value);
    cellDataStyle_ = Value;
}
void TCustomTavoGrid::SetCellAlignMode(TAlignMode Value) {
    if (!ValidAlignMode(Value)) return;
    ApplyCellPropToAll(cpAlignMode, Value);
    cellAlignMode_ = Value;
}
void TCustomTavoGrid::SetCellShowForeText(bool Value) { ApplyCellPropToAll(cpShowForeText, Value); cellShowForeText_ = Value; }
void TCustomTavoGrid::SetCellReadOnly(bool Value) { ApplyCellPropToAll(cpReadOnly, Value); cellReadOnly_ = Value; }
void TCustomTavoGrid::SetCellAutoWordBreak(bool Value) { ApplyCellPropToAll(cpAutoWordBreak, Value); cellAutoWordBreak_ = Value; }
void TCustomTavoGrid::SetCellLineWidth(int32_t Value) {
    ApplyCellPropToAll(cpLineWidth, Value);
    cellLineWidth_ = BoundPenWidth(Value);
}
void TCustomTavoGrid::SetCellPenStyle(TPenStyle Value) {
    if (!ValidPenStyle(Value)) return;
    ApplyCellPropToAll(cpPenStyle, Value);
    cellPenStyle_ = Value;
}
void TCustomTavoGrid::SetCellAllowNegative(bool Value) { ApplyCellPropToAll(cpAllowNegative, Value); cellAllowNegative_ = Value; }
void TCustomTavoGrid::SetCellTrailingZero(bool Value) { ApplyCellPropToAll(cpTrailingZero, Value); cellTrailingZero_ = Value; }
void TCustomTavoGrid::SetCellZeroNull(bool Value) { ApplyCellPropToAll(cpZeroNull, Value); cellZeroNull_ = Value; }
void TCustomTavoGrid::SetCellThousandSep(bool Value) { ApplyCellPropToAll(cpThousandSep, Value); cellThousandSep_ = Value; }
void TCustomTavoGrid::SetCellMaxLength(int32_t Value) { ApplyCellPropToAll(cpMaxLength, Value); cellMaxLength_ = Value; }
void TCustomTavoGrid::SetCellIntLength(int32_t Value) { ApplyCellPropToAll(cpIntLength, Value); cellIntLength_ = Value; }
void TCustomTavoGrid::SetCellDecLength(int32_t Value) { ApplyCellPropToAll(cpDecLength, Value); cellDecLength_ = Value; }
void TCustomTavoGrid::SetCellColor(TColor Value) { ApplyCellPropToAll(cpColor, Value); cellColor_ = Value; }
void TCustomTavoGrid::SetCellFontSize(int32_t Value) {
    ApplyCellPropToAll(cpFontSize, Value);
    cellFontSize_ = BoundFontSize(Value);
}
void TCustomTavoGrid::SetCellFontColor(TColor Value) { ApplyCellPropToAll(cpFontColor, Value); cellFontColor_ = Value; }
void TCustomTavoGrid::SetCellFontStyle(TFontStyles Value) {
    Value &= AllFontStyles;
    ApplyCellPropToAll(cpFontStyle, Value);
    cellFontStyle_ = Value;
}

}  // namespace tavo
