/*
 * Turns UTF-8 into characters and UTF-16 and back, a piece of text at a time. ToUtf16 gathers
 * bytes in pending_ and calls decode() until no complete character is left at the front; FromUtf16
 * holds one high surrogate in high_ and writes through append(). Since both carry state between
 * calls, each object must be fed one stream, in order.
 */
#include "platform/utf8.h"

namespace platform::utf8 {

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
  // Running out is tested only after the bytes before have fitted: E2 82 is incomplete, but E2 41
  // is invalid at once and never waits for more.
  for (int i = 1; i < length; ++i) {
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
  // U+20AC takes two continuations: E0 | 2 gives E2, then the lower six-bit groups give 82 and AC.
  out += static_cast<char>(kLeadMarks[continuations] | (character >> (6 * continuations)));
  while (continuations-- > 0) {
    out += static_cast<char>(0x80 | ((character >> (6 * continuations)) & 0x3F));
  }
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf16(char32_t character, std::u16string& out) {
  if (character < 0x10000) {
    out += static_cast<char16_t>(character);
    return;
  }
  // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
  character -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (character >> 10));
  out += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
}

}  // namespace

void FromUtf16::feed(std::u16string_view units, std::string& out) {
  for (const char16_t unit : units) {
    if (high_ != 0 && isLowSurrogate(unit)) {
      append(0x10000 + ((char32_t{high_} - 0xD800) << 10) + (unit - 0xDC00), out);
      high_ = 0;
      continue;
    }
    // A kept surrogate that this unit does not complete is replaced first, so the output stays in
    // order and high_ is free again.
    finish(out);
    if (isHighSurrogate(unit)) {
      high_ = unit;
    } else {
      append(isLowSurrogate(unit) ? kReplacement : unit, out);
    }
  }
}

void FromUtf16::finish(std::string& out) {
  if (high_ != 0) append(kReplacement, out);
  high_ = 0;
}

void ToUtf16::feed(std::string_view bytes, std::u16string& out) {
  pending_.append(bytes);
  std::string_view rest = pending_;
  for (;;) {
    const Decoded decoded = decode(rest);
    if (decoded.length == 0) break;
    appendUtf16(decoded.length > 0 ? decoded.character : kReplacement, out);
    // A bad byte is dropped alone, so what follows it is still read: E2 41 gives U+FFFD, then "A".
    rest.remove_prefix(decoded.length > 0 ? static_cast<std::size_t>(decoded.length) : 1);
  }
  // `rest` is a view into pending_, so the erase waits until the loop is done; at most three bytes
  // remain.
  pending_.erase(0, pending_.size() - rest.size());
}

}  // namespace platform::utf8
