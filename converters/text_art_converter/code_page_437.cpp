#include "converters/text_art_converter/code_page_437.h"

namespace {
// Bytes 0x80 to 0xFF, sixteen a row (the formatter would count these
// characters' bytes as columns); 0x20 to 0x7E are ASCII's own.
// clang-format off
constexpr char32_t upper_half[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on
}  // namespace

char32_t code_page_437_character(uint8_t byte) {
  if (byte >= 0x80) return upper_half[byte - 0x80];
  return byte >= 0x20 && byte < 0x7F ? byte : 0;
}

int code_page_437_byte(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
  for (int i = 0; i < 128; ++i) {
    if (upper_half[i] == character) return 0x80 + i;
  }
  return -1;
}
