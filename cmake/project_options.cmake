# Warnings for every target of the project (as errors on request),
# sanitizers on request, and one helper to declare a GoogleTest executable.

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 at -O3 warns falsely (-Wrestrict) inside libstdc++'s own string
# concatenation ("text" + std::string); the warning says nothing of our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
# Off by default: a compiler we never tried may warn where ours does not, and
# that must not stop someone building from source. scripts/build turns it on.
if(WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SANITIZE})
endif()

include(GoogleTest)

# Everything the tests labelled "threads" need, so that a ThreadSanitizer
# tree can build just that.
add_custom_target(threads_tests)

# add_project_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS l ...])
# One executable, each of its test cases a CTest test of its own (so that the
# process-wide platform state starts fresh in every case).
#
# Test sources are template-heavy (GoogleTest, GoogleMock): the optimiser
# and UndefinedBehaviorSanitizer's checks make them several times slower to
# compile while adding little, so they are built at -O1 in the optimised
# builds and without UBSan's checks; the product code they drive keeps its
# own flags, and AddressSanitizer and ThreadSanitizer stay on everywhere.
#
# Every test program runs in a temporary folder of its own, removed at its
# end (testing/private_temp_folder.cpp).
function(add_project_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/testing/private_temp_folder.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  if(SANITIZE MATCHES "undefined")
    target_compile_options(${T_NAME} PRIVATE -fno-sanitize=undefined)
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threads_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS "${T_LABELS}")
endfunction()

# add_devhub_part(): the body of every devhub/<part>/CMakeLists.txt. All the
# part's sources join devhub_internal; each tests/<topic>/ folder with a
# CMakeLists.txt is a test target of its own; bench/ is built with the
# benchmarks; fuzz/ holds its fuzz targets.
function(add_devhub_part)
  file(GLOB part_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(part_sources)
    target_sources(devhub_internal PRIVATE ${part_sources})
  endif()
  file(GLOB test_dirs CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  foreach(dir ${test_dirs})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
  if(WITH_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/bench)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
  endif()
endfunction()

# add_fuzz_target(NAME name SOURCES a.cpp ... LIBS lib ... CORPUS folder)
# One fuzz target (LLVMFuzzerTestOneInput). With WITH_FUZZERS (clang) it is a
# libFuzzer executable that scripts/fuzz runs; otherwise the same source is
# linked with a small replay main and its seed corpus is replayed as a test,
# so every input that ever broke it stays checked with the usual compiler.
option(WITH_FUZZERS "Build the fuzz targets as libFuzzer executables (clang)" OFF)
add_custom_target(fuzz_targets)
if(WITH_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(WITH_FUZZERS)
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/testing/fuzz_replay_main.cpp)
    add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME} ${F_CORPUS})
    set_tests_properties(${F_NAME}_corpus PROPERTIES TIMEOUT 120 LABELS fuzz)
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} Threads::Threads)
  add_dependencies(fuzz_targets ${F_NAME})
  # scripts/fuzz finds each target and its corpus here.
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${F_NAME} ${F_CORPUS}\n")
endfunction()
file(REMOVE ${CMAKE_BINARY_DIR}/fuzz_targets.txt)
