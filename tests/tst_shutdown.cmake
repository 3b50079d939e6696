# The program with a hand that ends it while its list loads; the shutdown test runs it as a child.
add_executable(kalvet_closechild ${CMAKE_CURRENT_SOURCE_DIR}/helpers/kalvet_closechild.cpp)
set_target_properties(kalvet_closechild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(kalvet_closechild PRIVATE kalvet_test_support)
add_dependencies(${name} kalvet_closechild hoverly-register)
target_compile_definitions(${name} PRIVATE KALVET_CLOSECHILD="$<TARGET_FILE:kalvet_closechild>")
# Three dozen starts of the program on a catalogue of 300 large pictures, each ended and backed up:
# about 45 s on an idle machine, several minutes on two loaded cores. The limit only catches a hang.
set_tests_properties(${name} PROPERTIES TIMEOUT 900)
