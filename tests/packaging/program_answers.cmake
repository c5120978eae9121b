# Runs PROGRAM with ARG where there is no display and checks that it ends
# with status 0, writes nothing to standard error and prints EXPECTED as
# its whole output (MATCH=whole) or as its first line (MATCH=first).
#
#   cmake -DPROGRAM=... -DARG=--version -DEXPECTED="quorrin 1.2.3" -DMATCH=whole -P program_answers.cmake
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND ${PROGRAM} ${ARG} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
                TIMEOUT 60)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${ARG} ended with ${status}:\n${output}${errors}")
endif()
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${ARG} wrote to standard error:\n${errors}")
endif()
if(MATCH STREQUAL "whole")
  set(wanted "${EXPECTED}\n")
  set(got "${output}")
else()
  string(FIND "${output}" "\n" end)
  string(SUBSTRING "${output}" 0 ${end} got)
  set(wanted "${EXPECTED}")
endif()
if(NOT got STREQUAL wanted)
  message(FATAL_ERROR "${PROGRAM} ${ARG} printed\n${output}\ninstead of\n${wanted}")
endif()
