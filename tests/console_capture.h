// Points std::cin and std::cout at string buffers for the life of a test and
// puts the real ones back afterwards.
#ifndef STUDENT_REGISTER_TESTS_CONSOLE_CAPTURE_H_
#define STUDENT_REGISTER_TESTS_CONSOLE_CAPTURE_H_

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

// A string buffer that also remembers what had been written at its last
// flush, so a test can tell what the user would already see.
class FlushRecordingBuffer : public std::stringbuf {
 public:
  std::string flushed() const { return str().substr(0, flushed_); }

 protected:
  // The count alone, as a copy at each flush would make a long listing's
  // capture take time by the square of its lines.
  int sync() override {
    flushed_ = static_cast<std::size_t>(pptr() - pbase());
    return 0;
  }

 private:
  std::size_t flushed_ = 0;
};

// Takes every byte and keeps none: for runs whose output is not looked at.
class DiscardBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "")
      : input_(input), savedIn_(std::cin.rdbuf(&input_)), savedOut_(std::cout.rdbuf(&output_)) {
    std::cin.clear();
  }
  ~ConsoleCapture() {
    std::cin.rdbuf(savedIn_);
    std::cout.rdbuf(savedOut_);
    std::cin.clear();
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string output() const { return output_.str(); }
  std::string flushed() const { return output_.flushed(); }
  // What no entry has taken yet.
  std::string unread() {
    const auto taken = input_.pubseekoff(0, std::ios::cur, std::ios::in);
    return input_.str().substr(static_cast<std::size_t>(taken));
  }

 private:
  std::stringbuf input_;
  FlushRecordingBuffer output_;
  std::streambuf* savedIn_;
  std::streambuf* savedOut_;
};

// Runs `operation` with `input` as the user's answers; returns its output.
template <typename Operation>
std::string talk(Operation operation, const std::string& input = "") {
  ConsoleCapture console(input);
  operation();
  return console.output();
}

#endif  // STUDENT_REGISTER_TESTS_CONSOLE_CAPTURE_H_
