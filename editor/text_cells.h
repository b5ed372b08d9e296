// How a line of text stands on a terminal: its grapheme clusters (what a
// person takes as one character: a letter with its marks, a Thai syllable,
// an emoji sequence, a flag) and the columns each one takes.
//
// Boundaries and widths are Unicode's, as utf8proc has them, with one
// correction: a spacing mark (category Mc, the vowel signs of Devanagari
// and its kin) takes a column of its own, as xterm and VTE draw it, where
// utf8proc counts none (kitty draws it on its letter's cell, which is why a
// cluster with one is measured, as below). A cluster takes the columns of
// its characters together, as a terminal advances over them.
//
// What cannot be shown as it is gets a cluster of its own, drawn safely: a
// C0 control or DEL as '^' and a letter (two columns), a C1 control or a
// byte that begins no well-formed UTF-8 character as '?', and a Tab as the
// spaces up to the next tab stop. Nothing here reads the locale.
//
// Some clusters terminals do not agree on: an emoji sequence joined by ZWJ
// (xterm and kitty draw its characters one by one, six columns for a family
// of three; tmux and WezTerm draw it whole in two), an emoji with a skin
// tone, one with VS16, a flag, one that begins with a character of East
// Asian Ambiguous width (é, Greek and Cyrillic letters, ±: one column, or
// two at a terminal set for East Asian text), and a letter with a spacing
// mark (कि, কি, கா: two columns in xterm and VTE, one in kitty). Each is of an uncertain kind, and
// a Drawing says how the terminal at hand draws each kind, as measured there: its characters one by
// one, as any other cluster, or whole in the columns it was seen to take, never broken at the
// margin.
#ifndef STUDENT_REGISTER_EDITOR_TEXT_CELLS_H_
#define STUDENT_REGISTER_EDITOR_TEXT_CELLS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::cells {

enum class Shown {
  kAsItIs,  // its own bytes
  kCaret,   // '^' and the letter of a C0 control or DEL
  kMasked,  // '?'
  kTab,     // spaces to the next tab stop
};

// The kinds of cluster whose columns differ between terminals.
enum class Uncertain : unsigned char {
  kNone,
  kAmbiguous,
  kSpaced,
  kFlag,
  kPresented,
  kToned,
  kJoined
};
constexpr std::size_t kUncertainKinds = 6;  // those after kNone

// A bit for each uncertain kind.
constexpr unsigned bitOf(Uncertain kind) { return 1U << static_cast<unsigned>(kind); }
constexpr unsigned kEveryUncertainKind = bitOf(Uncertain::kAmbiguous) | bitOf(Uncertain::kSpaced) |
                                         bitOf(Uncertain::kFlag) | bitOf(Uncertain::kPresented) |
                                         bitOf(Uncertain::kToned) | bitOf(Uncertain::kJoined);

// How the terminal at hand draws clusters.
struct Drawing {
  // Every cluster whole, as a terminal that says it joins clusters does.
  bool wholeClusters = false;
  // For each uncertain kind, from kAmbiguous on: the columns the terminal draws
  // one in whole, or 0 where it draws its characters one by one.
  std::array<int, kUncertainKinds> whole{};

  int& of(Uncertain kind) { return whole[static_cast<std::size_t>(kind) - 1]; }
  int of(Uncertain kind) const { return whole[static_cast<std::size_t>(kind) - 1]; }
};

struct Cluster {
  std::size_t begin = 0;  // its bytes in the text
  std::size_t end = 0;
  int width = 0;  // columns; a Tab's depend on where it stands
  Shown shown = Shown::kAsItIs;
  bool word = false;  // a letter, a mark or a digit begins it
  Uncertain uncertain = Uncertain::kNone;
  // Drawn whole, where a terminal that does not join clusters draws it a
  // character at a time.
  bool whole = false;
};

constexpr int kTabStop = 8;

// The clusters of `text`, in order, covering every byte of it, with their
// columns as `drawing` has them.
std::vector<Cluster> split(std::string_view text, const Drawing& drawing = {});

// The first cluster of `text` of one of `kinds` (bits of bitOf()), if any.
std::optional<Cluster> firstUncertain(std::string_view text, unsigned kinds);

// The columns a character takes where a terminal draws it as it is: 0, 1
// or 2.
int columnsOf(char32_t character);

// Appends what the terminal is sent to draw `cluster` of `text`, when it
// takes `width` columns there.
void appendShown(std::string_view text, const Cluster& cluster, int width, std::string& out);

// One character of what is drawn for a cluster, as a terminal that does not
// join clusters advances over it: where it begins in what appendShown()
// sends, and the columns it takes (0 for one drawn on the cell before it).
struct Drawn {
  std::size_t offset;
  int width;
};

// The characters drawn for `cluster` of `text`, in order, into `drawn`
// (emptied first, so that one vector serves a whole line): a code point
// each as it is, a caret and its letter, one '?', a Tab's spaces as one, or
// a cluster drawn whole as one.
void drawnCharacters(std::string_view text, const Cluster& cluster, std::vector<Drawn>& drawn);

}  // namespace editor::cells

#endif  // STUDENT_REGISTER_EDITOR_TEXT_CELLS_H_
