// Keyboard and mouse translation from Qt events to what the controls speak:
// virtual-key numbers, shift states and typed characters.
#pragma once

#include <Qt>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class QKeyEvent;

namespace tavo::qt {

// The dialog code that asks for every key (Enter and Escape included).
constexpr int DLGC_WANTALLKEYS = 4;

// The virtual-key number of the key behind Event; 0 for a key without one.
// Letters and digits give their upper-case ASCII codes; a shifted symbol gives
// the key it sits on in the US layout ('!' is the key '1'); keypad keys give
// the VK_NUMPAD numbers.
uint16_t VirtualKeyOf(const QKeyEvent& Event);
uint16_t VirtualKeyOf(int QtKey, Qt::KeyboardModifiers Modifiers);

// Shift, Ctrl and Alt of a key event.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers);
// Shift, Ctrl, Alt and the mouse buttons held, as mouse messages report them.
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons);

// The characters a key press types, as WM_CHAR would deliver them: none for keys
// that type nothing on the system the grid was written for (Delete, Alt with a
// letter), control characters for Ctrl with a letter, Enter, Escape, Backspace
// and Tab.
std::vector<char32_t> TypedCharacters(const QKeyEvent& Event);

}  // namespace tavo::qt
