# A test registers the tooltip library with the real registration tool.
add_dependencies(${name} hoverly-register)
