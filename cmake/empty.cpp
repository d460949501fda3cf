// Placeholder translation unit for libraries made only of resources or headers.
