# Small helpers shared by every area of the tree.

# Adds each listed folder that has a CMakeLists.txt.
function(tamro_add_areas)
  foreach(area ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

# tamro_test(NAME name SOURCES ... LIBRARIES ... [LABELS ...] [NEEDS_SERVER])
# One GoogleTest program, registered with CTest as one test. Widget tests run
# offscreen; TAMRO_SOURCE_DIR lets a test find db/schema and its data files.
# NEEDS_SERVER marks tests that use the loopback Firebird server started by
# scripts/test.sh; they skip themselves when no server is configured.
function(tamro_test)
  cmake_parse_arguments(T "NEEDS_SERVER" "NAME" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(T_NEEDS_SERVER)
    list(APPEND labels server)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAMRO_SOURCE_DIR=${TAMRO_SOURCE_DIR};TAMRO_BINARY_DIR=${CMAKE_BINARY_DIR}"
    LABELS "${labels}"
    TIMEOUT 900)
endfunction()
