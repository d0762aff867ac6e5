// A sheet of constant cells for the dialect's tests: cells given by their A1 name.
#pragma once

#include <pthread.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "sheet/Formula.h"

namespace tavo::test {

// Gives the formula tests a sheet held in a map, and a way to run work on a small stack. Setters
// replace whole cells, CellValue builds the value on each read, and cells never set read as empty.
class TMapCells : public ISheetCellReader {
public:
    // The counts include index 0, so 27 means columns 1 to 26.
    TMapCells(int32_t Cols = 27, int32_t Rows = 101) : cols_(Cols), rows_(Rows) {}
    int32_t ColCount() const override { return cols_; }
    int32_t RowCount() const override { return rows_; }
    TSheetValue CellValue(int32_t Col, int32_t Row) override {
        // Counts reads of empty cells too.
        ++Reads;
        auto it = cells_.find({Col, Row});
        return it == cells_.end() ? TSheetValue::Empty() : it->second.Value();
    }
    void Number(int32_t Col, int32_t Row, double N) { cells_[{Col, Row}] = TCell{TSheetValue::Of(N), {}}; }
    void Text(int32_t Col, int32_t Row, std::string T) {
        cells_[{Col, Row}] = TCell{TSheetValue::OfText(""), std::move(T)};
    }
    // For kinds other than text, since T stays empty here.
    void Value(int32_t Col, int32_t Row, TSheetValue V) { cells_[{Col, Row}] = TCell{V, {}}; }
    long Reads = 0;

private:
    struct TCell {
        TSheetValue V;
        std::string T;
        TSheetValue Value() const {
            TSheetValue v = V;
            if (v.Kind == TSheetValueKind::Text) v.Text = T;
            return v;
        }
    };
    int32_t cols_, rows_;
    std::map<std::pair<int32_t, int32_t>, TCell> cells_;
};

// Runs Work on a thread with a 64 KiB stack and waits for it.
inline void RunOnSmallStack(std::function<void()> Work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes, so
    // Work travels through the void pointer.
    auto run = [](void* P) -> void* {
        (*static_cast<std::function<void()>*>(P))();
        return nullptr;
    };
    // Joining keeps Work alive until the thread is done with it.
    if (pthread_create(&thread, &attr, run, &Work) == 0) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

}  // namespace tavo::test
