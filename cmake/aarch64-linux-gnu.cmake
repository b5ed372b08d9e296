# Cross-building for 64-bit ARM Linux with Debian's cross compiler, against
# Debian's own arm64 libraries through multiarch, not the copy of the C
# library the cross compiler brings, which lacks Debian's fixes since:
#   dpkg --add-architecture arm64 && apt-get update
#   apt-get install g++-aarch64-linux-gnu qemu-user-static libc6-dev:arm64
#                   libstdc++-12-dev:arm64 libutf8proc-dev:arm64 libabsl-dev:arm64
#                   libvterm-dev:arm64 (for the line editor's tests)
# The tests run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# Debian's name for the architecture, which its packages carry.
set(STUDENT_REGISTER_DEBIAN_ARCH arm64)

set(gcc_version 12)
set(multiarch /usr/lib/aarch64-linux-gnu)
set(gcc_libraries /usr/lib/gcc/aarch64-linux-gnu/${gcc_version})
foreach(needed "aarch64-linux-gnu-g++;g++-aarch64-linux-gnu"
               "qemu-aarch64-static;qemu-user-static")
  list(GET needed 0 program)
  list(GET needed 1 package)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    message(FATAL_ERROR "${program} not found: the aarch64 build needs it (on Debian: apt-get "
                        "install ${package})")
  endif()
endforeach()
foreach(needed "/usr/include/aarch64-linux-gnu/bits/libc-header-start.h;libc6-dev:arm64"
               "${multiarch}/libc.a;libc6-dev:arm64"
               "/usr/include/aarch64-linux-gnu/c++/${gcc_version}/bits/c++config.h;libstdc++-${gcc_version}-dev:arm64"
               "${gcc_libraries}/libstdc++.a;libstdc++-${gcc_version}-dev:arm64")
  list(GET needed 0 file)
  list(GET needed 1 package)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} not found: the aarch64 build needs it (on Debian: dpkg "
                        "--add-architecture arm64, then apt-get update and apt-get install "
                        "${package})")
  endif()
endforeach()

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${found_qemu-aarch64-static})

# The headers of Debian's arm64 packages alone, in the order the native
# compiler searches them, and their libraries and start files before the
# cross compiler's own.
set(c_headers ${gcc_libraries}/include /usr/include/aarch64-linux-gnu /usr/include)
set(cxx_headers /usr/include/c++/${gcc_version} /usr/include/aarch64-linux-gnu/c++/${gcc_version}
                /usr/include/c++/${gcc_version}/backward ${c_headers})
list(TRANSFORM c_headers PREPEND "-isystem ")
list(TRANSFORM cxx_headers PREPEND "-isystem ")
string(JOIN " " CMAKE_C_FLAGS_INIT -nostdinc ${c_headers})
string(JOIN " " CMAKE_CXX_FLAGS_INIT -nostdinc ${cxx_headers})
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${gcc_libraries}/ -B${multiarch}/ -L${gcc_libraries} -L${multiarch}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
