// Recalculation by dependencies: order, only the readers of a change, cycles,
// AutoCalculate, volatile host functions; the dependency index against a literal walk.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sheet/DependencyIndex.h"
#include "sheet/SheetCalc.h"
#include "sheet/SheetTestSupport.h"

namespace tavo {
namespace {

class TNumbers : public ISheetSource {
public:
    int32_t ColCount() const override { return 27; }
    int32_t RowCount() const override { return Rows; }
    TSheetValue ConstantValue(int32_t Col, int32_t Row) override {
        auto it = Cells.find({Col, Row});
        return it == Cells.end() ? TSheetValue::Empty() : TSheetValue::Of(it->second);
    }
    std::map<std::pair<int32_t, int32_t>, double> Cells;
    int32_t Rows = 1001;
};

class SheetCalcTest : public ::testing::Test {
protected:
    SheetCalcTest() {
        calc.OnValueChanged = [this](int32_t Col, int32_t Row) { changed.push_back({Col, Row}); };
        calc.FunctionHandler = [this](std::string_view Name, std::string_view) {
            ++calls[std::string(Name)];
            return Name == "TICK" ? static_cast<double>(calls["TICK"]) : 0.0;
        };
        calc.IsVolatileFunction = [](std::string_view Name) { return Name == "TICK"; };
    }
    void Set(int32_t Col, int32_t Row, double V) {
        numbers.Cells[{Col, Row}] = V;
        calc.CellChanged(Col, Row);
    }
    std::string Text(int32_t Col, int32_t Row) { return SheetValueText(calc.Value(Col, Row)); }
    // The cells OnValueChanged named since the last call, as "B1 C1".
    std::string Changed() {
        std::string s;
        for (auto [c, r] : changed) s += (s.empty() ? "" : " ") + SheetColumnLetters(c) + std::to_string(r);
        changed.clear();
        return s;
    }

    TNumbers numbers;
    TSheetCalc calc{numbers};
    std::vector<std::pair<int32_t, int32_t>> changed;
    std::map<std::string, int> calls;
};

TEST_F(SheetCalcTest, AChangeComputesItsReadersInDependencyOrder) {
    Set(1, 1, 1);
    // Entered in an order that is not the dependency order.
    calc.SetFormula(4, 1, "C1*B1");  // D1
    calc.SetFormula(3, 1, "B1+A1");  // C1
    calc.SetFormula(2, 1, "A1*2");   // B1
    EXPECT_EQ(Text(4, 1), "6");
    Changed();
    Set(1, 1, 10);
    EXPECT_EQ(Changed(), "B1 C1 D1");
    EXPECT_EQ(Text(2, 1), "20");
    EXPECT_EQ(Text(3, 1), "30");
    EXPECT_EQ(Text(4, 1), "600");
    // A change that leaves a value as it was is not announced further on.
    calc.SetFormula(5, 1, "B1>0");
    Changed();
    Set(1, 1, 11);
    EXPECT_EQ(Changed(), "B1 C1 D1");
}

TEST_F(SheetCalcTest, OnlyTheReadersOfAChangedCellAreComputed) {
    for (int r = 1; r <= 10; ++r) calc.SetFormula(2, r, "A$2 + COUNTED()");
    calc.SetFormula(3, 1, "SUM(A1:A1000) + COUNTED()");
    calc.SetFormula(4, 1, "SUM(A:A) + COUNTED()");
    calc.SetFormula(5, 1, "SUM(2:2) + COUNTED()");
    calls.clear();
    Set(1, 1, 5);  // read by C1 and D1
    EXPECT_EQ(calls["COUNTED"], 2);
    calls.clear();
    Set(1, 2, 7);  // read by B1..B10, C1, D1 and E1 (row 2)
    EXPECT_EQ(calls["COUNTED"], 13);
    calls.clear();
    Set(1, 1000, 1);  // C1, D1
    EXPECT_EQ(calls["COUNTED"], 2);
    calls.clear();
    Set(6, 7, 1);  // nobody
    EXPECT_EQ(calls["COUNTED"], 0);
    EXPECT_EQ(Text(3, 1), "13");
    EXPECT_EQ(Text(4, 1), "13");
    EXPECT_EQ(Text(5, 1), "14");  // A2 and B2
    EXPECT_EQ(Text(2, 10), "7");
}

TEST_F(SheetCalcTest, CircularReferencesAreMarkedAndEndWhenBroken) {
    calc.SetFormula(1, 1, "A1+1");
    EXPECT_EQ(Text(1, 1), "#CIRCULAR!");
    calc.SetFormula(2, 1, "C1");
    calc.SetFormula(3, 1, "B1*2");
    calc.SetFormula(4, 1, "C1+1");  // reads the cycle
    EXPECT_EQ(Text(2, 1), "#CIRCULAR!");
    EXPECT_EQ(Text(3, 1), "#CIRCULAR!");
    EXPECT_EQ(Text(4, 1), "#CIRCULAR!");
    calc.SetFormula(2, 1, "5");
    EXPECT_EQ(Text(2, 1), "5");
    EXPECT_EQ(Text(3, 1), "10");
    EXPECT_EQ(Text(4, 1), "11");
    // Through a range that holds the cell itself.
    calc.SetFormula(5, 3, "SUM(E1:E5)");
    EXPECT_EQ(Text(5, 3), "#CIRCULAR!");
    calc.ClearFormula(1, 1);
    EXPECT_FALSE(calc.HasFormula(1, 1));
    EXPECT_EQ(Text(1, 1), "");
}

TEST_F(SheetCalcTest, LongChainsAndCyclesNeedNoRecursion) {
    // A recursive walk this deep would need far more than the 64 KiB it runs on.
    const int n = 5000;
    numbers.Rows = n + 2;
    test::RunOnSmallStack([&] {
        calc.SetAutoCalculate(false);
        for (int r = 2; r <= n; ++r) calc.SetFormula(1, r, "A" + std::to_string(r - 1) + "+1");
        for (int r = 1; r <= n; ++r) calc.SetFormula(2, r, "B" + std::to_string(r % n + 1));
        numbers.Cells[{1, 1}] = 1;
        calc.SetAutoCalculate(true);
    });
    EXPECT_EQ(Text(1, n), std::to_string(n));
    EXPECT_EQ(Text(2, 1), "#CIRCULAR!");
    EXPECT_EQ(Text(2, n), "#CIRCULAR!");
    test::RunOnSmallStack([&] { Set(1, 1, 2); });
    EXPECT_EQ(Text(1, n), std::to_string(n + 1));
    // Filled formulas share one code.
    EXPECT_EQ(calc.CodeCount(), 3u);
}

TEST_F(SheetCalcTest, WithoutAutoCalculateChangesWaitForRecalculate) {
    calc.SetAutoCalculate(false);
    calc.SetFormula(2, 1, "A1*3");
    EXPECT_EQ(calc.Value(2, 1).Kind, TSheetValueKind::Empty);
    Set(1, 1, 2);
    EXPECT_EQ(Text(2, 1), "");
    calc.Recalculate();
    EXPECT_EQ(Text(2, 1), "6");
    Set(1, 1, 3);
    EXPECT_EQ(Text(2, 1), "6");
    calc.SetAutoCalculate(true);
    EXPECT_EQ(Text(2, 1), "9");
}

TEST_F(SheetCalcTest, VolatileFormulasAreComputedOnEveryRecalculation) {
    calc.SetFormula(2, 1, "TICK()");
    EXPECT_EQ(Text(2, 1), "1");
    calc.SetFormula(3, 1, "B1*10");  // a recalculation: TICK runs again
    EXPECT_EQ(Text(2, 1), "2");
    EXPECT_EQ(Text(3, 1), "20");
    Set(6, 6, 1);  // read by nobody
    EXPECT_EQ(Text(2, 1), "3");
    EXPECT_EQ(Text(3, 1), "30");
    calc.Recalculate();
    EXPECT_EQ(Text(2, 1), "4");
    calc.ClearFormula(2, 1);
    Set(6, 6, 2);
    EXPECT_EQ(calls["TICK"], 4);
}

TEST_F(SheetCalcTest, RefusedAndReplacedFormulas) {
    std::string message;
    EXPECT_FALSE(calc.SetFormula(2, 2, "1+", &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(Text(2, 2), "#ERROR!");
    calc.SetFormula(3, 3, "B2");
    EXPECT_EQ(Text(3, 3), "#ERROR!");
    EXPECT_TRUE(calc.SetFormula(2, 2, "\"a\"&\"b\""));
    EXPECT_EQ(Text(2, 2), "ab");
    EXPECT_EQ(Text(3, 3), "ab");
    calc.SetFormula(2, 2, "A1");  // the reader of B2 now reads A1 through it
    Set(1, 1, 4);
    EXPECT_EQ(Text(3, 3), "4");
    EXPECT_EQ(calc.FormulaCount(), 2u);
    calc.Clear();
    EXPECT_EQ(calc.FormulaCount(), 0u);
    EXPECT_EQ(Text(3, 3), "");
}

// The dependency index answers as a walk over every area would.
TEST(DependencyIndexTest, ReadersMatchALiteralWalk) {
    std::mt19937 rng(7);
    TDependencyIndex index;
    std::vector<std::pair<TFormulaArea, uint32_t>> areas;
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (uint32_t id = 0; id < 600; ++id) {
        int l = rnd(1, 80), t = rnd(1, 500);
        int kind = rnd(0, 3);
        int w = kind == 3 ? rnd(64, 90) : rnd(0, 3), h = kind == 2 ? rnd(32, 400) : rnd(0, 40);
        TFormulaArea a{l, t, l + w, t + h};
        areas.push_back({a, id});
        index.Add(a, id);
    }
    for (size_t i = 0; i < areas.size(); i += 3) index.Remove(areas[i].first, areas[i].second);
    for (int q = 0; q < 2000; ++q) {
        int c = rnd(0, 100), r = rnd(0, 600);
        std::vector<uint32_t> got;
        index.Readers(c, r, got);
        std::multiset<uint32_t> expected;
        for (size_t i = 0; i < areas.size(); ++i) {
            const TFormulaArea& a = areas[i].first;
            if (i % 3 != 0 && c >= a.Left && c <= a.Right && r >= a.Top && r <= a.Bottom)
                expected.insert(areas[i].second);
        }
        EXPECT_EQ(std::multiset<uint32_t>(got.begin(), got.end()), expected) << c << "," << r;
    }
}

}  // namespace
}  // namespace tavo
