#pragma once

/// Marks what the shared library liborv exports. Everything else of the
/// library is built hidden (-fvisibility=hidden), so that the shared library
/// offers the public headers' classes and functions and nothing more: its
/// internals, Boost's and RapidJSON's code stay inside it. The static
/// libraries carry the same marks, which change nothing there.
#define ORV_API __attribute__((visibility("default")))
