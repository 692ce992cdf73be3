#pragma once
// A small fixture: the start settings, a recorder and a renderer over them.
#include "render/Renderer.h"
#include "state/Controls.h"
#include "support/RecorderGl.h"

#include <gtest/gtest.h>

namespace kelvane::test {

struct SceneFixture : ::testing::Test {
    ControlValues controls = ControlValues::defaults();
    ViewState state;
    RecorderGl gl;
    Renderer renderer{gl, state};

    SceneFixture() { ReadControls(controls, state); }
    void apply() { ReadControls(controls, state); }
};

// Expect two points to match within tol.
inline void expectNear(const Vec3& actual, const Vec3& expected, double tol = 1e-5) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A record standing at (1, 0.5, 2), filled in red and framed in green, opaque.
inline DrawObj shapeRecord() {
    DrawObj o;
    o.PosX = 1.0f;
    o.PosZ = 2.0f;
    o.PosY = 0.5f;
    o.DrawFill = true;
    o.DrawFrame = true;
    o.FillColor = 0x0000FF;
    o.FrameColor = 0x00FF00;
    o.Alpha = 1.0f;
    return o;
}

inline std::size_t countMode(const RecorderGl& gl, GLenum mode) {
    std::size_t n = 0;
    for (const auto& p : gl.primitives)
        n += p.mode == mode;
    return n;
}

} // namespace kelvane::test
