#pragma once
// The device key codes (1 to 28) and the names of the symbols scripts
// receive for them.
namespace key_codes {
inline constexpr int left_soft_key = 1, right_soft_key = 2, home = 3, back = 4, send = 5, end = 6, num0 = 7,
                     star = 17, hash = 18, up = 19, down = 20, left = 21, right = 22, enter = 23, volume_up = 24,
                     volume_down = 25, power = 26, camera = 27, backspace = 28;
inline constexpr int first = 1, last = 28;
}  // namespace key_codes

// The symbol name of a device key code; null for codes outside the table.
const char* keySymbolName(int code);
