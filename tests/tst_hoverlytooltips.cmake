# The test registers the library with the real registration tool.
add_dependencies(${name} hoverly-register)
