# The test registers the library with the real registration tool and starts the real program.
add_dependencies(${name} hoverly-register)
