#include "editor/terminal_keys.h"

#include <cstdlib>

namespace editor {
namespace {

bool isParameter(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }
bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// What begins a string after ESC: OSC, DCS, APC, PM and SOS.
bool beginsAString(char32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

constexpr char32_t kBell = 0x07;

// A key's modifier as xterm numbers it: 1 none, 2 Shift, 3 Alt, 5 Ctrl, and
// their sums past 1 for several. It follows the key's number ("1;5D",
// "15;2~") or, from older terminals, stands alone ("5D").
constexpr int kNoModifier = 1;
constexpr int kAlt = 3;
constexpr int kCtrl = 5;
// Meta alone, as iTerm2 sends Option with an arrow: Alt to the editor.
constexpr int kMeta = 9;

struct Parameters {
  int number = 0;  // 0 when none is given
  int modifier = kNoModifier;
};

Parameters parametersOf(std::string_view text, bool modifierMayStandAlone) {
  const std::string first(text.substr(0, text.find(';')));
  Parameters parsed{std::atoi(first.c_str()), kNoModifier};
  if (first.size() < text.size()) {
    parsed.modifier = std::atoi(std::string(text.substr(first.size() + 1)).c_str());
  } else if (modifierMayStandAlone && parsed.number > 1) {
    parsed.modifier = parsed.number;
  }
  return parsed;
}

// The keys a final byte names, in either cursor-key mode.
EditKey cursorKey(char final) {
  switch (final) {
    case 'A':
      return EditKey::kUp;
    case 'B':
      return EditKey::kDown;
    case 'C':
      return EditKey::kRight;
    case 'D':
      return EditKey::kLeft;
    case 'H':
      return EditKey::kHome;
    case 'F':
      return EditKey::kEnd;
    default:
      return EditKey::kNone;
  }
}

// The keys a number names before '~': Home and End as the VT220, PuTTY,
// tmux, screen and the Linux console send them (1, 4) and as rxvt does
// (7, 8), and Delete.
EditKey numberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return EditKey::kHome;
    case 4:
    case 8:
      return EditKey::kEnd;
    case 3:
      return EditKey::kDelete;
    default:
      return EditKey::kNone;
  }
}

// With Ctrl or Alt, Left and Right go a word; no other key means anything
// with a modifier.
EditKey modified(EditKey key, int modifier) {
  if (modifier == kNoModifier) return key;
  if (modifier != kAlt && modifier != kCtrl && modifier != kMeta) return EditKey::kNone;
  if (key == EditKey::kLeft) return EditKey::kWordLeft;
  if (key == EditKey::kRight) return EditKey::kWordRight;
  return EditKey::kNone;
}

// What the keypad types in its application mode, ESC O and one byte, or 0
// for a byte that is no key of it.
char keypadCharacter(char final) {
  constexpr std::string_view kFromJ = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') return kFromJ[static_cast<std::size_t>(final - 'j')];
  if (final == 'M') return '\r';
  if (final == 'X') return '=';
  return 0;
}

}  // namespace

void EscapeSequence::start() {
  state_ = State::kEscape;
  bytes_.assign(1, '\x1b');
  overlong_ = false;
  intermediates_ = false;
  alt_ = false;
}

EscapeSequence::Fed EscapeSequence::feed(char32_t character) {
  switch (state_) {
    case State::kEscape:
      return afterEscape(character, false);
    case State::kEscapeEscape:
      return afterEscape(character, true);
    case State::kControl:
      return inControl(character);
    case State::kSingleShift:
      return inSingleShift(character);
    case State::kLinuxFunction:
      return isFinal(character) ? end(character) : notASequence("");
    case State::kMouse:
      // Each byte of a report is 32 and a number; anything else is a key
      // after st's Ctrl-Delete.
      if (character < 0x20) return notASequence("");
      more(character);
      return --mouseBytes_ == 0 ? dropped() : Fed::kMore;
    case State::kString:
      return inString(character);
    case State::kStringEscape:
      return inStringEscape(character);
    case State::kIdle:
      break;
  }
  return notASequence("");
}

EscapeSequence::Fed EscapeSequence::afterEscape(char32_t character, bool second) {
  if (character == '[' || character == 'O') {
    alt_ = second;
    state_ = character == '[' ? State::kControl : State::kSingleShift;
    return more(character);
  }
  if (character == kEscape && !second) {
    state_ = State::kEscapeEscape;
    return more(character);
  }
  if (beginsAString(character) && !second) {
    state_ = State::kString;
    return more(character);
  }
  // Alt with ESC means nothing: the key after it is typed as itself.
  return notASequence(second ? "" : "\x1b");
}

EscapeSequence::Fed EscapeSequence::inControl(char32_t character) {
  if (character == '[' && bytes_ == "\x1b[") {
    state_ = State::kLinuxFunction;
    return more(character);
  }
  if (isParameter(character) && !intermediates_) return more(character);
  const std::string_view parameters = std::string_view(bytes_).substr(alt_ ? 3 : 2);
  if (character == 'M' && parameters.empty()) {
    state_ = State::kMouse;
    mouseBytes_ = 3;
    return more(character);
  }
  // rxvt's keys with Shift: a number, then '$'.
  if (character == '$' && !intermediates_ && isDigits(parameters)) return dropped();
  if (isIntermediate(character)) {
    intermediates_ = true;
    return more(character);
  }
  return isFinal(character) ? end(character) : notASequence("");
}

EscapeSequence::Fed EscapeSequence::inSingleShift(char32_t character) {
  if (isParameter(character)) return more(character);
  return isFinal(character) ? end(character) : notASequence("");
}

EscapeSequence::Fed EscapeSequence::inString(char32_t character) {
  if (character == kBell) return dropped();
  if (character == kEscape) {
    state_ = State::kStringEscape;
    return Fed::kMore;
  }
  if (character < 0x20 || character == 0x7F) return notASequence("");
  return more(character);
}

EscapeSequence::Fed EscapeSequence::inStringEscape(char32_t character) {
  if (character == '\\') return dropped();
  // Not the string's end: the ESC begins what comes next.
  start();
  return afterEscape(character, false);
}

void EscapeSequence::readEnded() {
  // A terminal sends a report or a string whole, its first bytes with the
  // ESC that begins it: cut off here, it was typed by a person. ESC [M is
  // st's Ctrl-Delete, and ESC ] (or P, _, ^, X) is Alt with that key. Both
  // mean nothing; the keys typed next are keys again.
  const bool typedByAPerson =
      state_ == State::kMouse || (state_ == State::kString && bytes_.size() == 2);
  if (typedByAPerson) state_ = State::kIdle;
}

EscapeSequence::Fed EscapeSequence::dropped() {
  key_ = EditKey::kNone;
  state_ = State::kIdle;
  return Fed::kKey;
}

EscapeSequence::Fed EscapeSequence::more(char32_t character) {
  if (bytes_.size() < kLongest) {
    bytes_ += static_cast<char>(character);
  } else {
    overlong_ = true;
  }
  return Fed::kMore;
}

EscapeSequence::Fed EscapeSequence::end(char32_t final) {
  more(final);
  mean(static_cast<char>(final));
  state_ = State::kIdle;
  return Fed::kKey;
}

EscapeSequence::Fed EscapeSequence::notASequence(std::string_view typed) {
  escapesTyped_ = typed;
  state_ = State::kIdle;
  return Fed::kNotASequence;
}

void EscapeSequence::mean(char final) {
  key_ = EditKey::kNone;
  if (overlong_) return;
  if (intermediates_ || state_ == State::kLinuxFunction) return;
  const std::size_t introducer = alt_ ? 3 : 2;
  const std::string_view parameters =
      std::string_view(bytes_).substr(introducer, bytes_.size() - introducer - 1);
  if (state_ == State::kSingleShift && parameters.empty() && !alt_) {
    // rxvt's Ctrl with an arrow, and the application keypad.
    if (final >= 'a' && final <= 'd') {
      key_ = modified(cursorKey(static_cast<char>(final - 'a' + 'A')), kCtrl);
      return;
    }
    typedCharacter_ = keypadCharacter(final);
    if (typedCharacter_ != 0) {
      key_ = EditKey::kTyped;
      return;
    }
  }
  // st's Delete, outside the keypad's application mode.
  if (final == 'P' && state_ == State::kControl && parameters.empty() && !alt_) {
    key_ = EditKey::kDelete;
    return;
  }
  const bool numbered = final == '~' && state_ == State::kControl;
  const Parameters given = parametersOf(parameters, !numbered);
  int modifier = given.modifier;
  if (alt_) modifier = modifier == kNoModifier ? kAlt : 0;
  key_ = modified(numbered ? numberedKey(given.number) : cursorKey(final), modifier);
}

}  // namespace editor
