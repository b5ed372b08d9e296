// What the keys a terminal sends as control sequences mean to the line
// editor, whatever terminal sends them and whatever TERM says.
//
// A key that types no character comes as a sequence that begins with ESC:
// ESC [, parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and
// one final byte (0x40-0x7E), as ECMA-48 has it; ESC O and one byte (or,
// from some terminals, parameters and a final byte); and the Linux
// console's function keys, ESC [ [ and one byte. Every terminal has its own
// sequences for some keys: Home is ESC [H, ESC OH, ESC [1~ or ESC [7~ as the
// terminal and its cursor-key mode choose, and Delete is ESC [3~ or, from
// st, ESC [P. All of those mean the same key here. rxvt ends its keys with
// Shift in '$' (ESC [8$), which is whole as it stands.
//
// A whole sequence that means nothing to a line (Insert, Page Up, a
// function key, a key with a modifier the editor gives nothing for) means
// EditKey::kNone: it is dropped whole, none of its bytes typed. So are a
// mouse report that a program before this one left switched on (ESC [M and
// three bytes of 0x20 or more, or ESC [< ... M), and the strings a terminal
// answers queries with (OSC, DCS, APC, PM and SOS: ESC ], ESC P, ESC _,
// ESC ^ and ESC X, up to ESC \ or BEL). A terminal sends those whole: where
// a read ends right after ESC [M, or after the two bytes that begin a
// string, a person typed them (st's Ctrl-Delete; Alt-], Alt-P, Alt-_,
// Alt-^, Alt-Shift-X), and they mean nothing, the keys after them typed
// as usual. A control character typed inside a string ends it unfinished,
// so that no key is lost for long to an ESC typed by mistake. The keypad in
// its application mode types its characters. ESC before anything that
// begins no sequence is not one: ESC and the key after it (Alt with a
// letter) are typed as they came, for the editor to take; after ESC ESC
// the key is typed as itself. A byte that cannot go on a sequence begun (a
// control character, a byte past ASCII) ends it unfinished: what came of it
// is dropped and the byte is a key of its own.
//
// The reader is fed bytes, as they come, and told where each read of them
// ends; a sequence is kept to a few of them, however long it runs.
#ifndef STUDENT_REGISTER_EDITOR_TERMINAL_KEYS_H_
#define STUDENT_REGISTER_EDITOR_TERMINAL_KEYS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace editor {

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

  // Whether an ESC has come and its sequence is not over.
  bool active() const { return state_ != State::kIdle; }
  // The ESC that begins a sequence has come.
  void start();

  enum class Fed {
    kMore,          // the character goes on the sequence
    kKey,           // the character ends the sequence: key() says what it means
    kNotASequence,  // the character is none of it: typed() is what came before it
  };
  // The next byte typed after the ESC.
  Fed feed(char32_t character);
  // The bytes of one read are all fed: what a terminal would have sent
  // with them is not coming.
  void readEnded();
  // Whether what has come is ESC alone, or ESC twice: a key of its own
  // when nothing follows it in a moment (Esc pressed alone).
  bool escapeAlone() const { return state_ == State::kEscape || state_ == State::kEscapeEscape; }
  // Nothing followed it: a key that means nothing, and the key typed next
  // is a key again.
  void endAlone() { state_ = State::kIdle; }

  // The key a whole sequence means; for kTyped, the character it types.
  EditKey key() const { return key_; }
  char typedCharacter() const { return typedCharacter_; }
  // What of the bytes before a character that is no part of a sequence
  // stands as typed: the ESC before a key, or nothing of two ESCs or of a
  // sequence cut short.
  std::string_view typed() const { return escapesTyped_; }

 private:
  enum class State {
    kIdle,
    kEscape,
    kEscapeEscape,
    kControl,
    kLinuxFunction,
    kSingleShift,
    kMouse,         // the three bytes of an X10 mouse report
    kString,        // a string up to ST or BEL
    kStringEscape,  // ESC inside it
  };

  // Longer than any sequence a key sends.
  static constexpr std::size_t kLongest = 16;

  Fed afterEscape(char32_t character, bool second);
  Fed inControl(char32_t character);
  Fed inSingleShift(char32_t character);
  Fed inString(char32_t character);
  Fed inStringEscape(char32_t character);
  Fed dropped();
  Fed more(char32_t character);
  Fed end(char32_t final);
  Fed notASequence(std::string_view typed);
  void mean(char final);

  State state_ = State::kIdle;
  // The sequence so far, ESC included, up to its longest.
  std::string bytes_;
  bool overlong_ = false;
  bool intermediates_ = false;
  int mouseBytes_ = 0;
  // ESC before the sequence: Alt with the key, as rxvt sends it.
  bool alt_ = false;
  EditKey key_ = EditKey::kNone;
  char typedCharacter_ = 0;
  std::string_view escapesTyped_;
};

}  // namespace editor

#endif  // STUDENT_REGISTER_EDITOR_TERMINAL_KEYS_H_
