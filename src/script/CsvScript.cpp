/*
 * Reads a trajectory given as CSV into a Script. The header row names a time column and axis
 * columns, each either a panel track bar or ROBOT.AXIS of a layout robot. Each later row gives a
 * time in seconds and one value per column, kept unrounded in track-bar steps. build samples every
 * column at each tick by linear interpolation, puts the tick-0 positions into the settings, and
 * emits one Move step per tick that changes a rounded position, merging still ticks into one Wait.
 * Errors are thrown as Problem and turned into a failed Result by parseCsvScript.
 */
#include "script/CsvScript.h"

#include "layout/Equipment.h"
#include "script/ScriptParser.h"
#include "script/ScriptPlayer.h"
#include "script/YamlSupport.h"
#include "state/ControlCodec.h"
#include "state/Messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

namespace kelvane::script {
namespace {

using detail::Problem;
using detail::problemAt;

// One cell of a row: its text without surrounding blanks and where it starts in the file.
struct Cell {
    std::string_view text;
    std::size_t offset;
};

// Cuts text[start, end) at every comma, with quotes having no special meaning. It trims spaces and
// tabs, plus a trailing carriage return so CRLF files read the same. An empty line yields one
// empty cell; '  a ,b\r' yields 'a' and 'b', with offsets at their first character.
std::vector<Cell> splitRow(std::string_view text, std::size_t start, std::size_t end) {
    std::vector<Cell> cells;
    std::size_t from = start;
    while (true) {
        const std::size_t comma = std::min(text.find(',', from), end);
        std::size_t a = from, b = comma;
        while (a < b && (text[a] == ' ' || text[a] == '\t'))
            ++a;
        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r'))
            --b;
        cells.push_back({text.substr(a, b - a), a});
        if (comma >= end) break;
        from = comma + 1;
    }
    return cells;
}

// What a column drives: a track bar of the panel, or a robot's axis of the layout.
struct Column {
    // Exactly one of bar and key is set: bar for a name without a dot, key for ROBOT.AXIS.
    std::optional<TrackBar> bar; // the panel's track bar
    std::optional<EquipmentKey> key;
    TrackBar axis = TrackBar::Count; // the bar whose units and range the column takes
    std::string name;
    bool anyAngle = false; // a robot's T: any angle, within a turn when played
};

class CsvReader {
  public:
    CsvReader(std::string_view text) : text_(text) {}

    Script read() {
        // The limits are checked before any parsing, so an oversized or binary file fails at once.
        if (text_.size() > kMaxBytes)
            throw Problem{1, 1, "the file is larger than " + std::to_string(kMaxBytes / 1024) +
                                    " KiB"};
        if (text_.find('\0') != std::string_view::npos)
            throw problemAt(text_, text_.find('\0'), "a NUL byte: this is not a text file");
        bool header = false;
        // A UTF-8 byte order mark is skipped so it does not become part of the first header name.
        const std::size_t bom = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        int line = 1; // counted on the way: locating each row afresh would read the text again
        for (std::size_t start = bom; start < text_.size(); ++line) {
            std::size_t end = text_.find('\n', start);
            if (end == std::string_view::npos) end = text_.size();
            const std::vector<Cell> cells = splitRow(text_, start, end);
            const bool blank = cells.size() == 1 && cells[0].text.empty();
            // Blank lines and lines whose first cell starts with '#' are skipped; the first other
            // line is the header, and every later one is a sample row.
            if (!blank && !cells[0].text.starts_with('#')) {
                if (header)
                    row(cells, start, line);
                else
                    readHeader(cells);
                header = true;
            }
            start = end + 1;
        }
        if (!header)
            throw Problem{1, 1, "the file is empty: expected a header row with a time column "
                                "and the axes' names"};
        if (times_.empty())
            throw problemAt(text_, text_.size(),
                            "no samples: expected rows of a time and the axes' values");
        return build();
    }

  private:
    void readHeader(const std::vector<Cell>& cells) {
        // At most kMaxCsvColumns axis columns plus time are allowed; the error points at the first
        // cell past the limit.
        if (cells.size() > std::size_t(kMaxCsvColumns) + 1)
            throw problemAt(text_, cells[kMaxCsvColumns + 1].offset,
                            "too many columns: at most " + std::to_string(kMaxCsvColumns) +
                                " besides time");
        if (std::none_of(cells.begin(), cells.end(), [](const Cell& c) { return c.text == "time"; }))
            throw problemAt(text_, cells[0].offset,
                            "no time column: expected a column named 'time' in seconds");
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string name(cells[i].text);
            // Each name is compared with every earlier one, so the error lands on the second
            // occurrence.
            for (std::size_t j = 0; j < i; ++j)
                if (cells[j].text == cells[i].text)
                    throw problemAt(text_, cells[i].offset, "duplicate column " + quoted(name));
            if (name == "time") {
                timeColumn_ = int(i);
                continue;
            }
            columns_.push_back(column(name, cells[i].offset));
            // columnAt_ keeps each column's cell index because time may sit anywhere: with the
            // header 'a.R1,time,a.Z', column 0 reads cell 0 and column 1 reads cell 2.
            columnAt_.push_back(int(i));
        }
        if (columns_.empty())
            throw problemAt(text_, cells[0].offset,
                            "no axes: expected columns named ROBOT.AXIS or after a track bar");
        // Every sample row must have exactly this many cells.
        width_ = cells.size();
    }

    Column column(const std::string& name, std::size_t offset) const {
        Column c;
        c.name = name;
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos) {
            c.bar = trackBarByName(name);
            if (!c.bar) {
                // A known control that is not a track bar gets its own message, unlike an unknown
                // name; both messages end with suggestions.
                const bool control = controlByName(name).has_value();
                throw problemAt(text_, offset,
                                (control ? quoted(name) + " cannot follow a trajectory: only track "
                                                          "bars and robot axes can; "
                                         : "unknown column " + quoted(name) + "; ") +
                                    didYouMean(suggestedControls(name, true)));
            }
            c.axis = *c.bar;
            return c;
        }
        EquipmentKey key;
        key.name = name.substr(0, dot);
        const std::string part = name.substr(dot + 1);
        // Only the first dot splits the name, so 'arm.Z.x' asks for axis 'Z.x' and is rejected;
        // the robot name must be 1 to 32 letters, digits, '-' or '_'.
        bool nameOk = !key.name.empty() && key.name.size() <= 32;
        for (const char ch : key.name)
            nameOk = nameOk && (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_');
        const std::vector<std::string> axes = {"R1", "R2", "Z", "T", "X"};
        const auto axis = std::find(axes.begin(), axes.end(), part);
        if (!nameOk || axis == axes.end())
            throw problemAt(text_, offset,
                            "invalid column " + quoted(name) +
                                ": expected ROBOT.AXIS with AXIS one of R1, R2, Z, T or X");
        // The index 0 to 4, in the order R1, R2, Z, T, X, is mapped to its bar by layout::axisBar;
        // the header cell's line and column are kept in the key.
        key.axis = layout::axisBar(int(axis - axes.begin()));
        const Problem at = problemAt(text_, offset, {});
        key.line = at.line;
        key.column = at.column;
        c.axis = *key.axis;
        // T columns accept any angle up to 3600 degrees either way instead of the bar's range, and
        // are wrapped when sampled.
        c.anyAngle = c.axis == TrackBar::RBT_TAxis;
        c.key = std::move(key);
        return c;
    }

    void row(const std::vector<Cell>& cells, std::size_t start, int line) {
        if (cells.size() != width_)
            throw problemAt(text_, start,
                            "expected " + std::to_string(width_) + " values as the header names, got " +
                                std::to_string(cells.size()));
        const Cell& t = cells[std::size_t(timeColumn_)];
        const auto time = parseNumber(t.text);
        // The time must be finite, non-negative and within kMaxTicks once converted to ticks.
        if (!time || !std::isfinite(*time) || *time < 0 ||
            *time * kTicksPerSecond > kMaxTicks)
            throw problemAt(text_, t.offset,
                            "wrong time " + quoted(t.text) +
                                ": expected seconds from 0 to one hour (3600)");
        // Times must rise strictly; the binary searches in sample and lineAt, and the
        // interpolation's division, depend on it.
        if (!times_.empty() && *time <= times_.back())
            throw problemAt(text_, t.offset,
                            "time " + quoted(t.text) + " does not come after the row before's; "
                                "the times must rise from row to row");
        times_.push_back(*time);
        lines_.push_back(line);
        // values_ grows by one value per column in column order, so row r's value for column c
        // sits at r * columns_.size() + c.
        for (std::size_t c = 0; c < columns_.size(); ++c)
            values_.push_back(value(columns_[c], cells[std::size_t(columnAt_[c])]));
    }

    // The value in track-bar steps, not yet rounded, so that interpolation keeps its fraction.
    double value(const Column& c, const Cell& cell) const {
        const auto number = parseNumber(cell.text);
        const long double scale = controlInfo(c.axis).scale;
        if (c.anyAngle) {
            if (!number || !std::isfinite(*number) || std::fabs(*number) > 3600)
                throw problemAt(text_, cell.offset,
                                "wrong value for " + c.name +
                                    ": expected an angle in degrees (-3600 to 3600), got " +
                                    quoted(cell.text));
            return double(*number / scale);
        }
        // For other columns, a failure from parseValue is reported with its own message. The value
        // kept is the parsed number over the bar's scale, so 0.255 with a scale of 0.01 gives 25.5
        // steps.
        auto parsed = parseValue(c.axis, cell.text, Notation::Script, c.name);
        if (!parsed) throw problemAt(text_, cell.offset, parsed.error());
        return double(*number / scale);
    }

    // The position of column c at tick k: the rows either side of time k / 20 interpolated.
    int sample(std::size_t c, long long k) const {
        const double t = double(k) / kTicksPerSecond;
        const std::size_t n = times_.size(), w = columns_.size();
        double v;
        // Before the first row the first row's value holds, and after the last row the last row's
        // value holds.
        if (t <= times_.front()) {
            v = values_[c];
        } else if (t >= times_.back()) {
            v = values_[(n - 1) * w + c];
        } else {
            // upper_bound finds the first row later than t, so i is the last row at or before t.
            // For example, rows at 1 s with 10 and at 2 s with 30 give 15 at t = 1.25 s.
            const std::size_t i =
                std::size_t(std::upper_bound(times_.begin(), times_.end(), t) - times_.begin()) - 1;
            const double a = values_[i * w + c], b = values_[(i + 1) * w + c];
            v = a + (b - a) * (t - times_[i]) / (times_[i + 1] - times_[i]);
        }
        // Rounding happens only here, with halves rounded away from zero; a T column is then
        // wrapped by wrapTurn.
        const int position = int(std::lround(v));
        return columns_[c].anyAngle ? wrapTurn(position) : position;
    }

    int lineAt(long long k) const {
        const double t = double(k) / kTicksPerSecond;
        const auto after = std::upper_bound(times_.begin(), times_.end(), t);
        // Ticks before the first row map to the first row's line.
        return lines_[std::size_t(std::max<long long>(0, (after - times_.begin()) - 1))];
    }

    Script build() const {
        Script script;
        std::vector<int> now(columns_.size());
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            now[c] = sample(c, 0);
            // The tick-0 positions become the starting settings rather than a step.
            if (columns_[c].bar)
                script.settings.push_back({*columns_[c].bar, now[c], {}});
            else
                script.equipmentSettings.push_back({*columns_[c].key, now[c], Turn::Direct});
        }
        // The tick that reaches the last row's time (a time between two ticks: the one after).
        const long long last = std::max(
            1LL, static_cast<long long>(std::ceil(times_.back() * kTicksPerSecond - 1e-9)));
        // The 1e-9 keeps a last time that falls exactly on a tick, but computes a hair above it,
        // from adding an extra tick. The max with 1 gives a single row at time 0 one tick, which
        // becomes a Wait.
        for (long long k = 1; k <= last; ++k) {
            Step step;
            step.kind = Step::Kind::Move;
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                const int p = sample(c, k);
                // Only columns whose rounded position changed since the last emitted value go into
                // the step.
                if (p == now[c]) continue;
                now[c] = p;
                if (columns_[c].bar)
                    step.targets.push_back({*columns_[c].bar, p});
                else
                    step.equipment.push_back({*columns_[c].key, p, Turn::Direct});
            }
            if (step.targets.empty() && step.equipment.empty()) {
                // Nothing moves: one wait for the whole still stretch.
                if (!script.steps.empty() && script.steps.back().kind == Step::Kind::Wait) {
                    Step& wait = script.steps.back();
                    // A still tick lengthens the previous Wait by one tick and recomputes its
                    // seconds from the tick count; the Wait keeps the line of its first tick.
                    wait.seconds = double(++wait.ticks) / kTicksPerSecond;
                    continue;
                }
                step.kind = Step::Kind::Wait;
            }
            step.ticks = 1;
            step.seconds = 1.0 / kTicksPerSecond;
            step.turn = Turn::Direct;
            // Each new step records the line of the row its tick falls in or after.
            step.line = lineAt(k);
            script.steps.push_back(std::move(step));
        }
        return script;
    }

    std::string_view text_;
    int timeColumn_ = -1;
    std::size_t width_ = 0;
    std::vector<Column> columns_;
    std::vector<int> columnAt_; // each column's place in a row
    std::vector<double> times_;
    std::vector<int> lines_;     // each row's line in the file
    std::vector<double> values_; // row by row, a value for each column
};

} // namespace

Result<Script> parseCsvScript(std::string_view text, const std::string& fileName) {
    try {
        // Problems thrown anywhere while reading are located with the file name here and returned
        // as a failed Result.
        return CsvReader(text).read();
    } catch (const Problem& p) {
        return fail(detail::located(fileName, p));
    }
}

bool isCsvName(std::string_view fileName) {
    if (fileName.size() < 4) return false;
    // The last four characters are lower-cased, so 'RUN.CSV' counts; names shorter than four
    // characters are rejected above.
    std::string tail(fileName.substr(fileName.size() - 4));
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".csv";
}

Result<Script> parseScriptText(std::string_view text, const std::string& fileName) {
    // Names ending in .csv go to the CSV reader; everything else goes to the script parser.
    return isCsvName(fileName) ? parseCsvScript(text, fileName) : parseScript(text, fileName);
}

} // namespace kelvane::script
