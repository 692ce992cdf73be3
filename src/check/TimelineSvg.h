#pragma once
// A cycle report as a timeline picture: a lane per robot (moving, waiting for processing and
// the wafers it carries) and per station (holding and processing a wafer) over a time axis,
// written as SVG text.
#include "check/Cycle.h"

#include <string>

namespace kelvane::check {

std::string timelineSvg(const CycleReport& report);

} // namespace kelvane::check
