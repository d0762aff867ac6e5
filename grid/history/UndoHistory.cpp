// The undo history's bookkeeping: opening, joining and closing steps, the limit.
#include "grid/history/UndoHistory.h"

#include <utility>

namespace tavo {

namespace {
// An empty text counts nothing, any other its length plus one: "abc" gives 4.
size_t TextBytes(const TText& T) { return T.empty() ? 0 : T.str().size() + 1; }
}  // namespace

// Counts vector capacity rather than size, so reserved but unused room is included; the texts come
// on top of the records that hold them.
size_t TUndoEntry::Bytes() const {
    size_t n = sizeof(TUndoEntry) + (Cells.capacity() + After.capacity()) * sizeof(TCellInfo) +
               (WidthTail.capacity() + HeightTail.capacity()) * sizeof(int32_t);
    for (const auto* list : {&Cells, &After})
        for (const TCellInfo& c : *list) n += TextBytes(c.ForeText) + TextBytes(c.BackText) + TextBytes(c.FontName);
    return n;
}

// Each field is judged alone: with Color 1 before, 2 after and 3 now, Color returns to 1, while a
// field equal in both images keeps its current value. A field absent from this list is not undone.
void RevertChangedFields(TCellInfo& Current, const TCellInfo& Before, const TCellInfo& After) {
#define TAVO_REVERT(F) \
    if (!(Before.F == After.F)) Current.F = Before.F
    TAVO_REVERT(DataStyle);
    TAVO_REVERT(AlignMode);
    TAVO_REVERT(MergeArea);
    TAVO_REVERT(ReadOnly);
    TAVO_REVERT(AutoWordBreak);
    TAVO_REVERT(ShowForeText);
    TAVO_REVERT(DrawTop);
    TAVO_REVERT(DrawLeft);
    TAVO_REVERT(DrawBottom);
    TAVO_REVERT(DrawRight);
    TAVO_REVERT(AllowNegative);
    TAVO_REVERT(TrailingZero);
    TAVO_REVERT(ZeroNull);
    TAVO_REVERT(ThousandSep);
    TAVO_REVERT(MaxLength);
    TAVO_REVERT(IntLength);
    TAVO_REVERT(DecLength);
    TAVO_REVERT(LineWidth);
    TAVO_REVERT(PenStyle);
    TAVO_REVERT(Reserved);
    TAVO_REVERT(Color);
    TAVO_REVERT(FontSize);
    TAVO_REVERT(FontColor);
    TAVO_REVERT(FontStyle);
    TAVO_REVERT(FontName);
    TAVO_REVERT(ForeText);
    TAVO_REVERT(BackText);
#undef TAVO_REVERT
}

size_t TUndoStep::Bytes() const {
    size_t n = sizeof(TUndoStep);
    for (const TUndoEntry& e : Entries) n += e.Bytes();
    return n;
}

size_t TUndoHistory::Bytes() const {
    size_t n = 0;
    for (const TUndoStep& s : undo_) n += s.Bytes();
    for (const TUndoStep& s : redo_) n += s.Bytes();
    return n;
}

void TUndoHistory::SetLimit(int32_t Value) {
    limit_ = Value < 0 ? 0 : Value;
    // Leaves a step that is still open alone; Close discards it, as the limit is then 0.
    if (limit_ == 0) Clear();
    Trim(undo_);
    Trim(redo_);
}

bool TUndoHistory::Open(const TUndoStep& Header) {
    // A nested call only deepens the count; its Header is ignored.
    if (depth_++ > 0) return false;
    open_ = Header;
    open_.Entries.clear();
    return true;
}

bool TUndoHistory::Close() {
    if (depth_ == 0 || --depth_ > 0) return false;
    TUndoStep step = std::move(open_);
    open_ = {};
    if (dropOpen_) {
        dropOpen_ = false;
        return false;
    }
    // Handed back even when empty, with both lists left untouched.
    if (Applying) {
        applied_ = std::move(step);
        return true;
    }
    if (step.Entries.empty() || limit_ == 0) return false;
    undo_.push_back(std::move(step));
    // The redo steps fit only the grid as it stood before this new change.
    redo_.clear();
    Trim(undo_);
    return true;
}

// Lowers the depth by one level only, so clearing nested levels takes repeated calls.
TUndoStep TUndoHistory::TakeOpen() {
    TUndoStep step = std::move(open_);
    open_ = {};
    dropOpen_ = false;
    if (depth_ > 0) --depth_;
    return step;
}

void TUndoHistory::Add(TUndoEntry&& Entry) { open_.Entries.push_back(std::move(Entry)); }

void TUndoHistory::Clear() {
    undo_.clear();
    redo_.clear();
}

// Steps are taken from the back, so the front holds those furthest from the grid's present state:
// with limit 3, a list of 5 loses its first two.
void TUndoHistory::Trim(std::deque<TUndoStep>& List) {
    while (static_cast<int32_t>(List.size()) > limit_) List.pop_front();
}

}  // namespace tavo
