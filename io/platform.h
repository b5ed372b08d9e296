// The few system calls the console needs, one implementation per system
// (platform_posix.cpp, platform_windows.cpp), chosen by the build. Nothing
// else in the program names a system header for its console streams.
//
// A descriptor is the C runtime's number for an open end: 0 and 1 for the
// console's input and output. Each call hides what the system makes a
// caller retry: an interrupted call is made again, and an end that would
// block (a non-blocking descriptor) is waited for. What is left is a fault,
// reported as such; nothing is ever written to standard error.
#ifndef STUDENT_REGISTER_IO_PLATFORM_H_
#define STUDENT_REGISTER_IO_PLATFORM_H_

#include <cstddef>

namespace io::platform {

// Reads what `fd` has now, at most `size` bytes, waiting until there is
// something: the count read, 0 at the end of input, -1 on a fault. A
// terminal that has hung up is a fault, not the end of input.
long readSome(int fd, char* buffer, std::size_t size);

// Writes all `size` bytes, continuing short writes; false on a fault, after
// which an unknown part may have been written.
bool writeAll(int fd, const char* data, std::size_t size);

// Whether `fd` is a terminal (a console) rather than a pipe or a file.
bool isTerminal(int fd);

}  // namespace io::platform

#endif  // STUDENT_REGISTER_IO_PLATFORM_H_
