# velmor_add_test(<name> SOURCES ... [MAIN core|widgets] [LIBRARIES ...] [ENVIRONMENT VAR=value ...]
#                 [LABELS unit|device ...])
#
# One test executable, one CTest test, linked with the shared test support (testing/). MAIN chooses its main():
# none, GoogleTest's own; core, a QCoreApplication for tests that need an event loop; widgets, a QApplication with
# offscreen windows. LABELS sorts the test: unit (quick, no devices; the default) or device (ALSA or PulseAudio), so
# that `ctest -L unit` is the quick loop; the valgrind reruns carry valgrind. Tests run without a display and find
# the runnable program folder through VELMOR_BIN_DIR.
set(VELMOR_TEST_KINDS unit device valgrind)
# Set for the sanitized build: every test reads the LeakSanitizer suppressions of the libraries' own allocations.
set(VELMOR_SANITIZER_ENVIRONMENT "")
if(VELMOR_SANITIZE)
  set(VELMOR_SANITIZER_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp:print_suppressions=0")
endif()

function(velmor_add_test name)
  cmake_parse_arguments(T "" "MAIN" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT T_MAIN)
    set(main GTest::gtest_main)
  elseif(T_MAIN STREQUAL "core" OR T_MAIN STREQUAL "widgets")
    set(main velmor_test_main_${T_MAIN})
  else()
    message(FATAL_ERROR "velmor_add_test(${name}): MAIN is core or widgets, not '${T_MAIN}'")
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(kinds ${T_LABELS})
  list(FILTER kinds INCLUDE REGEX "^(unit|device|valgrind)$")
  if(NOT kinds)
    message(FATAL_ERROR "velmor_add_test(${name}): LABELS needs one of ${VELMOR_TEST_KINDS}")
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest ${main} velmor_testing ${T_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_BIN_DIR=${VELMOR_BIN_DIR};VELMOR_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/tests;${VELMOR_SANITIZER_ENVIRONMENT};${T_ENVIRONMENT}"
    LABELS "${T_LABELS}"
    TIMEOUT 300)
endfunction()

# velmor_add_valgrind_test(<test> [FILTER <gtest filter>])
#
# Runs an existing test executable once more under valgrind as <test>_valgrind, labelled valgrind: any memory error
# or definite leak fails it (testing/valgrind.supp holds the known false reports of the libraries). Used where memory
# crosses library boundaries or damaged input is read.
find_program(VALGRIND valgrind)
function(velmor_add_valgrind_test test)
  cmake_parse_arguments(V "" "FILTER" "" ${ARGN})
  if(NOT VALGRIND)
    return()
  endif()
  set(filter "")
  if(V_FILTER)
    set(filter "--gtest_filter=${V_FILTER}")
  endif()
  add_test(NAME ${test}_valgrind
    COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
            --suppressions=${CMAKE_SOURCE_DIR}/testing/valgrind.supp $<TARGET_FILE:${test}> ${filter})
  get_test_property(${test} ENVIRONMENT environment)
  set_tests_properties(${test}_valgrind PROPERTIES TIMEOUT 900 ENVIRONMENT "${environment}" LABELS valgrind)
endfunction()
