/*
 * Turns a cycle report into the lane model that every timeline view draws from, and gives each
 * kind of span its colour, legend name, title and short label. lanesOf walks the report's robots
 * and then its stations. For a robot it appends busy, waiting, then carried-move spans; for a
 * station it appends occupied, then processing spans. The naming and colour functions read only
 * the span's kind and, for Carrying, its wafer, arm and stations.
 */
#include "check/Lanes.h"

namespace kelvane::check {
namespace {

// Wraps each plain span with the given kind, leaving wafer, from and to empty and arm 0, since
// only Carrying spans read them.
void add(Lane& lane, SpanKind kind, const std::vector<Span>& spans) {
    for (const Span& s : spans)
        lane.spans.push_back({kind, s, {}, {}, {}, 0});
}

} // namespace

Lanes lanesOf(const CycleReport& report) {
    Lanes out;
    out.ticks = report.ticks;
    for (const RobotCycle& r : report.robots) {
        Lane lane{r.name, LaneKind::Robot, {}};
        add(lane, SpanKind::Moving, r.busy);
        add(lane, SpanKind::Waiting, r.waiting);
        for (const WaferMove& m : r.moves)
            lane.spans.push_back({SpanKind::Carrying, m.span, m.wafer, m.from, m.to, m.arm});
        out.lanes.push_back(std::move(lane));
    }
    for (const StationCycle& s : report.stations) {
        Lane lane{s.name, LaneKind::Station, {}};
        add(lane, SpanKind::Occupied, s.occupied);
        add(lane, SpanKind::Processing, s.processing);
        out.lanes.push_back(std::move(lane));
    }
    return out;
}

const char* spanColour(SpanKind kind) {
    switch (kind) {
    case SpanKind::Moving: return "#3a6fd8";
    case SpanKind::Waiting: return "#f0a030";
    case SpanKind::Carrying: return "#7cc27c";
    case SpanKind::Occupied: return "#c8c8c8";
    case SpanKind::Processing: return "#d9534f";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; black is then the
    // fill.
    return "#000000";
}

const char* spanKindName(SpanKind kind) {
    switch (kind) {
    case SpanKind::Moving: return "moving";
    case SpanKind::Waiting: return "waiting for processing";
    case SpanKind::Carrying: return "carrying a wafer";
    case SpanKind::Occupied: return "station holds a wafer";
    case SpanKind::Processing: return "processing";
    }
    return "";
}

std::string spanTitle(const Lane& lane, const LaneSpan& span) {
    switch (span.kind) {
    case SpanKind::Moving: return lane.label + " moving";
    case SpanKind::Waiting: return lane.label + " waiting for processing";
    case SpanKind::Carrying:
        return "wafer " + span.wafer + " on arm " + std::to_string(span.arm) +
               (span.from.empty() ? "" : " from " + span.from) + " to " + span.to;
    case SpanKind::Occupied: return lane.label + " holds a wafer";
    case SpanKind::Processing: return lane.label + " processing";
    }
    return lane.label;
}

std::string spanLabel(const LaneSpan& span) {
    if (span.kind != SpanKind::Carrying) return "";
    return span.wafer + (span.from.empty() ? "" : " " + span.from) + "→" + span.to;
}

} // namespace kelvane::check
