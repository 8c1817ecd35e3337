# velmor_add_test(<name> SOURCES ... [LIBRARIES ...] [ENVIRONMENT VAR=value ...] [LABELS ...])
#
# One test executable, one CTest test. Tests run without a display (offscreen Qt) and find the runnable program
# folder through VELMOR_BIN_DIR.
function(velmor_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main velmor_testing ${T_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_BIN_DIR=${VELMOR_BIN_DIR};VELMOR_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/tests;${T_ENVIRONMENT}"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# velmor_add_valgrind_test(<test> [FILTER <gtest filter>])
#
# Runs an existing test executable once more under valgrind as <test>_valgrind: any memory error or definite leak
# fails it. Used where memory crosses library boundaries or damaged input is read.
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
            $<TARGET_FILE:${test}> ${filter})
  get_test_property(${test} ENVIRONMENT environment)
  set_tests_properties(${test}_valgrind PROPERTIES TIMEOUT 900 ENVIRONMENT "${environment}")
endfunction()
