# The layers check, run on a small tree of its own (tests/layers/), finds every forbidden include
# there and nothing else. Run as: cmake -DCHECK=<check_layers.cmake> -DFIXTURE=<tree> -P this
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE out OUTPUT_VARIABLE out)
set(expected
    "controls/Fine.h: #include \"../core/Uses.h\""
    "core/Uses.cpp: #include <mainwindow/frmMain.h>"
    "core/Uses.cpp: #include \"../mainwindow/frmMain.h\""
    "core/Uses.cpp: #  include \"./../mainwindow/frmMain.h\""
    "core/Uses.cpp: #include \"platform/../mainwindow/frmMain.h\""
    "core/Uses.cpp: #include \"support/mainparts.h\""
    "core/Uses.cpp: #include KALVET_HEADER (an include that names no file)")
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with forbidden includes:\n${out}")
endif()
string(REGEX MATCHALL "  [a-z]+/[A-Za-z]+\\.(h|cpp): [^\n]*" found "${out}")
list(TRANSFORM found STRIP)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "The check found:\n${found}\n\nIt should find each forbidden include, and only those.")
endif()
message(STATUS "Every forbidden spelling is caught.")
