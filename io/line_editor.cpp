#include "io/line_editor.h"

#include <histedit.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "io/utf8.h"

namespace io {
namespace {

constexpr int kHistoryLines = 1000;

constexpr wchar_t kLiteralNext = 0x16;  // Ctrl-V

// Delete as the editor is handed it, whatever the terminal sent.
constexpr const wchar_t* kDeleteKey = L"\x1b[3~";

// A byte that begins no character stands in the line as one of the lone low
// surrogates U+DC80 to U+DCFF, which no keyboard types, and leaves it as
// that byte again.
constexpr wchar_t kStrayByteBase = 0xDC00;

bool isStrayByte(wchar_t c) { return c >= kStrayByteBase + 0x80 && c <= kStrayByteBase + 0xFF; }

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

bool characterTypeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

// The environment's character type when it is UTF-8, else the first UTF-8
// one the system has (Debian always has C.UTF-8, macOS has UTF-8).
void useUtf8CharacterType() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && characterTypeIsUtf8()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "UTF-8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && characterTypeIsUtf8()) return;
  }
  std::setlocale(LC_CTYPE, "C");
}

// The character type first: the editor takes its own from it when it starts.
// Its messages, had it any, would go to standard output too.
editline* startEditor() {
  useUtf8CharacterType();
  return el_init("student_register", stdin, stdout, stdout);
}

// Ctrl-D: the end of input on an empty line, else the character under the
// cursor goes. The editor's own binding also writes "^D" at the end, which
// the terminal without the editor never shows.
unsigned char endOrDelete(editline* editor, int /*key*/) {
  const LineInfoW* line = el_wline(editor);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_ERROR;
  el_cursor(editor, 1);
  el_wdeletestr(editor, 1);
  return CC_REFRESH;
}

// What the editor is bound to do for each key a sequence means: the Emacs
// keys for it, and for Delete a sequence bound here.
std::wstring_view boundKeys(EditKey key) {
  switch (key) {
    case EditKey::kHome:
      return L"\x01";
    case EditKey::kEnd:
      return L"\x05";
    case EditKey::kLeft:
      return L"\x02";
    case EditKey::kRight:
      return L"\x06";
    case EditKey::kUp:
      return L"\x10";
    case EditKey::kDown:
      return L"\x0e";
    case EditKey::kWordLeft:
      return L"\x1b"
             L"b";
    case EditKey::kWordRight:
      return L"\x1b"
             L"f";
    case EditKey::kDelete:
      return kDeleteKey;
    case EditKey::kTyped:
    case EditKey::kNone:
      break;
  }
  return L"";
}

// The sequences that the terminal's description names for the keys the
// editor gives, as the editor read them for TERM.
std::vector<std::pair<std::string, EditKey>> keysTheTerminalNames(editline* editor) {
  static constexpr std::pair<const char*, EditKey> kCapabilities[] = {
      {"kh", EditKey::kHome}, {"@7", EditKey::kEnd},   {"kD", EditKey::kDelete},
      {"kl", EditKey::kLeft}, {"kr", EditKey::kRight}, {"ku", EditKey::kUp},
      {"kd", EditKey::kDown}};
  std::vector<std::pair<std::string, EditKey>> named;
  for (const auto& [capability, key] : kCapabilities) {
    char* sequence = nullptr;
    if (el_get(editor, EL_GETTC, capability, &sequence, nullptr) == 0 && sequence != nullptr &&
        sequence[0] == '\x1b') {
      named.emplace_back(sequence, key);
    }
  }
  return named;
}

}  // namespace

bool LineEditor::suitsTheConsole() {
  const char* terminal = std::getenv("TERM");
  return platform::isTerminal(0) && platform::isTerminal(1) && terminal != nullptr &&
         *terminal != '\0' && std::strcmp(terminal, "dumb") != 0;
}

LineEditor::LineEditor() : editor_(startEditor()), history_(history_winit()) {
  if (!ready()) return;
  HistEventW event;
  history_w(history_, &event, H_SETSIZE, kHistoryLines);
  el_wset(editor_, EL_EDITOR, L"emacs");
  // The wide calls keep the strings as given; the narrow ones copy them and
  // never free the copies.
  el_wset(editor_, EL_ADDFN, L"end-or-delete", L"End of input or delete", &endOrDelete);
  el_wset(editor_, EL_BIND, L"^D", L"end-or-delete", nullptr);
  el_wset(editor_, EL_BIND, L"^I", L"ed-insert", nullptr);
  el_wset(editor_, EL_BIND, kDeleteKey, L"ed-delete-next-char", nullptr);
  sequence_ = EscapeSequence(keysTheTerminalNames(editor_));
  // Its handlers give the terminal back before Ctrl-C or Ctrl-\ ends the run.
  el_wset(editor_, EL_SIGNAL, 1);
  el_wset(editor_, EL_HIST, history_w, history_);
  el_wset(editor_, EL_CLIENTDATA, this);
  el_wset(editor_, EL_GETCFN, &LineEditor::readKey);
  el_set(editor_, EL_PROMPT, &LineEditor::promptOf);
}

LineEditor::~LineEditor() {
  if (editor_ != nullptr) el_end(editor_);
  if (history_ != nullptr) history_wend(history_);
}

LineEditor::Typed LineEditor::nextLine(std::string_view prompt, std::string_view& line) {
  const std::size_t kept = std::min(prompt.size(), kPromptCapacity - 1);
  std::copy_n(prompt.data(), kept, prompt_);
  prompt_[kept] = '\0';
  int count = 0;
  const wchar_t* typed = el_wgets(editor_, &count);
  if (typed == nullptr) return count < 0 ? Typed::kFailed : Typed::kEnd;
  line_.clear();
  for (const wchar_t* c = typed; c != typed + count; ++c) {
    if (isStrayByte(*c)) {
      line_ += static_cast<char>(*c - kStrayByteBase);
    } else {
      utf8::append(static_cast<char32_t>(*c), line_);
    }
  }
  line = line_;
  if (!isBlank(line)) {
    HistEventW event;
    history_w(history_, &event, H_ENTER, typed);
  }
  return Typed::kLine;
}

LineEditor& LineEditor::of(editline* editor) {
  void* self = nullptr;
  el_get(editor, EL_CLIENTDATA, &self);
  return *static_cast<LineEditor*>(self);
}

char* LineEditor::promptOf(editline* editor) { return of(editor).prompt_; }

int LineEditor::readKey(editline* editor, wchar_t* key) { return of(editor).nextKey(*key); }

int LineEditor::nextKey(wchar_t& key) {
  while (queued_.empty()) {
    wchar_t character = 0;
    const int got = nextCharacter(character);
    if (got != 1) {
      key = L'\0';
      return got;
    }
    take(character);
  }
  key = queued_.front();
  queued_.erase(0, 1);
  return 1;
}

void LineEditor::take(wchar_t character) {
  if (sequence_.active()) {
    switch (sequence_.feed(static_cast<char32_t>(character))) {
      case EscapeSequence::Fed::kMore:
        return;
      case EscapeSequence::Fed::kKey:
        if (sequence_.key() == EditKey::kTyped) {
          queued_ += static_cast<wchar_t>(sequence_.typedCharacter());
        } else {
          queued_ += boundKeys(sequence_.key());
        }
        return;
      case EscapeSequence::Fed::kNotASequence:
        for (const char escape : sequence_.typed()) queued_ += static_cast<wchar_t>(escape);
        break;
    }
  }
  // Ctrl-V hands the editor the next key as it is, ESC too, to be typed.
  if (static_cast<char32_t>(character) == EscapeSequence::kEscape && !literalNext_) {
    sequence_.start();
    return;
  }
  literalNext_ = character == kLiteralNext && !literalNext_;
  queued_ += character;
}

int LineEditor::nextCharacter(wchar_t& character) {
  // A terminal sends a character's bytes together, so waiting for the rest
  // of one that has begun waits for no key.
  for (;;) {
    const utf8::Decoded decoded = utf8::decode(std::string_view(pending_, pendingCount_));
    if (decoded.length == 0 && pendingCount_ < sizeof pending_) {
      const long got = terminal_.readSome(pending_ + pendingCount_, 1);
      if (got == 1) {
        ++pendingCount_;
        continue;
      }
      if (pendingCount_ == 0) {
        character = L'\0';
        return got == 0 ? 0 : -1;
      }
    }
    // A whole character, or else the first byte as it came.
    const std::size_t used = decoded.length > 0 ? static_cast<std::size_t>(decoded.length) : 1;
    character = decoded.length > 0 ? static_cast<wchar_t>(decoded.character)
                                   : kStrayByteBase + static_cast<unsigned char>(pending_[0]);
    pendingCount_ -= used;
    std::memmove(pending_, pending_ + used, pendingCount_);
    return 1;
  }
}

}  // namespace io
