/*
 * Turns a layout's equipment into the frame's Scene. Each robot gets its place and heading; the
 * selected robot follows the panel's settings and the others their held axes. Each station gets
 * its current wafers. Both vectors are resized in place, so their storage is reused from frame to
 * frame.
 */
#include "scene/Scene.h"

namespace kelvane {
namespace {

// Converts a held bar position to axis units by multiplying it by the bar's scale in long double.
float scaled(TrackBar bar, int position) {
    // As the panel's bars feed the settings, so a robot looks the same selected or not.
    return static_cast<float>(static_cast<long double>(position) * controlInfo(bar).scale);
}

RobotModel model(layout::RobotModel m) {
    switch (m) {
    case layout::RobotModel::DualScara: return RobotModel::DualArmScara;
    case layout::RobotModel::FrogLeg: return RobotModel::FrogLeg;
    // Every other layout model is drawn as a single-arm SCARA.
    default: return RobotModel::SingleArmScara;
    }
}

} // namespace

void BuildLayoutScene(const ViewState& s, const layout::Equipment& equipment, Scene& scene) {
    scene.Style = {s.DrawFill, s.DrawFrame, s.FrameColor, s.Resolution, s.Trans};
    scene.Floor = s.DrawFloor;
    const layout::Layout& l = equipment.layout();
    scene.Robots.resize(l.robots.size());
    for (std::size_t i = 0; i < l.robots.size(); ++i) {
        const layout::Robot& from = l.robots[i];
        RobotRecord& r = scene.Robots[i];
        r.Model = model(from.model);
        r.X = from.x;
        r.Y = from.y;
        r.Heading = from.heading;
        // Only the robot whose index equals equipment.selected() follows the panel; when nothing
        // matches, for example with a negative selection, every robot uses its held axes.
        if (static_cast<int>(i) == equipment.selected()) {
            r.Axes = sharedAxes(s);
            r.R1Wafer = s.R1Wafer;
            r.R2Wafer = s.R2Wafer;
        } else {
            const layout::Axes& a = equipment.held(static_cast<int>(i));
            r.Axes = {scaled(TrackBar::RBT_R1Axis, a.R1), scaled(TrackBar::RBT_R2Axis, a.R2),
                      scaled(TrackBar::RBT_ZAxis, a.Z), scaled(TrackBar::RBT_TAxis, a.T),
                      scaled(TrackBar::RBT_XAxis, a.X)};
            r.R1Wafer = a.wafer1;
            r.R2Wafer = a.wafer2;
        }
        r.BodyColor = s.BodyColor;
        r.HandColor = s.HandColor;
        r.WaferColor = s.WaferColor;
    }
    scene.Stations.resize(l.stations.size());
    for (std::size_t i = 0; i < l.stations.size(); ++i) {
        StationRecord& st = scene.Stations[i];
        st.Station = l.stations[i];
        st.Station.wafers = equipment.wafers(static_cast<int>(i));
        // All stations take the settings' ChamberColor, while all robots take BodyColor and
        // HandColor.
        st.BodyColor = s.ChamberColor;
        st.WaferColor = s.WaferColor;
    }
    scene.Label = s.Text;
}

} // namespace kelvane
