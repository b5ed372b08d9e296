// The console's stream buffers where only POSIX can test them: non-blocking
// ends (a Windows pipe has none) and signals (Windows has none to interrupt
// a read or a write).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "io/console_streams.h"
#include "tests/descriptor_pair.h"

namespace {

TEST(OutputBuffer, ShortNonBlockingWritesAreContinued) {
  DescriptorPair socket(Kind::kNarrowStream);
  ASSERT_EQ(::fcntl(socket.writing(), F_SETFL, O_NONBLOCK), 0);
  ServedOutput served(socket.writing());
  io::OutputBuffer& out = served.buffer;
  // Each write() takes part of what is gathered; the reader is slower still.
  // A write of one flush's worth is short here, or the test shows nothing:
  // the reader gets that part first.
  const std::string text = numbered(100000);
  const ssize_t took = ::write(socket.writing(), text.data(), io::OutputBuffer::kCapacity);
  ASSERT_GT(took, 0);
  ASSERT_LT(static_cast<std::size_t>(took), io::OutputBuffer::kCapacity) << "no short write";
  std::string got;
  std::thread reader([&] { got = socket.rest(std::chrono::milliseconds(1)); });
  put(out, text);
  EXPECT_EQ(out.pubsync(), 0);
  socket.closeEnd(1);
  reader.join();
  EXPECT_EQ(got, text.substr(0, static_cast<std::size_t>(took)) + text);
  EXPECT_TRUE(served.stream.good());
}

TEST(InputBuffer, ANonBlockingDescriptorIsWaitedFor) {
  DescriptorPair pipe(Kind::kPipe);
  ASSERT_EQ(::fcntl(pipe.reading(), F_SETFL, O_NONBLOCK), 0);
  ServedInput served(pipe.reading());
  io::InputBuffer& in = served.buffer;
  std::istream& stream = served.stream;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pipe.send("7");
  });
  EXPECT_EQ(in.sgetc(), '7');
  late.join();
  EXPECT_TRUE(stream.good());
}

// A signal with a handler that does not restart system calls, caught by
// the thread that is blocked in read() or write().
class Interruptions : public testing::Test {
 protected:
  Interruptions() {
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &saved_);
  }
  ~Interruptions() override { sigaction(SIGUSR1, &saved_, nullptr); }

  // Interrupts the calling thread a few times, then runs `then`.
  template <typename Then>
  std::thread interruptThen(Then then) {
    const pthread_t blocked = pthread_self();
    return std::thread([blocked, then] {
      for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(blocked, SIGUSR1);
      }
      then();
    });
  }

 private:
  struct sigaction saved_ = {};
};

TEST_F(Interruptions, AnInterruptedReadIsRetried) {
  DescriptorPair pipe(Kind::kPipe);
  ServedInput served(pipe.reading());
  io::InputBuffer& in = served.buffer;
  std::istream& stream = served.stream;
  std::thread late = interruptThen([&] { pipe.send("5"); });
  EXPECT_EQ(in.sgetc(), '5');
  late.join();
  EXPECT_TRUE(stream.good());
}

TEST_F(Interruptions, AnInterruptedWriteIsContinued) {
  // A write() blocks once part of it is in the socket, and a signal then
  // ends it short.
  DescriptorPair socket(Kind::kNarrowStream);
  ServedOutput served(socket.writing());
  io::OutputBuffer& out = served.buffer;
  std::ostream& stream = served.stream;
  const std::string text = numbered(100000);
  std::string got;
  std::thread reader = interruptThen([&] { got = socket.rest(); });
  put(out, text);
  EXPECT_EQ(out.pubsync(), 0);
  socket.closeEnd(1);
  reader.join();
  EXPECT_EQ(got, text);
  EXPECT_TRUE(stream.good());
}

// The signals come while the buffer waits in poll() for a non-blocking
// descriptor to be ready: the wait goes on.
TEST_F(Interruptions, WaitForNonBlockingInputGoesOn) {
  DescriptorPair pipe(Kind::kPipe);
  ASSERT_EQ(::fcntl(pipe.reading(), F_SETFL, O_NONBLOCK), 0);
  ServedInput served(pipe.reading());
  std::thread late = interruptThen([&] { pipe.send("5"); });
  EXPECT_EQ(served.buffer.sgetc(), '5');
  late.join();
  EXPECT_TRUE(served.stream.good());
}

TEST_F(Interruptions, WaitForNonBlockingOutputGoesOn) {
  DescriptorPair socket(Kind::kNarrowStream);
  ASSERT_EQ(::fcntl(socket.writing(), F_SETFL, O_NONBLOCK), 0);
  ServedOutput served(socket.writing());
  const std::string text = numbered(100000);
  std::string got;
  // Nothing is read until the signals have come, so the socket is full and
  // the writer waits for them.
  std::thread reader = interruptThen([&] { got = socket.rest(); });
  put(served.buffer, text);
  EXPECT_EQ(served.buffer.pubsync(), 0);
  socket.closeEnd(1);
  reader.join();
  EXPECT_EQ(got, text);
  EXPECT_TRUE(served.stream.good());
}

}  // namespace
