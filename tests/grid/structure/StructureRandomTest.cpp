// The structural operations on random grids against their literal steps: the
// description's block save / load / reset and walks, run over a snapshot of the
// records (tests/grid/model/CellSnapshot.h), compared record by record with what the
// grid's operations give through the cell model. Two grids are built from the same
// seed: one is only read into the snapshot, the other runs the operation.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/model/CellSnapshot.h"
#include "grid/model/CellStoreTestSupport.h"
#include "grid/model/MergeWalks.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo {
namespace {

using testing::GridFixture;
using testing::StoreInvariantHolds;
using namespace testing::snapshot;

// Repeats each grid operation step by step on plain records and expects the grid to end up the
// same. A round calls Build, picks a range, works out the expected Snap and messages from ref,
// runs the operation on grid, then compares records, message count and the store's invariant. The
// helpers edit a Snap in place, with data cells starting at index 1. Down shifts and column
// operations reuse the reference for the other direction by transposing the Snap before and after
// it. AreaIn keeps a reference to its Snap, so it sees later writes and must not outlive it.
auto AreaIn(const Snap& S) {
    return [&S](int32_t c, int32_t r) { return S[static_cast<size_t>(c)][static_cast<size_t>(r)].area; };
}
// Either text makes a cell count as filled, so a cell holding only a back text still blocks an
// insert or raises a question.
bool Blank(const Cell& C) { return C.fore.empty() && C.back.empty(); }
// The records covered by a merge carry its full area too, so they count as merged just like its
// top-left cell.
bool Merged(const Cell& C) { return C.area.Left != C.area.Right || C.area.Top != C.area.Bottom; }
// Only the areas change; texts and other fields stay. M must not refer to an area inside S,
// because the first write would then change the loop's own bounds, so callers pass a copy.
void SplitIn(Snap& S, const TCellRange& M) {
    for (int32_t c = M.Left; c <= M.Right; ++c)
        for (int32_t r = M.Top; r <= M.Bottom; ++r) At(S, c, r).area = {c, r, c, r};
}
// Each corner is clamped on its own, so a range outside the data cells does not become empty but
// sticks to the edge. With Cols = 5, columns 5..4 become 4..4 and columns 1..0 become 1..1.
TCellRange Clamped(const Snap& S, TCellRange R) {
    auto cl = [](int32_t v, int32_t hi) { return std::max(1, std::min(v, hi)); };
    return {cl(R.Left, Cols(S) - 1), cl(R.Top, Rows(S) - 1), cl(R.Right, Cols(S) - 1), cl(R.Bottom, Rows(S) - 1)};
}
// SaveBlock(Src) then LoadBlock(Dest), literally: clamped corners, cells placed by the
// offset of the clamped top-left corners, skipped outside the clamped Dest.
void LoadBlockIn(Snap& S, const Snap& Saved, TCellRange Src, TCellRange Dest) {
    Src = Clamped(S, Src);
    Dest = Clamped(S, Dest);
    // The offset is taken after clamping. Taking it from the raw corners would place the cells
    // differently whenever a corner was moved by the clamp.
    const int32_t dx = Dest.Left - Src.Left, dy = Dest.Top - Src.Top;
    for (int32_t c = Src.Left; c <= Src.Right; ++c)
        for (int32_t r = Src.Top; r <= Src.Bottom; ++r) {
            const int32_t tc = c + dx, tr = r + dy;
            if (tc < Dest.Left || tc > Dest.Right || tr < Dest.Top || tr > Dest.Bottom) continue;
            // Reads come from Saved and writes go to S, so a Dest that overlaps Src cannot pick up
            // cells this loop has already written.
            At(S, tc, tr) = Loaded(Saved[static_cast<size_t>(c)][static_cast<size_t>(r)], dx, dy);
        }
}
void ResetIn(Snap& S, TCellRange R) {
    R = Clamped(S, R);
    for (int32_t c = R.Left; c <= R.Right; ++c)
        for (int32_t r = R.Top; r <= R.Bottom; ++r) At(S, c, r) = Fresh(c, r);
}

// The parameter seeds a test's own generator, which then draws a fresh grid seed for every round.
class StructureRandom : public GridFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    // Two identical random grids, some cells read-only and with back texts.
    void Build(unsigned Seed, int32_t Cols, int32_t Rows) {
        ref = std::make_unique<TTavoGrid>(nullptr);
        grid = std::make_unique<TTavoGrid>(nullptr);
        for (TTavoGrid* g : {ref.get(), grid.get()}) {
            // The generator restarts from Seed for each grid. Sharing one generator across both
            // would give the second grid different contents and make the comparison meaningless.
            std::mt19937 rng(Seed);
            Populate(*g, rng, Cols, Rows);
            TGridInternals::Model(*g).UpdateFields({1, 1, Cols - 1, Rows - 1}, [&](TCellInfo& I, int32_t c, int32_t r) {
                if (rng() % 11 == 0) I.ReadOnly = true;
                // Back texts go only to the top-left cell of a merge or to a single cell. The last
                // draw is skipped for covered cells, which keeps both grids in step only because
                // their merges are already equal.
                if (I.MergeArea.Left == c && I.MergeArea.Top == r && rng() % 3 == 0) I.BackText = "b" + std::to_string(c);
            });
        }
    }
    // A merge-aligned range of the data cells from two random corners.
    TCellRange AlignedRange(std::mt19937& Rng) {
        // Both ends are included: pick(0, 2) gives 0, 1 or 2. hi must not be below lo, since hi -
        // lo + 1 is the divisor.
        auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Rng() % static_cast<unsigned>(hi - lo + 1)); };
        const TCellCoord a{pick(1, grid->ColCount() - 1), pick(1, grid->RowCount() - 1)};
        // The second corner lies at most two cells further on and is cut at the last data cell, so
        // the range is at most 3 by 3 before merges widen it.
        const TCellCoord b{std::min(a.X + pick(0, 2), grid->ColCount() - 1), std::min(a.Y + pick(0, 2), grid->RowCount() - 1)};
        return grid->ExpandRangeToMerges(a, b);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : headless::Instance().Messages) out.push_back(m.Text);
        return out;
    }
    // Fresh for every round: ref is only read into the snapshot, grid runs the operation.
    std::unique_ptr<TTavoGrid> ref, grid;
};

// ---------------------------------------------------------------- cell-level family

// InsertCellRight / DeleteCellRight literally, on a snapshot (vertical ones on its
// transpose). Returns the messages shown; Answer answers the merge question.
std::vector<std::string> ReferenceCellShift(Snap& S, TCellRange R, bool Insert, bool Answer) {
    const int32_t n = R.Right - R.Left + 1, cols = Cols(S);
    // An insert pushes the last n columns of these rows off the end, so they must be blank and
    // unmerged. This is checked before the question, so at most one message results and S is still
    // untouched.
    if (Insert)
        for (int32_t c = cols - n; c < cols; ++c)
            for (int32_t r = R.Top; r <= R.Bottom; ++r)
                if (!Blank(At(S, c, r)) || Merged(At(S, c, r))) return {"guard"};
    bool tears = false;
    // Looking at the top and bottom rows is enough: a merge that crosses an edge of the range's
    // rows has a cell in the row at that edge. Such a merge would be torn, as only the rows inside
    // the range move.
    for (int32_t c = R.Right + 1; c < cols && !tears; ++c)
        tears = At(S, c, R.Top).area.Top < R.Top || At(S, c, R.Bottom).area.Bottom > R.Bottom;
    if (tears) {
        if (!Answer) return {"question"};
        // Merges crossing the top edge are split first, stepping past each one's right column. The
        // area was copied into m, so its bounds survive the split.
        for (int32_t c = R.Right + 1; c < cols;) {
            const TCellRange m = At(S, c, R.Top).area;
            if (m.Top < R.Top) SplitIn(S, m), c = m.Right + 1;
            else ++c;
        }
        // The areas are read again here, so a merge that crossed both edges is already single
        // cells and is not split twice.
        for (int32_t c = R.Right + 1; c < cols; ++c) {
            const TCellRange m = At(S, c, R.Bottom).area;
            if (m.Bottom > R.Bottom) SplitIn(S, m);
        }
    }
    // Saved only after the splits, so the moved cells carry their single-cell areas and not the
    // torn merges.
    const Snap saved = S;
    if (Insert) {
        // The reset has to follow the load. With 5 columns and a range over columns 1..4, the
        // empty source 1..0 clamps to column 1 and the target 5..4 to column 4, so a stray column
        // is copied and the reset then covers it.
        LoadBlockIn(S, saved, {R.Left, R.Top, cols - n - 1, R.Bottom}, {R.Left + n, R.Top, cols - 1, R.Bottom});
        ResetIn(S, R);
    } else {
        // Columns right of the range move left by n, and the n columns freed at the end become
        // fresh. Deleting column 2 of 6 moves 3..5 to 2..4 and resets column 5.
        LoadBlockIn(S, saved, {R.Right + 1, R.Top, cols - 1, R.Bottom}, {R.Left, R.Top, cols - 1 - n, R.Bottom});
        ResetIn(S, {cols - n, R.Top, cols - 1, R.Bottom});
    }
    return tears ? std::vector<std::string>{"question"} : std::vector<std::string>{};
}

TEST_P(StructureRandom, CellInsertsAndDeletesEqualTheirBlockSteps) {
    std::mt19937 rng(GetParam() * 7919u);
    for (int round = 0; round < 10; ++round) {
        // Messages are counted per round, so each round has to start from an empty log.
        headless::Reset();
        const unsigned seed = static_cast<unsigned>(rng());
        Build(seed, 4 + static_cast<int32_t>(rng() % 6), 4 + static_cast<int32_t>(rng() % 7));
        const TCellRange range = AlignedRange(rng);
        const bool vertical = rng() % 2, insert = rng() % 2, answer = rng() % 3 != 0;
        SCOPED_TRACE(std::string(insert ? "insert " : "delete ") + (vertical ? "down " : "right ") +
                     ::testing::PrintToString(range) + " seed " + std::to_string(seed));
        Snap expected = Take(*ref);
        std::vector<std::string> messages;
        if (vertical) {
            expected = Transposed(expected);
            // On the transposed records a shift down is a shift right, so the range swaps its
            // column and row bounds as well.
            messages = ReferenceCellShift(expected, {range.Top, range.Left, range.Bottom, range.Right}, insert, answer);
            expected = Transposed(expected);
        } else {
            messages = ReferenceCellShift(expected, range, insert, answer);
        }
        int fired = 0;
        // All four events share one handler, which expects the range exactly as passed to the
        // call. It refers to locals of this round; the next Build replaces the grid that holds it.
        grid->OnInsertCellRight = grid->OnInsertCellDown = grid->OnDeleteCellRight = grid->OnDeleteCellDown =
            [&](TObject*, TCellRange R) {
                ++fired;
                EXPECT_EQ(R, range);
            };
        // One answer is queued whether or not a question is expected, so an unexpected question
        // shows up as a wrong message count.
        headless::Instance().MessageAnswers.push_back(answer ? IDOK : IDCANCEL);
        if (vertical) (insert ? grid->InsertCellDown(range) : grid->DeleteCellDown(range));
        else (insert ? grid->InsertCellRight(range) : grid->DeleteCellRight(range));
        // With the answer OK, only the guard stops the operation. A refused operation must not
        // fire its event either.
        const bool refused = !messages.empty() && (messages[0] == "guard" || !answer);
        if (refused) expected = Take(*ref);  // a refusal or Cancel changes nothing
        ASSERT_TRUE(SameCells(Take(*grid), expected));
        ASSERT_EQ(Shown().size(), messages.size());
        EXPECT_EQ(fired, refused ? 0 : 1);
        ASSERT_TRUE(StoreInvariantHolds(*grid));
    }
}

// ---------------------------------------------------------------- whole rows and columns

TEST_P(StructureRandom, WholeLineInsertsAndDeletesEqualTheirSteps) {
    std::mt19937 rng(GetParam() * 104729u);
    for (int round = 0; round < 10; ++round) {
        headless::Reset();
        const unsigned seed = static_cast<unsigned>(rng());
        Build(seed, 4 + static_cast<int32_t>(rng() % 6), 4 + static_cast<int32_t>(rng() % 7));
        const TCellRange range = AlignedRange(rng);
        const bool rows = rng() % 2, insert = rng() % 2;
        const int32_t at = rows ? range.Top : range.Left;
        const int32_t n = rows ? range.Bottom - range.Top + 1 : range.Right - range.Left + 1;
        SCOPED_TRACE(std::string(insert ? "insert " : "delete ") + (rows ? "rows " : "columns ") +
                     ::testing::PrintToString(range) + " seed " + std::to_string(seed));
        // Both grids get the same current cell, so an insert can be checked to leave the selection
        // where it was.
        ref->SetCurrentCell(range.Left, range.Top, true);
        grid->SetCurrentCell(range.Left, range.Top, true);
        const TCellRange selection = grid->SelectedRange();
        Snap expected;
        if (insert) {
            // The reference shift needs a snapshot that already has its final size, so ref grows
            // by n lines at its end first and the records are then moved within it.
            if (rows) ref->SetRowCount(ref->RowCount() + n);
            else ref->SetColCount(ref->ColCount() + n);
            expected = Take(*ref);
            if (rows) {
                ReferenceInsertRows(expected, at, n, 1);
            } else {
                expected = Transposed(expected);
                ReferenceInsertRows(expected, at, n, 0);
                expected = Transposed(expected);
            }
            rows ? grid->InsertRow(range) : grid->InsertCol(range);
            EXPECT_EQ(grid->SelectedRange(), selection);
        } else {
            // For a delete the records are taken at the original size, without resizing ref first.
            expected = Take(*ref);
            if (rows) {
                ReferenceDeleteRows(expected, at, n, 1);
            } else {
                expected = Transposed(expected);
                ReferenceDeleteRows(expected, at, n, 0);
                expected = Transposed(expected);
            }
            rows ? grid->DeleteRow(range) : grid->DeleteCol(range);
        }
        ASSERT_TRUE(SameCells(Take(*grid), expected));
        EXPECT_TRUE(Shown().empty());
        ASSERT_TRUE(StoreInvariantHolds(*grid));
    }
}

// ---------------------------------------------------------------- merge, split, clear

TEST_P(StructureRandom, MergeSplitAndClearEqualTheirSteps) {
    std::mt19937 rng(GetParam() * 15485863u);
    for (int round = 0; round < 10; ++round) {
        headless::Reset();
        const unsigned seed = static_cast<unsigned>(rng());
        Build(seed, 4 + static_cast<int32_t>(rng() % 6), 4 + static_cast<int32_t>(rng() % 7));
        auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
        // Only the first corner is used from this range. The range r reaches up to three cells
        // further and is not aligned to merges, so it may cut through one.
        const TCellRange range{pick(1, grid->ColCount() - 1), pick(1, grid->RowCount() - 1), 0, 0};
        const TCellRange r{range.Left, range.Top, std::min(range.Left + pick(0, 3), grid->ColCount() - 1),
                           std::min(range.Top + pick(0, 3), grid->RowCount() - 1)};
        const int op = static_cast<int>(rng() % 3);
        const bool answer = rng() % 3 != 0;
        SCOPED_TRACE(std::string(op == 0 ? "merge " : op == 1 ? "split " : "clear ") + ::testing::PrintToString(r) +
                     " seed " + std::to_string(seed));
        Snap s = Take(*ref);
        const bool cuts = testing::WalkRangeCutsMerges(AreaIn(s), r);
        size_t questions = 0;
        if (op == 0) {
            const bool single = r.Left == r.Right && r.Top == r.Bottom;
            // A single cell or a range that cuts a merge is expected to stay as it is, without a
            // question.
            if (!single && !cuts) {
                int count = 0;
                TCellCoord kept{r.Left, r.Top};
                // Walking backwards leaves kept on the first filled cell by row, then column. With
                // texts at (3,2) and (2,3), (2,3) is met first and (3,2) last, so (3,2) is kept
                // and count is 2. With no text, kept stays at the top-left cell.
                for (int32_t y = r.Bottom; y >= r.Top; --y)
                    for (int32_t x = r.Right; x >= r.Left; --x)
                        if (!Blank(At(s, x, y))) ++count, kept = {x, y};
                if (count > 1) ++questions;
                if (count <= 1 || answer) {
                    // Copied by value, because the loop below overwrites the kept cell's own
                    // record.
                    const Cell k = At(s, kept.X, kept.Y);
                    for (int32_t x = r.Left; x <= r.Right; ++x)
                        for (int32_t y = r.Top; y <= r.Bottom; ++y) {
                            Cell& t = At(s, x, y);
                            t = k;
                            t.area = r;
                            // Every cell takes the kept cell's other fields and the new area, but
                            // only the top-left one keeps the texts.
                            if (x != r.Left || y != r.Top) t.fore.clear(), t.back.clear();
                        }
                }
            }
            headless::Instance().MessageAnswers.push_back(answer ? IDOK : IDCANCEL);
            grid->MergeCells(r, true);
        } else if (op == 1) {
            if (!(r.Left == r.Right && r.Top == r.Bottom) && !cuts)
                for (int32_t x = r.Left; x <= r.Right; ++x)
                    for (int32_t y = r.Top; y <= r.Bottom; ++y) At(s, x, y).area = {x, y, x, y};
            grid->SplitCells(r);
        } else {
            const bool foreOnly = rng() % 2;
            grid->SetClearForeTextOnly(foreOnly);
            for (int32_t x = r.Left; x <= r.Right; ++x)
                for (int32_t y = r.Top; y <= r.Bottom; ++y) {
                    // A merge touched by the range is cleared through its top-left cell even if
                    // that cell lies outside the range, and that cell's read-only flag decides for
                    // the whole merge. Meeting the same merge again changes nothing.
                    const TCellRange m = At(s, x, y).area;
                    if (ref->CellAt(m.Left, m.Top).ReadOnly) continue;
                    At(s, m.Left, m.Top).fore.clear();
                    if (!foreOnly) At(s, m.Left, m.Top).back.clear();
                }
            grid->ClearCells(r);
        }
        ASSERT_TRUE(SameCells(Take(*grid), s));
        EXPECT_EQ(Shown().size(), questions);
        ASSERT_TRUE(StoreInvariantHolds(*grid));
    }
}

// ---------------------------------------------------------------- fill and copy-move

TEST_P(StructureRandom, FillAndCopyMoveEqualTheirBlockSteps) {
    std::mt19937 rng(GetParam() * 32452843u);
    for (int round = 0; round < 10; ++round) {
        headless::Reset();
        const unsigned seed = static_cast<unsigned>(rng());
        Build(seed, 6 + static_cast<int32_t>(rng() % 6), 6 + static_cast<int32_t>(rng() % 7));
        auto pick = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<unsigned>(hi - lo + 1)); };
        const TCellRange src = AlignedRange(rng);
        Snap s = Take(*ref);
        // This reads s as it is at the moment of the call, so the merge checks below have to run
        // before s is changed.
        auto area = AreaIn(s);
        auto readOnlyIn = [&](TCellRange R) {
            for (int32_t x = R.Left; x <= R.Right; ++x)
                for (int32_t y = R.Top; y <= R.Bottom; ++y)
                    if (ref->CellAt(x, y).ReadOnly) return true;
            return false;
        };
        std::vector<std::string> messages;
        std::string trace;
        if (rng() % 2) {
            // Fill along a random direction by a distance that stays in the data cells.
            const int32_t direction = 1 + static_cast<int32_t>(rng() % 2);
            const int32_t lo = direction == 1 ? src.Left : src.Top, hi = direction == 1 ? src.Right : src.Bottom;
            const int32_t count = direction == 1 ? grid->ColCount() : grid->RowCount();
            // The bounds keep the filled cells inside the data cells. For a source at 3..4 of 8
            // lines the distance lies between -2 and 3; zero gives an empty target and no change.
            const int32_t distance = pick(1 - lo, count - 1 - hi);
            trace = ("fill " + ::testing::PrintToString(src) + " by " + std::to_string(distance) + " dir " +
                         std::to_string(direction) + " seed " + std::to_string(seed));
            const int32_t p = hi - lo + 1;
            auto along = [&](int32_t a, int32_t b) {
                return direction == 1 ? TCellRange{a, src.Top, b, src.Bottom} : TCellRange{src.Left, a, src.Right, b};
            };
            const TCellRange target = distance <= 0 ? along(lo + distance, lo - 1) : along(hi + 1, hi + distance);
            const bool merged = testing::WalkRangeHasMergedCells(area, src);
            // A source holding merges can only be repeated whole. Any other distance does nothing
            // and shows no message.
            bool go = !(merged && distance % p != 0);
            if (go && target.Left <= target.Right && target.Top <= target.Bottom) {
                if (testing::WalkRangeCutsMerges(area, target)) messages.push_back("same size"), go = false;
                else if (readOnlyIn(target)) messages.push_back("read-only"), go = false;
            }
            if (go) {
                const Snap saved = s;
                auto shifted = [&](int32_t d) { return along(lo + d, hi + d); };
                const int32_t q = std::abs(distance) / p, rm = std::abs(distance) % p;
                if (merged) {
                    // Going back, the first block is the farthest one and the rest step towards
                    // the source: for 5..6 by -4 the blocks are 1..2 and 3..4.
                    TCellRange d = distance >= 0 ? shifted(p) : shifted(distance);
                    for (int32_t k = 0; k < q; ++k, d = direction == 1 ? TCellRange{d.Left + p, d.Top, d.Right + p, d.Bottom}
                                                                       : TCellRange{d.Left, d.Top + p, d.Right, d.Bottom + p})
                        LoadBlockIn(s, saved, src, d);
                } else if (distance >= 0) {
                    for (int32_t k = 1; k <= q; ++k) LoadBlockIn(s, saved, src, shifted(k * p));
                    if (rm > 0) LoadBlockIn(s, saved, along(lo, lo + rm - 1), along(hi + q * p + 1, hi + q * p + rm));
                } else {
                    for (int32_t k = q; k >= 1; --k) LoadBlockIn(s, saved, src, shifted(-k * p));
                    if (rm > 0) LoadBlockIn(s, saved, along(hi - rm + 1, hi), along(lo + distance, lo + distance + rm - 1));
                }
            }
            grid->FillCells(src, distance, direction);
        } else {
            const int32_t dc = pick(1 - src.Left, grid->ColCount() - 1 - src.Right);
            const int32_t dr = pick(1 - src.Top, grid->RowCount() - 1 - src.Bottom);
            const bool move = rng() % 2, answer = rng() % 3 != 0;
            trace = (std::string(move ? "move " : "copy ") + ::testing::PrintToString(src) + " by " +
                         std::to_string(dc) + "," + std::to_string(dr) + " seed " + std::to_string(seed));
            const TCellRange dest{src.Left + dc, src.Top + dr, src.Right + dc, src.Bottom + dr};
            bool go = true;
            // The first filled target cell outside the source raises the one question; cells
            // shared with the source do not count. After OK a second message may still follow from
            // the checks below.
            for (int32_t x = dest.Left; x <= dest.Right && messages.empty(); ++x)
                for (int32_t y = dest.Top; y <= dest.Bottom && messages.empty(); ++y)
                    if (!CellInRange(x, y, src) && !Blank(At(s, x, y))) messages.push_back("replace"), go = answer;
            if (go && testing::WalkRangeCutsMerges(area, dest)) messages.push_back("part"), go = false;
            else if (go && readOnlyIn(dest)) messages.push_back("read-only"), go = false;
            // A zero shift changes no cell, but the read-only check above still applies to it.
            if (go && (dc != 0 || dr != 0)) {
                const Snap saved = s;
                // The source is reset before the load, so where source and target overlap the
                // moved cells win. The other order would wipe them.
                if (move) ResetIn(s, src);
                LoadBlockIn(s, saved, src, dest);
            }
            headless::Instance().MessageAnswers.push_back(answer ? IDOK : IDCANCEL);
            grid->CopyMoveCells(src, dc, dr, move);
        }
        // The trace text is built inside the branches, so it is attached to the assertions here.
        ASSERT_TRUE(SameCells(Take(*grid), s)) << trace;
        ASSERT_EQ(Shown().size(), messages.size()) << (Shown().empty() ? "" : Shown()[0]) << " trace " << trace;
        ASSERT_TRUE(StoreInvariantHolds(*grid));
    }
}

// Parameters 1 to 40 with ten rounds each give 400 random cases per test. Zero is left out, as the
// products seeding the generators would then be the same in every test.
INSTANTIATE_TEST_SUITE_P(Seeds, StructureRandom, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace tavo
