# The include rules that the layers' include directories cannot enforce on their own,
# run by the build before any library compiles (cmake -DROOT=<source dir> -DSTAMP=<file> -P):
#
# - A quoted include is written from a root: Sources/ for every file, and for a file of
#   Tests/, Tools/, Fuzz/ or Benchmarks/ also Tests/ (the test support) and its own tree. A quoted include is
#   looked for in the including file's folder first, so `#include "../Controls/Label.h"`
#   or `#include "Label.h"` would reach past the layer a library may see; here it fails.
# - No Qt type in a header of Sources/ outside the Qt host (Platform/Host), the backends
#   built on Qt (Platform/Backends) and the Qt bridge headers (Qt*.h): neither an include
#   of a Qt header nor a Qt name, forward declarations included.
#
# Every finding is one line `path:line: what`, and any finding fails the build.
cmake_minimum_required(VERSION 3.25)

set(findings "")
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/Sources/*.h ${ROOT}/Sources/*.cpp ${ROOT}/Tests/*.h ${ROOT}/Tests/*.cpp
     ${ROOT}/Tools/*.h ${ROOT}/Tools/*.cpp ${ROOT}/Fuzz/*.h ${ROOT}/Fuzz/*.cpp
     ${ROOT}/Benchmarks/*.h ${ROOT}/Benchmarks/*.cpp)

foreach(file ${files})
  string(REGEX MATCH "^[^/]+" tree ${file})
  set(roots Sources)
  if(NOT tree STREQUAL "Sources")
    list(APPEND roots Tests ${tree})
  endif()
  set(qtFree FALSE)
  if(file MATCHES "^Sources/.*\\.h$" AND NOT file MATCHES "^Sources/Platform/(Host|Backends)/"
     AND NOT file MATCHES "/Qt[^/]*\\.h$")
    set(qtFree TRUE)
  endif()

  file(STRINGS ${ROOT}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(included ${CMAKE_MATCH_1})
      set(found FALSE)
      if(NOT included MATCHES "(^|/)\\.\\.?/")
        foreach(root ${roots})
          if(EXISTS ${ROOT}/${root}/${included})
            set(found TRUE)
          endif()
        endforeach()
      endif()
      if(NOT found)
        string(REPLACE ";" "/ or " rootList "${roots}")
        list(APPEND findings
             "${file}:${number}: \"${included}\" is not written from a root (${rootList}/): includes are written from the layer roots, as in \"Platform/Foundation/Console.h\"")
      endif()
    elseif(qtFree)
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*)")
        list(APPEND findings "${file}:${number}: <${CMAKE_MATCH_1}> in a platform header: Qt types stay in Host and the Qt*.h bridge headers")
      elseif(code MATCHES "(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z]+|Qt::)")
        list(APPEND findings "${file}:${number}: ${CMAKE_MATCH_2} in a platform header: Qt types stay in Host and the Qt*.h bridge headers")
      endif()
    endif()
  endforeach()
endforeach()

if(findings)
  list(JOIN findings "\n" report)
  message("${report}")
  list(LENGTH findings count)
  message(FATAL_ERROR "${count} include rule(s) broken (cmake/CheckIncludes.cmake)")
endif()
file(TOUCH ${STAMP})
