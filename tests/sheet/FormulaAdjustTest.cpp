// Reference rewriting when lines are inserted or deleted and when formulas are copied.
#include <gtest/gtest.h>

#include "sheet/FormulaAdjust.h"

namespace tavo {
namespace {

// Checks the rewriting of references in formula texts: for inserted and deleted lines, for cells
// shifted within a band, and for copies. Each test hands a formula to one rewriting function and
// compares the whole returned text, so quoted texts, spacing and untouched references are checked
// along with the moved ones.
struct Case {
    const char* Formula;
    const char* Expected;
};

TEST(FormulaAdjustTest, InsertedRowsMoveTheReferencesAfterThem) {
    const Case cases[] = {
        {"A1+A3", "A1+A5"},           {"$A$3*2", "$A$5*2"},          {"SUM(A1:A5)", "SUM(A1:A7)"},
        {"SUM(A3:A5)", "SUM(A5:A7)"}, {"SUM(A5:A3)", "SUM(A7:A5)"},  {"SUM(A:A)", "SUM(A:A)"},
        {"SUM(2:4)", "SUM(2:6)"},     {"\"A3\" & a3", "\"A3\" & A5"}, {"IF(B2 > 0 , B3 , 1)", "IF(B2 > 0 , B5 , 1)"},
        {"1 > 0 ? A3:A4", "1 > 0 ? A5:A6"},
    };
    // Two rows go in before row 3: A1:A5 keeps its top and grows to A1:A7, while A3:A5 moves as a
    // whole.
    for (const Case& c : cases) EXPECT_EQ(ShiftFormulaLines(c.Formula, true, 3, 2), c.Expected) << c.Formula;
}

TEST(FormulaAdjustTest, DeletedRowsMakeTheirReferencesRefErrors) {
    // Rows 3 and 4 deleted.
    const Case cases[] = {
        {"A1+A3", "A1+#REF!"},        {"A5", "A3"},                  {"SUM(A1:A5)", "SUM(A1:A3)"},
        {"SUM(A3:A4)", "SUM(#REF!)"}, {"SUM(A4:A6)", "SUM(A3:A4)"},  {"SUM(A2:A3)", "SUM(A2:A2)"},
        {"SUM(3:4)", "SUM(#REF!)"},   {"SUM(B:C)", "SUM(B:C)"},
    };
    // The negative count deletes. A range loses just its deleted rows, so A4:A6 keeps the old rows
    // 5 and 6 as A3:A4; it becomes #REF! when no row is left.
    for (const Case& c : cases) EXPECT_EQ(ShiftFormulaLines(c.Formula, true, 3, -2), c.Expected) << c.Formula;
}

TEST(FormulaAdjustTest, ColumnsMoveColumnReferences) {
    EXPECT_EQ(ShiftFormulaLines("A1+B1+$C$1", false, 2, 1), "A1+C1+$D$1");
    EXPECT_EQ(ShiftFormulaLines("SUM(B:C)+SUM(1:1)", false, 2, 1), "SUM(C:D)+SUM(1:1)");
    EXPECT_EQ(ShiftFormulaLines("B1*C1", false, 2, -1), "#REF!*B1");
}

TEST(FormulaAdjustTest, CellsShiftedInABandMoveOnlyTheReferencesInIt) {
    // Cells of columns B..C shifted down two rows from row 3.
    const Case cases[] = {
        {"A3+B3+C4+D3", "A3+B5+C6+D3"}, {"SUM(B1:C5)", "SUM(B1:C7)"}, {"SUM(A1:C5)", "SUM(A1:C5)"},
        {"SUM(B:B)", "SUM(B:B)"},       {"SUM(3:3)", "SUM(3:3)"},
    };
    // A1:C5 stays because column A lies outside the band; B1:C5 fits into it and grows.
    for (const Case& c : cases) EXPECT_EQ(ShiftFormulaCells(c.Formula, true, 3, 2, 2, 3), c.Expected) << c.Formula;
    // Deleted: row 3 of column B.
    EXPECT_EQ(ShiftFormulaCells("B3+B4+C3", true, 3, -1, 2, 2), "#REF!+B3+C3");
}

TEST(FormulaAdjustTest, CopiesMoveRelativePartsOnly) {
    EXPECT_EQ(OffsetFormulaRefs("A1*$B$1+B$2+$C3", 1, 2), "B3*$B$1+C$2+$C5");
    // There is no column to the left of A.
    EXPECT_EQ(OffsetFormulaRefs("A1+1", -1, 0), "#REF!+1");
    EXPECT_EQ(OffsetFormulaRefs("SUM(A1:B2)", 1, 2), "SUM(B3:C4)");
    EXPECT_EQ(OffsetFormulaRefs("SUM(A:A)+SUM(2:2)", 1, 2), "SUM(B:B)+SUM(4:4)");
    EXPECT_EQ(OffsetFormulaRefs("\"A1\"", 5, 5), "\"A1\"");
}

}  // namespace
}  // namespace tavo
