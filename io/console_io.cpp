#include "io/console_io.h"

#include <iostream>
#include <limits>
#include <streambuf>

namespace io {
namespace {

using Traits = std::streambuf::traits_type;

constexpr int kEnd = Traits::eof();

// Space, tab, line feed, vertical tab, form feed and carriage return, as
// bits of one mask: each entry asks this of every character it reads.
constexpr std::uint64_t kWhiteSpace = (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') |
                                      (1ULL << '\v') | (1ULL << '\f') | (1ULL << '\r');

bool inMask(int c, std::uint64_t mask) {
  return static_cast<unsigned>(c) <= ' ' && ((mask >> c) & 1) != 0;
}

bool isWhiteSpace(int c) { return inMask(c, kWhiteSpace); }

bool isDigit(int c) { return static_cast<unsigned>(c - '0') <= 9; }

bool endsWord(int c) { return c == kEnd || inMask(c, kWhiteSpace | 1); }

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// The next input character without taking it; a met end of input is
// remembered in std::cin so that no later entry waits for more.
int peek(std::streambuf* in) {
  const int c = in->sgetc();
  if (c == kEnd) std::cin.setstate(std::ios::eofbit);
  return c;
}

// Takes the character peeked at and peeks at the next.
int advance(std::streambuf* in) {
  in->sbumpc();
  return peek(in);
}

bool fail() {
  std::cin.setstate(std::ios::failbit);
  return false;
}

// Flushes pending output, then skips white space. Returns the first character
// of the item, or kEnd when the input has ended (before or during the skip)
// or the output has failed: once nothing can be shown, nothing more is read.
int startEntry(std::streambuf* in) {
  std::cout.rdbuf()->pubsync();
  if (std::cin.eof() || std::cout.bad()) return kEnd;
  int c = peek(in);
  while (isWhiteSpace(c)) c = advance(in);
  return c;
}

}  // namespace

void writeText(std::string_view text) {
  std::cout.rdbuf()->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeLine(std::string_view text) {
  std::streambuf* out = std::cout.rdbuf();
  out->sputn(text.data(), static_cast<std::streamsize>(text.size()));
  out->sputc('\n');
  out->pubsync();
}

bool readNumber(std::int32_t& value) {
  std::streambuf* in = std::cin.rdbuf();
  int c = startEntry(in);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = advance(in);
  if (!isDigit(c)) return fail();

  // Every digit is consumed even past the range, as a number that does not
  // fit is still one item; the magnitude stops growing once it is too large.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; isDigit(c); c = advance(in)) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > kLimit || (!negative && magnitude == kLimit)) return fail();
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool readWord(NameBuffer& word) {
  std::streambuf* in = std::cin.rdbuf();
  int c = startEntry(in);
  if (c == kEnd || c == '\0') return fail();

  constexpr std::size_t kMaxLength = kNameCapacity - 1;
  std::size_t length = 0;
  for (; !endsWord(c) && length < kMaxLength; c = advance(in)) {
    word[length++] = static_cast<char>(c);
  }
  if (!endsWord(c)) {
    length = cutLength(std::string_view(word, length), static_cast<char>(c));
    while (!endsWord(c)) c = advance(in);
  }
  word[length] = '\0';
  return true;
}

bool ask(std::string_view prompt, std::int32_t& number) {
  writeText(prompt);
  return readNumber(number);
}

bool ask(std::string_view prompt, NameBuffer& word) {
  writeText(prompt);
  return readWord(word);
}

void dropRestOfLine() {
  // Taken a character at a time and never peeked past the line feed: on a
  // terminal the next line does not exist yet, and the answer to this one
  // must be written before the program waits for it.
  std::streambuf* in = std::cin.rdbuf();
  for (int c = in->sbumpc(); c != '\n'; c = in->sbumpc()) {
    if (c == kEnd) {
      std::cin.setstate(std::ios::eofbit);
      return;
    }
  }
}

std::size_t cutLength(std::string_view kept, char firstDropped) {
  if (!isContinuation(static_cast<unsigned char>(firstDropped))) return kept.size();
  // Look back for the lead byte of the character that runs past the cut; a
  // UTF-8 character is at most four bytes, so it is at most three back.
  std::size_t start = kept.size();
  for (int back = 0; back < 3 && start > 0; ++back) {
    const auto byte = static_cast<unsigned char>(kept[--start]);
    if (isContinuation(byte)) continue;
    const bool runsPastCut = byte >= 0xC0 && start + sequenceLength(byte) > kept.size();
    return runsPastCut ? start : kept.size();
  }
  return kept.size();
}

}  // namespace io
