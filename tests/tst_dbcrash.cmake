# The child process that the crash-safety test kills while it compacts or backs up a catalogue.
add_executable(kalvet_dbchild ${CMAKE_CURRENT_SOURCE_DIR}/helpers/kalvet_dbchild.cpp)
set_target_properties(kalvet_dbchild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(kalvet_dbchild PRIVATE kalvet_core kalvet_test_platform ZLIB::ZLIB)
add_dependencies(${name} kalvet_dbchild)
target_compile_definitions(${name} PRIVATE KALVET_DBCHILD="$<TARGET_FILE:kalvet_dbchild>")
