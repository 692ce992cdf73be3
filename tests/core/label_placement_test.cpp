#include "support/Scene.h"

#include <string>
#include <vector>

using namespace kelvane;
using namespace kelvane::test;

namespace {

struct Label : SceneFixture {
    // The label's strokes in one whole frame. A frame with the label and one without differ
    // by exactly the label, which comes before everything else when locked and after
    // everything else when free.
    std::vector<Primitive> labelInFrame() {
        const bool draw = state.Text.Draw;
        state.Text.Draw = false;
        gl.clearLog();
        renderer.RenderFrame();
        const std::size_t without = gl.primitives.size();
        state.Text.Draw = draw;
        gl.clearLog();
        renderer.RenderFrame();
        EXPECT_TRUE(gl.errors.empty());
        EXPECT_EQ(gl.modelviewDepth(), 0);
        if (gl.primitives.size() < without) {
            ADD_FAILURE() << "the label removed primitives";
            return {};
        }
        const std::size_t n = gl.primitives.size() - without;
        if (state.Text.Lock) return {gl.primitives.begin(), gl.primitives.begin() + n};
        return {gl.primitives.end() - n, gl.primitives.end()};
    }
};

void expectSamePicture(const std::vector<Primitive>& got, const std::vector<Primitive>& want,
                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].vertices.size(), want[i].vertices.size()) << what;
        for (std::size_t v = 0; v < got[i].vertices.size(); ++v) {
            SCOPED_TRACE(what + ", stroke " + std::to_string(i));
            expectNear(got[i].vertices[v].world, want[i].vertices[v].world, 1e-5);
        }
    }
}

} // namespace

// Locked, the label stands unturned in front of the camera: in eye space it is the label's
// own layout moved back by the camera distance and the zoom.
TEST_F(Label, LockedLabelStandsInTheCameraFrame) {
    state.Text.Lock = true;
    const std::vector<Primitive> label = labelInFrame();
    ASSERT_EQ(label.size(), 36u) << "the strokes of \"Robot Test\"";
    for (const Primitive& p : label)
        for (const RecordedVertex& v : p.vertices)
            expectNear(v.world, {v.local.x, v.local.y, v.local.z - 3.0 + state.Zoom});
    expectNear(label[0].vertices[0].local, {-0.7, 0.5, 0.0});
}

// Turning or shifting the view leaves a locked label's picture as it was.
TEST_F(Label, LockedLabelIgnoresTurnsAndShift) {
    state.Text.Lock = true;
    struct Case {
        float xAngle, zAngle, xShift, yShift, zShift;
    };
    const Case cases[] = {
        {40, -30, 0, 0, 0},     {15, 120, 0, 0, 0},     {-90, -180, 0, 0, 0},
        {15, -30, 1, -2, 0.5f}, {73, 179, -10, 10, 10},
    };
    for (bool ortho : {false, true}) {
        state.Ortho = ortho;
        state.Zoom = ortho ? 1.5f : -2.5f;
        state.XAngle = 0, state.ZAngle = 0;
        state.XShift = state.YShift = state.ZShift = 0;
        const std::vector<Primitive> base = labelInFrame();
        ASSERT_FALSE(base.empty());
        for (const Case& c : cases) {
            state.XAngle = c.xAngle, state.ZAngle = c.zAngle;
            state.XShift = c.xShift, state.YShift = c.yShift, state.ZShift = c.zShift;
            expectSamePicture(labelInFrame(), base,
                              std::string(ortho ? "ortho" : "perspective") + " turn " +
                                  std::to_string(c.xAngle) + "/" + std::to_string(c.zAngle));
        }
    }
}

// A locked label follows the zoom: nearer in perspective, scaled about the centre in
// orthographic projection.
TEST_F(Label, LockedLabelFollowsTheZoom) {
    state.Text.Lock = true;
    state.XAngle = 33, state.ZAngle = -71;

    state.Zoom = -2.5f;
    const std::vector<Primitive> far = labelInFrame();
    state.Zoom = 0.5f;
    const std::vector<Primitive> near = labelInFrame();
    ASSERT_EQ(far.size(), near.size());
    ASSERT_FALSE(far.empty());
    for (std::size_t i = 0; i < far.size(); ++i)
        for (std::size_t v = 0; v < far[i].vertices.size(); ++v) {
            const Vec3& a = far[i].vertices[v].world;
            expectNear(near[i].vertices[v].world, {a.x, a.y, a.z + 3.0});
        }

    state.Ortho = true;
    state.Zoom = 1.0f;
    const std::vector<Primitive> small = labelInFrame();
    state.Zoom = 2.5f;
    const std::vector<Primitive> large = labelInFrame();
    ASSERT_EQ(small.size(), large.size());
    for (std::size_t i = 0; i < small.size(); ++i)
        for (std::size_t v = 0; v < small[i].vertices.size(); ++v) {
            const Vec3& a = small[i].vertices[v].world;
            expectNear(large[i].vertices[v].world, {a.x * 2.5, a.y * 2.5, (a.z + 3) * 2.5 - 3});
        }
}

// Free, the label stands in the scene: after the camera, the turns and the shift.
TEST_F(Label, FreeLabelTurnsAndMovesWithTheScene) {
    state.XAngle = 20, state.ZAngle = -30;
    state.XShift = 1.0f, state.YShift = -0.5f, state.ZShift = 0.2f;
    const std::vector<Primitive> label = labelInFrame();
    ASSERT_EQ(label.size(), 36u);
    const Mat4 scene = Mat4::translation(0, 0, -3) * Mat4::translation(0, 0, state.Zoom) *
                       Mat4::rotation(state.XAngle, 1, 0, 0) *
                       Mat4::rotation(state.ZAngle, 0, 1, 0) *
                       Mat4::translation(state.XShift, state.ZShift, state.YShift);
    for (const Primitive& p : label)
        for (const RecordedVertex& v : p.vertices)
            expectNear(v.world, scene.transformPoint(v.local));
    expectNear(label[0].vertices[0].local, {-0.7, 0.5, 0.0});
}

// The label is drawn at most once, only when asked, and an empty or hidden label touches
// neither GL nor the matrix.
TEST_F(Label, DrawnOnlyWhenAsked) {
    struct Case {
        bool draw, lock;
        std::string data;
        bool locked, free;
    };
    const Case cases[] = {
        {true, false, "Robot Test", false, true},
        {true, true, "Robot Test", true, false},
        {false, false, "Robot Test", false, false},
        {false, true, "Robot Test", false, false},
        {true, true, "", false, false},
        {true, false, "", false, false},
    };
    for (const Case& c : cases) {
        state.Text.Draw = c.draw;
        state.Text.Lock = c.lock;
        state.Text.Data = c.data;
        const std::string what = std::string("draw ") + (c.draw ? "on" : "off") + ", lock " +
                                 (c.lock ? "on" : "off") + ", '" + c.data + "'";
        gl.loadIdentity();
        gl.rotated(20.0, 1.0, 0.0, 0.0);
        gl.rotated(-30.0, 0.0, 1.0, 0.0);
        const Mat4 before = gl.modelview();

        gl.clearLog();
        renderer.DrawLockedLabel(BuildScene(state));
        EXPECT_EQ(gl.count(Op::Begin) > 0, c.locked) << what;
        if (!c.locked) {
            EXPECT_TRUE(gl.calls.empty()) << what;
        }
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(gl.modelview().m[k], before.m[k], 1e-12) << what;

        const Mat4 beforeFree = gl.modelview();
        gl.clearLog();
        renderer.DrawFreeLabel(BuildScene(state));
        EXPECT_EQ(gl.count(Op::Begin) > 0, c.free) << what;
        if (!c.free) {
            EXPECT_TRUE(gl.calls.empty()) << what;
        }
        EXPECT_EQ(gl.modelview().m, beforeFree.m) << what;
    }
}
