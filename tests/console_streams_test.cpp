// The console's stream buffers over real descriptors (tests/descriptor_pair.h),
// on every system: a channel that keeps the boundary of every write and read
// lets a test count them, so each flush must arrive as one message and each
// refill take one. What needs non-blocking ends or signals is in
// console_streams_posix_test.cpp.
#include "io/console_streams.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/brief.h"
#include "tests/descriptor_pair.h"

namespace {

TEST(OutputBuffer, GathersUntilAFlushAndWritesItOnce) {
  DescriptorPair socket(Kind::kPackets);
  ServedOutput served(socket.writing());
  io::OutputBuffer& out = served.buffer;
  std::ostream& stream = served.stream;
  put(out, "Please make ");
  put(out, "your selection:");
  EXPECT_FALSE(socket.readable());
  EXPECT_EQ(out.pubsync(), 0);
  EXPECT_EQ(socket.message(), "Please make your selection:");
  EXPECT_FALSE(socket.readable());
  EXPECT_EQ(out.pubsync(), 0);  // nothing gathered, nothing written
  EXPECT_FALSE(socket.readable());
  EXPECT_TRUE(stream.good());
}

TEST(OutputBuffer, TextLongerThanTheBufferArrivesWhole) {
  DescriptorPair pipe(Kind::kPipe);
  ServedOutput served(pipe.writing());
  io::OutputBuffer& out = served.buffer;
  const std::string text = numbered(20000);
  put(out, text);
  EXPECT_EQ(out.pubsync(), 0);
  pipe.closeEnd(1);
  EXPECT_EQ(pipe.rest(), text);
}

TEST(OutputBuffer, AFailedWriteMarksTheStreamAndStopsWriting) {
  DescriptorPair pipe(Kind::kPipe);
  ServedOutput served(pipe.writing());
  io::OutputBuffer& out = served.buffer;
  std::ostream& stream = served.stream;
  pipe.closeEnd(1);
  put(out, "lost");
  EXPECT_EQ(out.pubsync(), -1);
  EXPECT_TRUE(stream.bad());
  EXPECT_TRUE(out.faulted());
  EXPECT_EQ(out.sputc('x'), 'x');  // gathered, then dropped at the flush
  EXPECT_EQ(out.pubsync(), -1);
  const std::string longer(20000, 'y');  // more than the buffer holds
  EXPECT_LT(out.sputn(longer.data(), static_cast<std::streamsize>(longer.size())),
            static_cast<std::streamsize>(longer.size()));
}

// Output that fails once and would take bytes again afterwards (a disk with
// room again, a reader back): nothing more may reach it, as what did not
// arrive would leave a gap nothing tells of. The descriptor is first the
// reading end of a pipe, where write() fails, then a working pipe's writing
// end in its place. Each way a flush can go: to a pipe, to a terminal that is
// shown masked, and under the line editor.
TEST(OutputBuffer, OutputThatFailedOnceIsNeverWrittenToAgain) {
  for (const char* mode : {"plain", "masking", "holding prompts"}) {
    SCOPED_TRACE(mode);
    DescriptorPair failing(Kind::kPipe);
    DescriptorPair working(Kind::kPipe);
    const int fd = duplicate(failing.reading());
    ServedOutput served(fd);
    io::OutputBuffer& out = served.buffer;
    if (std::string(mode) == "masking") out.maskControlCharacters();
    if (std::string(mode) == "holding prompts") out.holdPrompts();
    put(out, "lost\n");
    EXPECT_EQ(out.pubsync(), -1);
    ASSERT_TRUE(duplicateOnto(working.writing(), fd));
    put(out, "after the gap\n");
    EXPECT_EQ(out.pubsync(), -1);
    put(out, "at the end");
    out.release();
    ::close(fd);
    working.closeEnd(1);
    EXPECT_EQ(working.rest(), "");
    EXPECT_TRUE(served.stream.bad());
  }
}

// A text that outgrows the room left, though not the buffer, fills what is
// left, is written, and goes on in a buffer started again: no write() carries
// more than the buffer holds. (A text placed whole past the buffer's end is
// seen here only by its size; the sanitize preset sees the memory.)
TEST(OutputBuffer, TextLongerThanTheRoomLeftGoesOnAfterAWrite) {
  DescriptorPair socket(Kind::kPackets);
  ServedOutput served(socket.writing());
  io::OutputBuffer& out = served.buffer;
  const std::string text = numbered(io::OutputBuffer::kCapacity + 100);
  const std::size_t gathered = io::OutputBuffer::kCapacity - 10;
  put(out, text.substr(0, gathered));
  put(out, text.substr(gathered));
  EXPECT_EQ(out.pubsync(), 0);
  socket.closeEnd(1);
  std::string got;
  for (std::string message = socket.message(); !message.empty(); message = socket.message()) {
    EXPECT_LE(message.size(), io::OutputBuffer::kCapacity);
    got += message;
  }
  EXPECT_EQ(got, text);
}

TEST(OutputBuffer, HoldsBackThePromptForTheLineEditor) {
  DescriptorPair socket(Kind::kPackets);
  ServedOutput served(socket.writing());
  io::OutputBuffer& out = served.buffer;
  out.holdPrompts();
  // After each flush exactly this much was written, in one piece: nothing
  // held back leaks into a write of its own or into the next one.
  auto wrote = [&socket](const std::string& wanted) {
    EXPECT_EQ(socket.message(), wanted);
    EXPECT_FALSE(socket.readable());
  };
  put(out, "0. Exit\nPlease make your selection:");
  EXPECT_EQ(out.pubsync(), 0);
  wrote("0. Exit\n");
  EXPECT_EQ(out.takePrompt(), "Please make your selection:");
  // The editor showed the prompt: it is not written again.
  put(out, "Thank You\n");
  EXPECT_EQ(out.pubsync(), 0);
  wrote("Thank You\n");
  // A prompt longer than the editor takes goes out but for its end.
  const std::string longPrompt(300, 'p');
  put(out, longPrompt);
  EXPECT_EQ(out.pubsync(), 0);
  wrote(longPrompt.substr(0, 300 - 255));
  EXPECT_EQ(out.takePrompt(), longPrompt.substr(300 - 255));
  // A prompt held back and not taken goes out whole with what follows it.
  put(out, "Enter: ");
  EXPECT_EQ(out.pubsync(), 0);
  EXPECT_FALSE(socket.readable());
  put(out, "5142\nnext: ");
  EXPECT_EQ(out.pubsync(), 0);
  wrote("Enter: 5142\n");
  // At the end everything leaves, a prompt nobody took included.
  put(out, "left\nunanswered: ");
  EXPECT_EQ(out.pubsync(), 0);
  wrote("next: left\n");
  out.release();
  wrote("unanswered: ");
}

struct MaskCase {
  std::string written;
  std::string shown;  // at a terminal; a pipe gets `written`
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << brief(c.written); }

std::string everyC0ButTheLineFeed() {
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c == '\n' ? 'x' : c;
  return controls;
}

class Masking : public testing::TestWithParam<MaskCase> {};

TEST_P(Masking, ControlCharactersShownAsQuestionMarks) {
  const MaskCase& row = GetParam();
  for (const bool masking : {false, true}) {
    DescriptorPair socket(Kind::kPackets);
    ServedOutput served(socket.writing());
    if (masking) served.buffer.maskControlCharacters();
    put(served.buffer, row.written + "\n");
    EXPECT_EQ(served.buffer.pubsync(), 0);
    EXPECT_EQ(socket.message(), (masking ? row.shown : row.written) + "\n")
        << (masking ? "masked" : "as stored");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Masking,
    testing::Values(MaskCase{everyC0ButTheLineFeed(),
                             std::string(10, '?') + "x" + std::string(21, '?')},
                    MaskCase{"\x7F", "?"},
                    // U+0080 to U+009F as UTF-8: one mark each.
                    MaskCase{"\xC2\x80|\xC2\x9F", "?|?"},
                    // The same bytes on their own are C1 controls to an 8-bit terminal:
                    // CSI, OSC, and every one between, wherever they stand.
                    MaskCase{"A\x9B"
                             "31mB",
                             "A?31mB"},
                    MaskCase{"\x9D"
                             "0;title\x07",
                             "?0;title?"},
                    MaskCase{"\x80\x85\x9F", "???"},
                    // Inside a well-formed character they are its bytes: 李 and 🙂 hold
                    // 0x9D and 0x9F; é, U+00A0 and a four-byte character beside them.
                    MaskCase{"\xE6\x9D\x8E\xF0\x9F\x99\x82\xC3\xA9\xC2\xA0",
                             "\xE6\x9D\x8E\xF0\x9F\x99\x82\xC3\xA9\xC2\xA0"},
                    // A character cut short leaves stray bytes: those from 0x80 to 0x9F
                    // go, a lead byte stays.
                    MaskCase{"\xE6\x9D|\xF0\x9F\x99|\xC2", "\xE6?|\xF0??|\xC2"},
                    // Stray bytes from 0xA0 up are Latin-1 letters and stay.
                    MaskCase{"Jos\xE9 \xA0\xBF\xFF", "Jos\xE9 \xA0\xBF\xFF"},
                    // A well-formed character whose bytes spell a control in Latin-1
                    // (U+0100 is C4 80): the character stays whole.
                    MaskCase{"\xC4\x80\xE2\x80\x9C", "\xC4\x80\xE2\x80\x9C"}));

TEST(InputBuffer, EachRefillIsOneReadOfWhatIsThere) {
  DescriptorPair socket(Kind::kPackets);
  ServedInput served(socket.reading());
  io::InputBuffer& in = served.buffer;
  std::istream& stream = served.stream;
  socket.send("3 5142\n");
  socket.send("0\n");
  std::string first;
  for (int i = 0; i < 7; ++i) first += static_cast<char>(in.sbumpc());
  EXPECT_EQ(first, "3 5142\n");
  // The first line was taken alone: the second is still waiting.
  EXPECT_EQ(in.in_avail(), 0);
  EXPECT_TRUE(socket.readable());
  EXPECT_EQ(in.sbumpc(), '0');
  socket.closeEnd(1);
  EXPECT_EQ(in.sbumpc(), '\n');
  EXPECT_EQ(in.sgetc(), std::char_traits<char>::eof());
  EXPECT_TRUE(stream.good());  // the end of input is no fault
  EXPECT_FALSE(in.faulted());
}

TEST(InputBuffer, AFailedReadIsTheEndOfInputAndMarksTheStream) {
  DescriptorPair pipe(Kind::kPipe);
  // The writing end cannot be read: read() fails with EBADF.
  ServedInput served(pipe.writing());
  io::InputBuffer& in = served.buffer;
  std::istream& stream = served.stream;
  EXPECT_EQ(in.sgetc(), std::char_traits<char>::eof());
  EXPECT_TRUE(stream.bad());
  EXPECT_TRUE(in.faulted());
  // Nothing is read again once reading failed.
  EXPECT_EQ(in.sgetc(), std::char_traits<char>::eof());
}

TEST(ConsoleStreams, ServeTheStandardStreamsForTheirLifetime) {
  std::streambuf* in = std::cin.rdbuf();
  std::streambuf* out = std::cout.rdbuf();
  {
    io::ConsoleStreams console;
    EXPECT_NE(std::cin.rdbuf(), in);
    EXPECT_NE(std::cout.rdbuf(), out);
    EXPECT_FALSE(console.faulted());
  }
  EXPECT_EQ(std::cin.rdbuf(), in);
  EXPECT_EQ(std::cout.rdbuf(), out);
}

}  // namespace
