cmake_minimum_required(VERSION 3.20)
# Fails when a module includes a header of a module it must not depend on.
# Run as: cmake -DSOURCE_DIR=<folder holding src/> -P include_direction.cmake
#
# Dependencies point one way (src/CMakeLists.txt shows the picture); each
# row names what a module's files may not include.
set(forbidden_platform text audio macro archive gamescripts engine analysis character app cli lsp)
set(forbidden_text audio macro archive gamescripts engine analysis character app cli lsp)
set(forbidden_audio text macro archive gamescripts engine analysis character app cli lsp)
set(forbidden_macro audio archive gamescripts engine analysis character app cli lsp)
set(forbidden_archive text audio macro gamescripts engine analysis character app cli lsp)
set(forbidden_gamescripts audio macro archive engine analysis character app cli lsp)
set(forbidden_engine analysis character app cli lsp)
set(forbidden_character analysis app cli lsp)
set(forbidden_analysis app cli lsp)
set(forbidden_app cli lsp)
set(forbidden_cli app lsp)
set(forbidden_lsp app cli)
set(modules platform text audio macro archive gamescripts engine analysis character app cli lsp)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Set SOURCE_DIR to the folder that holds src/")
endif()

set(violations "")
foreach(module IN LISTS modules)
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${module}/*.h" "${SOURCE_DIR}/src/${module}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" included "${line}")
      if(included IN_LIST forbidden_${module})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        list(APPEND violations "${shown}: ${module} may not include ${included}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

# A module folder the table does not know would go unchecked.
file(GLOB entries RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/src/${entry}" AND NOT entry IN_LIST modules)
    list(APPEND violations "src/${entry}: a module this check has no row for")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes against the direction of the dependencies:\n${text}")
endif()
message(STATUS "Every include points the allowed way")
