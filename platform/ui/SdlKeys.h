// What an SDL key press is to the Mac: its virtual key code (the ANSI layout's, by the key's
// place on the keyboard), the character of keys that type none through text input, and the
// modifiers. Ctrl is the Command key (the shortcut key of a Linux desktop: Ctrl-C, Ctrl-.),
// the Super ("Windows") key is Control, Alt is Option.
#pragma once

#include "platform/core/MacTypes.h"

#include <SDL.h>

namespace ui {

constexpr UInt32 kNoMacKey = 0xFFFF;

UInt32 MacKeyCode(SDL_Scancode scancode);  // kNoMacKey when the Mac keyboard has none
// Return, Tab, arrows, function keys... (0 for keys that type text).
UInt8 MacControlCharCode(SDL_Scancode scancode);
UInt32 MacModifiers(Uint16 sdlModifiers);
bool IsModifierKey(SDL_Scancode scancode);

}  // namespace ui
