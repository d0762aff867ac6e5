// Rewriting the references of a formula text when cells move, as spreadsheets do.
// The text between references is kept as typed; a reference to cells that are
// gone becomes "#REF!".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

// Lines (rows when Rows, else columns) were inserted (Count > 0) before line At, or
// -Count lines were deleted from line At on. Every reference, relative or absolute,
// follows the cells it names: references at or after At move by Count; a reference
// into deleted lines is "#REF!"; a range loses its deleted lines and is "#REF!" when
// none are left, and grows when lines are inserted inside it. Formula is the text
// after "="; the result too. Returns Formula unchanged when it names nothing moved.
std::string ShiftFormulaLines(std::string_view Formula, bool Rows, int32_t At, int32_t Count);
// The same for cells shifted within a band only: the lines move across First ..
// Last (columns for Rows, rows otherwise). A reference in the band follows its cell;
// a range follows when it lies across the band wholly and stays as written when it
// reaches out of the band.
std::string ShiftFormulaCells(std::string_view Formula, bool Rows, int32_t At, int32_t Count, int32_t First,
                              int32_t Last);

// A formula copied from one cell to another DCol columns and DRow rows away: the
// relative parts of its references move with it, the absolute ones ("$") stay. A
// reference moved off the sheet (before column A or row 1) is "#REF!".
std::string OffsetFormulaRefs(std::string_view Formula, int32_t DCol, int32_t DRow);

}  // namespace tavo
