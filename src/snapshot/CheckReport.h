#pragma once
// The interference check's report as text and as JSON, built in one place so both say the
// same: each contact interval, the smallest clearance at each station, between robots and
// between a robot's arms, then a summary.
#include "check/ScriptCheck.h"
#include "layout/Layout.h"

#include <string>

namespace kelvane::snapshot {

struct CheckReport {
    std::string text;
    std::string json;
    bool touching = false; // some pair came below the threshold
};

// `threshold` is the clearance below which parts touch, shown in the summary.
CheckReport describeCheck(const interference::ScriptReport& report,
                          const interference::Checker& checker, const layout::Layout& layout,
                          double threshold);

} // namespace kelvane::snapshot
