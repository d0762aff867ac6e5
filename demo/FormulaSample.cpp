// The formula sample (see FormulaSample.h).
#include "demo/FormulaSample.h"

#include "expr/DemoFunctions.h"
#include "grid/TavoGrid.h"

namespace tavo::demo {

void AddFormulaSample(TTavoGrid& Grid) {
    Grid.SetOptions(Grid.Options() | OptionBit(goFormulas));
    Grid.FormulaFunctionHandler = DemoFunction;
    // Column C: three numbers and their total; column D: formulas reading them.
    const char* const cells[][2] = {
        {"12", "=C1*2"},
        {"30", "=TESTFUNC(C2)/10"},
        {"8", "=ROUND(AVERAGE(C1:C3), 1)"},
        {"=SUM(C1:C3)", "=SUM(D1:D3)"},
    };
    for (int32_t row = 1; row <= 4 && row < Grid.RowCount(); ++row)
        for (int32_t col = 3; col <= 4 && col < Grid.ColCount(); ++col) Grid.SetForeText(col, row, cells[row - 1][col - 3]);
    Grid.ClearUndo();
}

}  // namespace tavo::demo
