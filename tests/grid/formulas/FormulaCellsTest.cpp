// Live formula cells in the grid: entering, showing and editing formulas, values
// following the cells they read, number rules, errors, undo and redo.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "grid/GridInternals_p.h"
#include "grid/model/CellModelWrites_p.h"
#include "grid/model/CellStoreTestSupport.h"

namespace tavo {
namespace {

// Coordinates are column, then row, with titles at 0, so (1, 1) is A1. The 6 x 8 grid therefore
// reaches from A1 to E7, and each test starts with 1, 2 and 3 in A1 to A3.
class FormulaCellsTest : public testing::GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid = std::make_unique<TTavoGrid>(nullptr);
        grid->SetColCount(6);
        grid->SetRowCount(8);
        grid->SetUndoLimit(20);
        grid->SetOptions(grid->Options() | goFormulas);
        grid->SetForeText(1, 1, "1");
        grid->SetForeText(1, 2, "2");
        grid->SetForeText(1, 3, "3");
    }
    std::string Fore(int32_t C, int32_t R) { return grid->ForeText(C, R); }
    std::string Back(int32_t C, int32_t R) { return grid->BackText(C, R); }
    // Returns the text an editor would open with, which for a formula cell is the formula and not
    // its value.
    std::string EditText(int32_t C, int32_t R) {
        std::string s;
        grid->GetCellEditText(C, R, s);
        return s;
    }
    std::unique_ptr<TTavoGrid> grid;
};

TEST_F(FormulaCellsTest, AFormulaKeepsItsTextBehindItsValue) {
    grid->SetCellEditText(1, 4, "=SUM(A1:A3)");
    EXPECT_TRUE(grid->IsFormulaCell(1, 4));
    EXPECT_EQ(Fore(1, 4), "6");
    EXPECT_EQ(Back(1, 4), "=SUM(A1:A3)");
    EXPECT_EQ(EditText(1, 4), "=SUM(A1:A3)");
    // The sum becomes 1 + 20 + 3 = 24 without the formula cell being touched.
    grid->SetCellEditText(1, 2, "20");
    EXPECT_EQ(Fore(1, 4), "24");
    // Chains follow in order.
    grid->SetCellEditText(2, 1, "=A4*2");
    grid->SetCellEditText(3, 1, "=B1+A4");
    // A4 drops to 23, B1 to 46 and C1 to 46 + 23 = 69. C1 reads both others, so it comes out right
    // only if it is computed after them.
    grid->SetCellEditText(1, 1, "0");
    EXPECT_EQ(Fore(2, 1), "46");
    EXPECT_EQ(Fore(3, 1), "69");
    // A text equal to the value shown still replaces the formula.
    grid->SetCellEditText(1, 4, "23");
    EXPECT_FALSE(grid->IsFormulaCell(1, 4));
    EXPECT_EQ(Back(1, 4), "");
    EXPECT_EQ(Fore(1, 4), "23");
    EXPECT_EQ(Fore(2, 1), "46");
}

TEST_F(FormulaCellsTest, WhichCellsTakeFormulas) {
    // With the option off, an ordinary cell stores "=1+1" as plain text.
    grid->SetOptions(grid->Options() - goFormulas);
    grid->SetCellEditText(2, 2, "=1+1");
    EXPECT_FALSE(grid->IsFormulaCell(2, 2));
    EXPECT_EQ(Fore(2, 2), "=1+1");
    // The style is written straight into the cell record. A cell of style dsFormula computes even
    // while the option is off.
    TGridInternals::Model(*grid).UpdateFields({3, 2, 3, 2}, [](TCellInfo& C, int32_t, int32_t) {
        C.DataStyle = dsFormula;
    });
    grid->SetCellEditText(3, 2, "=1+1");
    EXPECT_EQ(Fore(3, 2), "2");
    // With goFormulas every cell takes them, also through its back text.
    grid->SetOptions(grid->Options() | goFormulas);
    grid->SetBackText(4, 2, "=C2*5");
    EXPECT_EQ(Fore(4, 2), "10");
}

TEST_F(FormulaCellsTest, ValuesFollowTheCellsNumberRules) {
    TGridInternals::Model(*grid).UpdateFields({2, 1, 2, 2}, [](TCellInfo& C, int32_t, int32_t) {
        C.DataStyle = dsNumber;
        C.DecLength = 2;
        C.TrailingZero = true;
        C.ThousandSep = true;
    });
    grid->SetCellEditText(2, 1, "=A1/3*10000");
    // A1 / 3 * 10000 is 3333.33..., shown by the cell's rules with two decimals and a separator.
    EXPECT_EQ(Fore(2, 1), "3,333.33");
    EXPECT_EQ(Back(2, 1), "=A1/3*10000");
    // Formulas read a formula's value, not its rounded text...
    grid->SetCellEditText(3, 1, "=B1*3");
    // Reading the shown text would give 3333.33 * 3 = 9999.99, so 10000 proves that the unrounded
    // value is used.
    EXPECT_EQ(Fore(3, 1), "10000");
    // A text the number cell refuses leaves the formula as it was.
    grid->SetCellEditText(2, 1, "12a");
    // The refusal is reported through one message, and neither the formula nor its value is lost.
    EXPECT_EQ(Platform().Messages.size(), 1u);
    EXPECT_EQ(Back(2, 1), "=A1/3*10000");
    EXPECT_EQ(Fore(2, 1), "3,333.33");
    // ...and a number cell's text without its separators.
    grid->SetCellEditText(2, 2, "1234.5");
    EXPECT_EQ(Fore(2, 2), "1,234.50");
    // B2 holds a typed number shown as "1,234.50". The separator must be dropped before it is
    // read, giving 1234.5 * 2 = 2469.
    grid->SetCellEditText(3, 2, "=B2*2");
    EXPECT_EQ(Fore(3, 2), "2469");
}

TEST_F(FormulaCellsTest, ErrorsShowAsTextsAndRaiseNothing) {
    const struct {
        const char* Formula;
        const char* Shown;
    } cases[] = {
        {"=1/0", "#DIV/0!"},       {"=1+", "#ERROR!"},     {"=NOPE(1)", "#NAME?"},
        {"=A1+\"x\"", "#VALUE!"},  {"=F9", "#REF!"},       {"=E5", "#CIRCULAR!"},
        {"=SQRT(-1)", "#NUM!"},    {"=((((1", "#ERROR!"},
    };
    for (const auto& c : cases) {
        // Every formula goes into E5, which makes "=E5" a reference to itself. F9 lies outside the
        // grid, whose last cell is E7. Even a formula that cannot be parsed keeps its text, so the
        // user can correct it.
        EXPECT_NO_THROW(grid->SetCellEditText(5, 5, c.Formula)) << c.Formula;
        EXPECT_EQ(Fore(5, 5), c.Shown) << c.Formula;
        EXPECT_EQ(Back(5, 5), c.Formula);
    }
    EXPECT_TRUE(Platform().Messages.empty());
    // A cycle through two cells, broken again.
    grid->SetCellEditText(2, 5, "=C5");
    // This entry closes the loop B5 to C5 and back, and both cells have to show the error, not
    // just the one entered last.
    grid->SetCellEditText(3, 5, "=B5+1");
    EXPECT_EQ(Fore(2, 5), "#CIRCULAR!");
    EXPECT_EQ(Fore(3, 5), "#CIRCULAR!");
    grid->SetCellEditText(2, 5, "1");
    EXPECT_EQ(Fore(3, 5), "2");
}

TEST_F(FormulaCellsTest, HostFunctionsAndRecalculate) {
    int ticks = 0;
    // The handler receives the raw text between the parentheses: "abc" has 3 characters, and the
    // first TICK returns 1, which makes 4.
    grid->FormulaFunctionHandler = [&](std::string_view Name, std::string_view Args) {
        return Name == "TICK" ? ++ticks : static_cast<double>(Args.size());
    };
    // Only functions named here are computed again when none of the cells they read has changed.
    grid->IsVolatileFormulaFunction = [](std::string_view Name) { return Name == "TICK"; };
    grid->SetCellEditText(2, 2, "=LEN3(abc) + TICK()");
    EXPECT_EQ(Fore(2, 2), "4");
    grid->SetCellEditText(4, 4, "x");  // any change computes volatile formulas
    EXPECT_EQ(Fore(2, 2), "5");
    grid->SetAutoCalculate(false);
    // With automatic calculation off the new formula is stored but shows nothing, and the change
    // of A1 to 7 is not followed. Turning it on again computes what was left open: 7 + 1 = 8.
    grid->SetCellEditText(2, 3, "=A1+1");
    grid->SetCellEditText(1, 1, "7");
    EXPECT_EQ(Fore(2, 3), "");
    grid->SetAutoCalculate(true);
    EXPECT_EQ(Fore(2, 3), "8");
    // A host writing records directly asks for Recalculate.
    grid->GetCellInfo(1, 1).ForeText = "9";
    grid->Recalculate();
    EXPECT_EQ(Fore(2, 3), "10");
}

TEST_F(FormulaCellsTest, UndoAndRedoRestoreFormulasAndValues) {
    grid->SetCellEditText(1, 4, "=SUM(A1:A3)");
    grid->SetCellEditText(2, 4, "=A4*2");
    // A4 becomes 10 + 2 + 3 = 15 and B4 30. One undo step takes back the typed text together with
    // both values that followed from it.
    grid->SetCellEditText(1, 1, "10");
    EXPECT_EQ(Fore(2, 4), "30");
    grid->Undo();
    EXPECT_EQ(Fore(1, 1), "1");
    EXPECT_EQ(Fore(1, 4), "6");
    EXPECT_EQ(Fore(2, 4), "12");
    grid->Undo();
    EXPECT_FALSE(grid->IsFormulaCell(2, 4));
    EXPECT_EQ(Fore(2, 4), "");
    grid->Redo();
    EXPECT_EQ(Back(2, 4), "=A4*2");
    EXPECT_EQ(Fore(2, 4), "12");
    grid->Redo();
    EXPECT_EQ(Fore(2, 4), "30");
    // After an undo the formulas still follow their cells.
    grid->Undo();
    // Gives 1 + 5 + 3 = 9 and twice that, 18, which shows that undo restored the links between the
    // cells and not just their texts.
    grid->SetCellEditText(1, 2, "5");
    EXPECT_EQ(Fore(1, 4), "9");
    EXPECT_EQ(Fore(2, 4), "18");
}

TEST_F(FormulaCellsTest, ClearingAndPastingCellsRecomputeTheirReaders) {
    grid->SetCellEditText(1, 4, "=SUM(A1:A3)");
    // The cleared A2 adds nothing to the sum: 1 + 3 = 4.
    grid->ClearCells({1, 2, 1, 2});
    EXPECT_EQ(Fore(1, 4), "4");
    // A block copied elsewhere carries its formula, its relative references moved;
    // the copy computes where it lands.
    grid->SetCellEditText(2, 1, "=$A$1*2+A3");
    grid->CopyCells({2, 1, 2, 1});
    // The copy lands one column right and one row down, so A3 becomes B4 while $A$1 stays. B4 is
    // still empty, hence 1 * 2 + 0 = 2; later it is 4 * 2 + 1 = 9.
    grid->PasteCells({3, 2});
    EXPECT_EQ(Back(3, 2), "=$A$1*2+B4");
    EXPECT_EQ(Fore(3, 2), "2");
    grid->SetCellEditText(1, 1, "4");
    grid->SetCellEditText(2, 4, "1");
    EXPECT_EQ(Fore(3, 2), "9");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// Adds nothing to the fixture; it gives the structural tests a suite name of their own.
class FormulaStructureTest : public FormulaCellsTest {};

TEST_F(FormulaStructureTest, InsertedAndDeletedLinesKeepReferencesOnTheirCells) {
    grid->SetCellEditText(1, 4, "=SUM(A1:A3)");
    grid->SetCellEditText(2, 1, "=A3*2");
    grid->SetCellEditText(3, 1, "=$A$2+B1");
    // The new row 2 falls inside A1:A3, so the range grows to A1:A4. References to cells below the
    // insertion move down by one, including the absolute $A$2.
    grid->InsertRow({1, 2, 5, 2});
    EXPECT_EQ(Back(1, 5), "=SUM(A1:A4)");
    EXPECT_EQ(Fore(1, 5), "6");
    EXPECT_EQ(Back(2, 1), "=A4*2");
    EXPECT_EQ(Back(3, 1), "=$A$3+B1");
    grid->SetCellEditText(1, 2, "10");  // inside the grown range
    EXPECT_EQ(Fore(1, 5), "16");
    // Two steps: the first takes back the typed 10, the second the inserted row with its rewritten
    // references.
    grid->Undo();
    grid->Undo();
    EXPECT_EQ(Back(1, 4), "=SUM(A1:A3)");
    EXPECT_EQ(Back(2, 1), "=A3*2");
    EXPECT_EQ(Fore(1, 4), "6");

    // A range that loses an inner row shrinks, and 1 + 3 = 4 remains. A reference to the deleted
    // cell itself has nothing to follow and becomes #REF!.
    grid->DeleteRow({1, 2, 5, 2});
    EXPECT_EQ(Back(1, 3), "=SUM(A1:A2)");
    EXPECT_EQ(Fore(1, 3), "4");
    EXPECT_EQ(Back(3, 1), "=#REF!+B1");
    EXPECT_EQ(Fore(3, 1), "#REF!");

    // All cells move one column right, so the formulas of B1 and C1 are now found in C1 and D1.
    grid->InsertCol({1, 1, 1, 5});
    EXPECT_EQ(Back(4, 1), "=#REF!+C1");
    EXPECT_EQ(Back(3, 1), "=B2*2");
    EXPECT_EQ(Fore(3, 1), "6");
    grid->DeleteCol({2, 1, 2, 5});  // the column the numbers stand in
    EXPECT_EQ(Back(2, 1), "=#REF!*2");
    EXPECT_EQ(Fore(2, 1), "#REF!");
    EXPECT_EQ(Back(3, 1), "=#REF!+B1");
}

TEST_F(FormulaStructureTest, CellsShiftedInABandKeepReferencesOnTheirCells) {
    for (int32_t r = 1; r <= 3; ++r) grid->SetCellEditText(2, r, std::to_string(r * 10));
    grid->SetCellEditText(1, 4, "=SUM(B1:B3)");
    grid->SetCellEditText(3, 1, "=B2*10+A2");
    // Only column B moves, from row 2 down. C1 follows the 20 to B3 but keeps A2, and so still
    // gives 20 * 10 + 2 = 202.
    grid->InsertCellDown({2, 2, 2, 2});
    EXPECT_EQ(Back(1, 4), "=SUM(B1:B4)");
    EXPECT_EQ(Back(3, 1), "=B3*10+A2");
    EXPECT_EQ(Fore(3, 1), "202");
    // Column B closes up, leaving B1 empty with 20 and 30 below it: the sum is 50.
    grid->DeleteCellDown({2, 1, 2, 1});
    EXPECT_EQ(Back(1, 4), "=SUM(B1:B3)");
    EXPECT_EQ(Back(3, 1), "=B2*10+A2");
    EXPECT_EQ(Fore(1, 4), "50");
    grid->DeleteCellRight({1, 2, 1, 2});  // A2 goes; B2 moves into its place
    EXPECT_EQ(Back(3, 1), "=A2*10+#REF!");
    EXPECT_EQ(Fore(3, 1), "#REF!");
    EXPECT_EQ(Back(1, 4), "=SUM(B1:B3)");  // reaches out of the band: stays as written
}

TEST_F(FormulaStructureTest, FilledFormulasMoveTheirRelativeReferences) {
    grid->SetCellEditText(2, 1, "=A1*2+$A$1");
    // Each filled cell shifts A1 by its distance from the source: B2 gives 2 * 2 + 1 = 5 and B3
    // gives 3 * 2 + 1 = 7.
    grid->FillCells({2, 1, 2, 1}, 2, 2);
    EXPECT_EQ(Back(2, 2), "=A2*2+$A$1");
    EXPECT_EQ(Fore(2, 2), "5");
    EXPECT_EQ(Back(2, 3), "=A3*2+$A$1");
    EXPECT_EQ(Fore(2, 3), "7");
    // Copied by the drag gesture's operation: relative parts move; moved: kept.
    grid->CopyMoveCells({2, 1, 2, 1}, 1, 1, false);
    EXPECT_EQ(Back(3, 2), "=B2*2+$A$1");
    EXPECT_EQ(Fore(3, 2), "11");
    // The last argument selects moving. A moved formula still reads B2, so its value stays 5 * 2 +
    // 1 = 11.
    grid->CopyMoveCells({3, 2, 3, 2}, 1, 0, true);
    EXPECT_EQ(Back(4, 2), "=B2*2+$A$1");
    EXPECT_EQ(Fore(4, 2), "11");
}

}  // namespace
}  // namespace tavo
