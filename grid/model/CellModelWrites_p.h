// The bodies of the cell model's two template writers (UpdateFields, WriteCells; see
// CellModel.h). Private to the grid unit: the code that writes records includes it, a
// host that only includes the grid's header never compiles them.
#pragma once

#include <algorithm>
#include <vector>

#include "grid/model/CellModel.h"

namespace tavo {

template <typename F>
void TCellModel::UpdateFields(const TCellRange& Range, F&& Update) {
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return;
    CheckInStore(Range);
    Sync();
    Announce(TCellChangePhase::Before, Range);
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
            TCellInfo& info = Writable(c, r);
            const TCellRange keep = CellSpan(c, r);
            info.MergeArea = keep;
            Update(info, c, r);
            info.MergeArea = keep;
        }
    Announce(TCellChangePhase::After, Range);
}

template <typename F>
void TCellModel::WriteCells(const TCellRange& Range, F&& Write) {
    if (Range.Left > Range.Right || Range.Top > Range.Bottom) return;
    CheckInStore(Range);
    Sync();
    std::vector<TCellRange> before;
    index_.ForEachInRange(Range, [&](const TCellRange& A) { before.push_back(A); });
    // An area the write cuts is split outside Range too: it belongs to the change.
    TCellRange changed = Range;
    for (const TCellRange& a : before) changed = RangeHull(changed, a);
    // The areas met are brought up to date first: the writer is handed their exact
    // rectangles, and nothing read while it writes may rewrite them.
    for (const TCellRange& a : before) SettleArea(a);
    Announce(TCellChangePhase::Before, changed);
    for (int32_t c = Range.Left; c <= Range.Right; ++c)
        for (int32_t r = Range.Top; r <= Range.Bottom; ++r) {
            TCellInfo& info = Writable(c, r);
            if (!IsMultiCell(info.MergeArea)) info.MergeArea = TCellRange{c, r, c, r};
            Write(info, c, r);
        }
    Reindex(Range, before);
    Announce(TCellChangePhase::After, changed);
}

}  // namespace tavo
