// The tooltip library's entry points are added here.
