#include "platform/desktop/rules/key_codes.h"

#include <array>

namespace {
// PC scan codes (set 1, as the BIOS reports them), indexed by USB HID usage.
constexpr std::array<uint8_t, 0x65> scan_codes = [] {
  std::array<uint8_t, 0x65> codes{};
  constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) codes[0x04 + i] = letters[i];
  for (int i = 0; i < 10; ++i) codes[0x1E + i] = static_cast<uint8_t>(0x02 + i);  // 1..9, 0
  constexpr uint8_t editing_and_punctuation[] = {
      0x1C, 0x01, 0x0E, 0x0F, 0x39,  // Enter, Esc, Backspace, Tab, Space
      0x0C, 0x0D, 0x1A, 0x1B, 0x2B,  // - = [ ] backslash
      0x2B, 0x27, 0x28, 0x29, 0x33,  // non-US #, ; ' ` ,
      0x34, 0x35};                   // . /
  for (int i = 0; i < 17; ++i) codes[0x28 + i] = editing_and_punctuation[i];
  // 0x39 Caps Lock stays 0.
  for (int i = 0; i < 10; ++i) codes[0x3A + i] = static_cast<uint8_t>(0x3B + i);  // F1..F10
  codes[0x44] = 0x85;  // F11 and F12, as the enhanced keyboard service reports them
  codes[0x45] = 0x86;
  // 0x46 Print Screen, 0x47 Scroll Lock and 0x48 Pause stay 0.
  constexpr uint8_t navigation[] = {0x52, 0x47, 0x49, 0x53,
                                    0x4F, 0x51,               // Ins Home PgUp Del End PgDn
                                    0x4D, 0x4B, 0x50, 0x48};  // Right Left Down Up
  for (int i = 0; i < 10; ++i) codes[0x49 + i] = navigation[i];
  // 0x53 Num Lock stays 0.
  constexpr uint8_t keypad[] = {0x35, 0x37, 0x4A, 0x4E, 0x1C,        // / * - + Enter
                                0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D,  // 1..6
                                0x47, 0x48, 0x49, 0x52, 0x53};       // 7 8 9 0 .
  for (int i = 0; i < 16; ++i) codes[0x54 + i] = keypad[i];
  codes[0x64] = 0x56;  // the extra key beside the left Shift on non-US keyboards
  return codes;
}();

uint8_t typed_character(int32_t key_character) {
  // Printable ASCII and the control characters of Enter, Esc, Backspace and Tab;
  // everything else (arrows, function keys, Delete) types nothing.
  bool types = (key_character >= 0x20 && key_character < 0x7F) || key_character == '\r' ||
               key_character == 0x1B || key_character == '\b' || key_character == '\t';
  return types ? static_cast<uint8_t>(key_character) : 0;
}
}  // namespace

uint16_t bios_code_for_key(int usb_usage, int32_t key_character) {
  if (usb_usage < 0 || usb_usage >= static_cast<int>(scan_codes.size())) return 0;
  uint8_t scan = scan_codes[usb_usage];
  if (scan == 0) return 0;
  return static_cast<uint16_t>(scan << 8 | typed_character(key_character));
}
