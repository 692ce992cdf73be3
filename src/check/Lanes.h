#pragma once
// A cycle report as lanes to draw: one per robot and one per station, each a list of coloured
// spans in ticks. The SVG timeline, the window's lanes and the page's draw from this one model,
// so they show the same spans in the same colours.
#include "check/Cycle.h"

#include <string>
#include <vector>

namespace kelvane::check {

enum class LaneKind { Robot, Station };

enum class SpanKind {
    Moving,     // a robot moves or hands a wafer over
    Waiting,    // a robot waits in front of a station for its processing
    Carrying,   // a robot carries a wafer on one arm
    Occupied,   // a station holds at least one wafer
    Processing, // a station's wafer is processing
};

struct LaneSpan {
    SpanKind kind = SpanKind::Moving;
    Span span;
    // Carrying only: the wafer, its arm and the stations it goes between (from is empty for
    // a wafer the robot held from the start).
    std::string wafer, from, to;
    int arm = 0;
    bool operator==(const LaneSpan&) const = default;
};

struct Lane {
    std::string label; // the robot's or station's name
    LaneKind kind = LaneKind::Robot;
    // In drawing order: a robot's moving and waiting spans, then its carried wafers; a
    // station's occupied spans, then its processing spans (drawn over them).
    std::vector<LaneSpan> spans;
};

struct Lanes {
    int ticks = 0; // the pass's length: every span lies within [0, ticks]
    std::vector<Lane> lanes; // robots first, then stations, as in the report
};

Lanes lanesOf(const CycleReport& report);

// The fill of a kind of span, as "#rrggbb".
const char* spanColour(SpanKind kind);
// What a kind of span means, for a legend: "moving", "waiting for processing", ...
const char* spanKindName(SpanKind kind);
// All kinds, in legend order.
inline constexpr SpanKind kSpanKinds[] = {SpanKind::Moving, SpanKind::Waiting, SpanKind::Carrying,
                                          SpanKind::Occupied, SpanKind::Processing};

// What one span shows, without its times: "TM moving", "wafer LL1.1 on arm 1 from LL1 to PM1".
std::string spanTitle(const Lane& lane, const LaneSpan& span);
// A carried wafer's short label: "LL1.1 LL1→PM1"; empty for other kinds.
std::string spanLabel(const LaneSpan& span);

} // namespace kelvane::check
