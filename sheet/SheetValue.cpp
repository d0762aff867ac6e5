// Error texts and the shown text of a value.
#include "sheet/SheetValue.h"

#include <array>

#include "platform/runtime/RunTime.h"

namespace tavo {

namespace {

// Turns sheet errors into the texts a cell shows and back, through one table indexed by
// TSheetError, and renders a whole value as text. The entries must keep the order of the enum.
constexpr std::array<std::string_view, 9> kErrorTexts = {
    "", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#CIRCULAR!", "#ERROR!",
};

}  // namespace

std::string_view SheetErrorText(TSheetError Error) {
    size_t i = static_cast<size_t>(Error);
    return i < kErrorTexts.size() ? kErrorTexts[i] : std::string_view("#ERROR!");
}

TSheetError SheetErrorFromText(std::string_view Text) {
    // Entry 0 is the empty text of None, so the search starts at 1; an empty or unknown text ends
    // as None.
    for (size_t i = 1; i < kErrorTexts.size(); ++i)
        if (kErrorTexts[i] == Text) return static_cast<TSheetError>(i);
    return TSheetError::None;
}

std::string SheetValueText(const TSheetValue& Value) {
    switch (Value.Kind) {
        case TSheetValueKind::Empty: return {};
        case TSheetValueKind::Number: return FloatToStr(Value.Number);
        case TSheetValueKind::Boolean: return Value.Boolean ? "TRUE" : "FALSE";
        case TSheetValueKind::Text: return std::string(Value.Text);
        case TSheetValueKind::Error: return std::string(SheetErrorText(Value.Error));
    }
    // Reached only when Kind holds a number outside the enum.
    return {};
}

}  // namespace tavo
