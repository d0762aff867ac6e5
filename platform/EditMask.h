// The edit-mask engine of the masked edit: pure functions over plain values, shared
// by the headless and the Qt edit control. A mask fixes one slot per character of
// the box: an input slot takes one typed character of its class, a literal slot shows
// a fixed character. Texts are sequences of code points here; the control converts
// to and from UTF-8.
//
// Mask syntax:  <mask characters>[;<save literals>[;<blank character>]]
//   0  a digit, required          9  a digit, optional
//   #  a digit, "+" or "-", optional
//   L  a letter, required         l  a letter, optional
//   A  a letter or digit, required   a  a letter or digit, optional
//   C  any character, required    c  any character, optional
//   /  the date separator of the format settings (a literal)
//   :  the time separator of the format settings (a literal)
//   >  the following input slots turn letters to upper case, until "<"
//   <  the following input slots turn letters to lower case, until ">"; "<>" ends both
//   !  blanks of an optional entry are leading rather than trailing: when literals are
//      not saved, the value drops its leading blanks instead of its trailing ones
//   \  the next character is a literal, whatever it is (also ";" and "\")
//   any other character is a literal shown as it stands.
// The second field is "0" when the value leaves the literals out; anything else (or
// no field) keeps them. The third field's first character is the blank shown in
// empty input slots ("_" when the field is missing or empty).
// Letters are ASCII letters and every character from U+00C0 up outside the
// punctuation and symbol blocks (U+2000-U+2BFF, U+3000-U+303F, U+FE30-U+FE4F,
// U+FF00-U+FF20 and U+00D7, U+00F7), so Chinese characters are letters.
//
// Outside this language: control characters (below U+0020) in the mask are dropped,
// as is a blank character below U+0020 (the default "_" serves); an invalid UTF-8
// sequence is the literal U+FFFD; a mask of more than MaxMaskSlots slots keeps its
// first MaxMaskSlots; a mask without any slot is no mask (the box edits freely).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct TMaskSlot {
    char32_t Char = 0;     // the literal shown, or the mask character of an input slot
    bool Literal = false;  // a literal slot: shown, never typed over
    int8_t Case = 0;       // input slots: +1 upper case, -1 lower case, 0 as typed
};

struct TEditMask {
    std::vector<TMaskSlot> Slots;  // one per character of the edit text
    bool SaveLiterals = true;      // the value keeps the literals
    char32_t Blank = U'_';         // shown in an empty input slot
    bool LeadingBlanks = false;    // "!"
    bool Active() const { return !Slots.empty(); }
};

inline constexpr size_t MaxMaskSlots = 4096;

// Parses Mask with the date and time separators to put in place of "/" and ":".
TEditMask ParseEditMask(std::string_view Mask, char32_t DateSeparator, char32_t TimeSeparator);

// Whether an input slot must be filled (0, L, A, C).
bool IsRequiredSlot(const TMaskSlot& Slot);
// Whether C may stand in the input slot (before its case is applied).
bool SlotAccepts(const TMaskSlot& Slot, char32_t C);
// C with the slot's case applied (ASCII and Latin-1 letters).
char32_t ApplySlotCase(const TMaskSlot& Slot, char32_t C);
bool IsMaskLetter(char32_t C);

// The edit text of an empty entry: literals, and the blank in every input slot.
std::u32string BlankEditText(const TEditMask& Mask);
// The edit text showing Value (a value as Text gives it, or any text). Characters go
// into the slots in order: one that fits its slot is taken; a blank or space leaves
// the slot empty; a separator character ("/", "-", ":", any non-letter, non-digit)
// before a literal leaves the rest of the field empty and is taken by the literal, so
// "2024-1-5" shows as "2024/1 /5 " under "9999/99/99"; any other misfit is dropped.
// When literals are not saved only the literal itself is taken by a literal slot.
std::u32string MaskEditText(const TEditMask& Mask, std::u32string_view Value);
// The value of an edit text: blanks become spaces; without saved literals only the
// input slots count, less their trailing (with "!", leading) blanks. An entry whose
// input slots are all blank is the empty text, so an empty field reads back empty.
std::u32string MaskTextValue(const TEditMask& Mask, std::u32string_view EditText);
// True when every required slot is filled, or the entry is blank throughout. Else
// false, with the first empty required slot in FirstGap.
bool MaskEntryComplete(const TEditMask& Mask, std::u32string_view EditText, size_t* FirstGap = nullptr);

// The first input slot at or after Pos (EditText size when none).
size_t NextInputSlot(const TEditMask& Mask, size_t Pos);
// The last input slot before Pos, or SIZE_MAX when none.
size_t PrevInputSlot(const TEditMask& Mask, size_t Pos);
// Types C over the selection [SelStart, SelEnd) (overwriting, as a masked box does):
// the selection's input slots are emptied and C goes into the first input slot at or
// after SelStart, the caret then standing before the next input slot. C equal to the
// literal at that point, or to the next literal of the field, moves the caret past that
// literal instead. False (and nothing changed) when C fits nowhere.
bool MaskTypeChar(const TEditMask& Mask, std::u32string& EditText, size_t SelStart, size_t SelEnd, char32_t C,
                  size_t& Caret);
// Empties the input slots of [From, To).
void MaskClearRange(const TEditMask& Mask, std::u32string& EditText, size_t From, size_t To);

// UTF-8 and code points (invalid sequences read as U+FFFD).
std::u32string Utf8ToCodePoints(std::string_view Utf8);
std::string CodePointsToUtf8(std::u32string_view Text);

}  // namespace tavo
