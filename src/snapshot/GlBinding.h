#pragma once
// kelvane-snapshot draws through the same GL calls as the window (render/NativeGl.cpp), bound
// at link time to Mesa's offscreen library instead of the system's libGL: both export the same
// gl* names, and the dynamic linker takes the first library that defines a name, for this
// program's calls and for GLU's alike. Were libGL to come first (a change of link order, a
// library that pulls it in), every call would reach a dispatcher without a context and draw
// nothing. This check makes that binding a stated fact instead of an accident of link order.
#include <string>

namespace kelvane::snapshot {

// Empty when the GL calls this program and GLU make reach Mesa's offscreen library; else what
// is wrong.
std::string glBindingProblem();

} // namespace kelvane::snapshot
