/*
 * Works out one pass of a prepared script by walking its steps in order and adding up their ticks.
 * Walker keeps, per robot hand and per station slot, the name of the wafer there and when it came.
 * It records robot busy and waiting spans and wafer moves, and closes a station's occupied and
 * processing spans whenever a wafer leaves it. finish() closes what is still on the stations at
 * the pass's end and merges every span list. cycleReport() runs the walk, and cycleLines() and
 * cycleJson() turn the report into text or JSON with ticks shown as seconds.
 */
#include "check/Cycle.h"

#include "state/Json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

namespace kelvane::check {
namespace {

using script::EquipmentValue;
using script::Handling;
using script::Step;

// Sorted and joined where they touch or overlap.
std::vector<Span> merged(std::vector<Span> spans) {
    // Sorting by start lets one forward sweep merge: [0,5], [5,8] and [10,12] become [0,8] and
    // [10,12]. Spans with no length are dropped.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> out;
    for (const Span& s : spans) {
        if (s.to <= s.from) continue;
        if (!out.empty() && s.from <= out.back().to)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

// Where a wafer may be: a station's slot or a robot's hand, each holding one wafer's name.
struct Holder {
    std::string wafer;  // empty: none
    int since = 0;      // tick it came
    int processEnd = 0; // a station's: when its processing ends
};

class Walker {
  public:
    // Gives each robot one report entry, two hands and two carried records. Wafers present in the
    // layout are named by where they stand, such as robot "name.1" or station slot "name.3" (slots
    // counted from 1). The script's equipment settings then apply at tick 0.
    Walker(const script::Script& prepared, const layout::Layout& layout) : layout_(layout) {
        for (const layout::Robot& r : layout.robots) {
            report.robots.push_back({r.name, {}, {}, {}});
            hands_.push_back({Holder{r.axes.wafer1 ? r.name + ".1" : ""},
                              Holder{r.axes.wafer2 ? r.name + ".2" : ""}});
            // One carried record per arm, indexed by arm − 1.
            carried_.emplace_back(2);
        }
        for (const layout::Station& s : layout.stations) {
            report.stations.push_back({s.name, s.process, {}, {}});
            std::vector<Holder> slots;
            for (std::size_t i = 0; i < s.wafers.size(); ++i)
                slots.push_back({s.wafers[i] ? s.name + "." + std::to_string(i + 1) : ""});
            slots_.push_back(std::move(slots));
        }
        for (const EquipmentValue& e : prepared.equipmentSettings)
            setWafer(e);
        // A looping script reports 0 passes, which cycleLines prints as "it loops".
        report.passes = prepared.loop ? 0 : prepared.passes;
    }

    CycleReport report;

    // seconds accumulates step durations and is handed to step() as the time at the end of that
    // step. A Fail step stops the walk, so report.ticks counts only the steps before it, and
    // finish() still closes the spans.
    void walk(const script::Script& prepared) {
        int tick = 0;
        double seconds = 0;
        for (const Step& s : prepared.steps) {
            if (s.kind == Step::Kind::Fail) {
                report.failure = s.failure;
                break;
            }
            // The span is taken before tick advances: steps of 3 and 5 ticks give [0,3] and [3,8].
            const Span span{tick, tick + s.ticks};
            tick += s.ticks;
            seconds += s.seconds;
            step(s, span, seconds);
        }
        report.ticks = tick;
        finish();
    }

  private:
    const layout::Layout& layout_;
    // Indexed in the same order as the layout's robots and stations.
    std::vector<std::vector<Holder>> hands_, slots_;
    struct Carried {
        std::string from;
        int since = 0;
    };
    std::vector<std::vector<Carried>> carried_; // per robot and arm: where its wafer came from
    // A set, so a wafer placed several times counts once in wafersMoved.
    std::set<std::string> moved_;
    // These are declared after layout_, so layout_ is already bound when they are sized per
    // station. They collect raw spans that finish() merges.
    std::vector<std::vector<Span>> occupied_{layout_.stations.size()},
        processing_{layout_.stations.size()};

    // Linear search by name; the first match wins.
    std::optional<std::size_t> robot(const std::string& name) const {
        for (std::size_t i = 0; i < layout_.robots.size(); ++i)
            if (layout_.robots[i].name == name) return i;
        return std::nullopt;
    }
    std::optional<std::size_t> station(const std::string& name) const {
        for (std::size_t i = 0; i < layout_.stations.size(); ++i)
            if (layout_.stations[i].name == name) return i;
        return std::nullopt;
    }

    // The holder a wafer key names, or none.
    Holder* holder(const script::EquipmentKey& k, std::size_t* stationIndex = nullptr) {
        // Axis keys name robot axes, not wafers, and wafer numbers start at 1. A robot has only
        // two arms, so wafer 3 or more on a robot names nothing. stationIndex is written only for
        // stations, which setWafer relies on to tell them from hands.
        if (k.axis || k.wafer < 1) return nullptr;
        if (const auto r = robot(k.name))
            return k.wafer <= 2 ? &hands_[*r][std::size_t(k.wafer - 1)] : nullptr;
        const auto s = station(k.name);
        if (!s || k.wafer > int(slots_[*s].size())) return nullptr;
        if (stationIndex) *stationIndex = *s;
        return &slots_[*s][std::size_t(k.wafer - 1)];
    }

    // Takes a wafer off a station's slot, closing its spans.
    void leave(std::size_t s, Holder& h, int at) {
        // Occupied runs from arrival to leaving. Processing ends at processEnd or at leaving,
        // whichever is first. Wafers that appear through a set have processEnd equal to their
        // arrival, so their processing span is empty and merged() drops it.
        occupied_[s].push_back({h.since, at});
        processing_[s].push_back({h.since, std::min(h.processEnd, at)});
        h.wafer.clear();
    }

    // A key's wafer appears or goes at once, as a script's set does.
    void setWafer(const EquipmentValue& e, int at = 0) {
        // Stays SIZE_MAX for a robot hand, which has no spans to close.
        std::size_t s = SIZE_MAX;
        Holder* h = holder(e.key, &s);
        if (!h) return;
        // Value 0 removes the wafer, closing the station's spans at `at`. A non-zero value only
        // fills an empty holder, named by the key ("name.wafer"), so a wafer already there keeps
        // its name and arrival tick.
        if (e.value == 0) {
            if (!h->wafer.empty() && s != SIZE_MAX) leave(s, *h, at);
            h->wafer.clear();
        } else if (h->wafer.empty()) {
            *h = {e.key.name + "." + std::to_string(e.key.wafer), at, at};
        }
    }

    // Expects the handling's robot and station in the layout, its arm to be 1 or 2, and its slot
    // within the station.
    void handOver(const Handling& h, Span span, double seconds) {
        const std::size_t r = *robot(h.robot), s = *station(h.station);
        Holder& hand = hands_[r][std::size_t(h.arm - 1)];
        Holder& slot = slots_[s][std::size_t(h.slot - 1)];
        // A pick: the hand holds the slot's wafer from the step's end. The pick's start and
        // station are remembered for the move record, and the station's spans close at the step's
        // end.
        if (h.toHand) {
            hand = {slot.wafer, span.to, 0};
            carried_[r][std::size_t(h.arm - 1)] = {h.station, span.from};
            leave(s, slot, span.to);
            return;
        }
        const Carried& c = carried_[r][std::size_t(h.arm - 1)];
        // A wafer the robot held from the start came from no station.
        report.robots[r].moves.push_back(
            {hand.wafer, c.from, h.station, h.arm, {c.from.empty() ? 0 : c.since, span.to}});
        moved_.insert(hand.wafer);
        const double ready = seconds + layout_.stations[s].process;
        // Processing ends the station's process time after the place finishes. Placing at 2.0 s
        // into a 3.5 s process ends it at the tick boundary for 5.5 s.
        slot = {hand.wafer, span.to, int(script::tickBoundary(ready * script::kTicksPerSecond))};
        hand.wafer.clear();
        // Clears the arm's record, so the next place with nothing picked reads as a wafer held
        // from the start.
        carried_[r][std::size_t(h.arm - 1)] = {};
    }

    void step(const Step& s, Span span, double seconds) {
        // Waiting in front of a station counts as waiting only, never as busy, so the idle figures
        // include it.
        if (s.handling && s.handling->kind == Handling::Kind::ProcessWait) {
            report.robots[*robot(s.handling->robot)].waiting.push_back(span);
            return;
        }
        if (s.handling) {
            report.robots[*robot(s.handling->robot)].busy.push_back(span);
            handOver(*s.handling, span, seconds);
            return;
        }
        // Steps without handling: wafer keys appear or go at the step's end, and any axis value on
        // a robot marks it busy for the step. A step setting several axes adds the same span more
        // than once, which finish() merges away.
        for (const EquipmentValue& e : s.equipment) {
            if (!e.key.axis) {
                setWafer(e, span.to);
                continue;
            }
            if (const auto r = robot(e.key.name)) report.robots[*r].busy.push_back(span);
        }
    }

    void finish() {
        // Wafers still on a station at the pass's end are counted up to report.ticks.
        for (std::size_t s = 0; s < slots_.size(); ++s)
            for (Holder& h : slots_[s])
                if (!h.wafer.empty()) leave(s, h, report.ticks);
        for (std::size_t s = 0; s < slots_.size(); ++s) {
            report.stations[s].occupied = merged(occupied_[s]);
            report.stations[s].processing = merged(processing_[s]);
        }
        for (RobotCycle& r : report.robots) {
            r.busy = merged(r.busy);
            r.waiting = merged(r.waiting);
        }
        report.wafersMoved = int(moved_.size());
    }
};

// Formats with a fixed number of decimals, e.g. fixed(12.5, 2) gives "12.50".
std::string fixed(double v, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, v);
    return text;
}

// 30 ticks of 120 give " (25.0%)"; a pass without ticks gives no percentage.
std::string percent(int part, int whole) {
    return whole > 0 ? " (" + fixed(100.0 * part / whole, 1) + "%)" : "";
}


std::string jsonSpans(const std::vector<Span>& spans) {
    std::string out = "[";
    // out.size() > 1 means a span has already been written after the opening bracket, giving
    // [[0.00,1.50],[2.00,3.00]].
    for (const Span& s : spans)
        out += (out.size() > 1 ? ",[" : "[") + fixed(spanSeconds(s.from), 2) + "," +
               fixed(spanSeconds(s.to), 2) + "]";
    return out + "]";
}

std::string jsonRobot(const RobotCycle& r, int ticks) {
    const int busy = totalTicks(r.busy);
    // Idle is the pass minus busy time, so it includes the waiting time reported beside it.
    std::string out = "{\"name\":" + jsonString(r.name) + ",\"busy\":" + fixed(spanSeconds(busy), 2) +
                      ",\"idle\":" + fixed(spanSeconds(ticks - busy), 2) +
                      ",\"waiting\":" + fixed(spanSeconds(totalTicks(r.waiting)), 2) +
                      ",\"busySpans\":" + jsonSpans(r.busy) +
                      ",\"waitSpans\":" + jsonSpans(r.waiting) + ",\"moves\":[";
    for (std::size_t i = 0; i < r.moves.size(); ++i) {
        const WaferMove& m = r.moves[i];
        out += std::string(i ? "," : "") + "{\"wafer\":" + jsonString(m.wafer) +
               ",\"from\":" + (m.from.empty() ? "null" : jsonString(m.from)) +
               ",\"to\":" + jsonString(m.to) + ",\"arm\":" + std::to_string(m.arm) +
               ",\"start\":" + fixed(spanSeconds(m.span.from), 2) +
               ",\"end\":" + fixed(spanSeconds(m.span.to), 2) + "}";
    }
    return out + "]}";
}

std::string jsonStation(const StationCycle& s, int ticks) {
    const int occupied = totalTicks(s.occupied);
    // Idle is the pass minus the time at least one wafer sat there.
    return "{\"name\":" + jsonString(s.name) + ",\"process\":" + fixed(s.process, 2) +
           ",\"processing\":" + fixed(spanSeconds(totalTicks(s.processing)), 2) +
           ",\"occupied\":" + fixed(spanSeconds(occupied), 2) +
           ",\"idle\":" + fixed(spanSeconds(ticks - occupied), 2) +
           ",\"processingSpans\":" + jsonSpans(s.processing) +
           ",\"occupiedSpans\":" + jsonSpans(s.occupied) + "}";
}

} // namespace

double spanSeconds(int ticks) { return double(ticks) / script::kTicksPerSecond; }

// Sums lengths as given. finish() merges every list in a report, so no tick counts twice.
int totalTicks(const std::vector<Span>& spans) {
    int n = 0;
    for (const Span& s : spans)
        n += s.to - s.from;
    return n;
}

double CycleReport::seconds() const { return spanSeconds(ticks); }

double CycleReport::wafersPerHour() const {
    // Example: 4 wafers moved in a 60 s pass give 4 × 3600 / 60 = 240 an hour.
    return ticks > 0 ? wafersMoved * 3600.0 / seconds() : 0;
}

CycleReport cycleReport(const script::Script& prepared, const layout::Layout& layout) {
    Walker walker(prepared, layout);
    walker.walk(prepared);
    return std::move(walker.report);
}

std::vector<std::string> cycleLines(const CycleReport& report) {
    std::vector<std::string> lines;
    // One pass needs no note; 0 means looping; any other count is spelt out.
    const std::string passes = report.passes == 1 ? ""
                               : report.passes == 0
                                   ? " (it loops)"
                                   : " (it plays " + std::to_string(report.passes) + " passes)";
    lines.push_back("cycle: " + fixed(report.seconds(), 2) + " s a pass" + passes + ", " +
                    std::to_string(report.wafersMoved) +
                    (report.wafersMoved == 1 ? " wafer" : " wafers") + " moved, " +
                    fixed(report.wafersPerHour(), 1) + " wafers an hour");
    // A pass cut short by a Fail step says why, under the summary.
    if (!report.failure.empty()) lines.push_back("cycle: the pass stops early: " + report.failure);
    for (const RobotCycle& r : report.robots) {
        const int busy = totalTicks(r.busy);
        lines.push_back("robot " + r.name + ": busy " + fixed(spanSeconds(busy), 2) + " s" +
                        percent(busy, report.ticks) + ", idle " +
                        fixed(spanSeconds(report.ticks - busy), 2) + " s, waiting for processing " +
                        fixed(spanSeconds(totalTicks(r.waiting)), 2) + " s, " +
                        std::to_string(r.moves.size()) +
                        (r.moves.size() == 1 ? " wafer move" : " wafer moves"));
    }
    for (const StationCycle& s : report.stations) {
        const int occupied = totalTicks(s.occupied), processing = totalTicks(s.processing);
        lines.push_back("station " + s.name + ": processing " + fixed(spanSeconds(processing), 2) +
                        " s" + percent(processing, report.ticks) + ", occupied " +
                        fixed(spanSeconds(occupied), 2) + " s, idle " +
                        fixed(spanSeconds(report.ticks - occupied), 2) + " s (process " +
                        fixed(s.process, 2) + " s)");
    }
    return lines;
}

std::string cycleJson(const CycleReport& report) {
    // "stopped" is null for a full pass, else the failure text.
    std::string out = "{\"seconds\":" + fixed(report.seconds(), 2) +
                      ",\"passes\":" + std::to_string(report.passes) +
                      ",\"wafersMoved\":" + std::to_string(report.wafersMoved) +
                      ",\"wafersPerHour\":" + fixed(report.wafersPerHour(), 1) + ",\"stopped\":" +
                      (report.failure.empty() ? "null" : jsonString(report.failure)) +
                      ",\"robots\":[";
    for (std::size_t i = 0; i < report.robots.size(); ++i)
        out += (i ? "," : "") + jsonRobot(report.robots[i], report.ticks);
    out += "],\"stations\":[";
    for (std::size_t i = 0; i < report.stations.size(); ++i)
        out += (i ? "," : "") + jsonStation(report.stations[i], report.ticks);
    return out + "]}";
}

} // namespace kelvane::check
