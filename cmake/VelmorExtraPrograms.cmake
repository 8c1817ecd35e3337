# The programs beside the product: benchmarks and screenshot programs. They stay out of the default build so that
# touching one file rebuilds only the program, its plug-ins and the tests; scripts/test builds them all
# (velmor_benches, velmor_screenshots), each screenshot script its own program.
option(VELMOR_BUILD_BENCH "Build the benchmarks with the default target" OFF)
option(VELMOR_BUILD_SCREENSHOTS "Build the screenshot programs with the default target" OFF)
add_custom_target(velmor_benches)
add_custom_target(velmor_screenshots)
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found (Debian: libbenchmark-dev): its benchmarks are not built")
endif()

# velmor_add_bench(<name> SOURCES ... [GOOGLE_BENCHMARK] [LIBRARIES ...] [DEPENDS <target> ...]
#                  [DEFINITIONS ...] [INCLUDES ...])
#
# One benchmark program in build/bench/, run by hand and never by CTest. GOOGLE_BENCHMARK links Google Benchmark and
# the shared ratio helpers of common/bench (skipped with a note when the library is missing). DEPENDS names what the
# run loads (plug-ins); DEFINITIONS and INCLUDES are private to the program.
function(velmor_add_bench name)
  cmake_parse_arguments(B "GOOGLE_BENCHMARK" "" "SOURCES;LIBRARIES;DEPENDS;DEFINITIONS;INCLUDES" ${ARGN})
  if(B_GOOGLE_BENCHMARK)
    if(NOT benchmark_FOUND)
      return()
    endif()
    list(APPEND B_LIBRARIES benchmark::benchmark)
    list(APPEND B_INCLUDES ${CMAKE_SOURCE_DIR}/common/bench)
  endif()
  velmor_add_extra_program(${name} velmor_benches "${VELMOR_BUILD_BENCH}" ${CMAKE_BINARY_DIR}/bench)
endfunction()

# velmor_add_screenshot(<name> SOURCES ... [LIBRARIES ...] [DEPENDS <target> ...] [DEFINITIONS ...] [INCLUDES ...])
#
# One screenshot program in build/tests/, run under Xvfb by its scripts/screenshot-* script; never a test. It links
# the shared main (ScreenshotMain.h: the program writes takeScreenshots, no main) and the caption strip of testing/
# (ScreenshotCaption.h).
function(velmor_add_screenshot name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBRARIES;DEPENDS;DEFINITIONS;INCLUDES" ${ARGN})
  list(APPEND B_LIBRARIES velmor_screenshot_testing)
  velmor_add_extra_program(${name} velmor_screenshots "${VELMOR_BUILD_SCREENSHOTS}" ${CMAKE_BINARY_DIR}/tests)
endfunction()

# The shared part of both: reads the B_ arguments of its caller.
macro(velmor_add_extra_program name aggregate inAll outputDir)
  if(${inAll})
    add_executable(${name} ${B_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${outputDir})
  target_include_directories(${name} PRIVATE ${B_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${B_DEFINITIONS})
  target_link_libraries(${name} PRIVATE ${B_LIBRARIES})
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
  add_dependencies(${aggregate} ${name})
endmacro()
