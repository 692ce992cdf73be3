#include "check/TimelineSvg.h"

#include <cmath>
#include <cstdio>

namespace kelvane::check {
namespace {

constexpr double kWidth = 1200, kLabels = 120, kRight = 24, kTop = 64, kLane = 36;
constexpr const char* kBusy = "#3a6fd8";
constexpr const char* kWaiting = "#f0a030";
constexpr const char* kCarry = "#7cc27c";
constexpr const char* kOccupied = "#c8c8c8";
constexpr const char* kProcessing = "#d9534f";

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string seconds(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", v);
    return text;
}

std::string escapedXml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters have no place in XML 1.0 text.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

// The step between labelled times: 1, 2 or 5 times a power of ten, at most about ten a pass.
double axisStep(double duration) {
    const double rough = std::max(duration, 0.05) / 10;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

class Picture {
  public:
    explicit Picture(const CycleReport& r)
        : report_(r), duration_(std::max(r.seconds(), spanSeconds(1))),
          lanes_(int(r.robots.size() + r.stations.size())) {}

    std::string svg() {
        const double height = kTop + lanes_ * kLane + 56;
        out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) +
               "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(kWidth) + " " +
               number(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
        out_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        text(kLabels, 20, header(), "font-size=\"14\"");
        axis();
        int index = 0;
        for (const RobotCycle& r : report_.robots)
            robot(r, index++);
        for (const StationCycle& s : report_.stations)
            station(s, index++);
        legend(height - 20);
        return out_ + "</svg>\n";
    }

  private:
    const CycleReport& report_;
    double duration_;
    int lanes_;
    std::string out_;

    std::string header() const {
        std::string h = "Cycle: " + seconds(report_.seconds()) + " a pass, " +
                        std::to_string(report_.wafersMoved) + " wafers moved, " +
                        number(report_.wafersPerHour()) + " wafers an hour";
        if (!report_.failure.empty()) h += " (stopped early)";
        return h;
    }

    double x(int tick) const {
        return kLabels + spanSeconds(tick) / duration_ * (kWidth - kLabels - kRight);
    }

    void text(double px, double py, const std::string& t, const std::string& extra = "") {
        out_ += "<text x=\"" + number(px) + "\" y=\"" + number(py) + "\"" +
                (extra.empty() ? "" : " " + extra) + ">" + escapedXml(t) + "</text>\n";
    }

    void bar(Span s, double top, double h, const char* fill, const std::string& title) {
        const double w = std::max(x(s.to) - x(s.from), 0.5);
        out_ += "<rect x=\"" + number(x(s.from)) + "\" y=\"" + number(top) + "\" width=\"" +
                number(w) + "\" height=\"" + number(h) + "\" fill=\"" + fill + "\"><title>" +
                escapedXml(title + ": " + seconds(spanSeconds(s.from)) + " to " +
                           seconds(spanSeconds(s.to))) +
                "</title></rect>\n";
    }

    void axis() {
        const double step = axisStep(duration_);
        const double bottom = kTop + lanes_ * kLane;
        for (int i = 0; i * step <= duration_ + 1e-9; ++i) {
            const double t = i * step;
            const double px = kLabels + t / duration_ * (kWidth - kLabels - kRight);
            out_ += "<line x1=\"" + number(px) + "\" y1=\"" + number(kTop - 6) + "\" x2=\"" +
                    number(px) + "\" y2=\"" + number(bottom) + "\" stroke=\"#e4e4e4\"/>\n";
            char label[32];
            std::snprintf(label, sizeof label, "%g s", std::round(t * 100) / 100);
            text(px, kTop - 10, label, "text-anchor=\"middle\" fill=\"#555\"");
        }
    }

    // Draws a lane's name and rule; where its bars start.
    double lane(const std::string& what, const std::string& name, int index) {
        const double top = kTop + index * kLane;
        out_ += "<line x1=\"0\" y1=\"" + number(top + kLane) + "\" x2=\"" + number(kWidth) +
                "\" y2=\"" + number(top + kLane) + "\" stroke=\"#f0f0f0\"/>\n";
        text(8, top + 22, what + " " + name);
        return top + 4;
    }

    void bars(const std::vector<Span>& spans, double top, double h, const char* fill,
              const std::string& title) {
        for (const Span& s : spans)
            bar(s, top, h, fill, title);
    }

    void robot(const RobotCycle& r, int index) {
        const double top = lane("robot", r.name, index);
        bars(r.busy, top, 9, kBusy, r.name + " moving");
        bars(r.waiting, top, 9, kWaiting, r.name + " waiting for processing");
        for (const WaferMove& m : r.moves) {
            const std::string what = "wafer " + m.wafer + " on arm " + std::to_string(m.arm) +
                                     (m.from.empty() ? "" : " from " + m.from) + " to " + m.to;
            // A row for each arm: a dual-arm robot carries two wafers at once.
            const double row = top + (m.arm == 2 ? 23 : 14);
            bar(m.span, row, 8, kCarry, what);
            const std::string label = m.wafer + (m.from.empty() ? "" : " " + m.from) + "→" + m.to;
            if (x(m.span.to) - x(m.span.from) >= 5.0 * double(label.size()))
                text(x(m.span.from) + 2, row + 7, label, "font-size=\"9\"");
        }
    }

    void station(const StationCycle& s, int index) {
        const double top = lane("station", s.name, index);
        bars(s.occupied, top, 24, kOccupied, s.name + " holds a wafer");
        bars(s.processing, top + 6, 12, kProcessing, s.name + " processing");
    }

    void legend(double y) {
        double px = kLabels;
        const std::pair<const char*, const char*> keys[] = {{kBusy, "moving"},
                                                            {kWaiting, "waiting for processing"},
                                                            {kCarry, "carrying a wafer"},
                                                            {kOccupied, "station holds a wafer"},
                                                            {kProcessing, "processing"}};
        for (const auto& [colour, name] : keys) {
            out_ += "<rect x=\"" + number(px) + "\" y=\"" + number(y - 10) +
                    "\" width=\"14\" height=\"12\" fill=\"" + colour + "\"/>\n";
            text(px + 18, y, name);
            px += 40 + 7.0 * double(std::string(name).size());
        }
    }
};

} // namespace

std::string timelineSvg(const CycleReport& report) { return Picture(report).svg(); }

} // namespace kelvane::check
