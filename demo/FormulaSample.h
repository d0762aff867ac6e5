// The demonstration program's formula sample: numbers with a total row and a
// few formula cells in the form's grid, which takes formulas in every cell.
#pragma once

namespace tavo {
class TTavoGrid;
}

namespace tavo::demo {

// Switches goFormulas on, hands formulas the sample host function (TESTFUNC) and
// fills columns C and D: three numbers and their =SUM total, and formulas that
// read them. The sample is no undoable step. The form as designed stays empty;
// the program adds the sample when it starts.
void AddFormulaSample(TTavoGrid& Grid);

}  // namespace tavo::demo
