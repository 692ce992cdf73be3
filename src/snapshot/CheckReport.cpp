/*
 * Builds the interference check's report as plain text and as JSON together, so the two carry the
 * same entries. describeCheck turns the report's per-station, per-robot-pair and per-robot arm
 * results into labelled Approach entries, then feeds a Writer section by section in a fixed order:
 * contacts, the three clearance lists, the cycle, and last the summary. The Writer appends to both
 * strings as it goes and remembers the smallest clearance among the lists it has written, which is
 * why summary must follow every clearances call.
 */
#include "snapshot/CheckReport.h"
#include "state/Json.h"

#include <cmath>
#include <cstdio>

namespace kelvane::snapshot {
namespace {

using interference::Interval;
using interference::Nearest;

// Spaced em dash between two part names, in text lines and in labels.
constexpr const char* kDash = " \u2014 ";

// Lengths with four decimals, as fine as a Z or X step; no "-0.0000".
std::string length(double v) {
    char text[32];
    // Magnitudes under 5e-5 would round to zero but keep their sign, so they are printed as 0.0;
    // for example -0.00003 gives "0.0000" rather than "-0.0000".
    std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return text;
}

// A frame's time in seconds with two decimals, used in the text and as a JSON number alike.
std::string seconds(int frame) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", interference::frameSeconds(frame));
    return text;
}


// One nearest approach as a text line and as a JSON object.
struct Approach {
    std::string label; // what it is between: "PM2", "TM — EFEM", "TM arm 1 — arm 2"
    // The JSON member naming what the approach is between, written first in its object.
    std::string labelJson;
    // Points into the ScriptReport, which must stay alive while the Writer uses the entry.
    const Nearest* nearest;
};

// Appends to text_ and json_ in step. Each section leaves json_ ending in ",\n" so the next one
// can follow; summary leaves no comma and the caller closes the object.
class Writer {
  public:
    Writer(const interference::Checker& checker) : checker_(checker) {}

    void contacts(const std::vector<Interval>& list) {
        json_ += "  \"contacts\": [";
        // The first element is preceded by a newline only and later ones by a comma and newline,
        // so the JSON has no trailing comma; an empty list stays "[]".
        const char* sep = "\n";
        for (const Interval& i : list) {
            const std::string a = checker_.name(i.a), b = checker_.name(i.b);
            // The text shows the negated clearance as the overlap, while the JSON keeps the
            // clearance as it is.
            text_ += "contact " + seconds(i.start) + " s to " + seconds(i.end) + " s: " + a +
                     kDash + b + " (overlap " + length(-i.clearance) + ")\n";
            json_ += std::string(sep) + "    {\"start\": " + seconds(i.start) +
                     ", \"end\": " + seconds(i.end) + ", \"parts\": [" + jsonString(a) + ", " +
                     jsonString(b) + "], \"clearance\": " + length(i.clearance) + "}";
            sep = ",\n";
        }
        json_ += list.empty() ? "],\n" : "\n  ],\n";
    }

    void clearances(const char* member, const std::vector<Approach>& list) {
        json_ += "  \"" + std::string(member) + "\": [";
        const char* sep = "\n";
        for (const Approach& a : list) {
            const Nearest& n = *a.nearest;
            json_ += std::string(sep) + "    {" + a.labelJson + ", ";
            sep = ",\n";
            // A negative frame marks a pair that never came in reach: its entry gets a null
            // clearance and takes no part in the smallest.
            if (n.frame < 0) {
                text_ += "clearance " + a.label + ": none in reach\n";
                json_ += "\"clearance\": null}";
                continue;
            }
            const std::string p = checker_.name(n.closest.a), q = checker_.name(n.closest.b);
            text_ += "clearance " + a.label + ": " + length(n.closest.clearance) + " (" + p +
                     kDash + q + ", " + seconds(n.frame) + " s)\n";
            json_ += "\"clearance\": " + length(n.closest.clearance) + ", \"parts\": [" +
                     jsonString(p) + ", " + jsonString(q) + "], \"at\": " + seconds(n.frame) + "}";
            // Kept across all three clearances calls; only a strictly smaller value replaces it,
            // so on a tie the earlier entry stays.
            if (!smallest_ || n.closest.clearance < smallest_->closest.clearance) smallest_ = &n;
        }
        json_ += list.empty() ? "],\n" : "\n  ],\n";
    }

    void cycle(const check::CycleReport& report) {
        for (const std::string& line : check::cycleLines(report))
            text_ += line + "\n";
        json_ += "  \"cycle\": " + check::cycleJson(report) + ",\n";
    }

    // The time shown is that of the last frame, frames - 1, clamped so an empty run reads 0.00 s
    // instead of a negative time. The threshold always goes into the JSON but into the text only
    // when it is zero or more; smallest is null when no clearance list had an entry in reach, and
    // touching is true exactly when there were contacts.
    void summary(const interference::ScriptReport& r, double threshold) {
        const std::size_t n = r.contacts.size();
        const int last = std::max(r.frames - 1, 0);
        // A threshold below zero is the default (parts that only meet do not touch).
        std::string line = "check: " +
                           (n ? std::to_string(n) + (n == 1 ? " contact" : " contacts")
                              : std::string("nothing touches")) +
                           " in " + seconds(last) + " s (" + std::to_string(r.frames) + " frames" +
                           (threshold >= 0 ? ", clearance below " + length(threshold) + " touches"
                                           : std::string()) +
                           ")";
        json_ += "  \"summary\": {\"contacts\": " + std::to_string(n) +
                 ", \"seconds\": " + seconds(last) + ", \"frames\": " + std::to_string(r.frames) +
                 ", \"threshold\": " + length(threshold) + ", \"smallest\": ";
        if (smallest_) {
            line += "; smallest clearance " + length(smallest_->closest.clearance);
            json_ += length(smallest_->closest.clearance);
        } else {
            json_ += "null";
        }
        text_ += line + "\n";
        json_ += ", \"touching\": " + std::string(n ? "true" : "false") + "}\n";
    }

    std::string text_;
    std::string json_ = "{\n";

  private:
    const interference::Checker& checker_;
    const Nearest* smallest_ = nullptr;
};

} // namespace

CheckReport describeCheck(const interference::ScriptReport& report,
                          const interference::Checker& checker, const layout::Layout& layout,
                          double threshold, const check::CycleReport& cycle) {
    Writer w(checker);
    w.contacts(report.contacts);

    std::vector<Approach> stations, robots, arms;
    for (std::size_t s = 0; s < report.stations.size(); ++s) {
        const std::string& name = layout.stations[s].name;
        stations.push_back({name, "\"station\": " + jsonString(name), &report.stations[s]});
    }
    const int n = checker.robotCount();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const std::string &a = layout.robots[std::size_t(i)].name,
                              &b = layout.robots[std::size_t(j)].name;
            const std::size_t pair = std::size_t(checker.robotPair(i, j));
            if (pair < report.robots.size())
                robots.push_back({a + kDash + b,
                                  "\"robots\": [" + jsonString(a) + ", " + jsonString(b) + "]",
                                  &report.robots[pair]});
        }
    for (std::size_t i = 0; i < report.arms.size(); ++i) {
        // SingleScara robots are left out of the arm-to-arm list.
        if (layout.robots[i].model == layout::RobotModel::SingleScara) continue;
        const std::string& name = layout.robots[i].name;
        arms.push_back(
            {name + " arm 1" + kDash + "arm 2", "\"robot\": " + jsonString(name), &report.arms[i]});
    }
    // Order matters: each call appends a JSON member and may lower the smallest clearance that
    // summary reports.
    w.clearances("stations", stations);
    w.clearances("robots", robots);
    w.clearances("arms", arms);
    w.cycle(cycle);
    w.summary(report, threshold);
    // summary ends its member without a comma, so the object's closing brace is added here;
    // touching follows the contacts alone, whatever the clearances.
    return {w.text_, w.json_ + "}\n", !report.contacts.empty()};
}

} // namespace kelvane::snapshot
