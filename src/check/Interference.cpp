/*
 * Measures how close robots come to stations, to other robots and to their own second arm, in the
 * floor plane and in height. Robot shapes are rebuilt on every check by running the robot drawer
 * into Collector. Each drawn cylinder, box, link, hand and wafer becomes a Solid made of convex
 * Pieces over a height range. Stations are built once in Impl's constructor through
 * StationCollector. check() compares bodies pair by pair and skips any pair whose bounding
 * cylinders cannot beat the current closest clearance or the threshold. It keeps the closest
 * clearance per station, per robot's arms and per robot pair, and lists contacts below the
 * threshold. mark() turns those contacts into per-part bits on the scene, and name() and
 * contactLine() describe the parts.
 */
#include "check/Interference.h"

#include "render/Angles.h"
#include "robots/Dimensions.h"
#include "robots/PartSink.h"
#include "robots/Stations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace kelvane::interference {
namespace {

using namespace robot_parts;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Segments of the hand's cut-out on each side: the palm comes up to 4e-5 short of the arc.
constexpr int kCutOutSegments = 16;

struct P2 {
    double x = 0, z = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.z + b.z}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.z - b.z}; }
P2 operator*(double k, P2 a) { return {k * a.x, k * a.z}; }
double dot(P2 a, P2 b) { return a.x * b.x + a.z * b.z; }
double length(P2 a) { return std::sqrt(a.x * a.x + a.z * a.z); }

// A turn about the vertical as GL's rotatef takes it.
struct Turn {
    double c = 1, s = 0;
    explicit Turn(double degrees = 0)
        : c(std::cos(radians(degrees))), s(std::sin(radians(degrees))) {}
    P2 operator()(P2 p) const { return {p.x * c + p.z * s, -p.x * s + p.z * c}; }
};

// A convex outline seen from above: the hull of up to four points, grown by `radius`.
struct Piece {
    std::array<P2, 4> p{};
    int n = 0;
    double radius = 0;
    P2 centre; // with `reach`, a circle around it
    double reach = 0;

    // The centre is the mean of the points, and reach is the farthest point plus the radius, so
    // the circle holds the grown outline. Every piece built here has at least one point, so n is
    // never 0.
    void bound() {
        P2 sum;
        for (int i = 0; i < n; ++i)
            sum = sum + p[i];
        centre = (1.0 / n) * sum;
        reach = 0;
        for (int i = 0; i < n; ++i)
            reach = std::max(reach, length(p[i] - centre));
        reach += radius;
    }
};

double pointSegment(P2 q, P2 a, P2 b) {
    const P2 ab = b - a;
    const double len2 = dot(ab, ab);
    // The projection is clamped to the segment, and a zero-length segment measures from a. q (1,1)
    // against (0,0)–(2,0) gives t = 0.5 and distance 1.
    const double t = len2 > 0 ? std::clamp(dot(q - a, ab) / len2, 0.0, 1.0) : 0.0;
    return length(q - (a + t * ab));
}

// The largest gap between the two outlines' cores along the normals of their edges (and
// the directions of a segment): positive when one separates them, else minus their overlap.
double separation(const Piece& a, const Piece& b) {
    // A separating-axis test on the cores only; radii are handled by gap().
    double best = -kInfinity;
    const auto along = [&](P2 axis) {
        const double len = length(axis);
        if (len == 0) return;
        axis = (1 / len) * axis;
        double minA = kInfinity, maxA = -kInfinity, minB = kInfinity, maxB = -kInfinity;
        for (int i = 0; i < a.n; ++i) {
            minA = std::min(minA, dot(a.p[i], axis));
            maxA = std::max(maxA, dot(a.p[i], axis));
        }
        for (int i = 0; i < b.n; ++i) {
            minB = std::min(minB, dot(b.p[i], axis));
            maxB = std::max(maxB, dot(b.p[i], axis));
        }
        best = std::max(best, std::max(minB - maxA, minA - maxB));
    };
    for (const Piece* piece : {&a, &b}) {
        // Single points give no axes. A two-point piece gives its normal, twice, and its
        // direction.
        for (int i = 0; i < piece->n && piece->n > 1; ++i) {
            const P2 e = piece->p[(i + 1) % piece->n] - piece->p[i];
            along({-e.z, e.x});
            if (piece->n == 2) along(e);
        }
    }
    return best;
}

// The signed gap between two outlines.
double gap(const Piece& a, const Piece& b) {
    // Two single points are compared directly, since separation() would find no axis between them.
    const double sep = a.n == 1 && b.n == 1 ? length(a.p[0] - b.p[0]) : separation(a, b);
    // Overlapping cores: the overlap plus both radii is returned as a negative gap.
    if (sep <= 0) return sep - a.radius - b.radius;
    double d = kInfinity;
    // Apart cores: the nearest vertex-to-edge distance in both directions. For a single point its
    // only edge runs from the point to itself.
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (int i = 0; i < from->n; ++i)
            for (int j = 0; j < to->n; ++j)
                d = std::min(d, pointSegment(from->p[i], to->p[j], to->p[(j + 1) % to->n]));
    return d - a.radius - b.radius;
}

// The clearance of two upright solids from the gaps across and up: the distance between
// them when apart both ways, else the lesser overlap.
double combine(double across, double up) {
    // Apart both ways gives the straight distance: 3 across and 4 up give 5. If they are apart
    // only one way, that gap counts. If they overlap both ways, the smaller overlap counts, e.g.
    // −1 and −3 give −1.
    if (across > 0 && up > 0) return std::sqrt(across * across + up * up);
    return std::max(across, up);
}

struct Solid {
    PartId part = -1;
    PartKind kind = PartKind::Column;
    StationPart stationPart = StationPart::Housing;
    int arm = 0;
    // Solids index a run of their Body's pieces, and bottom/top bound them in height.
    int first = 0, count = 0; // pieces
    double bottom = 0, top = 0;
    P2 centre;
    double reach = 0; // every piece lies within this of the centre
};

// A robot's or a station's solids.
struct Body {
    std::vector<Solid> solids;
    std::vector<Piece> pieces;
    std::array<P2, 3> seat{};  // where a wafer lies on each hand (1 and 2)
    // Both arrays are indexed by arm 1 and 2; index 0 is unused.
    std::array<P2, 3> ahead{}; // the way each hand points, a unit vector
    P2 centre;
    double reach = 0, bottom = 0, top = 0;

    void clear() {
        solids.clear();
        pieces.clear();
    }

    void add(Solid s, double bottom, double top) {
        s.bottom = bottom;
        s.top = top;
        // Every piece pushed since s.first belongs to this solid, so callers record first before
        // pushing pieces.
        s.count = static_cast<int>(pieces.size()) - s.first;
        for (int i = s.first; i < s.first + s.count; ++i)
            pieces[i].bound();
        P2 sum;
        int points = 0;
        for (int i = s.first; i < s.first + s.count; ++i)
            for (int k = 0; k < pieces[i].n; ++k, ++points)
                sum = sum + pieces[i].p[k];
        // The centre is the mean of all the pieces' points, and reach grows the farthest one by
        // its piece's radius.
        s.centre = (1.0 / std::max(points, 1)) * sum;
        for (int i = s.first; i < s.first + s.count; ++i)
            for (int k = 0; k < pieces[i].n; ++k)
                s.reach = std::max(s.reach, length(pieces[i].p[k] - s.centre) + pieces[i].radius);
        solids.push_back(s);
    }

    // The bounds of the solids that `use` keeps.
    template <typename Use> void bound(Use use) {
        P2 lo{kInfinity, kInfinity}, hi{-kInfinity, -kInfinity};
        bottom = kInfinity;
        top = -kInfinity;
        for (const Solid& s : solids) {
            if (!use(s)) continue;
            // The solids' circles bound a square in the floor plane, and the body's circle is
            // drawn around that square.
            lo = {std::min(lo.x, s.centre.x - s.reach), std::min(lo.z, s.centre.z - s.reach)};
            hi = {std::max(hi.x, s.centre.x + s.reach), std::max(hi.z, s.centre.z + s.reach)};
            bottom = std::min(bottom, s.bottom);
            top = std::max(top, s.top);
        }
        if (bottom > top) {
            centre = {};
            // With no solid kept, reach −1 tells check() to skip this robot.
            reach = -1;
            return;
        }
        centre = 0.5 * (lo + hi);
        reach = length(hi - centre);
    }
};

// No two of these can come closer than `floor`: the gap of their bounding cylinders.
double lowerBound(P2 ca, double ra, double ba, double ta, P2 cb, double rb, double bb, double tb) {
    // The vertical gap is positive only when one lies wholly above the other: heights 0–10 and
    // 12–20 give 2.
    return combine(length(ca - cb) - ra - rb, std::max(bb - ta, ba - tb));
}
double lowerBound(const Solid& a, const Solid& b) {
    return lowerBound(a.centre, a.reach, a.bottom, a.top, b.centre, b.reach, b.bottom, b.top);
}

double clearance(const Body& x, const Solid& a, const Body& y, const Solid& b) {
    double across = kInfinity;
    for (int i = a.first; i < a.first + a.count; ++i)
        for (int j = b.first; j < b.first + b.count; ++j) {
            const Piece &p = x.pieces[i], &q = y.pieces[j];
            // Piece pairs whose circles are already farther apart than the best found cannot lower
            // it and are skipped.
            if (length(p.centre - q.centre) - p.reach - q.reach < across)
                across = std::min(across, gap(p, q));
        }
    // Height uses the two whole solids' ranges, not each piece's.
    return combine(across, std::max(b.bottom - a.top, a.bottom - b.top));
}

// The drawers' transforms in the floor plane, in double.
struct Placement {
    double angle = 0;
    Turn turned;
    P2 at;
    P2 operator()(P2 p) const { return at + turned(p); }
    // Moves along the current turned frame, as a translate after a rotate does.
    void translate(P2 d) { at = at + turned(d); }
    void turn(double degrees) {
        angle += degrees;
        turned = Turn(angle);
    }
};

// Collects a robot's parts as the drawer gives them.
class Collector : public PartSink {
  public:
    Collector(Body& body, int robot) : body_(body), robot_(robot) {}

    void push() override { stack_.push_back(now_); }
    void pop() override {
        // Restores the placement saved by the matching push, as the drawer's matrix stack does.
        now_ = stack_.back();
        stack_.pop_back();
    }
    void place(const RobotRecord& robot) override {
        if (robot.Heading == 0.0f) {
            // With no heading the two X values are added in float first, as the drawer does, so
            // the points match its drawing.
            now_.translate({robot.X + robot.Axes.X, robot.Y}); // the drawer's float sum
            return;
        }
        now_.translate({robot.X, robot.Y});
        turn(robot.Heading);
        now_.translate({robot.Axes.X, 0.0});
    }
    void turn(float degrees) override { now_.turn(degrees); }
    // Tags every part that follows with this arm and kind until the next call.
    void as(int arm, PartKind kind) override {
        arm_ = arm;
        kind_ = kind;
    }
    void bodyColour() override {}

    void cylinder(float x, float z, float base, float radius, float height) override {
        begin();
        // A circle grown by the cylinder's radius, standing from base.
        piece({now_({x, z})}, radius);
        end(base, double(base) + height);
    }
    void box(float x, float z, float centre, float sx, float sz, float sy, float turn) override {
        begin();
        const Turn t(turn);
        Piece p;
        // Corners turn by the box's own angle about its centre, then by the current placement. The
        // height range is centred on `centre`.
        for (const P2 corner : {P2{-sx * 0.5, -sz * 0.5}, P2{sx * 0.5, -sz * 0.5},
                                P2{sx * 0.5, sz * 0.5}, P2{-sx * 0.5, sz * 0.5}})
            p.p[p.n++] = now_(P2{x, z} + t(corner));
        body_.pieces.push_back(p);
        end(centre - sy * 0.5, centre + sy * 0.5);
    }
    void link(float x, float z, float turn, float centre, float length, float thickness,
              float radius) override {
        begin();
        const P2 half = Turn(turn)({length * 0.5, 0.0});
        // A segment through (x, z) along `turn`, grown by `radius` into rounded ends, with the
        // thickness centred on `centre`.
        piece({now_(P2{x, z} - half), now_(P2{x, z} + half)}, radius);
        end(centre - thickness * 0.5, centre + thickness * 0.5);
    }
    void hand(float z, float base, float turn) override;
    void wafer(float z, float base) override {
        begin();
        piece({now_({0.0, z})}, kWaferRadius);
        end(base, double(base) + kWaferThickness);
    }

  private:
    // begin() and end() bracket the pieces of one solid.
    void begin() { first_ = static_cast<int>(body_.pieces.size()); }
    void piece(std::initializer_list<P2> points, double radius) {
        Piece p;
        for (const P2 q : points)
            p.p[p.n++] = q;
        p.radius = radius;
        body_.pieces.push_back(p);
    }
    void end(double bottom, double top) {
        Solid s;
        // Robot index times kPartGroups plus the arm's and kind's group, which robotOf(), armOf()
        // and name() decode with / and %.
        s.part = robot_ * kPartGroups + partGroup(arm_, kind_);
        s.kind = kind_;
        s.arm = arm_;
        s.first = first_;
        body_.add(s, bottom, top);
    }

    Body& body_;
    int robot_;
    Placement now_;
    std::vector<Placement> stack_;
    int arm_ = 0;
    PartKind kind_ = PartKind::Column;
    int first_ = 0;
};

// The fork as convex pieces, in its own frame (wrist at the origin, prongs toward +z): the
// rounded back, the palm below the cut-out, the palm on either side of the cut-out in thin
// slices along its arc, and the two prongs.
void Collector::hand(float z, float base, float turn) {
    const Turn t(turn);
    const P2 wrist{0.0, z};
    const auto at = [&](P2 p) { return now_(wrist + t(p)); };
    const double w = kHandWidth * 0.5, r = kHandRadius, len = kHandLength;
    // The cut-out is a circle of the hand's radius centred kProngEdge short of the tip.
    const double cut = len - kProngEdge; // the cut-out's centre
    const double low = cut - r;          // its lowest point, where the palm's sides straighten
    begin();
    piece({at({0, 0})}, r);
    piece({at({-r, 0}), at({r, 0}), at({w, low}), at({-w, low})}, 0);
    // The arc's points stand out so that each chord touches the circle: the slices keep out
    // of the cut-out, as the rest sliding along the slot does.
    const double out = r / std::cos(radians(45.0 / kCutOutSegments));
    for (const double side : {-1.0, 1.0}) {
        for (int i = 0; i < kCutOutSegments; ++i) {
            // Angles run from −90° to −180°: from the cut-out's lowest point (0, cut − out) round
            // to its side at height cut.
            const double a0 = radians(-90.0 - 90.0 * i / kCutOutSegments);
            const double a1 = radians(-90.0 - 90.0 * (i + 1) / kCutOutSegments);
            const P2 p0{side * -out * std::cos(a0), cut + out * std::sin(a0)};
            const P2 p1{side * -out * std::cos(a1), cut + out * std::sin(a1)};
            // Each slice fills from the palm's outer edge to a chord of the arc.
            piece({at({side * w, p0.z}), at(p0), at(p1), at({side * w, p1.z})}, 0);
        }
        // The prong on each side, between the cut-out's radius and the hand's edge, from the
        // cut-out's centre line to the tip.
        piece({at({side * w, cut}), at({side * r, cut}), at({side * r, len}), at({side * w, len})},
              0);
    }
    end(base, double(base) + kHandThickness);
    const std::size_t arm = std::size_t(std::clamp(arm_, 1, 2));
    body_.seat[arm] = at({0, kWaferAhead});
    // A turn keeps lengths, so one unit along the hand's frame gives a unit vector pointing the
    // hand's way.
    body_.ahead[arm] = at({0, kWaferAhead + 1}) - body_.seat[arm];
}

// Collects a station's solids, placed where it stands.
class StationCollector : public StationSink {
  public:
    StationCollector(Body& body, int station, const layout::Station& s)
        : body_(body), station_(station) {
        // Translate then turn, so block and post offsets are in the station's own turned frame.
        place_.translate({s.x, s.y});
        place_.turn(s.heading);
    }
    void as(StationPart part) override { part_ = part; }
    void seeThrough(bool) override {}
    void block(float x, float z, float sx, float sz, float bottom, float top) override {
        Solid s = begin();
        Piece p;
        for (const P2 corner : {P2{-sx * 0.5, -sz * 0.5}, P2{sx * 0.5, -sz * 0.5},
                                P2{sx * 0.5, sz * 0.5}, P2{-sx * 0.5, sz * 0.5}})
            p.p[p.n++] = place_(P2{x, z} + corner);
        body_.pieces.push_back(p);
        body_.add(s, bottom, top);
    }
    void post(float base, float radius, float height) override {
        Solid s = begin();
        Piece p;
        p.p[p.n++] = place_({0, 0});
        p.radius = radius;
        body_.pieces.push_back(p);
        body_.add(s, base, double(base) + height);
    }

  private:
    Solid begin() const {
        Solid s;
        // 16 ids per station leave room for the nine names in kStationParts. The 1 << 20 base
        // keeps station ids above robot ids while robot indices times kPartGroups stay below it.
        s.part = kStationBase + station_ * 16 + static_cast<int>(part_);
        s.stationPart = part_;
        s.first = static_cast<int>(body_.pieces.size());
        return s;
    }

  public:
    static constexpr int kStationBase = 1 << 20;

  private:
    Body& body_;
    int station_;
    Placement place_;
    StationPart part_ = StationPart::Housing;
};

constexpr int kStationBase = StationCollector::kStationBase;

// The self check skips pairs where both solids are links or plates.
bool structure(const Solid& s) { return s.kind == PartKind::Link || s.kind == PartKind::Plate; }

// The station parts a wafer rests on or passes between while being handed over.
bool supports(StationPart p) {
    return p == StationPart::Rest || p == StationPart::Ledges || p == StationPart::Chuck ||
           p == StationPart::Pedestal;
}

void lower(Closest& c, double value, PartId a, PartId b) {
    // Strictly lower, so among equal clearances the first pair found is kept.
    if (value < c.clearance) c = {value, a, b};
}

void touch(Frame& frame, PartId a, PartId b, double value) {
    // One contact per ordered pair of parts, holding the least clearance seen.
    for (Contact& c : frame.contacts)
        if (c.a == a && c.b == b) {
            c.clearance = std::min(c.clearance, value);
            return;
        }
    frame.contacts.push_back({a, b, value});
}

} // namespace

struct Checker::Impl {
    const layout::Layout& layout;
    std::vector<Body> stations;
    std::vector<Body> robots;
    std::vector<P2> stationCentres;
    std::vector<std::string> robotNames, stationNames;

    // Stations do not move, so they are built and bounded once; robots are rebuilt on each check.
    explicit Impl(const layout::Layout& l) : layout(l) {
        for (std::size_t i = 0; i < l.stations.size(); ++i) {
            Body b;
            StationCollector c(b, static_cast<int>(i), l.stations[i]);
            BuildStation(l.stations[i], c);
            b.bound([](const Solid&) { return true; });
            stations.push_back(std::move(b));
            stationCentres.push_back({l.stations[i].x, l.stations[i].y});
            stationNames.push_back(l.stations[i].name);
        }
        for (const layout::Robot& r : l.robots)
            robotNames.push_back(r.name);
    }

    // Whether the pair is a wafer being handed over, against the supports under it: the wafer
    // on a hand seated over the station's centre, or a hand reaching in along the line to
    // it (the supports pass between its prongs).
    bool handingOver(const Body& robot, const Solid& a, const Solid& b, std::size_t station) const {
        if ((a.kind != PartKind::Hand && a.kind != PartKind::Wafer) || !supports(b.stationPart))
            return false;
        const std::size_t arm = std::size_t(std::clamp(a.arm, 1, 2));
        const P2 d = stationCentres[station] - robot.seat[arm], along = robot.ahead[arm];
        // A wafer counts as handed over when its seat is within kSeated of the station's centre.
        if (a.kind == PartKind::Wafer) return length(d) <= kSeated;
        // across is the centre's distance from the hand's line, and ahead is how far along that
        // line it lies. The hand passes when the centre is on the line and not more than kSeated
        // behind the seat.
        const double ahead = dot(d, along), across = std::fabs(d.x * along.z - d.z * along.x);
        return across <= kSeated && ahead >= -kSeated;
    }

    // Every pair of solids from x and y that `pair` accepts, lowering `closest` and adding
    // contacts below `threshold`.
    template <typename Pair>
    void compare(const Body& x, const Body& y, double threshold, Closest& closest, Frame& frame,
                 Pair pair) {
        // A pair whose lower bound reaches `need` can neither lower `closest` nor make a contact.
        // `need` tightens as closer pairs turn up.
        double need = std::max(threshold, closest.clearance);
        for (const Solid& a : x.solids)
            for (const Solid& b : y.solids) {
                if (!pair(a, b) || lowerBound(a, b) >= need) continue;
                const double c = clearance(x, a, y, b);
                lower(closest, c, a.part, b.part);
                need = std::max(threshold, closest.clearance);
                if (c < threshold) touch(frame, a.part, b.part, c);
            }
    }
};

Checker::Checker(const layout::Layout& layout) : impl_(std::make_unique<Impl>(layout)) {}
Checker::~Checker() = default;

int Checker::robotCount() const { return static_cast<int>(impl_->robotNames.size()); }

int Checker::robotPair(int i, int j) const {
    const int n = robotCount();
    // Index of pair i < j in the rows of the upper triangle: with 4 robots, (0,1) is 0, (0,3) is
    // 2, (1,2) is 3 and (2,3) is 5.
    return i * n - i * (i + 1) / 2 + (j - i - 1);
}

void Checker::check(const std::vector<RobotRecord>& records, double threshold, Frame& frame) {
    Impl& m = *impl_;
    // Only robots present both in the records and in the layout are checked.
    const std::size_t n = std::min(records.size(), m.robotNames.size());
    frame.contacts.clear();
    frame.stations.resize(m.stations.size());
    frame.arms.resize(m.robotNames.size());
    const std::size_t count = m.robotNames.size();
    // One closest record per unordered robot pair, n(n−1)/2 of them.
    frame.robots.resize(count > 1 ? count * (count - 1) / 2 : 0);
    m.robots.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Body& b = m.robots[i];
        b.clear();
        Collector c(b, static_cast<int>(i));
        BuildRobot(records[i], c);
    }

    for (std::size_t i = 0; i < n; ++i) {
        Body& robot = m.robots[i];
        robot.bound([](const Solid&) { return true; });
        for (std::size_t s = 0; s < m.stations.size(); ++s) {
            const Body& station = m.stations[s];
            Closest& closest = frame.stations[s];
            // The whole station is skipped when the robot has no solids or their bounding
            // cylinders cannot beat the current best.
            if (robot.reach < 0 ||
                lowerBound(robot.centre, robot.reach, robot.bottom, robot.top, station.centre,
                           station.reach, station.bottom,
                           station.top) >= std::max(threshold, closest.clearance))
                continue;
            m.compare(
                robot, station, threshold, closest, frame,
                [&](const Solid& a, const Solid& b) { return !m.handingOver(robot, a, b, s); });
        }
        // A robot's two arms are checked against each other unless it is a single-arm SCARA. Only
        // arm-1 against arm-2 solids are taken, so each pair is seen once, and link or plate
        // against link or plate is left out.
        if (records[i].Model != RobotModel::SingleArmScara)
            m.compare(robot, robot, threshold, frame.arms[i], frame,
                      [](const Solid& a, const Solid& b) {
                          return a.arm == 1 && b.arm == 2 && (!structure(a) || !structure(b));
                      });
    }

    // Each robot pair once, i < j, with every solid pair allowed.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const Body &a = m.robots[i], &b = m.robots[j];
            Closest& closest = frame.robots[std::size_t(robotPair(int(i), int(j)))];
            if (lowerBound(a.centre, a.reach, a.bottom, a.top, b.centre, b.reach, b.bottom,
                           b.top) >= std::max(threshold, closest.clearance))
                continue;
            m.compare(a, b, threshold, closest, frame,
                      [](const Solid&, const Solid&) { return true; });
        }
}

std::string Checker::name(PartId part) const {
    static const char* const kRobotParts[] = {"column", "arms",   "arm 1",   "arm 2",
                                              "hand 1", "hand 2", "wafer 1", "wafer 2"};
    static const char* const kStationParts[] = {"housing", "slit",     "rest",  "stand", "carrier",
                                                "ledges",  "pedestal", "chuck", "rack"};
    if (part >= kStationBase) {
        // Example: station part id kStationBase + 2 × 16 + 5 names station 2's "ledges".
        const int s = (part - kStationBase) / 16, p = (part - kStationBase) % 16;
        return impl_->stationNames.at(std::size_t(s)) + " " + kStationParts[p];
    }
    return impl_->robotNames.at(std::size_t(part / kPartGroups)) + " " +
           kRobotParts[part % kPartGroups];
}

// Station parts belong to no robot and give −1.
int Checker::robotOf(PartId part) const { return part >= kStationBase ? -1 : part / kPartGroups; }

int Checker::armOf(PartId part) const {
    if (part >= kStationBase) return 0;
    // Groups 2, 4 and 6 (arm, hand and wafer 1) are arm 1; groups 3, 5 and 7 are arm 2; column and
    // arms belong to neither.
    switch (part % kPartGroups) {
    case 2:
    case 4:
    case 6: return 1;
    case 3:
    case 5:
    case 7: return 2;
    default: return 0;
    }
}

Frame Checker::markScene(Scene& scene) {
    Frame frame;
    // Uses the kTouching threshold, so only parts within it become contacts.
    check(scene.Robots, kTouching, frame);
    mark(frame, scene);
    return frame;
}

void Checker::mark(const Frame& frame, Scene& scene) const {
    // Every bit is cleared first, so parts no longer touching lose their mark.
    for (RobotRecord& r : scene.Robots)
        r.Touching = 0;
    for (StationRecord& s : scene.Stations)
        s.Touching = 0;
    const auto touch = [&](PartId part) {
        if (part >= kStationBase) {
            const std::size_t s = std::size_t((part - kStationBase) / 16);
            if (s < scene.Stations.size())
                scene.Stations[s].Touching |= 1u << ((part - kStationBase) % 16);
        } else if (std::size_t(part / kPartGroups) < scene.Robots.size()) {
            scene.Robots[std::size_t(part / kPartGroups)].Touching |= 1u << (part % kPartGroups);
        }
    };
    for (const Contact& c : frame.contacts) {
        touch(c.a);
        touch(c.b);
    }
}

std::string Checker::contactLine(const Frame& frame, std::optional<double> seconds) const {
    if (frame.contacts.empty()) return {};
    // Picks the contact with the least clearance, the first one among equals.
    const Contact* deepest = &frame.contacts.front();
    for (const Contact& c : frame.contacts)
        if (c.clearance < deepest->clearance) deepest = &c;
    char at[32] = "";
    if (seconds) std::snprintf(at, sizeof at, ", %.2f s", *seconds);
    // Reads as "robot hand 1 — station ledges, 3.20 s (and 2 more)", with the time only when
    // given.
    std::string line = name(deepest->a) + " \u2014 " + name(deepest->b) + at;
    if (frame.contacts.size() > 1)
        line += " (and " + std::to_string(frame.contacts.size() - 1) + " more)";
    return line;
}

} // namespace kelvane::interference
