#pragma once
// Desktop input as the rest of the program sees it, free of any windowing
// library: the events of the main window and the keys it tells apart.
#include <cstdint>

// The keyboard keys the emulator gives a meaning to; every other key is
// `other`.
enum class DesktopKey : int {
  other,
  f1, f2, f3, f4, f11, f12,
  escape, backspace, clear, enter, keypad_enter,
  up, down, left, right, home, end,
  keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
  keypad_plus, keypad_minus, plus_equals, minus, letter_i, letter_o,
};

struct DesktopEvent {
  enum Kind {
    none,
    close,         // the window was closed
    moved,         // x, y: the new client-area origin on the desktop
    activated,
    deactivated,
    exposed,       // the picture must be shown again
    button_down,   // x, y: client pixels, left button only
    button_up,
    pointer_moved,
    key_down,      // key
    key_up,
    text_input,    // text: UTF-8, zero-terminated
  };
  Kind kind = none;
  int x = 0;
  int y = 0;
  DesktopKey key = DesktopKey::other;
  bool ctrl = false;  // either Ctrl key was down
  char text[32] = {};
};
