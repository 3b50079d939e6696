# Fails when a source file includes a header of a layer above its own. Layers, lowest first:
# platform; core and controls; dialogs; the main window. The start-up file core/basMain.cpp sees
# everything. Run as: cmake -DSOURCE_DIR=<root> -P check_layers.cmake
set(forbidden_platform   "core|controls|dialogs|mainwindow|updater|tooltips")
set(forbidden_core       "dialogs|mainwindow")
set(forbidden_controls   "dialogs|mainwindow")
set(forbidden_dialogs    "mainwindow")

set(violations "")
foreach(layer platform core controls dialogs)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(f ${files})
    if(f MATCHES "/core/basMain\\.cpp$")
      continue()
    endif()
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden_${layer}})/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
      string(STRIP "${line}" line)
      string(APPEND violations "  ${rel}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes that point up a layer:\n${violations}")
endif()
message(STATUS "Layers point one way.")
