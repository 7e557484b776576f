# Small helpers shared by every area of the tree.

# Adds each listed folder that has a CMakeLists.txt.
function(tamro_add_areas)
  foreach(area ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

# The tests' embedded engine runs from a Firebird root of the build's own
# (configuration, security database, lock folder), so accounts made by the
# tests never meet the machine's server and its security database.
set(TAMRO_TEST_FIREBIRD_ROOT ${CMAKE_BINARY_DIR}/firebird-test-root)
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../db/testing/make-embedded-root.sh ${TAMRO_TEST_FIREBIRD_ROOT}
  RESULT_VARIABLE tamro_test_root_result OUTPUT_QUIET ERROR_VARIABLE tamro_test_root_error)
if(tamro_test_root_result EQUAL 0)
  set(TAMRO_TEST_FIREBIRD_ENVIRONMENT "FIREBIRD=${TAMRO_TEST_FIREBIRD_ROOT};FIREBIRD_LOCK=${TAMRO_TEST_FIREBIRD_ROOT}/lock")
else()
  message(WARNING "No Firebird root for the tests (${tamro_test_root_error}); they use the machine's.")
  set(TAMRO_TEST_FIREBIRD_ENVIRONMENT "")
endif()

# tamro_test(NAME name SOURCES ... LIBRARIES ... [LABELS ...] [NEEDS_SERVER] [QT_APPLICATION])
# One GoogleTest program, registered with CTest as one test. Widget tests run
# offscreen; TAMRO_SOURCE_DIR lets a test find db/schema and its data files.
# Every test runs on the build's own Firebird root (above).
# QT_APPLICATION gives the program a main() that makes the QApplication
# (tests then use qApp and never make one of their own).
# NEEDS_SERVER marks tests that use the loopback Firebird server started by
# scripts/test.sh; they skip themselves when no server is configured.
function(tamro_test)
  cmake_parse_arguments(T "NEEDS_SERVER;QT_APPLICATION" "NAME" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT_APPLICATION)
    set(test_main tamro_qt_test_main)
  else()
    set(test_main GTest::gtest_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest ${test_main} GTest::gmock Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(T_NEEDS_SERVER)
    list(APPEND labels server)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMRO_SOURCE_DIR=${TAMRO_SOURCE_DIR};TAMRO_BINARY_DIR=${CMAKE_BINARY_DIR};${TAMRO_TEST_FIREBIRD_ENVIRONMENT}"
    LABELS "${labels}"
    TIMEOUT 900)
endfunction()

# tamro_fuzz_target(NAME name SOURCES ... LIBRARIES ...)
# A libFuzzer target (a source defining LLVMFuzzerTestOneInput). Built only when
# the compiler is clang and TAMRO_FUZZ is on; scripts/fuzz.sh makes such a build
# and runs every target for a while.
option(TAMRO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
function(tamro_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT TAMRO_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY TAMRO_FUZZ_TARGETS ${F_NAME})
endfunction()

# Subfolders that each hold a CMakeLists.txt (benchmarks, tools).
function(tamro_add_all_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
