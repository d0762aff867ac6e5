// Private to the structural operations: their message texts and the column limit.
#pragma once

#include <cstdint>

namespace tavo {

// The ColCount setter's limit.
inline constexpr int32_t MaxColCount = 256;

// Insert and delete.
inline constexpr const char* SCannotPushOutRight =
    "为了防止数据丢失,表格中最右侧的非空白单元格不能被移去。\r\n\r\n请清除该非空白单元格的内容,或将数据移到新的位置后再尝试。";
inline constexpr const char* SCannotPushOutBottom =
    "为了防止数据丢失,表格中最底部的非空白单元格不能被移去。\r\n\r\n请清除该非空白单元格的内容,或将数据移到新的位置后再尝试。";
inline constexpr const char* STearsMergedCells = "此操作将会导致一些合并单元格被拆散,是否继续?";

// Merge, copy-move and fill.
inline constexpr const char* SMergeKeepsUpperLeft = "选定区域包含多重数值。合并到一个单元格后只能保留最左上角的数据。";
inline constexpr const char* SReplaceTarget = "是否替换目标区域的单元格内容?";
inline constexpr const char* SCannotChangePartOfMerge = "不能对合并单元格作部分改动。";
inline constexpr const char* SCannotOverwriteReadOnly = "不能覆盖目标区域内的只读单元格。";
inline constexpr const char* SMergesMustBeSameSize = "此操作要求合并单元格都具有相同大小。";

}  // namespace tavo
