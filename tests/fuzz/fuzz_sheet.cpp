// libFuzzer target for the sheet formula dialect (./dev fuzz): compiling,
// evaluating over a small sheet whose cells hold numbers, texts, errors and the
// formula itself (so cycles and self-references are reached), and rewriting the
// references for inserted and deleted lines and for copies.
// Any outcome is fine but a crash, a hang, a sanitizer report or an exception.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "sheet/FormulaAdjust.h"
#include "sheet/SheetCalc.h"

namespace {

class TSmallSheet : public tavo::ISheetSource {
public:
    int32_t ColCount() const override { return 6; }
    int32_t RowCount() const override { return 6; }
    tavo::TSheetValue ConstantValue(int32_t Col, int32_t Row) override {
        switch ((Col * 7 + Row) % 5) {
            case 0: return tavo::TSheetValue::Empty();
            case 1: return tavo::TSheetValue::Of(Col - Row * 0.5);
            case 2: return tavo::TSheetValue::OfText("abc");
            case 3: return tavo::TSheetValue::OfBoolean(Row % 2 == 0);
            default: return tavo::TSheetValue::OfError(tavo::TSheetError::Div0);
        }
    }
};

double Host(std::string_view Name, std::string_view Args) {
    if (Name == "N") return std::numeric_limits<double>::quiet_NaN();
    if (Name == "T") throw std::runtime_error("host");
    return static_cast<double>(Args.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view text(reinterpret_cast<const char*>(Data), Size);
    TSmallSheet sheet;
    tavo::TSheetCalc calc(sheet);
    calc.FunctionHandler = Host;
    calc.IsVolatileFunction = [](std::string_view Name) { return Name == "V"; };
    calc.SetFormula(2, 2, text);
    calc.SetFormula(3, 3, text);
    calc.SetFormula(1, 1, "B2+C3");
    calc.CellChanged(2, 3);
    calc.Recalculate();
    (void)tavo::SheetValueText(calc.Value(2, 2));
    std::string shifted = tavo::ShiftFormulaLines(text, Size % 2 == 0, 2, Size % 3 == 0 ? -2 : 3);
    std::string copied = tavo::OffsetFormulaRefs(text, -1, 2);
    calc.SetFormula(4, 4, shifted);
    calc.SetFormula(5, 5, copied);
    calc.ClearFormula(3, 3);
    return 0;
}
