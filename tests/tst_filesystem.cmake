# The child process whose private temporary folder the test leaves behind by killing it.
add_dependencies(${name} kalvet_dbchild)
target_compile_definitions(${name} PRIVATE KALVET_DBCHILD="$<TARGET_FILE:kalvet_dbchild>")
