// The code generation core.
