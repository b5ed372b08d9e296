// Short, printable descriptions of test inputs, for the names of
// parameterized cases: long runs and unprintable bytes are summarized.
#ifndef STUDENT_REGISTER_TESTS_BRIEF_H_
#define STUDENT_REGISTER_TESTS_BRIEF_H_

#include <cstdio>
#include <string>

inline std::string brief(const std::string& text) {
  constexpr std::size_t kShown = 16;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  out += "\"";
  if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

#endif  // STUDENT_REGISTER_TESTS_BRIEF_H_
