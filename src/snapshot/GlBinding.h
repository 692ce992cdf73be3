#pragma once
// kelvane-snapshot draws through the same GL calls as the window (render/NativeGl.cpp), bound
// at link time to Mesa's offscreen library instead of the system's libGL: both export the same
// gl* names, and the dynamic linker takes the first library that defines a name, for this
// program's calls and for GLU's alike. Were libGL to come first (a change of link order, a
// library that pulls it in), every call would reach a dispatcher without a context and draw
// nothing. The binding is checked by what it does, not by where the names resolve: a GL
// tracer preloaded in front (apitrace) forwards every call to Mesa and must keep working.
#include <cstdint>
#include <string>

namespace kelvane::snapshot {

// With the offscreen context current on `pixels` (RGBA, rows top to bottom, at least one
// pixel): clears to a colour through the program's own GL calls and sets a matrix through
// GLU's, and reads both back. Empty when they land in the context; else what is wrong. Leaves
// the clear colour and the projection matrix at GL's defaults.
std::string glBindingProblem(const std::uint8_t* pixels);

} // namespace kelvane::snapshot
