# cmake -DROOT=<source dir> -P check_layering.cmake
# Fails when a production source includes a header of a part it may not use,
# so the one-way structure of docs/architecture.md cannot erode unseen.
# Tests, benchmarks, fuzz targets and test helpers may reach across parts.

# part prefix = the prefixes (comma-separated) its files may include (besides the standard
# library and the system's headers in angle brackets).
set(rules
  "include/=include/"
  "platform/=platform/,include/"
  "sim/=sim/,platform/,include/"
  "testing/=testing/,platform/,include/"
  "devhub/support/=devhub/support/,platform/,include/"
  "devhub/discovery/=devhub/discovery/,devhub/support/,platform/,include/"
  "devhub/camera/=devhub/camera/,devhub/support/,platform/,include/"
  "devhub/audio/=devhub/audio/,devhub/support/,platform/,include/"
  "devhub/core/=devhub/core/,devhub/discovery/,devhub/camera/,devhub/audio/,devhub/support/,platform/,include/"
  "devhub/entry/=devhub/,platform/,include/"
  "devhub/devhub_module=devhub/entry/,platform/,include/"
  "checkup/=checkup/,platform/,include/,sim/"
  # The camera example is a client: the public header only; its message
  # loop stands for the operating system.
  "examples/camera/camera_example=include/"
  "examples/camera/message_loop=platform/"
  # The outside video component sees the platform as any component would:
  # its public services, never the machine seam or the simulated machine.
  "lensview/=lensview/,platform/types/,platform/com/,platform/dshow/strmif.h,platform/dshow/video_capture.h,platform/gdi/wingdi.h,platform/windows/winuser.h")

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/include/*.h ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/sim/*.h ${ROOT}/sim/*.cpp
  ${ROOT}/testing/*.h ${ROOT}/testing/*.cpp ${ROOT}/devhub/*.h ${ROOT}/devhub/*.cpp
  ${ROOT}/checkup/*.h ${ROOT}/checkup/*.cpp ${ROOT}/lensview/*.h ${ROOT}/lensview/*.cpp
  ${ROOT}/examples/*.h ${ROOT}/examples/*.cpp)

set(violations "")
foreach(source ${sources})
  if(source MATCHES "/tests/|/bench/|/fuzz/|/testing/")
    continue()
  endif()
  set(allowed "")
  foreach(rule ${rules})
    string(REPLACE "=" ";" parts "${rule}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 prefix)
    if(source MATCHES "^${prefix}")
      list(SUBLIST parts 1 -1 allowed)
      break()
    endif()
  endforeach()
  string(REPLACE ";" "|" allowed_any "${allowed}")
  file(STRINGS ${ROOT}/${source} includes REGEX "^#include \"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()  # a header beside the source
    endif()
    if(NOT header MATCHES "^(${allowed_any})")
      string(APPEND violations "  ${source} includes ${header}\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "includes against the layering of docs/architecture.md:\n${violations}")
endif()

