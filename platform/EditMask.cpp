// The edit-mask engine: parsing, laying a value into the slots, reading the value
// back, the completeness test and typing over a selection. See EditMask.h.
#include "platform/EditMask.h"

#include <algorithm>
#include <cstdint>

#include "platform/runtime/Encoding.h"

namespace tavo {

namespace {

bool IsAsciiDigit(char32_t C) { return C >= U'0' && C <= U'9'; }

// Spaces, digits and letters are excluded; "-", "." and also "_" qualify, so a caller must test
// for the mask's blank before asking this.
bool IsSeparatorLike(char32_t C) { return C > U' ' && !IsAsciiDigit(C) && !IsMaskLetter(C); }

bool IsInputMaskChar(char32_t C) {
    switch (C) {
        case U'0': case U'9': case U'#': case U'L': case U'l': case U'A': case U'a': case U'C': case U'c':
            return true;
        default: return false;
    }
}

// The mask characters up to the first unescaped ";", and the fields after it.
void SplitFields(std::u32string_view M, std::u32string_view& Body, std::u32string_view& Save,
                 std::u32string_view& Blank, bool& HasSave, bool& HasBlank) {
    HasSave = HasBlank = false;
    size_t i = 0;
    for (; i < M.size(); ++i) {
        if (M[i] == U'\\') {
            // Skips the escaped character, so "\;" does not end the body. A mask ending in a
            // backslash leaves i one past the size, which the tests below allow for.
            ++i;
            continue;
        }
        if (M[i] == U';') break;
    }
    Body = M.substr(0, std::min(i, M.size()));
    if (i >= M.size()) return;
    std::u32string_view rest = M.substr(i + 1);
    // Backslashes have no meaning in the fields after the body. "99;0;*" gives the body "99", the
    // save field "0" and the blank field "*".
    const size_t semi = rest.find(U';');
    HasSave = true;
    Save = rest.substr(0, semi);
    if (semi != std::u32string_view::npos) {
        HasBlank = true;
        Blank = rest.substr(semi + 1);
    }
}

}  // namespace

bool IsMaskLetter(char32_t C) {
    if ((C >= U'A' && C <= U'Z') || (C >= U'a' && C <= U'z')) return true;
    if (C < 0xC0 || C == 0xD7 || C == 0xF7) return false;
    if (C >= 0x2000 && C <= 0x2BFF) return false;
    if (C >= 0x3000 && C <= 0x303F) return false;
    if (C >= 0xFE30 && C <= 0xFE4F) return false;
    if (C >= 0xFF00 && C <= 0xFF20) return false;
    // Surrogates, the replacement character and values beyond Unicode are no letters, so a broken
    // byte sequence read as U+FFFD cannot fill a letter slot.
    if (C >= 0xD800 && C <= 0xDFFF) return false;
    if (C == 0xFFFD || C > 0x10FFFF) return false;
    return true;
}

TEditMask ParseEditMask(std::string_view MaskText, char32_t DateSeparator, char32_t TimeSeparator) {
    TEditMask mask;
    const std::u32string m = Utf8ToCodePoints(MaskText);
    std::u32string_view body, save, blank;
    bool hasSave = false, hasBlank = false;
    SplitFields(m, body, save, blank, hasSave, hasBlank);
    // Only the exact field "0" drops the literals; an empty field or "00" keeps them.
    mask.SaveLiterals = !(hasSave && save == U"0");
    if (hasBlank && !blank.empty() && blank[0] >= U' ') mask.Blank = blank[0];

    // The case mode applies to input slots from here on and is copied into each. ">L<l<>a" gives
    // the cases +1, -1 and 0.
    int8_t caseMode = 0;
    for (size_t i = 0; i < body.size() && mask.Slots.size() < MaxMaskSlots; ++i) {
        const char32_t c = body[i];
        if (c < U' ') continue;
        if (c == U'\\') {
            // The escaped character bypasses the tests below, so "\/" is a plain slash and not the
            // date separator. A backslash at the end adds no slot.
            if (i + 1 < body.size() && body[i + 1] >= U' ') mask.Slots.push_back({body[i + 1], true, 0});
            ++i;
            continue;
        }
        if (c == U'!') {
            mask.LeadingBlanks = true;
            continue;
        }
        if (c == U'>') {
            caseMode = 1;
            continue;
        }
        if (c == U'<') {
            if (i + 1 < body.size() && body[i + 1] == U'>') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = -1;
            }
            continue;
        }
        if (c == U'/') {
            mask.Slots.push_back({DateSeparator, true, 0});
        } else if (c == U':') {
            mask.Slots.push_back({TimeSeparator, true, 0});
        } else if (IsInputMaskChar(c)) {
            mask.Slots.push_back({c, false, caseMode});
        } else {
            mask.Slots.push_back({c, true, 0});
        }
    }
    return mask;
}

bool IsRequiredSlot(const TMaskSlot& Slot) {
    // The literal flag must be tested as well, since an escaped "0" is stored with the same Char
    // as a digit slot.
    return !Slot.Literal && (Slot.Char == U'0' || Slot.Char == U'L' || Slot.Char == U'A' || Slot.Char == U'C');
}

bool SlotAccepts(const TMaskSlot& Slot, char32_t C) {
    // Control characters and DEL are refused even by the "any character" slots. A space passes
    // here, but only C and c slots go on to accept it.
    if (Slot.Literal || C < U' ' || C == 0x7F) return false;
    switch (Slot.Char) {
        case U'0':
        case U'9': return IsAsciiDigit(C);
        case U'#': return IsAsciiDigit(C) || C == U'+' || C == U'-';
        case U'L':
        case U'l': return IsMaskLetter(C);
        case U'A':
        case U'a': return IsMaskLetter(C) || IsAsciiDigit(C);
        case U'C':
        case U'c': return true;
        default: return false;
    }
}

char32_t ApplySlotCase(const TMaskSlot& Slot, char32_t C) {
    // Upper and lower case lie 0x20 apart in these ranges, so U+00E9 becomes U+00C9. U+00DF and
    // U+00FF stay as they are because their capitals are not at that distance.
    const bool latinLower = (C >= U'a' && C <= U'z') || (C >= 0xE0 && C <= 0xFE && C != 0xF7);
    const bool latinUpper = (C >= U'A' && C <= U'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7);
    if (Slot.Case > 0 && latinLower) return C - 0x20;
    if (Slot.Case < 0 && latinUpper) return C + 0x20;
    return C;
}

std::u32string BlankEditText(const TEditMask& Mask) {
    std::u32string out(Mask.Slots.size(), Mask.Blank);
    for (size_t i = 0; i < Mask.Slots.size(); ++i)
        if (Mask.Slots[i].Literal) out[i] = Mask.Slots[i].Char;
    return out;
}

std::u32string MaskEditText(const TEditMask& Mask, std::u32string_view Value) {
    std::u32string out = BlankEditText(Mask);
    const size_t n = Value.size();
    size_t j = 0;
    auto literalAhead = [&](size_t From, char32_t C) {
        // Only the nearest literal decides. With saved literals any literal will do, as its slot
        // accepts any separator; otherwise it must equal C, or the character would never be
        // consumed there.
        for (size_t k = From; k < Mask.Slots.size(); ++k)
            if (Mask.Slots[k].Literal) return Mask.SaveLiterals || Mask.Slots[k].Char == C;
        return false;
    };
    for (size_t i = 0; i < Mask.Slots.size() && j < n; ++i) {
        const TMaskSlot& s = Mask.Slots[i];
        const char32_t c = Value[j];
        if (s.Literal) {
            // A character the literal does not take stays for the next slot, so "1234" fills
            // "99/99" as "12/34" even though the value has no slash.
            if (c == s.Char || (Mask.SaveLiterals && IsSeparatorLike(c))) ++j;
            continue;
        }
        if (SlotAccepts(s, c)) {
            out[i] = ApplySlotCase(s, c);
            ++j;
        } else if (c == U' ' || c == Mask.Blank) {
            // Both the slot and the character are passed, which keeps later characters in their
            // columns.
            ++j;
        } else if (IsSeparatorLike(c) && literalAhead(i + 1, c)) {
            // Left for the literal that ends this field.
        } else {
            // With "12a3" under "999" the "a" is dropped and "3" fills the third slot. At slot 0
            // the decrement wraps, and the loop's increment brings it back to 0. The loop still
            // ends because j advances.
            ++j;
            // The misfit is dropped; the slot takes the next character instead.
            --i;
        }
    }
    return out;
}

std::u32string MaskTextValue(const TEditMask& Mask, std::u32string_view EditText) {
    // The shorter length bounds the loops, so a text that does not match the mask is never read
    // past its end.
    const size_t n = std::min(EditText.size(), Mask.Slots.size());
    bool anyInput = false;
    for (size_t i = 0; i < n; ++i)
        if (!Mask.Slots[i].Literal && EditText[i] != Mask.Blank) anyInput = true;
    if (!anyInput) return {};
    std::u32string out;
    if (Mask.SaveLiterals) {
        for (size_t i = 0; i < n; ++i) out += (!Mask.Slots[i].Literal && EditText[i] == Mask.Blank) ? U' ' : EditText[i];
        return out;
    }
    // Blank slots are marked with 0 until the trim, then become spaces.
    for (size_t i = 0; i < n; ++i)
        if (!Mask.Slots[i].Literal) out += EditText[i] == Mask.Blank ? char32_t{0} : EditText[i];
    // The 0 marks keep unfilled slots apart from spaces typed into a C or c slot, which must
    // survive the trim. "1_3_" under "9999;0" becomes "1 3"; with "!" the text "__12" becomes
    // "12", while an unfilled slot at the end stays as a space.
    if (Mask.LeadingBlanks) {
        size_t k = 0;
        while (k < out.size() && out[k] == 0) ++k;
        out.erase(0, k);
    } else {
        while (!out.empty() && out.back() == 0) out.pop_back();
    }
    for (char32_t& c : out)
        if (c == 0) c = U' ';
    return out;
}

bool MaskEntryComplete(const TEditMask& Mask, std::u32string_view EditText, size_t* FirstGap) {
    const size_t n = Mask.Slots.size();
    // Positions beyond the end of the text count as blank, so a text that is too short is
    // incomplete rather than read out of range.
    auto blankAt = [&](size_t i) { return i >= EditText.size() || EditText[i] == Mask.Blank; };
    bool anyInput = false;
    for (size_t i = 0; i < n; ++i)
        if (!Mask.Slots[i].Literal && !blankAt(i)) anyInput = true;
    if (!anyInput) return true;
    for (size_t i = 0; i < n; ++i)
        if (IsRequiredSlot(Mask.Slots[i]) && blankAt(i)) {
            // FirstGap is written only on failure. "1_/__" under "00/99" reports slot 1; the blank
            // optional slots after the separator do not matter.
            if (FirstGap) *FirstGap = i;
            return false;
        }
    return true;
}

size_t NextInputSlot(const TEditMask& Mask, size_t Pos) {
    while (Pos < Mask.Slots.size() && Mask.Slots[Pos].Literal) ++Pos;
    // A Pos beyond the last slot is brought back to the slot count, which callers use as "none".
    return std::min(Pos, Mask.Slots.size());
}

size_t PrevInputSlot(const TEditMask& Mask, size_t Pos) {
    size_t i = std::min(Pos, Mask.Slots.size());
    while (i > 0) {
        // Stepping back before the test leaves Pos itself out of the search.
        --i;
        if (!Mask.Slots[i].Literal) return i;
    }
    return SIZE_MAX;
}

void MaskClearRange(const TEditMask& Mask, std::u32string& EditText, size_t From, size_t To) {
    // Bounded by both the text and the mask; a From at or beyond To clears nothing.
    To = std::min({To, EditText.size(), Mask.Slots.size()});
    for (size_t i = From; i < To; ++i)
        if (!Mask.Slots[i].Literal) EditText[i] = Mask.Blank;
}

bool MaskTypeChar(const TEditMask& Mask, std::u32string& EditText, size_t SelStart, size_t SelEnd, char32_t C,
                  size_t& Caret) {
    const size_t n = Mask.Slots.size();
    // Lays the text out again when its length differs from the mask, so that slot numbers are
    // valid indexes into it below.
    if (EditText.size() != n) EditText = MaskEditText(Mask, EditText);
    // A selection made backwards is put in order first.
    if (SelStart > SelEnd) std::swap(SelStart, SelEnd);
    SelStart = std::min(SelStart, n);
    SelEnd = std::min(SelEnd, n);
    const size_t slot = NextInputSlot(Mask, SelStart);
    if (slot < n && SlotAccepts(Mask.Slots[slot], C)) {
        // Clearing comes first because the slot usually lies inside the selection and the new
        // character would be wiped. Nothing is cleared before C is known to fit.
        MaskClearRange(Mask, EditText, SelStart, SelEnd);
        EditText[slot] = ApplySlotCase(Mask.Slots[slot], C);
        // Literals are stepped over: a digit typed at slot 1 of "99/99" puts the caret at 3. After
        // the last input slot it stands at the end.
        Caret = NextInputSlot(Mask, slot + 1);
        return true;
    }
    // A separator typed early ends the field: the caret moves past the literal run
    // that ends it (or the run it stands on) when C is one of those literals.
    size_t k = SelStart;
    while (k < n && !Mask.Slots[k].Literal) ++k;
    // With "1_/__" and the caret at 1, typing "/" moves it to 3. Only this one run of literals is
    // searched, and selected slots are not cleared.
    for (; k < n && Mask.Slots[k].Literal; ++k)
        if (Mask.Slots[k].Char == C) {
            Caret = k + 1;
            return true;
        }
    return false;
}

std::u32string Utf8ToCodePoints(std::string_view S) {
    std::u32string out;
    out.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        const auto b0 = static_cast<unsigned char>(S[i]);
        if (b0 < 0x80) {
            out += b0;
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, min = 0;
        // The lead byte gives the length and the smallest code point that needs it. Bytes outside
        // these ranges, such as a stray continuation byte, leave len at 0 and fail.
        if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, cp = b0 & 0x1F, min = 0x80;
        else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, cp = b0 & 0x0F, min = 0x800;
        else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, cp = b0 & 0x07, min = 0x10000;
        bool ok = len > 0 && i + len <= S.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(S[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects values written in more bytes than needed, such as E0 80 80, as well as
        // surrogates and anything beyond U+10FFFF.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out += cp;
            i += static_cast<size_t>(len);
        } else {
            out += char32_t{0xFFFD};
            // Only one byte is skipped after an error, so a valid character right behind it is
            // kept: E4 B8 41 reads as U+FFFD, U+FFFD, "A".
            ++i;
        }
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (char32_t c : Text) {
        // Surrogates and values beyond U+10FFFF have no UTF-8 form, so they are replaced before
        // encoding.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace tavo
