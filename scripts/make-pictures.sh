#!/usr/bin/env bash
# Draws the user guide's pictures (docs/) and the desktop icon (share/icons/) with
# kelvane-snapshot, which needs no display; the one picture of the whole window with its
# control panel is taken on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build=${KELVANE_BUILD_DIR:-build/pictures}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_BENCH=ON >/dev/null
cmake --build "$build" --target kelvane-snapshot window_shot
snap=$build/kelvane-snapshot
half=(--size 340x152)
close=(Tkb_Zoom=-40 Tkb_X_Angle=250 Tkb_Z_Shift=-8 Chk_DrawText=0) # the robots up close

mkdir -p docs
"$snap" -o docs/viewer.png
"$snap" -o docs/arms.png "${half[@]}" "${close[@]}" Tkb_RBT_R1Axis=100 Chk_RBT_R1_Wafer=1 Tkb_RBT_R2Axis=100 Chk_RBT_R2_Wafer=1
"$snap" -o docs/grid.png "${half[@]}" Chk_RBT_MultiDraw=1 Chk_RBT_DualArm=1 Tkb_RBT_R1Axis=60 Tkb_RBT_TAxis=300
"$snap" -o docs/label.png "${half[@]}" Cmb_TextDir=Y Tkb_Z_Angle=-600 'Edt_TextData=Kelvane'
"$snap" -o docs/frames.png "${half[@]}" Chk_DrawFill=0 Chk_Light1=0 Chk_Light2=0 \
  'Shp_Color_Back=#203040' 'Shp_Color_Frame=#E0E0E0' Tkb_X_Angle=300

# The example layouts, a little steeper to look into the stations.
"$snap" -o docs/layout-cluster.png "${half[@]}" --layout share/examples/cluster.yaml \
  Tkb_X_Angle=300 Chk_DrawText=0 TM.T=330 TM.R1=1 TM.wafer1=true
"$snap" -o docs/layout-front-end.png "${half[@]}" --layout share/examples/front-end.yaml \
  Tkb_X_Angle=300 Chk_DrawText=0 EFEM.X=-0.4 EFEM.R1=1

# Four moments of the robot test: arm out, wafer carried back, travel and turn, arm out again.
cycle=$(mktemp -d)
runtime=$(mktemp -d) # Qt's private runtime folder for the window picture below
trap 'rm -rf "$cycle" "$runtime"' EXIT
"$snap" --sequence "$cycle" "${half[@]}" "${close[@]}" Tkb_X_Shift=-20 Chk_RBT_Test_Rotate=0
for tick in 10 26 38 54; do cp "$cycle/frame-$tick.png" "docs/test-$tick.png"; done

# The pick-and-place example as an animated picture for the guide.
"$snap" --quiet --script share/examples/pick-and-place.yaml --video docs/pick-and-place.gif "${half[@]}"

# The window as it looks with the control panel unfolded.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime}
xvfb-run -a -s '-screen 0 1280x1024x24' "$build/bench/window_shot" docs/window.png --unfold

mkdir -p share/icons
"$snap" -o share/icons/kelvane.png --size 256x256 Chk_DrawText=0 Tkb_Zoom=-160 \
  Tkb_X_Angle=400 Tkb_Z_Angle=-550 Tkb_X_Shift=-8 Tkb_Y_Shift=5 Tkb_Z_Shift=-6 \
  Tkb_RBT_R1Axis=100 Tkb_RBT_R2Axis=60 Chk_RBT_R1_Wafer=1 Chk_RBT_R2_Wafer=1
echo "Pictures written to docs/ and share/icons/."
