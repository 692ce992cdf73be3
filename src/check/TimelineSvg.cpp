/*
 * Writes a cycle report as an SVG timeline. Picture builds the lane model once, then svg() appends
 * everything to one string in a fixed order. That order is the root element and white background,
 * the header line, the time axis with gridlines, one band per lane with a bar for each span, and
 * the legend. Times become x positions through x(), which maps ticks onto the width between the
 * label column and the right margin, scaled by the pass's duration. Every text taken from the
 * report passes through escapedXml.
 */
#include "check/TimelineSvg.h"

#include "check/Lanes.h"

#include <cmath>
#include <cstdio>

namespace kelvane::check {
namespace {

// In pixels: page width, label column width, right margin, space above the first lane, and each
// lane's height.
constexpr double kWidth = 1200, kLabels = 120, kRight = 24, kTop = 64, kLane = 36;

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

// Escapes the four characters that would break text or a double-quoted attribute; every byte below
// 0x20, tab and newline included, becomes a space.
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
    // Aims at a tenth of the duration, then rounds up to 1, 2 or 5 times its power of ten: 7.3 s
    // gives rough 0.73 and power 0.1; 0.1, 0.2 and 0.5 all fall short, so the step is 1.0, giving
    // labels 0 to 7 s.
    const double rough = std::max(duration, 0.05) / 10;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

class Picture {
  public:
    // The duration is held at no less than spanSeconds(1), so x() has a duration to divide by even
    // for a zero-length pass.
    explicit Picture(const CycleReport& r)
        : report_(r), model_(lanesOf(r)), duration_(std::max(r.seconds(), spanSeconds(1))),
          lanes_(int(model_.lanes.size())) {}

    std::string svg() {
        // Room above the lanes for header and axis labels, and 56 pixels below them for the
        // legend, which is drawn at height - 20.
        const double height = kTop + lanes_ * kLane + 56;
        out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) +
               "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(kWidth) + " " +
               number(height) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
        out_ += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        text(kLabels, 20, header(), "font-size=\"14\"");
        axis();
        for (std::size_t i = 0; i < model_.lanes.size(); ++i)
            lane(model_.lanes[i], int(i));
        legend(height - 20);
        return out_ + "</svg>\n";
    }

  private:
    const CycleReport& report_;
    Lanes model_;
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
        // Tick 0 lands on the label column's edge at 120, and a tick at the full duration lands at
        // 1200 - 24 = 1176.
        return kLabels + spanSeconds(tick) / duration_ * (kWidth - kLabels - kRight);
    }

    void text(double px, double py, const std::string& t, const std::string& extra = "") {
        out_ += "<text x=\"" + number(px) + "\" y=\"" + number(py) + "\"" +
                (extra.empty() ? "" : " " + extra) + ">" + escapedXml(t) + "</text>\n";
    }

    void bar(Span s, double top, double h, const char* fill, const std::string& title) {
        // At least half a pixel wide, so a span of zero length still shows and keeps its hover
        // title.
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
        // The 1e-9 lets the last gridline land on the duration when i * step rounds just above it,
        // as 3 * 0.1 does.
        for (int i = 0; i * step <= duration_ + 1e-9; ++i) {
            const double t = i * step;
            const double px = kLabels + t / duration_ * (kWidth - kLabels - kRight);
            out_ += "<line x1=\"" + number(px) + "\" y1=\"" + number(kTop - 6) + "\" x2=\"" +
                    number(px) + "\" y2=\"" + number(bottom) + "\" stroke=\"#e4e4e4\"/>\n";
            char label[32];
            // Rounded to hundredths and printed with %g, so a label reads "0.5 s" rather than
            // "0.50 s".
            std::snprintf(label, sizeof label, "%g s", std::round(t * 100) / 100);
            text(px, kTop - 10, label, "text-anchor=\"middle\" fill=\"#555\"");
        }
    }

    // A span's place in its lane: its offset from the lane's top and its height. A robot has a
    // row for moving and waiting and one for each arm (a dual-arm robot carries two wafers at
    // once); a station's processing sits inside its occupied bar.
    static std::pair<double, double> place(const LaneSpan& s) {
        switch (s.kind) {
        case SpanKind::Moving:
        case SpanKind::Waiting: return {4, 9};
        // Arm 2 takes the lower row at 27 to 35; any other arm number shares arm 1's row at 18 to
        // 26, below the moving row at 4 to 13.
        case SpanKind::Carrying: return {s.arm == 2 ? 27 : 18, 8};
        case SpanKind::Occupied: return {4, 24};
        // Processing, at 10 to 22, sits inside the occupied bar at 4 to 28, and is painted over it
        // because it comes later in the lane.
        case SpanKind::Processing: return {10, 12};
        }
        return {4, 9};
    }

    void lane(const Lane& l, int index) {
        const double top = kTop + index * kLane;
        out_ += "<line x1=\"0\" y1=\"" + number(top + kLane) + "\" x2=\"" + number(kWidth) +
                "\" y2=\"" + number(top + kLane) + "\" stroke=\"#f0f0f0\"/>\n";
        text(8, top + 22, (l.kind == LaneKind::Robot ? "robot " : "station ") + l.label);
        for (const LaneSpan& s : l.spans) {
            const auto [offset, h] = place(s);
            bar(s.span, top + offset, h, spanColour(s.kind), spanTitle(l, s));
            const std::string label = spanLabel(s);
            // A label is written only when the bar gives at least 5 pixels per byte of it, so a
            // 10-byte label needs a bar 50 pixels wide.
            if (!label.empty() && x(s.span.to) - x(s.span.from) >= 5.0 * double(label.size()))
                text(x(s.span.from) + 2, top + offset + 7, label, "font-size=\"9\"");
        }
    }

    void legend(double y) {
        double px = kLabels;
        for (const SpanKind kind : kSpanKinds) {
            const char* colour = spanColour(kind);
            const char* name = spanKindName(kind);
            out_ += "<rect x=\"" + number(px) + "\" y=\"" + number(y - 10) +
                    "\" width=\"14\" height=\"12\" fill=\"" + colour + "\"/>\n";
            text(px + 18, y, name);
            // The next entry starts after the 14-pixel swatch, a gap, and a rough 7 pixels per
            // character of this name.
            px += 40 + 7.0 * double(std::string(name).size());
        }
    }
};

} // namespace

std::string timelineSvg(const CycleReport& report) { return Picture(report).svg(); }

} // namespace kelvane::check
