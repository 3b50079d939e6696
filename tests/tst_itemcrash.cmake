# The crash test kills a real child process that saves an item.
add_executable(child_saveitem ${CMAKE_CURRENT_SOURCE_DIR}/child_saveitem.cpp)
set_target_properties(child_saveitem PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(child_saveitem PRIVATE kalvet_core kalvet_test_platform)
add_dependencies(${name} child_saveitem)
target_compile_definitions(${name} PRIVATE KALVET_CHILD_SAVEITEM="$<TARGET_FILE:child_saveitem>")
