// Pure text rules of the cell model: number formatting with the cell's number
// rules, and the three message boxes the grid uses throughout.
#pragma once

#include <string>
#include <string_view>

namespace tavo {

struct TCellInfo;

// The front-text rules of Cell's data style, without a message: the stored form of S
// in Out and true, or false with the refusal's message (65287 .. 65289) in Rejection.
bool NormaliseForeText(const TCellInfo& Cell, std::string_view S, std::string& Out, const char*& Rejection);

// Removes every thousand separator of the format settings, then trims blanks.
std::string StripThousandSeparators(std::string_view S);
// Formats a number text by a cell's number rules; raises EConvertError when S is not a number.
std::string FormatNumberText(std::string_view S, int IntLength, int DecLength, bool TrailingZero, bool ZeroNull,
                             bool ThousandSep);
// The same rules applied to a number (a formula's value).
std::string FormatNumberValue(double V, int IntLength, int DecLength, bool TrailingZero, bool ZeroNull,
                              bool ThousandSep);

// Message boxes: caption "提示" with the information or error icon and OK;
// AskConfirm: caption "询问", question icon, OK and Cancel, Cancel the default
// button when Style = 2. True exactly when the user chose OK.
void ShowInfoBox(std::string_view Text);
void ShowErrorBox(std::string_view Text);
bool AskConfirm(std::string_view Text, int Style);
inline constexpr const char* SNoticeCaption = "提示";
inline constexpr const char* SQuestionCaption = "询问";

// The cell-naming prefix "单元格[Col,Row]" and the three validation messages.
std::string CellMessagePrefix(int ACol, int ARow);
inline constexpr const char* SInvalidNumber = "内容不合法,请写入正确的数值。";  // 65287
inline constexpr const char* SInvalidDate = "内容不合法,请写入正确的日期。";    // 65288
inline constexpr const char* SInvalidTime = "内容不合法,请写入正确的时间。";    // 65289

// The stored forms of date and time cells.
inline constexpr const char* SDateStoreFormat = "yyyy-mm-dd";
inline constexpr const char* STimeStoreFormat = "hh:nn:ss";

}  // namespace tavo
