// UTF-8, as the console reads and writes it: the text of names is kept as
// bytes, and only the line editor (which works on characters) and the
// console of a system that speaks UTF-16 need to turn bytes into characters
// and back.
//
// Well-formed means what the standard allows: the shortest form of each
// character, no surrogates (U+D800 to U+DFFF) and nothing past U+10FFFF.
#ifndef STUDENT_REGISTER_PLATFORM_UTF8_H_
#define STUDENT_REGISTER_PLATFORM_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

struct Decoded {
  // The bytes of the character that `bytes` begins with; 0 when `bytes` is
  // empty or the start of a character still incomplete; -1 when the first
  // byte begins no well-formed character.
  int length;
  char32_t character;
};

Decoded decode(std::string_view bytes);

// Appends the UTF-8 form of `character` (a scalar value) to `out`.
void append(char32_t character, std::string& out);

// What a console that speaks UTF-16 reads, as UTF-8. A surrogate pair split
// between two reads is joined; a surrogate without its partner becomes
// U+FFFD, the replacement character, as there is no UTF-8 for it.
class FromUtf16 {
 public:
  // Appends `units` to `out`, keeping a high surrogate at the end back
  // until the next call shows whether its partner follows.
  void feed(std::u16string_view units, std::string& out);
  // Gives up on a high surrogate still kept back (the input has ended).
  void finish(std::string& out);

 private:
  char16_t high_ = 0;
};

// What a console that speaks UTF-16 is shown, from UTF-8. A character split
// between two texts is joined; each byte that begins no well-formed
// character becomes U+FFFD.
class ToUtf16 {
 public:
  // Appends `bytes` to `out`, keeping the start of a character at the end
  // back until the next call.
  void feed(std::string_view bytes, std::u16string& out);

 private:
  std::string pending_;
};

}  // namespace platform::utf8

#endif  // STUDENT_REGISTER_PLATFORM_UTF8_H_
