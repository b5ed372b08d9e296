/*
 * Converts between UTF-8 bytes and code points, one character a call, with no state kept between
 * calls. The first value of a decoded result is the character's byte count, 0 when more bytes are
 * needed, or -1 when the bytes begin no character.
 */
#include "io/utf8.h"

namespace io::utf8 {

Decoded decode(std::string_view bytes) {
  constexpr Decoded kIncomplete{0, 0};
  constexpr Decoded kInvalid{-1, 0};
  if (bytes.empty()) return kIncomplete;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  int length = 0;
  char32_t character = 0;
  // The second byte's range narrows where the lead alone would allow an
  // over-long form, a surrogate or a value past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only begin over-long forms, so they end up invalid like a stray continuation
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kInvalid;
  }
  for (int i = 1; i < length; ++i) {
    // Tested byte by byte, so a wrong byte is reported even in cut-off text: E0 80 is invalid, E0
    // A0 incomplete.
    if (static_cast<std::size_t>(i) == bytes.size()) return kIncomplete;
    const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    const bool fits = i == 1 ? byte >= low && byte <= high : (byte & 0xC0) == 0x80;
    if (!fits) return kInvalid;
    character = (character << 6) | (byte & 0x3F);
  }
  return {length, character};
}

void append(char32_t character, std::string& out) {
  if (character < 0x80) {
    out += static_cast<char>(character);
    return;
  }
  int continuations = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
  // U+20AC has two continuations: the lead is E0 | 2 = E2, then the loop appends 82 and AC.
  out += static_cast<char>(kLeadMarks[continuations] | (character >> (6 * continuations)));
  while (continuations-- > 0) {
    out += static_cast<char>(0x80 | ((character >> (6 * continuations)) & 0x3F));
  }
}

}  // namespace io::utf8
