// Snapshots of a grid's records and the literal block-transfer steps of the
// structural operations run over them: the reference the cell model's primitives
// and the grid's structural operations are compared with on random grids.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid/TavoGrid.h"
#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"

namespace tavo::testing::snapshot {

// The format of a cell: its fixed image with the merged area zeroed, and its font name.
inline std::string FormatOf(const TCellInfo& I) {
    TCellImage image{};
    EncodeCellImage(I, image);
    for (size_t k = cellimage::MergeLeft; k < cellimage::ReadOnly; ++k) image[k] = 0;
    return std::string(image.begin(), image.end()) + I.FontName.str();
}
// The format of a fresh cell of the grid last snapshot (InitCellInfo's defaults).
inline std::string& FreshFormat() {
    static std::string format;
    return format;
}

struct Cell {
    TCellRange area;
    std::string fore, back;
    int32_t tag = 0;
    std::string format;  // every other field: the fixed image without the area, and the font name
    friend bool operator==(const Cell&, const Cell&) = default;
};
using Snap = std::vector<std::vector<Cell>>;  // [column][row]

inline Snap Take(const TCustomTavoGrid& G) {
    TCellInfo fresh;
    InitCellInfo(G, fresh, 1, 1);
    FreshFormat() = FormatOf(fresh);
    Snap s(static_cast<size_t>(G.ColCount()));
    for (int32_t c = 0; c < G.ColCount(); ++c)
        for (int32_t r = 0; r < G.RowCount(); ++r) {
            const TCellInfo& i = G.CellAt(c, r);
            s[static_cast<size_t>(c)].push_back({G.CellSpan(c, r), i.ForeText.str(), i.BackText.str(), i.Reserved, FormatOf(i)});
        }
    return s;
}
inline Cell& At(Snap& S, int32_t c, int32_t r) { return S[static_cast<size_t>(c)][static_cast<size_t>(r)]; }
inline int32_t Cols(const Snap& S) { return static_cast<int32_t>(S.size()); }
inline int32_t Rows(const Snap& S) { return static_cast<int32_t>(S[0].size()); }
inline Cell Fresh(int32_t c, int32_t r) { return {{c, r, c, r}, "", "", 0, FreshFormat()}; }
// What LoadBlock writes: every field of the saved cell, its area moved by (DX, DY).
inline Cell Loaded(Cell Saved, int32_t DX, int32_t DY) {
    Saved.area = {Saved.area.Left + DX, Saved.area.Top + DY, Saved.area.Right + DX, Saved.area.Bottom + DY};
    return Saved;
}

inline std::string Describe(const Cell& C) {
    return "area (" + std::to_string(C.area.Left) + "," + std::to_string(C.area.Top) + "," +
           std::to_string(C.area.Right) + "," + std::to_string(C.area.Bottom) + ") fore '" + C.fore + "' back '" +
           C.back + "' tag " + std::to_string(C.tag) +
           " format #" + std::to_string(std::hash<std::string>{}(C.format) % 100000);
}

// The first cell where the two snapshots differ.
inline ::testing::AssertionResult SameCells(const Snap& Actual, const Snap& Expected) {
    if (Actual.size() != Expected.size() || Actual[0].size() != Expected[0].size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (size_t c = 0; c < Actual.size(); ++c)
        for (size_t r = 0; r < Actual[c].size(); ++r)
            if (!(Actual[c][r] == Expected[c][r]))
                return ::testing::AssertionFailure() << "cell (" << c << ", " << r << "): " << Describe(Actual[c][r])
                                                     << ", expected " << Describe(Expected[c][r]);
    return ::testing::AssertionSuccess();
}

// Transposes a snapshot, so that the row algorithms serve the columns as well.
inline Snap Transposed(const Snap& S) {
    Snap t(S[0].size(), std::vector<Cell>(S.size()));
    for (size_t c = 0; c < S.size(); ++c)
        for (size_t r = 0; r < S[0].size(); ++r) {
            Cell x = S[c][r];
            x.area = {x.area.Top, x.area.Left, x.area.Bottom, x.area.Right};
            t[r][c] = x;
        }
    return t;
}

// InsertRow after RowCount grew by N (the last N rows are the new blank ones), steps
// 5 to 8: save, move the records, load, fix up. FirstCol 1 for rows (column 0 stays),
// 0 for columns (InsertCol moves whole lists, row 0 included), on a transposed snapshot.
inline void ReferenceInsertRows(Snap& S, int32_t Top, int32_t N, int32_t FirstCol) {
    const int32_t rows = Rows(S), cols = Cols(S), bottom = Top + N - 1;
    Snap saved = S;
    for (int32_t c = FirstCol; c < cols; ++c) {
        std::vector<Cell>& col = S[static_cast<size_t>(c)];
        std::vector<Cell> taken;
        for (int32_t k = 0; k < N; ++k) taken.push_back(col[static_cast<size_t>(rows - 1 - k)]);
        for (int32_t r = rows - 1 - N; r >= Top; --r) {
            Cell x = col[static_cast<size_t>(r)];
            x.area.Top += N;
            x.area.Bottom += N;
            col[static_cast<size_t>(r + N)] = x;
        }
        for (int32_t k = 0; k < N; ++k) {
            taken[static_cast<size_t>(k)].area.Top = taken[static_cast<size_t>(k)].area.Bottom = Top + k;
            col[static_cast<size_t>(Top + k)] = taken[static_cast<size_t>(k)];
        }
    }
    for (int32_t c = 1; c < cols; ++c)
        for (int32_t r = Top; r <= bottom; ++r) At(S, c, r) = At(saved, c, r);  // unshifted areas
    for (int32_t r = Top; r <= bottom; ++r)
        for (int32_t c = 1; c < cols;) {
            const TCellRange m = At(S, c, r).area;
            if (m.Top == m.Bottom || m.Top >= Top) {
                At(S, c, r) = Fresh(c, r);
                ++c;
            } else if (r != Top) {
                ++c;
            } else {
                const TCellRange w{m.Left, m.Top, m.Right, m.Bottom + N};
                for (int32_t x = m.Left; x <= m.Right; ++x)
                    for (int32_t y = m.Top; y <= w.Bottom; ++y) At(S, x, y).area = w;
                // The one difference from the literal copy: past the area's former end
                // its new cells copy the area's last cell, not the cells below the area.
                for (int32_t x = m.Left; x <= m.Right; ++x)
                    for (int32_t y = m.Bottom + 1; y <= bottom; ++y) {
                        At(S, x, y) = At(saved, x, m.Bottom);
                        At(S, x, y).area = w;
                    }
                c = m.Right + 1;
            }
        }
}

// DeleteRow steps 2 to 4, then RowCount := RowCount - N.
inline void ReferenceDeleteRows(Snap& S, int32_t Top, int32_t N, int32_t FirstCol) {
    const int32_t rows = Rows(S), cols = Cols(S), bottom = Top + N - 1;
    for (int32_t c = 1; c < cols; ++c) {
        TCellRange m = At(S, c, Top).area;
        if (m.Top < Top)
            for (int32_t j = m.Top; j <= Top - 1; ++j)
                At(S, c, j).area.Bottom = bottom >= m.Bottom ? Top - 1 : At(S, c, j).area.Bottom - N;
        m = At(S, c, bottom).area;
        if (m.Bottom > bottom)
            for (int32_t k = bottom + 1; k <= m.Bottom; ++k)
                At(S, c, k).area.Top = m.Top < Top ? At(S, c, k).area.Top + N : Top + N;
    }
    for (int32_t c = 1; c < cols; ++c)
        for (int32_t r = Top; r <= bottom; ++r) At(S, c, r) = Fresh(c, r);
    for (int32_t c = FirstCol; c < cols; ++c) {
        std::vector<Cell>& col = S[static_cast<size_t>(c)];
        for (int32_t r = Top + N; r < rows; ++r) {
            Cell x = col[static_cast<size_t>(r)];
            x.area.Top -= N;
            x.area.Bottom -= N;
            col[static_cast<size_t>(r - N)] = x;
        }
        col.resize(static_cast<size_t>(std::max(rows - N, 2)));  // the count setter keeps two
    }
    if (FirstCol > 0) S[0].resize(static_cast<size_t>(std::max(rows - N, 2)));
}

// Fills a grid with tagged records, random areas and texts in masters and single cells.
inline void Populate(TTavoGrid& G, std::mt19937& Rng, int32_t Cols, int32_t Rows) {
    G.SetColCount(Cols);
    G.SetRowCount(Rows);
    auto pick = [&](int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(Rng() % static_cast<unsigned>(hi - lo + 1));
    };
    TCellModel& model = TGridInternals::Model(G);
    for (int k = 0; k < 12; ++k) {
        const int32_t l = pick(1, Cols - 1), t = pick(1, Rows - 1);
        const TCellRange a{l, t, std::min(Cols - 1, l + pick(0, 2)), std::min(Rows - 1, t + pick(0, 3))};
        if (!G.RangeHasMergedCells(a)) model.MergeCells(a);
    }
    model.UpdateFields({0, 0, Cols - 1, Rows - 1}, [&](TCellInfo& Info, int32_t c, int32_t r) {
        Info.Reserved = c * 1000 + r + 1;
        Info.Color = (c * 7 + r * 3) % 5;
        if (Info.MergeArea.Left == c && Info.MergeArea.Top == r && Rng() % 2) Info.ForeText = "t" + std::to_string(c * 1000 + r);
    });
}

// SaveBlock / LoadBlock / ResetCellRange of the cell-level operations, on a snapshot.
inline void ReferenceShift(Snap& S, int32_t First, int32_t Last, int32_t From, int32_t Amount) {
    const int32_t cols = Cols(S), d = std::abs(Amount);
    Snap saved = S;
    const int32_t srcLo = From, srcHi = Amount > 0 ? cols - 1 - d : cols - 1;
    for (int32_t r = First; r <= Last; ++r)
        for (int32_t c = srcLo; c <= srcHi; ++c) At(S, c + Amount, r) = Loaded(At(saved, c, r), Amount, 0);
    const int32_t resetLo = Amount > 0 ? From : cols - d, resetHi = Amount > 0 ? From + d - 1 : cols - 1;
    for (int32_t r = First; r <= Last; ++r)
        for (int32_t c = resetLo; c <= resetHi; ++c) At(S, c, r) = Fresh(c, r);
}

}  // namespace tavo::testing::snapshot
