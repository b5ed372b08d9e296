#include "editor/line_editor.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "editor/terminal.h"
#include "platform/platform.h"
#include "platform/utf8.h"

namespace editor {
namespace {

constexpr char32_t kCtrlA = 0x01, kCtrlB = 0x02, kCtrlD = 0x04, kCtrlE = 0x05, kCtrlF = 0x06,
                   kCtrlH = 0x08, kTab = 0x09, kLineFeed = 0x0A, kCtrlK = 0x0B, kCtrlL = 0x0C,
                   kReturn = 0x0D, kCtrlN = 0x0E, kCtrlP = 0x10, kCtrlU = 0x15, kCtrlV = 0x16,
                   kCtrlW = 0x17, kCtrlY = 0x19, kDelete = 0x7F;
// A byte that begins no character, typed as it came: no character has
// this number.
constexpr char32_t kStrayByte = 0x110000;

// What goes into the line as typed: not a control character, C0 or C1 (as
// mintty sends Ctrl-Shift-A), but Tab.
bool isText(char32_t character) {
  return character == kTab ||
         (character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0));
}

// The bytes of the text that `keys` begins with, as far as it is whole.
std::size_t textRun(std::string_view keys) {
  std::size_t run = 0;
  while (run < keys.size()) {
    const platform::utf8::Decoded decoded = platform::utf8::decode(keys.substr(run));
    if (decoded.length == 0 || (decoded.length > 0 && !isText(decoded.character))) break;
    run += decoded.length > 0 ? static_cast<std::size_t>(decoded.length) : 1;
  }
  return run;
}

// Where is the cursor (CPR), and what terminal is this (DA), whose answer
// every terminal gives, after the others: one round trip. Does it join
// clusters (DECRQM of mode 2027)?
constexpr std::string_view kWhereIsTheCursor = "\x1b[6n";
constexpr std::string_view kWhatTerminal = "\x1b[c";
constexpr std::string_view kDoYouJoinClusters = "\x1b[?2027$p";
constexpr int kJoinedClusters = 2027;
// More columns than any cluster drawn whole takes.
constexpr int kWidestCluster = 8;
// How long a terminal has for its answers, over a slow link too; and how
// long a window must stay as it is before a resize counts as done.
constexpr std::chrono::milliseconds kAnswerWait{300};
constexpr int kSettling = 30;
// How long the rest of a key sequence may come after its ESC (ssh may send
// one in two pieces a moment apart): an ESC with nothing after it for as
// long is Esc pressed alone, and the key after it is typed.
constexpr int kEscapeWait = 100;

// The terminal in the editor's modes for as long as a line is typed.
class ModesForALine {
 public:
  explicit ModesForALine(TerminalPort& port) : port_(port), taken_(port.takeModes()) {}
  ~ModesForALine() {
    if (taken_) port_.giveModesBack();
  }
  ModesForALine(const ModesForALine&) = delete;
  ModesForALine& operator=(const ModesForALine&) = delete;

  bool taken() const { return taken_; }

 private:
  TerminalPort& port_;
  bool taken_;
};

}  // namespace

bool LineEditor::suitsTheConsole() { return platform::isTerminal(0) && platform::isTerminal(1); }

LineEditor::LineEditor()
    : console_(std::make_unique<terminal::ConsoleTerminal>()),
      port_(console_.get()),
      view_(port_->cursorMoves(), port_->marksPrompts()),
      asking_(port_->cursorMoves()) {}

LineEditor::LineEditor(TerminalPort& port)
    : port_(&port), view_(port.cursorMoves(), port.marksPrompts()), asking_(port.cursorMoves()) {}

LineEditor::Typed LineEditor::nextLine(std::string_view prompt, std::string_view& line) {
  const ModesForALine modes(*port_);
  if (!modes.taken()) return Typed::kFailed;
  view_.begin(prompt.substr(0, kPromptCapacity - 1), port_->size(), drawing_);
  for (;;) {
    const Outcome outcome = takeKeys();
    const bool typedMeanwhile = measureClusters();
    view_.show(line_.text(), line_.cursor(), drawing_);
    // What the line had no room for rings the bell, once for a read.
    if (full_) drawing_ += '\a';
    full_ = false;
    switch (outcome) {
      case Outcome::kEnter:
        view_.leave(true, drawing_);
        taken_ = line_.take();
        taken_ += '\n';
        line = taken_;
        return send() ? Typed::kLine : Typed::kFailed;
      case Outcome::kEnd:
        view_.leave(false, drawing_);
        return send() ? Typed::kEnd : Typed::kFailed;
      case Outcome::kClearScreen:
        view_.clearScreen(drawing_);
        break;
      case Outcome::kMoreKeys:
        break;
    }
    if (!send()) return Typed::kFailed;
    // Esc pressed alone is a key of its own, which does nothing; a key
    // sequence cut after its ESC (as ssh may send one) has the rest in a
    // moment.
    if (sequence_.escapeAlone() && !typedMeanwhile && !port_->readableWithin(kEscapeWait)) {
      sequence_.endAlone();
    }
    // Signals are answered while the editor waits, between two keys; keys
    // typed while the terminal was measured are taken first.
    for (bool waiting = !typedMeanwhile; waiting;) {
      switch (port_->wait()) {
        case TerminalPort::Event::kKeys: {
          long got = 0;
          if (!readKeys(got)) {
            view_.leave(false, drawing_);
            send();
            return got == 0 ? Typed::kEnd : Typed::kFailed;
          }
          waiting = false;
          break;
        }
        case TerminalPort::Event::kResized: {
          // Once the window has stopped changing, the terminal may say
          // where its cursor now is.
          while (port_->resizedAgainWithin(kSettling)) {
          }
          Answers answers;
          ask(std::string(kWhereIsTheCursor) += kWhatTerminal, answers);
          view_.resize(port_->size(), answers.column, drawing_);
          // Keys typed while the answer was awaited are taken now.
          waiting = next_ == end_;
          break;
        }
        case TerminalPort::Event::kContinued:
          view_.drawAgainHere(port_->size(), drawing_);
          break;
        case TerminalPort::Event::kStopAsked:
          // The shell's words go below the line, and it comes back whole.
          view_.leave(false, drawing_);
          send();
          port_->stop();
          view_.drawAgainHere(port_->size(), drawing_);
          break;
        // The program ends by its signal here, before a count of coverage
        // is written. GCOVR_EXCL_START
        case TerminalPort::Event::kEndAsked:
          view_.leave(false, drawing_);
          send();
          port_->endBy();
          // GCOVR_EXCL_STOP
      }
      if (!send()) return Typed::kFailed;
    }
  }
}

bool LineEditor::ask(std::string_view questions, Answers& answers) {
  // A question a terminal that cannot move its cursor may not know.
  if (!asking_ || !send() || !port_->writeAll(questions.data(), questions.size())) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    long got = 0;
    if (left.count() <= 0 || !port_->readableWithin(static_cast<int>(left.count())) ||
        !readKeys(got)) {
      // No answer in time: never asked again. What comes late is dropped
      // whole, as a reply no question is open for.
      asking_ = false;
      return false;
    }
    if (takeReplies(answers)) {
      // A terminal that does not say where its cursor is has nothing to
      // tell.
      asking_ = answers.column.has_value();
      return asking_;
    }
  }
}

bool LineEditor::takeReplies(Answers& answers) {
  // The replies come whole, each after what was typed before it: a report
  // of where the cursor is (ESC [ row ; column R), of a mode (ESC [ ? mode ;
  // state $ y), then the terminal's attributes (ESC [ ? ... c), which end
  // what was asked.
  for (std::size_t at = next_; at + 2 < end_; ++at) {
    if (keys_[at] != '\x1b' || keys_[at + 1] != '[') continue;
    std::size_t end = at + 2;
    const bool privately = keys_[end] == '?';
    if (privately) ++end;
    int numbers[2] = {0, 0};
    int count = 0;
    for (; end < end_; ++end) {
      const char c = keys_[end];
      if (c >= '0' && c <= '9') {
        if (count < 2) numbers[count] = std::min(numbers[count] * 10 + (c - '0'), 9999);
      } else if (c == ';') {
        ++count;
      } else {
        break;
      }
    }
    const bool dollar = end < end_ && keys_[end] == '$';
    if (dollar) ++end;
    if (end >= end_) return false;  // the rest of it is on its way
    const char final = keys_[end];
    const bool report = !privately && !dollar && count == 1 && final == 'R';
    const bool mode = privately && dollar && count == 1 && final == 'y';
    const bool attributes = privately && !dollar && final == 'c';
    if (!report && !mode && !attributes) continue;
    if (report) answers.column = numbers[1] - 1;
    // Set, or set for good.
    if (mode && numbers[0] == kJoinedClusters) {
      answers.joinsClusters = numbers[1] == 1 || numbers[1] == 3;
    }
    std::memmove(keys_.data() + at, keys_.data() + end + 1, end_ - end - 1);
    end_ -= end + 1 - at;
    if (attributes) return true;
    --at;
  }
  return false;
}

bool LineEditor::measureClusters() {
  const std::size_t keysBefore = end_ - next_;
  bool measuring = false;
  for (;;) {
    const unsigned unknown = cells::kEveryUncertainKind & ~measured_;
    if (!asking_ || unknown == 0) break;
    const std::optional<cells::Cluster> sample = cells::firstUncertain(line_.text(), unknown);
    // Measured from the row's start, where it must fit.
    if (!sample || sample->width + 1 >= port_->size().columns) break;
    measuring = true;
    std::string questions = "\r";
    questions.append(line_.text(), sample->begin, sample->end - sample->begin);
    questions += kWhereIsTheCursor;
    // After the report, so that a terminal that shows what it does not know
    // shows it past what is measured, and it is drawn over.
    if (!modeAsked_) questions += kDoYouJoinClusters;
    questions += kWhatTerminal;
    Answers answers;
    if (!ask(questions, answers)) break;
    measured_ |= cells::bitOf(sample->uncertain);
    const int columns = *answers.column;
    // Drawn whole where the terminal took other columns than its
    // characters', and a sensible number of them.
    if (columns != sample->width && columns > 0 && columns <= kWidestCluster) {
      terminalDraws_.of(sample->uncertain) = columns;
    }
    if (!modeAsked_) terminalDraws_.wholeClusters = answers.joinsClusters;
    modeAsked_ = true;
  }
  if (measuring) view_.drawnAnew(terminalDraws_, drawing_);
  return end_ - next_ > keysBefore;
}

bool LineEditor::send() {
  const bool sent = drawing_.empty() || port_->writeAll(drawing_.data(), drawing_.size());
  drawing_.clear();
  return sent;
}

bool LineEditor::readKeys(long& got) {
  // What is left is the start of a character: it goes first.
  std::memmove(keys_.data(), keys_.data() + next_, end_ - next_);
  end_ -= next_;
  next_ = 0;
  got = port_->readSome(keys_.data() + end_, keys_.size() - end_);
  if (got <= 0) return false;
  end_ += static_cast<std::size_t>(got);
  return true;
}

LineEditor::Outcome LineEditor::takeKeys() {
  while (next_ < end_) {
    if (sequence_.active()) {
      const auto byte = static_cast<unsigned char>(keys_[next_]);
      switch (sequence_.feed(byte)) {
        case EscapeSequence::Fed::kMore:
          ++next_;
          continue;
        case EscapeSequence::Fed::kKey: {
          ++next_;
          const Outcome outcome = takeKey(sequence_.key());
          if (outcome != Outcome::kMoreKeys) return outcome;
          continue;
        }
        case EscapeSequence::Fed::kNotASequence:
          // The byte is a key of its own, after Alt when ESC came alone.
          alt_ = !sequence_.typed().empty();
          break;
      }
    }
    const std::string_view rest(keys_.data() + next_, end_ - next_);
    // Text typed together goes in together: a character that joins the
    // text after it (the first letter of a flag, an emoji before a ZWJ)
    // is followed by the rest of what was typed, not by what it joined.
    if (!literalNext_ && !alt_) {
      const std::size_t run = textRun(rest);
      if (run > 0) {
        insertRun(rest.substr(0, run));
        next_ += run;
        continue;
      }
    }
    const platform::utf8::Decoded decoded = platform::utf8::decode(rest);
    // A terminal sends a character's bytes together: the rest is on its way.
    if (decoded.length == 0) return Outcome::kMoreKeys;
    const bool whole = decoded.length > 0;
    const std::size_t length = whole ? static_cast<std::size_t>(decoded.length) : 1;
    const char32_t character = whole ? decoded.character : kStrayByte;
    next_ += length;
    const Outcome outcome = takeCharacter(character, rest.substr(0, length));
    if (outcome != Outcome::kMoreKeys) return outcome;
  }
  if (sequence_.active()) sequence_.readEnded();
  return Outcome::kMoreKeys;
}

LineEditor::Outcome LineEditor::takeCharacter(char32_t character, std::string_view bytes) {
  if (literalNext_) {
    literalNext_ = false;
    insert(bytes);
    return Outcome::kMoreKeys;
  }
  if (alt_) {
    alt_ = false;
    takeAlt(character);
    return Outcome::kMoreKeys;
  }
  switch (character) {
    case EscapeSequence::kEscape:
      sequence_.start();
      break;
    case kReturn:
    case kLineFeed:
      return Outcome::kEnter;
    case kCtrlD:
      if (line_.text().empty()) return Outcome::kEnd;
      line_.eraseUnder();
      break;
    case kCtrlL:
      return Outcome::kClearScreen;
    case kCtrlV:
      literalNext_ = true;
      break;
    case kCtrlA:
      line_.home();
      break;
    case kCtrlE:
      line_.end();
      break;
    case kCtrlB:
      line_.left();
      break;
    case kCtrlF:
      line_.right();
      break;
    case kCtrlP:
      line_.earlier();
      break;
    case kCtrlN:
      line_.later();
      break;
    case kCtrlH:
    case kDelete:
      line_.eraseBefore();
      break;
    case kCtrlK:
      line_.cutToEnd();
      break;
    case kCtrlU:
      line_.cutAll();
      break;
    case kCtrlW:
      line_.cutWordBefore();
      break;
    case kCtrlY:
      if (!line_.putBack()) full_ = true;
      break;
    default:
      // Any other control character, C0 or C1 (as mintty sends
      // Ctrl-Shift-A), means nothing here.
      if (isText(character)) insert(bytes);
  }
  return Outcome::kMoreKeys;
}

void LineEditor::insert(std::string_view bytes) {
  if (!line_.insert(bytes)) full_ = true;
}

void LineEditor::insertRun(std::string_view text) {
  if (line_.insert(text)) return;
  // As much of it as the line has room for, a character at a time.
  for (std::size_t at = 0; at < text.size();) {
    const platform::utf8::Decoded decoded = platform::utf8::decode(text.substr(at));
    const std::size_t length = decoded.length > 0 ? static_cast<std::size_t>(decoded.length) : 1;
    insert(text.substr(at, length));
    at += length;
  }
}

void LineEditor::takeAlt(char32_t character) {
  switch (character) {
    case 'b':
    case 'B':
      line_.wordLeft();
      break;
    case 'f':
    case 'F':
      line_.wordRight();
      break;
    case 'd':
    case 'D':
      line_.cutWordAfter();
      break;
    case kDelete:
    case kCtrlH:
      line_.cutWordBefore();
      break;
    default:
      // Alt with any other key means nothing: no command, no count.
      break;
  }
}

LineEditor::Outcome LineEditor::takeKey(EditKey key) {
  switch (key) {
    case EditKey::kTyped: {
      const char typed = sequence_.typedCharacter();
      return takeCharacter(static_cast<unsigned char>(typed), std::string_view(&typed, 1));
    }
    case EditKey::kHome:
      line_.home();
      break;
    case EditKey::kEnd:
      line_.end();
      break;
    case EditKey::kDelete:
      line_.eraseUnder();
      break;
    case EditKey::kLeft:
      line_.left();
      break;
    case EditKey::kRight:
      line_.right();
      break;
    case EditKey::kUp:
      line_.earlier();
      break;
    case EditKey::kDown:
      line_.later();
      break;
    case EditKey::kWordLeft:
      line_.wordLeft();
      break;
    case EditKey::kWordRight:
      line_.wordRight();
      break;
    case EditKey::kNone:
      break;
  }
  return Outcome::kMoreKeys;
}

}  // namespace editor
