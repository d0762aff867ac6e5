// Qt key codes to virtual-key numbers. Qt names the symbol a key produced
// (Key_Exclam for Shift+1), the grid's key handling speaks of the physical key
// (VK '1' with Shift), so shifted symbols map back to their US-layout keys.
#include "platform/qt/QtKeys.h"

#include <QKeyEvent>
#include <QString>

namespace tavo::qt {

namespace {

// Several Qt keys may share one VirtualKey, but a lookup by QtKey stops at the first match, so a
// second row for the same QtKey would have no effect.
struct TKeyPair {
    int QtKey;
    uint16_t VirtualKey;
};

// VK numbers beyond the few the grid names in platform/Types.h.
constexpr uint16_t VK_CLEAR = 12, VK_SELECT = 41, VK_PRINT = 42, VK_EXECUTE = 43, VK_SNAPSHOT = 44, VK_HELP = 47,
                   VK_LWIN = 91, VK_APPS = 93, VK_NUMPAD0 = 96, VK_MULTIPLY = 106, VK_ADD = 107,
                   VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111, VK_NUMLOCK = 144, VK_SCROLL = 145,
                   VK_OEM_1 = 186, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189,
                   VK_OEM_PERIOD = 190, VK_OEM_2 = 191, VK_OEM_3 = 192, VK_OEM_4 = 219, VK_OEM_5 = 220,
                   VK_OEM_6 = 221, VK_OEM_7 = 222;

// Searched from the top by VirtualKeyOf once its range tests for letters, digits and function keys
// have failed, so those need no rows here. A key's plain and shifted symbols each have a row with
// the same number: Key_Semicolon and Key_Colon both give 186.
const TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, vk::VK_BACK},      {Qt::Key_Tab, vk::VK_TAB},          {Qt::Key_Backtab, vk::VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},             {Qt::Key_Return, vk::VK_RETURN},    {Qt::Key_Enter, vk::VK_RETURN},
    {Qt::Key_Shift, vk::VK_SHIFT},         {Qt::Key_Control, vk::VK_CONTROL},  {Qt::Key_Alt, vk::VK_MENU},
    {Qt::Key_AltGr, vk::VK_MENU},          {Qt::Key_Pause, vk::VK_PAUSE},      {Qt::Key_CapsLock, vk::VK_CAPITAL},
    {Qt::Key_Escape, vk::VK_ESCAPE},       {Qt::Key_Space, vk::VK_SPACE},      {Qt::Key_PageUp, vk::VK_PRIOR},
    {Qt::Key_PageDown, vk::VK_NEXT},       {Qt::Key_End, vk::VK_END},          {Qt::Key_Home, vk::VK_HOME},
    {Qt::Key_Left, vk::VK_LEFT},           {Qt::Key_Up, vk::VK_UP},            {Qt::Key_Right, vk::VK_RIGHT},
    {Qt::Key_Down, vk::VK_DOWN},           {Qt::Key_Select, VK_SELECT},        {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Execute, VK_EXECUTE},         {Qt::Key_Print, VK_SNAPSHOT},       {Qt::Key_SysReq, VK_SNAPSHOT},
    {Qt::Key_Insert, vk::VK_INSERT},       {Qt::Key_Delete, vk::VK_DELETE},    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},               {Qt::Key_Super_L, VK_LWIN},         {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},         {Qt::Key_ScrollLock, VK_SCROLL},
    // Shifted symbols of the digit row.
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},        {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},
    // Punctuation keys, plain and shifted.
    {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},       {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3},  {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},   {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

}  // namespace

// Tries the keypad first, then the ranges that run in step in both numberings, then KeyTable. The
// keypad must come first because Qt gives its keys the same codes as the main block and tells them
// apart only by KeypadModifier. Keypad 5 gives 96 + 5 = 101 while the 5 of the digit row gives 53,
// and a keypad asterisk would otherwise be found in the table as the key '8'.
uint16_t VirtualKeyOf(int QtKey, Qt::KeyboardModifiers Modifiers) {
    if (Modifiers & Qt::KeypadModifier) {
        if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (QtKey - Qt::Key_0));
        switch (QtKey) {
            case Qt::Key_Asterisk: return VK_MULTIPLY;
            case Qt::Key_Plus: return VK_ADD;
            case Qt::Key_Minus: return VK_SUBTRACT;
            // The decimal key of the keypad produces a point or a comma depending on the layout;
            // both are the same key.
            case Qt::Key_Period:
            case Qt::Key_Comma: return VK_DECIMAL;
            case Qt::Key_Slash: return VK_DIVIDE;
            // Other keypad keys, such as Enter or the arrows, go on to the general mapping below,
            // so keypad Enter gives VK_RETURN like the main one.
            default: break;
        }
    }
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return static_cast<uint16_t>('A' + (QtKey - Qt::Key_A));
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return static_cast<uint16_t>('0' + (QtKey - Qt::Key_0));
    // F1 to F24 are consecutive on both sides: F5 gives VK_F1 + 4.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return static_cast<uint16_t>(vk::VK_F1 + (QtKey - Qt::Key_F1));
    for (const auto& pair : KeyTable)
        if (pair.QtKey == QtKey) return pair.VirtualKey;
    // No virtual key is known for this one; callers have to expect 0.
    return 0;
}

uint16_t VirtualKeyOf(const QKeyEvent& Event) { return VirtualKeyOf(Event.key(), Event.modifiers()); }

// Carries over only these three modifiers; others, such as Meta or the keypad flag, are dropped.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers) {
    TShiftState s = 0;
    if (Modifiers & Qt::ShiftModifier) s |= ssShift;
    if (Modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (Modifiers & Qt::AltModifier) s |= ssAlt;
    return s;
}

// Adds the mouse buttons to the keyboard bits of the overload above. Buttons other than these
// three leave no trace in the result.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
    TShiftState s = ShiftOf(Modifiers);
    if (Buttons & Qt::LeftButton) s |= ssLeft;
    if (Buttons & Qt::RightButton) s |= ssRight;
    if (Buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// The tests run from the most specific to the general: keys that type nothing, then Ctrl with a
// letter, then the event's own text, and last a fallback for control keys without text. The result
// may be empty or hold several characters, so a caller has to loop over it.
std::vector<char32_t> TypedCharacters(const QKeyEvent& Event) {
    std::vector<char32_t> out;
    // Delete types nothing there, whatever the keyboard driver says (often DEL, 127).
    if (Event.key() == Qt::Key_Delete) return out;
    // Alt with a key is a menu accelerator, not typing (AltGr is not Alt).
    Qt::KeyboardModifiers mods = Event.modifiers();
    // Only Alt without Ctrl ends here; the two held together go on to the tests below.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) return out;
    // Ctrl with a letter types its control character, whatever text the event carries.
    if ((mods & Qt::ControlModifier) && Event.key() >= Qt::Key_A && Event.key() <= Qt::Key_Z) {
        // Counts from 1 for A: Ctrl+C gives 3 and Ctrl+Z gives 26.
        out.push_back(static_cast<char32_t>(Event.key() - Qt::Key_A + 1));
        return out;
    }
    QString text = Event.text();
    if (text.isEmpty()) {
        // Some input paths leave the text of control keys empty; type what they stand for.
        switch (Event.key()) {
            case Qt::Key_Return:
            // Both Enter keys type a carriage return, not a line feed.
            case Qt::Key_Enter: out.push_back(U'\r'); break;
            case Qt::Key_Escape: out.push_back(U'\x1b'); break;
            case Qt::Key_Backspace: out.push_back(U'\b'); break;
            case Qt::Key_Tab:
            // Shift+Tab types the same character as Tab; the direction shows only in the key
            // event's modifiers.
            case Qt::Key_Backtab: out.push_back(U'\t'); break;
            default:
                if ((mods & Qt::ControlModifier) && Event.key() >= Qt::Key_A && Event.key() <= Qt::Key_Z)
                    out.push_back(static_cast<char32_t>(Event.key() - Qt::Key_A + 1));
                break;
        }
        // Still empty for keys such as the arrows, which type nothing.
        return out;
    }
    // Whole code points, not UTF-16 units: a character above U+FFFF, two units in the QString,
    // becomes one element.
    for (char32_t c : text.toUcs4()) out.push_back(c);
    return out;
}

}  // namespace tavo::qt
