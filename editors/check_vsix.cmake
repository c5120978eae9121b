# cmake -DVSIX=FILE -DNODE=PROGRAM -DWORK=FOLDER -P check_vsix.cmake: fails
# unless the .vsix (a zip) holds the extension's files and none of its
# sources or development packages, and unless its main module loads, unpacked
# in WORK, with nothing but the package's own node_modules.
cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${VSIX}")
  message(FATAL_ERROR "No package ${VSIX}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${VSIX}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${VSIX} cannot be read as a zip: ${error}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
set(missing)
foreach(needed extension/package.json extension/out/extension.js extension/syntaxes/dlg.tmLanguage.json
               extension/language-configuration.json extension/README.md
               extension/node_modules/vscode-languageclient/package.json)
  if(NOT needed IN_LIST entries)
    list(APPEND missing ${needed})
  endif()
endforeach()
set(unwanted)
foreach(entry IN LISTS entries)
  if(entry MATCHES "^extension/(src/|out/test/|node_modules/(typescript|@vscode/vsce|vscode-textmate)/)")
    list(APPEND unwanted ${entry})
  endif()
endforeach()
if(missing OR unwanted)
  message(FATAL_ERROR "${VSIX}:\n  missing: ${missing}\n  not wanted: ${unwanted}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${VSIX}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${VSIX} cannot be unpacked into ${WORK}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=NODE_PATH
                        "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/vsix_loads.js" "${WORK}/extension"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The extension unpacked from ${VSIX} does not load")
endif()
