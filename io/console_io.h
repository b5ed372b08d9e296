// Console primitives shared by the register and the menu.
//
// Output. Every byte the program writes goes through one of two calls:
//   writeText  the bytes as they stand, with no line end and no flush, so a
//              prompt leaves the user typing on the same line;
//   writeLine  the bytes, one line feed, then a flush.
// Nothing else flushes except the entries below, so the user sees a line the
// moment it ends and a prompt the moment the program waits.
//
// Input. Every read goes through an entry, and every entry first flushes all
// pending output. Input is one stream of white-space-separated items; each
// entry takes the next item whatever prompt was written, and leaves the
// character that ended the item unread.
//   readNumber  optional sign and decimal digits, a signed 32-bit value;
//   readWord    the characters up to white space, a zero byte or the end of
//               input, kept to the first 99 bytes (never inside a UTF-8
//               character); the rest of an over-long word is skipped unread.
//
// Failure is carried by std::cin's state, never by exceptions:
//   - an entry that cannot deliver a value sets failbit and returns false;
//   - once the input has ended, eofbit stays set and every later entry fails
//     at once without reading again (a terminal's Ctrl-D is taken once);
//   - a read error shows as the end of input with badbit beside it;
//   - once std::cout is bad (its writes failed), every entry fails at once
//     without reading: a program that cannot be seen must not go on.
// The caller abandons what it was doing; the menu decides the answer.
//
// Memory: nothing here holds more than one name buffer; long words and long
// lines are skipped as they are read.
#ifndef STUDENT_REGISTER_IO_CONSOLE_IO_H_
#define STUDENT_REGISTER_IO_CONSOLE_IO_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace io {

// Every name buffer of the program: at most 99 bytes and the terminating zero.
constexpr std::size_t kNameCapacity = 100;
using NameBuffer = char[kNameCapacity];

void writeText(std::string_view text);
void writeLine(std::string_view text);

bool readNumber(std::int32_t& value);
bool readWord(NameBuffer& word);

// A prompt written as text, then the entry that answers it.
bool ask(std::string_view prompt, std::int32_t& number);
bool ask(std::string_view prompt, NameBuffer& word);

// Drops the input up to and including the next line feed, without holding it.
void dropRestOfLine();

// Where to cut a text that goes on past `kept` with the byte `firstDropped`:
// kept.size(), or less when that would split a UTF-8 multi-byte character, in
// which case the partial character is dropped as well.
std::size_t cutLength(std::string_view kept, char firstDropped);

}  // namespace io

#endif  // STUDENT_REGISTER_IO_CONSOLE_IO_H_
