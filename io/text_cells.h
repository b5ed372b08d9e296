// How a line of text stands on a terminal: its grapheme clusters (what a
// person takes as one character: a letter with its marks, a Thai syllable,
// an emoji sequence, a flag) and the columns each one takes.
//
// Boundaries and widths are Unicode's, as utf8proc has them, with one
// correction: a spacing mark (category Mc, the vowel signs of Devanagari
// and its kin) takes a column of its own on every terminal in use, where
// utf8proc counts none. A cluster takes the columns of its characters
// together, as a terminal advances over them.
//
// What cannot be shown as it is gets a cluster of its own, drawn safely: a
// C0 control or DEL as '^' and a letter (two columns), a C1 control or a
// byte that begins no well-formed UTF-8 character as '?', and a Tab as the
// spaces up to the next tab stop. Nothing here reads the locale.
#ifndef STUDENT_REGISTER_IO_TEXT_CELLS_H_
#define STUDENT_REGISTER_IO_TEXT_CELLS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace io::cells {

enum class Shown {
  kAsItIs,  // its own bytes
  kCaret,   // '^' and the letter of a C0 control or DEL
  kMasked,  // '?'
  kTab,     // spaces to the next tab stop
};

struct Cluster {
  std::size_t begin;  // its bytes in the text
  std::size_t end;
  int width;  // columns; a Tab's depend on where it stands
  Shown shown;
  bool word;  // a letter, a mark or a digit begins it
};

constexpr int kTabStop = 8;

// The clusters of `text`, in order, covering every byte of it.
std::vector<Cluster> split(std::string_view text);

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
// each as it is, a caret and its letter, one '?', or a Tab's spaces as one.
void drawnCharacters(std::string_view text, const Cluster& cluster, std::vector<Drawn>& drawn);

}  // namespace io::cells

#endif  // STUDENT_REGISTER_IO_TEXT_CELLS_H_
