#pragma once
// Telling scenes for the real-pixel tests, as settings of the snapshot tool (control names
// and values, as on its command line).
#include <ostream>
#include <string>
#include <vector>

namespace kelvane::test {

struct SnapshotScene {
    const char* name;
    std::vector<std::string> settings;
};

inline void PrintTo(const SnapshotScene& s, std::ostream* os) { *os << s.name; }

inline const std::vector<SnapshotScene>& snapshotScenes() {
    static const std::vector<SnapshotScene> scenes = {
        {"start_row", {}},
        {"arms_wafers",
         {"Tkb_RBT_R1Axis=100", "Chk_RBT_R1_Wafer=1", "Chk_RBT_R2_Wafer=1", "Tkb_RBT_R2Axis=100"}},
        {"multi_draw",
         {"Chk_RBT_MultiDraw=1", "Chk_RBT_DualArm=1", "Tkb_RBT_R1Axis=60", "Tkb_RBT_TAxis=300"}},
        {"label_y", {"Cmb_TextDir=Y", "Tkb_Z_Angle=-600", "Edt_TextData=Kelvane 0.0"}},
        {"label_z", {"Cmb_TextDir=Z", "Tkb_X_Angle=600"}},
        {"label_locked", {"Chk_TextDir_Lock=1", "Tkb_Z_Angle=450", "Cmb_TextSize=M"}},
        {"floor_off", {"Chk_DrawFloor=0", "Tkb_X_Angle=300"}},
        // The orthographic projection, with its own zoom range, over the robot grid.
        {"ortho_grid",
         {"Chk_Ortho=1", "Tkb_Zoom=250", "Chk_RBT_MultiDraw=1", "Chk_RBT_DualArm=1",
          "Tkb_RBT_R1Axis=60"}},
        {"frames_unlit",
         {"Chk_DrawFill=0", "Chk_Light1=0", "Chk_Light2=0", "Shp_Color_Back=#203040",
          "Shp_Color_Frame=#E0E0E0", "Tkb_X_Angle=300"}},
    };
    return scenes;
}

} // namespace kelvane::test
