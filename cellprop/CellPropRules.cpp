// The cell format dialog's pure rules: sample texts per cell type, the font style
// items, the numeric edits' character filter, limits and integer check, and the
// message OK shows for an edit that does not hold an integer.
#include <charconv>
#include <limits>

#include "cellprop/CellProp.h"

namespace tavo {

TCellTypeSample CellTypeSample(int32_t TypeIndex) {
    switch (TypeIndex) {
        case 0:
            return {{"中文字符", "12345678", "ABCDEFG HIJKLMN", ",.<>!@#$%^&*()"},
                    "常规类型的单元格可以输入任意字符,而不作特殊的处理。", false};
        case 1:
            return {{"123", "12345.6789", "-98765.4321", "0.0005"}, "数值类型的单元格用于一般数字的显示和输入。", true};
        case 2: return {{"1999-01-01"}, "日期类型的单元格允许按日期格式显示和输入内容。", false};
        case 3:
            return {{"8:30", "00:00:01", "12:00:00", "23:59:59"}, "时间类型的单元格允许按时间格式显示和输入内容。",
                    false};
        default: return {};
    }
}

int32_t FontStyleItem(TFontStyles Style) {
    const TFontStyles bold = FontStyleBit(fsBold), italic = FontStyleBit(fsItalic);
    if (Style == 0) return 0;
    if (Style == italic) return 1;
    if (Style == bold) return 2;
    if (Style == (bold | italic)) return 3;
    return -1;
}

TFontStyles FontStyleOfItem(int32_t Item) {
    switch (Item) {
        case 1: return FontStyleBit(fsItalic);
        case 2: return FontStyleBit(fsBold);
        case 3: return FontStyleBit(fsBold) | FontStyleBit(fsItalic);
        default: return 0;
    }
}

bool NumericEditAccepts(char32_t Ch) { return (Ch >= U'0' && Ch <= U'9') || Ch == 8 || Ch == U'#' || Ch == U'$' || Ch == U'-'; }

std::optional<int32_t> ParseCellPropInteger(std::string_view Text) {
    if (Text.empty()) return std::nullopt;
    const size_t digits = Text.front() == '-' ? 1 : 0;
    if (Text.size() == digits) return std::nullopt;
    for (size_t i = digits; i < Text.size(); ++i)
        if (Text[i] < '0' || Text[i] > '9') return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (ec != std::errc() || end != Text.data() + Text.size()) return std::nullopt;  // outside 32 bits
    return value;
}

std::string ClampNumericEditText(TCellPropEdit Edit, std::string_view Text) {
    // The limit each edit enforces while typing: the greatest value it keeps.
    int32_t limit = 255;
    if (Edit == edFrameSize) limit = 5;
    else if (Edit == edFontSize) limit = 409;
    // Digits beyond 32 bits are above every limit as well.
    const auto value = ParseCellPropInteger(Text);
    const bool allDigits = !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
    if ((value && *value > limit) || (!value && allDigits)) return std::to_string(limit);
    return std::string(Text);
}

std::string InvalidIntegerMessage(std::string_view FieldCaption) {
    return "“" + std::string(FieldCaption) + "”内容不合法,请输入正确的整数。";
}

}  // namespace tavo
