// The link check configures this project; it is never built.
