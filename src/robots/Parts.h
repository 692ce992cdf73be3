#pragma once
// What both robot models are built from: the fork hand and wafer they share, and a writer
// that sets one part's fields in the robot's own copy of the record and draws it.
#include "render/Renderer.h"
#include "robots/Dimensions.h"
#include "robots/PartSink.h"

namespace kelvane::robot_parts {

// Parts stacked on one another are lifted apart by 0.0001 a layer, so faces that touch never
// fight over depth. Formed in double so each lift is the float nearest its decimal value.
inline float layerLift(int layer) { return static_cast<float>(layer * 0.0001); }

// Draws the parts it is given (a robot's through PartSink, a station's directly).
class Parts : public PartSink {
  public:
    Parts(Renderer& renderer, DrawObj& obj) : r_(renderer), obj_(obj), body_(obj.FillColor) {}

    void push() override {
        ++depth_;
        r_.gl().pushMatrix();
    }
    void pop() override {
        if (depth_ == keptDepth_) { // the robot placed at this depth is done
            if (!skipping_) r_.gl().endKept();
            skipping_ = false;
            keptDepth_ = -1;
        }
        --depth_;
        r_.gl().popMatrix();
    }
    void turn(float degrees) override {
        if (!skipping_) r_.gl().rotatef(degrees, 0.0f, 1.0f, 0.0f);
    }
    // Parts that touch something (bits of partGroup) are drawn in kTouchingColor.
    void touching(std::uint32_t groups) { touching_ = groups; }
    void as(int arm, PartKind kind) override { red_ = (touching_ >> partGroup(arm, kind)) & 1u; }
    void bodyColour() override { obj_.FillColor = body_; }

    // Places the robot; what follows, up to the pop that matches the last push, is the robot
    // in its own coordinates, which a backend may keep: robots in the same pose and colours
    // are the same geometry wherever they stand.
    void place(const RobotRecord& robot) override {
        GlApi& gl = r_.gl();
        if (robot.Heading == 0.0f) {
            // The track runs along x: one step, the same sum the row has always been drawn with.
            gl.translatef(robot.X + robot.Axes.X, 0.0f, robot.Y);
        } else {
            gl.translatef(robot.X, 0.0f, robot.Y);
            gl.rotatef(robot.Heading, 0.0f, 1.0f, 0.0f);
            gl.translatef(robot.Axes.X, 0.0f, 0.0f);
        }
        if (keptDepth_ >= 0) return; // one robot at a time
        const KeptKey key = robotKey(robot);
        keptDepth_ = depth_;
        skipping_ = gl.drawKept(KeptPart::Robot, key);
        if (!skipping_) gl.beginKept(KeptPart::Robot, key);
    }

    void cylinder(float x, float z, float base, float radius, float height) override {
        cylinder(x, z, base, radius, height, red_ ? kTouchingColor : body_);
    }

    // An upright cylinder standing on `base` at (x, z).
    void cylinder(float x, float z, float base, float radius, float height, ColorValue color) {
        if (skipping_) return;
        obj_.PosX = x;
        obj_.PosZ = z;
        obj_.PosY = base;
        obj_.Radius = radius;
        obj_.SizeY = height;
        obj_.FillColor = color;
        r_.DrawCylinder(obj_);
    }

    // A box centred at height `centre` over (x, z), turned about the vertical by `turn`.
    void box(float x, float z, float centre, float sx, float sz, float sy, float turn) override {
        if (skipping_) return;
        obj_.PosX = x;
        obj_.PosZ = z;
        obj_.PosY = centre;
        obj_.SizeX = sx;
        obj_.SizeZ = sz;
        obj_.SizeY = sy;
        obj_.RotY = turn;
        drawn([&] { r_.DrawBox(obj_); });
    }

    // An arm link: an oblong centred over (x, z) at height `centre`, turned about its own
    // middle by `turn` (GL sense) inside its own matrix push and pop.
    void link(float x, float z, float turn, float centre, float length, float thickness,
              float radius) override {
        if (skipping_) return;
        obj_.PosX = 0.0f;
        obj_.PosZ = 0.0f;
        obj_.PosY = centre;
        obj_.SizeX = length;
        obj_.SizeY = thickness;
        obj_.Radius = radius;
        GlApi& gl = r_.gl();
        gl.pushMatrix();
        gl.translatef(x, 0.0f, z);
        gl.rotatef(turn, 0.0f, 1.0f, 0.0f);
        drawn([&] { r_.DrawOblong(obj_); });
        gl.popMatrix();
    }

    // The fork hand with its wrist on the centre line at z, underside at `base`.
    void hand(float z, float base, float turn) override {
        if (skipping_) return;
        obj_.PosX = 0.0f;
        obj_.PosZ = z;
        obj_.PosY = base;
        obj_.SizeX = kHandWidth;
        obj_.SizeZ = kHandLength;
        obj_.SizeY = kHandThickness;
        obj_.Radius = kHandRadius;
        obj_.RotY = turn;
        obj_.FillColor = red_ ? kTouchingColor : obj_.HandColor;
        r_.DrawHand(obj_);
    }

    // A wafer centred on the centre line at z, lying on `base`.
    void wafer(float z, float base) override {
        cylinder(0.0f, z, base, kWaferRadius, kWaferThickness,
                 red_ ? kTouchingColor : obj_.WaferColor);
    }

  private:
    // Everything a robot's geometry in its own coordinates is made from: not where it stands,
    // its heading or its travel along the track, which place() has applied.
    KeptKey robotKey(const RobotRecord& robot) const {
        KeptKey key;
        key.add(robot.Model).add(robot.Axes.R1).add(robot.Axes.R2).add(robot.Axes.Z);
        key.add(robot.Axes.T).add(robot.R1Wafer).add(robot.R2Wafer).add(touching_);
        key.add(obj_.Resolution).add(obj_.DrawFill).add(obj_.DrawFrame).add(obj_.FrameColor);
        key.add(obj_.Alpha).add(obj_.Orientation).add(body_).add(obj_.HandColor).add(obj_.WaferColor);
        return key;
    }

    // Draws in the touching colour when the part touches, leaving the fill as it was.
    template <typename Draw> void drawn(Draw draw) {
        if (!red_) return draw();
        const ColorValue fill = obj_.FillColor;
        obj_.FillColor = kTouchingColor;
        draw();
        obj_.FillColor = fill;
    }

    Renderer& r_;
    DrawObj& obj_;
    ColorValue body_;
    std::uint32_t touching_ = 0;
    bool red_ = false;
    int depth_ = 0;           // pushes not yet popped
    int keptDepth_ = -1;      // the depth at which the robot being drawn was placed
    bool skipping_ = false;   // the backend drew the robot from what it kept
};

} // namespace kelvane::robot_parts
