# The connection check in a private network namespace, through a child process of its own.
add_executable(kalvet_netchild ${CMAKE_CURRENT_SOURCE_DIR}/helpers/kalvet_netchild.cpp)
set_target_properties(kalvet_netchild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(kalvet_netchild PRIVATE kalvet_dialogs)
add_dependencies(${name} kalvet_netchild)
target_compile_definitions(${name} PRIVATE KALVET_NETCHILD="$<TARGET_FILE:kalvet_netchild>")
