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

# TAMRO_SANITIZE: a build tree of its own where every file is compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer, so that a use after free, an
# overflow or undefined behaviour ends the program with a report and fails its
# test. The platform's test programs and the fuzz targets (which then replay
# their inputs, see tamro_fuzz_target) carry the label "sanitized" there;
# sanitized-targets.txt lists them for scripts/test-sanitized.sh, which
# builds and runs only those.
option(TAMRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAMRO_SANITIZE)
  # Line tables are all a report needs: full debugging information would
  # triple the tree's size on disk.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  # The dynamic type check (vptr) is left out: GCC 12 reports the commands'
  # slots of the report designer (lambdas capturing this, run from Qt's
  # uninstrumented libraries) as member access on an object of another type,
  # though the object is whole and the commands work, as the tests show.
  set(tamro_sanitize_flags -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${tamro_sanitize_flags})
  add_link_options(${tamro_sanitize_flags})
  # Leaks are left out: the Firebird engine and Qt keep allocations to the end
  # of the process on purpose, and what is looked for are wrong accesses.
  set(TAMRO_SANITIZE_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  function(tamro_write_sanitized_targets)
    get_property(targets GLOBAL PROPERTY TAMRO_SANITIZED_TARGETS)
    file(WRITE ${CMAKE_BINARY_DIR}/sanitized-targets.txt "${targets}")
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tamro_write_sanitized_targets)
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
  set(environment "")
  if(TAMRO_SANITIZE)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${TAMRO_SOURCE_DIR}/platform/" platform_position)
    if(platform_position EQUAL 0)
      set_property(GLOBAL APPEND PROPERTY TAMRO_SANITIZED_TARGETS ${T_NAME})
      list(APPEND labels sanitized)
      set(environment ";${TAMRO_SANITIZE_ENVIRONMENT}")
    endif()
  endif()
  if(T_NEEDS_SERVER)
    list(APPEND labels server)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMRO_SOURCE_DIR=${TAMRO_SOURCE_DIR};TAMRO_BINARY_DIR=${CMAKE_BINARY_DIR};${TAMRO_TEST_FIREBIRD_ENVIRONMENT}${environment}"
    LABELS "${labels}"
    TIMEOUT 900)
endfunction()

# tamro_fuzz_target(NAME name SOURCES ... LIBRARIES ...)
# A libFuzzer target (a source defining LLVMFuzzerTestOneInput). Built only when
# the compiler is clang and TAMRO_FUZZ is on; scripts/fuzz.sh makes such a build
# and runs every target for a while.
# In a TAMRO_SANITIZE tree the target is built instead with a small driver
# of ours (any compiler) and registered as a test that replays the seeds kept
# with the sources and the corpus scripts/fuzz.sh gathered, then mutations of
# them for a while, through libraries that are sanitized too.
option(TAMRO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
function(tamro_fuzz_target)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(TAMRO_SANITIZE AND NOT TAMRO_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES} ${TAMRO_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBRARIES})
    file(GLOB seeds LIST_DIRECTORIES true ${TAMRO_SOURCE_DIR}/*/fuzz/seeds/${F_NAME}
         ${TAMRO_SOURCE_DIR}/*/*/fuzz/seeds/${F_NAME} ${TAMRO_SOURCE_DIR}/*/*/*/fuzz/seeds/${F_NAME})
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${seeds} ${TAMRO_SOURCE_DIR}/build-fuzz/corpus/${F_NAME})
    set_tests_properties(${F_NAME} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${TAMRO_TEST_FIREBIRD_ENVIRONMENT};${TAMRO_SANITIZE_ENVIRONMENT}"
      LABELS "sanitized;fuzz-replay" TIMEOUT 900)
    set_property(GLOBAL APPEND PROPERTY TAMRO_SANITIZED_TARGETS ${F_NAME})
    return()
  endif()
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
