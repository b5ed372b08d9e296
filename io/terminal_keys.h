// What the keys a terminal sends as control sequences mean to the line
// editor, whatever terminal sends them and whatever TERM says.
//
// A key that types no character comes as a sequence that begins with ESC:
// ESC [, parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and
// one final byte (0x40-0x7E), as ECMA-48 has it; ESC O and one byte (or,
// from some terminals, parameters and a final byte); and the Linux
// console's function keys, ESC [ [ and one byte. Every terminal has its own
// sequences for some keys: Home is ESC [H, ESC OH, ESC [1~ or ESC [7~ as the
// terminal and its cursor-key mode choose. All of those mean the same key
// here, and so do the sequences that the terminal's description (terminfo,
// by TERM) names for the keys the editor gives, which go first.
//
// A whole sequence that means nothing to a line (Insert, Page Up, a
// function key, a key with a modifier the editor gives nothing for) means
// EditKey::kNone: it is dropped whole, none of its bytes typed. The keypad
// in its application mode types its characters. ESC before anything that
// begins no sequence is not one: ESC and the key after it (Alt with a
// letter) are typed as they came, for the editor to take. A byte that
// cannot go on a sequence begun (a control character, a byte past ASCII)
// ends it unfinished: what came of it is dropped and the byte is a key of
// its own.
//
// A sequence is kept to a few bytes, however long it runs.
#ifndef STUDENT_REGISTER_IO_TERMINAL_KEYS_H_
#define STUDENT_REGISTER_IO_TERMINAL_KEYS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace io {

enum class EditKey {
  kNone,
  kTyped,  // a keypad key that types a character
  kHome,
  kEnd,
  kDelete,
  kLeft,
  kRight,
  kUp,
  kDown,
  kWordLeft,
  kWordRight,
};

class EscapeSequence {
 public:
  static constexpr char32_t kEscape = 0x1B;

  // `named`: the terminal's own sequences for the editor's keys, each
  // beginning with ESC.
  explicit EscapeSequence(std::vector<std::pair<std::string, EditKey>> named = {})
      : named_(std::move(named)) {}

  // Whether an ESC has come and its sequence is not over.
  bool active() const { return state_ != State::kIdle; }
  // The ESC that begins a sequence has come.
  void start();

  enum class Fed {
    kMore,          // the character goes on the sequence
    kKey,           // the character ends the sequence: key() says what it means
    kNotASequence,  // the character is none of it: typed() is what came before it
  };
  // The next character typed after the ESC.
  Fed feed(char32_t character);

  // The key a whole sequence means; for kTyped, the character it types.
  EditKey key() const { return key_; }
  char typedCharacter() const { return typedCharacter_; }
  // What of the bytes before a character that is no part of a sequence
  // stands as typed: the ESC (or two) before a key, or nothing of a
  // sequence cut short.
  std::string_view typed() const { return escapesTyped_; }

 private:
  enum class State { kIdle, kEscape, kEscapeEscape, kControl, kLinuxFunction, kSingleShift };

  // Longer than any sequence a key sends.
  static constexpr std::size_t kLongest = 16;

  Fed afterEscape(char32_t character, bool second);
  Fed inControl(char32_t character);
  Fed inSingleShift(char32_t character);
  Fed more(char32_t character);
  Fed end(char32_t final);
  Fed notASequence(std::string_view typed);
  void mean(char final);

  std::vector<std::pair<std::string, EditKey>> named_;
  State state_ = State::kIdle;
  // The sequence so far, ESC included, up to its longest.
  std::string bytes_;
  bool overlong_ = false;
  bool intermediates_ = false;
  // ESC before the sequence: Alt with the key, as rxvt sends it.
  bool alt_ = false;
  EditKey key_ = EditKey::kNone;
  char typedCharacter_ = 0;
  std::string_view escapesTyped_;
};

}  // namespace io

#endif  // STUDENT_REGISTER_IO_TERMINAL_KEYS_H_
