# quorrin_module(NAME SOURCES ... DEPENDS ...)
# One static library per subsystem folder, so that the one-way dependencies
# between folders are enforced by the linker and a module's tests build only
# what that module needs.
function(quorrin_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(quorrin_${name} STATIC ${ARG_SOURCES})
  target_include_directories(quorrin_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quorrin_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# quorrin_test(NAME LABEL SOURCES ... DEPENDS ...)
# One GoogleTest executable per module, registered with CTest under a label.
function(quorrin_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} quorrin_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "QUORRIN_DATA_DIR=${QUORRIN_DATA_TEST_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# quorrin_walk_replay(NAME FOLDER)
# A CTest that replays every recorded walk (*.walk) below FOLDER with
# `quorrin-cli replay` and fails on any difference from the recording. It
# runs in a program folder of its own and without a game folder, so nothing
# of the machine's own settings or speech archive takes part.
function(quorrin_walk_replay name folder)
  set(program ${CMAKE_BINARY_DIR}/walk-program/${name})
  add_test(NAME ${name}
           COMMAND quorrin-cli --program-folder ${program} --game-folder ${program}/no-game replay ${folder})
  set_tests_properties(${name} PROPERTIES LABELS walks ENVIRONMENT "QUORRIN_DATA_DIR=${QUORRIN_DATA_TEST_DIR}")
endfunction()
