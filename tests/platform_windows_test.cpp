// The console's system calls on Windows, over pipes made here: how a pipe
// ends and what a descriptor with no handle behind it gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "platform/platform.h"

namespace {

// A pipe whose reading end is a C runtime descriptor, as standard input is.
class Pipe {
 public:
  Pipe() {
    HANDLE reading = nullptr;
    EXPECT_NE(::CreatePipe(&reading, &writing_, nullptr, 0), 0);
    fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(reading), _O_RDONLY | _O_BINARY);
    EXPECT_GE(fd_, 0);
  }
  ~Pipe() {
    closeWriter();
    if (fd_ >= 0) ::_close(fd_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int reading() const { return fd_; }
  void send(const char* bytes, DWORD size) {
    DWORD written = 0;
    EXPECT_NE(::WriteFile(writing_, bytes, size, &written, nullptr), 0);
    EXPECT_EQ(written, size);
  }
  void closeWriter() {
    if (writing_ != nullptr) ::CloseHandle(writing_);
    writing_ = nullptr;
  }

 private:
  HANDLE writing_ = nullptr;
  int fd_ = -1;
};

TEST(WindowsPipes, APipeWhoseWriterHasGoneHasEndedAfterItsBytes) {
  Pipe pipe;
  pipe.send("0\r\n", 3);
  pipe.closeWriter();
  platform::Input input(pipe.reading());
  char buffer[16];
  EXPECT_EQ(input.readSome(buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "0\r\n");
  // The end of input, not a fault: a piped run ends with status 0.
  EXPECT_EQ(input.readSome(buffer, sizeof buffer), 0);
}

TEST(WindowsDescriptors, ADescriptorWithNoHandleIsAFaultBothWays) {
  Pipe pipe;
  const int closed = ::_dup(pipe.reading());
  ASSERT_GE(closed, 0);
  ASSERT_EQ(::_close(closed), 0);
  char buffer[16];
  EXPECT_EQ(platform::Input(closed).readSome(buffer, sizeof buffer), -1);
  EXPECT_FALSE(platform::Output(closed).writeAll("lost\n", 5));
}

}  // namespace
