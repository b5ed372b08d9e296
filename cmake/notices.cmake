# Writes THIRD-PARTY-NOTICES for the static build: the list in
# packaging/THIRD-PARTY-NOTICES.in with the versions of the components as
# Debian installed them here, then the full text of every licence it names,
# from Debian's own copies, as the program may run where none are. Each
# package is the one of the architecture built for (amd64, arm64).
# cmake -DSOURCE=<source dir> -DOUTPUT=<file> -DPROCESSOR=<x86_64, aarch64>
#       -DDEBIAN_ARCH=<amd64, arm64> -P notices.cmake
function(version_of package variable)
  if(DEBIAN_ARCH)
    string(APPEND package ":${DEBIAN_ARCH}")
  endif()
  execute_process(COMMAND dpkg-query -W -f "\${source:Package} \${source:Version}" ${package}
                  OUTPUT_VARIABLE version RESULT_VARIABLE failed)
  if(failed)
    set(version "(version unknown: ${package} is not installed as a Debian package)")
  else()
    set(version "Debian source package ${version}")
  endif()
  set(${variable} "${version}" PARENT_SCOPE)
endfunction()

# The lines of `file` from the one that holds `first` to the one that holds
# `last`.
function(lines_between file first last variable)
  file(STRINGS ${file} lines)
  set(taking FALSE)
  set(taken "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${first}")
      set(taking TRUE)
    endif()
    if(taking)
      string(APPEND taken "${line}\n")
    endif()
    if(taking AND line MATCHES "${last}")
      break()
    endif()
  endforeach()
  if(NOT taken)
    message(FATAL_ERROR "no text from \"${first}\" in ${file}")
  endif()
  set(${variable} "${taken}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/CMakeLists.txt project)
string(REGEX MATCH "project\\(student_register VERSION ([0-9.]+)" _ "${project}")
set(VERSION ${CMAKE_MATCH_1})
version_of(libabsl-dev ABSEIL)
version_of(libc6-dev GLIBC)
version_of(libstdc++-12-dev GCC)
version_of(libutf8proc-dev UTF8PROC)
configure_file(${SOURCE}/packaging/THIRD-PARTY-NOTICES.in ${OUTPUT} @ONLY)

set(licences /usr/share/common-licenses)
lines_between(/usr/share/doc/libstdc++6/copyright "^GCC RUNTIME LIBRARY EXCEPTION"
              "requirements of the license of GCC" exception)
# utf8proc's own licence paragraphs, as its Debian copyright file has them.
lines_between(/usr/share/doc/libutf8proc2/copyright
              "^ Permission is hereby granted, free of charge, to any person obtaining$"
              "DEALINGS IN THE SOFTWARE" expat)
lines_between(/usr/share/doc/libutf8proc2/copyright "^License: Unicode$"
              "authorization of the copyright holder" unicode)
foreach(title_and_text
        "Apache License, Version 2.0;${licences}/Apache-2.0"
        "GNU Lesser General Public License, version 2.1;${licences}/LGPL-2.1"
        "GNU General Public License, version 3;${licences}/GPL-3")
  list(GET title_and_text 0 title)
  list(GET title_and_text 1 text)
  if(NOT EXISTS ${text})
    message(FATAL_ERROR "${text} not found: the notices carry the text of the ${title} from it "
                        "(on Debian: apt-get install base-files)")
  endif()
  file(READ ${text} body)
  file(APPEND ${OUTPUT} "\n==== ${title}\n\n${body}")
endforeach()
file(APPEND ${OUTPUT} "\n==== The GCC Runtime Library Exception, version 3.1\n\n${exception}")
file(APPEND ${OUTPUT} "\n==== utf8proc's licences (MIT, and Unicode for its data)\n\n${expat}\n${unicode}")
