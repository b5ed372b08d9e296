// Two ends of one channel, as C runtime descriptors, for the stream
// buffers' tests, on POSIX and on Windows alike:
//   kPipe          a plain pipe;
//   kPackets       a channel that keeps the boundary of every write and
//                  read, so that a test can count them: a sequenced-packet
//                  socket on POSIX, a message-mode named pipe on Windows
//                  (a plain Windows pipe joins writes, and such a test would
//                  count wrong);
//   kNarrowStream  (POSIX) a stream socket with the smallest buffers the
//                  system allows, which takes a fraction of a flush per
//                  write, so that a test can see short writes continued.
// Plus what the tests need around them: a buffer set up over one end as the
// console sets it up, and texts in which a lost or repeated piece shows.
#ifndef STUDENT_REGISTER_TESTS_DESCRIPTOR_PAIR_H_
#define STUDENT_REGISTER_TESTS_DESCRIPTOR_PAIR_H_

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <string>
#include <thread>

#include "io/console_streams.h"

enum class Kind { kPipe, kPackets, kNarrowStream };

class DescriptorPair {
 public:
  explicit DescriptorPair(Kind kind) { open(kind); }
  ~DescriptorPair() {
    closeEnd(0);
    closeEnd(1);
  }
  DescriptorPair(const DescriptorPair&) = delete;
  DescriptorPair& operator=(const DescriptorPair&) = delete;

  int reading() const { return fds_[0]; }
  int writing() const { return fds_[1]; }
  void closeEnd(int end) {
    if (fds_[end] >= 0) ::close(fds_[end]);
    fds_[end] = -1;
  }

  // Whether something waits to be read.
  bool readable() const;
  // One read of what is there.
  std::string message() const {
    std::string out(1 << 16, '\0');
    const auto got = ::read(fds_[0], &out[0], static_cast<unsigned>(out.size()));
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
  }
  // Everything until the writing end is closed, read a piece at a time with
  // `pause` between pieces.
  std::string rest(std::chrono::milliseconds pause = std::chrono::milliseconds(0)) const {
    std::string got;
    for (std::string piece = message(); !piece.empty(); piece = message()) {
      got += piece;
      std::this_thread::sleep_for(pause);
    }
    return got;
  }
  void send(const std::string& bytes) const {
    EXPECT_EQ(::write(fds_[1], bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<long>(bytes.size()));
  }

 private:
  void open(Kind kind);

  int fds_[2] = {-1, -1};
};

#ifdef _WIN32

inline void DescriptorPair::open(Kind kind) {
  constexpr unsigned kRoom = 1 << 16;
  if (kind != Kind::kPackets) {
    ASSERT_NE(kind, Kind::kNarrowStream) << "no narrow stream on Windows";
    ASSERT_EQ(::_pipe(fds_, kRoom, _O_BINARY), 0);
    return;
  }
  static int made = 0;
  const std::string name = "\\\\.\\pipe\\student_register_test_" +
                           std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++made);
  const HANDLE in = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                       kRoom, kRoom, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  const HANDLE out =
      ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  fds_[0] = ::_open_osfhandle(reinterpret_cast<intptr_t>(in), _O_RDONLY | _O_BINARY);
  fds_[1] = ::_open_osfhandle(reinterpret_cast<intptr_t>(out), _O_WRONLY | _O_BINARY);
}

inline bool DescriptorPair::readable() const {
  DWORD waiting = 0;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fds_[0]));
  return ::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting > 0;
}

#else

inline void DescriptorPair::open(Kind kind) {
  if (kind == Kind::kPackets) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0);
  } else if (kind == Kind::kNarrowStream) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    // The system raises this to its least, some 4 KiB: half a flush.
    const int smallest = 1;
    EXPECT_EQ(::setsockopt(fds_[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest), 0);
    EXPECT_EQ(::setsockopt(fds_[0], SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest), 0);
  } else {
    EXPECT_EQ(::pipe(fds_), 0);
  }
}

inline bool DescriptorPair::readable() const {
  pollfd waiting{fds_[0], POLLIN, 0};
  return ::poll(&waiting, 1, 0) == 1;
}

#endif

// A second descriptor for the end `fd` names, and `to` made to name the end
// `from` names, as dup and dup2 do (which on Windows answer otherwise).
inline int duplicate(int fd) { return ::dup(fd); }
inline bool duplicateOnto(int from, int to) {
#ifdef _WIN32
  return ::_dup2(from, to) == 0;
#else
  return ::dup2(from, to) == to;
#endif
}

// A buffer over `fd` and the stream it serves, set up as the console does.
template <typename Buffer, typename Stream>
struct Served {
  explicit Served(int fd) : buffer(fd, stream) { stream.rdbuf(&buffer); }
  Stream stream{nullptr};
  Buffer buffer;
};
using ServedInput = Served<io::InputBuffer, std::istream>;
using ServedOutput = Served<io::OutputBuffer, std::ostream>;

// "0,1,2,..." of at least `size` bytes, so that a lost or repeated piece shows.
inline std::string numbered(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += std::to_string(i) + ",";
  return text;
}

inline void put(std::streambuf& out, const std::string& text) {
  out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

#endif  // STUDENT_REGISTER_TESTS_DESCRIPTOR_PAIR_H_
