// The GLSL back end.
