# Fails when a source file includes a header of a folder its own may not use. Every folder of the
# program is covered; a folder may use those listed after it (README.md, "Where things are").
# Run as: cmake -DSOURCE_DIR=<root> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(folders app mainwindow dialogs core controls updater tooltips platform)
set(may_use_app        mainwindow dialogs core controls updater tooltips platform)
set(may_use_mainwindow dialogs core controls updater tooltips platform)
set(may_use_dialogs    core controls updater platform)
set(may_use_core       controls platform)
set(may_use_controls   platform)
set(may_use_updater    platform)
set(may_use_tooltips   platform)
set(may_use_platform   "")

set(violations "")
foreach(folder ${folders})
  set(allowed ${folder} ${may_use_${folder}})
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(f ${files})
    # Every quoted include that names a folder: one of the program's folders, or the tests'.
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST folders AND NOT used MATCHES "^(support|helpers|tests|bench)$")
        continue() # a sub-folder of the file's own folder
      endif()
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        string(STRIP "${line}" line)
        string(APPEND violations "  ${rel}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes of a folder this one may not use:\n${violations}")
endif()
message(STATUS "Layers point one way.")
