// The grid's announcements to a screen reader's bridge.
//
// The grid tells its TAccessNotifier what happened as it happens (cells changed,
// lines inserted or removed, focus, selection or scroll position touched); the
// notifier keeps only a summary and asks its listener once per burst to collect it
// (ChangesPending). The listener collects with TakeChanges when its event loop comes
// round, so a paste of 100,000 cells, or a key that moves the focus and scrolls,
// becomes a handful of events. A grid without a listener has no notifier at all: the
// grid's calls are one null test.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/GridTypes.h"

namespace tavo {

class TCustomTavoGrid;

class IAccessListener {
public:
    virtual ~IAccessListener() = default;
    // Something changed since the last TakeChanges; called once until it is taken.
    virtual void ChangesPending() = 0;
    // The grid no longer tells this listener anything (another was attached, or the
    // grid is being destroyed): drop every reference to the grid.
    virtual void Detached() {}
    // The in-place editor was just loaded for the focused cell (told at once, so the
    // bridge can label the editor before it takes the focus).
    virtual void EditorLoaded() {}
};

// Whole rows or columns inserted (Count > 0) or removed (Count < 0) at Index, in the
// grid's coordinates, in the order they happened.
struct TAccessLineChange {
    bool Rows = true;
    int32_t Index = 0;
    int32_t Count = 0;
    bool operator==(const TAccessLineChange&) const = default;
};

// What changed since the last collection.
struct TAccessChanges {
    std::optional<TCellCoord> Focus;        // the new CurrentCell, when it moved
    std::optional<TCellRange> Selection;    // the new SelectedRange, when it changed
    std::optional<TCellCoord> TopLeft;      // the new TopLeftCell, when the view scrolled
    std::optional<TCellRange> Cells;        // the hull of the cells whose records changed
    std::vector<TAccessLineChange> Lines;   // structural changes, in order
    bool Reset = false;                     // too much changed to tell: read everything again
    bool Empty() const { return !Focus && !Selection && !TopLeft && !Cells && Lines.empty() && !Reset; }
};

class TAccessNotifier {
public:
    // Past this many structural changes in one burst the listener is told Reset.
    static constexpr size_t MaxLineChanges = 16;

    TAccessNotifier(const TCustomTavoGrid& Grid, IAccessListener& Listener);
    TAccessNotifier(const TAccessNotifier&) = delete;
    TAccessNotifier& operator=(const TAccessNotifier&) = delete;

    // Records changed (the cell model's announcement after each change).
    void CellsChanged(const TCellRange& Range);
    // Whole lines inserted or removed at Index.
    void LinesChanged(bool Rows, int32_t Index, int32_t Count);
    // The focus, the selection or the scroll position may have changed; which of
    // them is found when the changes are taken.
    void StateChanged();
    // The grid's window took the focus from another window: the focused cell is told
    // again even where it did not move.
    void FocusEntered();

    // The summary since the last call; the next change calls ChangesPending again.
    TAccessChanges TakeChanges();
    bool Pending() const { return pending_; }
    IAccessListener& Listener() const { return listener_; }

private:
    void Touch();

    const TCustomTavoGrid& grid_;
    IAccessListener& listener_;
    bool pending_ = false;
    bool focusEntered_ = false;
    // What the listener was last told.
    TCellCoord focus_;
    TCellRange selection_;
    TCellCoord topLeft_;
    int32_t colCount_ = 0, rowCount_ = 0;
    // Collected since then.
    std::optional<TCellRange> cells_;
    std::vector<TAccessLineChange> lines_;
    bool reset_ = false;
};

}  // namespace tavo
