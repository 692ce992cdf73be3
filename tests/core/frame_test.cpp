/*
 * Checks the renderer's per-frame GL work against the call log kept by SceneFixture's gl. Each
 * test sets controls and calls apply() to carry them into state. It then runs InitGL,
 * SetProjection, RenderFrame or DrawFloor, and reads gl.calls, gl.primitives and op counts,
 * clearing the log between stages so that only the calls under test are read.
 */
#include "support/Scene.h"

#include <algorithm>
#include <cmath>

using namespace kelvane;
using namespace kelvane::test;

using Frame = SceneFixture;

TEST_F(Frame, InitGLSetsTheOneTimeState) {
    // With the back swatch at 0x0000FF the clear colour comes out as red 1, green 0, blue 0 and
    // alpha 0, so the swatch's lowest byte is read as red.
    controls[Swatch::Color_Back] = 0x0000FF;
    apply();
    renderer.InitGL();
    EXPECT_EQ(gl.clearColorValue(), (Rgba{1, 0, 0, 0}));
    for (GLenum cap : {GL_DEPTH_TEST, GL_LINE_SMOOTH, GL_BLEND, GL_LIGHTING})
        EXPECT_TRUE(gl.enabled(cap)) << cap;
    for (GLenum cap : {GL_COLOR_MATERIAL, GL_CULL_FACE, GL_NORMALIZE})
        EXPECT_FALSE(gl.enabled(cap)) << cap;
    EXPECT_EQ(gl.currentLineWidth(), 1.0f);
}

TEST_F(Frame, ProjectionParameters) {
    // At 673 by 304 the perspective gets a 15 degree field, an aspect of 673/304 (about 2.214), a
    // near plane of 1 and a far plane of 100.
    renderer.SetProjection(673, 304);
    ASSERT_EQ(gl.count(Op::Perspective), 1u);
    const Call& p = *std::find_if(gl.calls.begin(), gl.calls.end(),
                                  [](const Call& c) { return c.op == Op::Perspective; });
    EXPECT_EQ(p.a[0], 15.0);
    EXPECT_FLOAT_EQ(float(p.a[1]), 673.0f / 304.0f);
    EXPECT_EQ(p.a[2], 1.0);
    EXPECT_EQ(p.a[3], 100.0);

    controls[CheckBox::Ortho] = true;
    apply();
    // Cleared so that the last call checked below belongs to this second projection and not the
    // first.
    gl.clearLog();
    // An 800 by 400 view gives a half-height of 1 and a half-width of 1 times the aspect, 2, with
    // depth running from -100 to 100.
    renderer.SetProjection(800, 400);
    const Call& o = *std::find_if(gl.calls.begin(), gl.calls.end(),
                                  [](const Call& c) { return c.op == Op::Ortho; });
    EXPECT_FLOAT_EQ(float(o.a[0]), -2.0f);
    EXPECT_FLOAT_EQ(float(o.a[1]), 2.0f);
    EXPECT_EQ(o.a[2], -1.0);
    EXPECT_EQ(o.a[3], 1.0);
    EXPECT_EQ(o.a[4], -100.0);
    EXPECT_EQ(o.a[5], 100.0);
    // The model-view matrix is current afterwards.
    EXPECT_EQ(gl.calls.back().op, Op::MatrixMode);
    EXPECT_EQ(gl.calls.back().e[0], GLenum(GL_MODELVIEW));
}

TEST_F(Frame, CollapsedViewKeepsAFiniteProjection) {
    // A zero height must not divide: the viewport gets a height of 1, and every entry of the
    // projection matrix stays finite.
    renderer.SetProjection(673, 0);
    const Call& v = *std::find_if(gl.calls.begin(), gl.calls.end(),
                                  [](const Call& c) { return c.op == Op::Viewport; });
    EXPECT_EQ(v.a[3], 1.0);
    for (double m : gl.projection().m)
        EXPECT_TRUE(std::isfinite(m));
}

TEST_F(Frame, StagesInOrderWithTheStartCamera) {
    renderer.RenderFrame();
    ASSERT_TRUE(gl.errors.empty()) << gl.errors.front();
    EXPECT_EQ(gl.modelviewDepth(), 0);

    // The head of the frame: clear, identity, look-at, zoom, two turns, lights, shift.
    std::vector<Op> head;
    // Lighting calls are interleaved with the camera steps, so Light, Enable and Disable are
    // skipped, and collection stops at the floor's first PushMatrix.
    for (const Call& c : gl.calls) {
        if (c.op == Op::PushMatrix) break; // the floor begins
        if (c.op != Op::Light && c.op != Op::Enable && c.op != Op::Disable) head.push_back(c.op);
    }
    const std::vector<Op> expected = {Op::Clear,  Op::LoadIdentity, Op::LookAt,    Op::Translate,
                                      Op::Rotate, Op::Rotate,       Op::Translate, Op::LineWidth};
    EXPECT_EQ(head, expected);
    // Direct indexing works because no lighting call comes before index 6: 0 is Clear, 2 LookAt, 3
    // the zoom, and 4 and 5 the turns.
    EXPECT_EQ(gl.calls[0].e[0], GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    // The start camera looks from (0, 0, 3) at the origin with +y up. The zoom moves -2.5 along z,
    // and the turns of 15 and -30 degrees are compared as widened floats.
    EXPECT_EQ(gl.calls[2].a, (std::array<double, 9>{0, 0, 3, 0, 0, 0, 0, 1, 0}));
    EXPECT_FLOAT_EQ(float(gl.calls[3].a[2]), -2.5f);
    EXPECT_EQ(gl.calls[4].a[0], double(15.0f));
    EXPECT_EQ(gl.calls[5].a[0], double(-30.0f));
    EXPECT_EQ(gl.calls.back().op, Op::Flush);

    // Lights come after the turns and before the shift: loaded between calls 5 and the shift.
    const auto firstLight = std::find_if(gl.calls.begin(), gl.calls.end(),
                                         [](const Call& c) { return c.op == Op::Light; });
    // Starting at index 6 skips the zoom translate at index 3, so this finds the shift.
    const auto shift = std::find_if(gl.calls.begin() + 6, gl.calls.end(),
                                    [](const Call& c) { return c.op == Op::Translate; });
    EXPECT_LT(firstLight, shift);
    EXPECT_FLOAT_EQ(float(shift->a[1]), -0.2f) << "the settings' z shift goes to GL y";
}

TEST_F(Frame, FloorOf961CheckeredTiles) {
    renderer.RenderFrame();
    std::vector<const Primitive*> tiles;
    for (const auto& p : gl.primitives)
        if (p.mode == GL_QUADS && p.vertices.size() == 4 && p.vertices[0].local.y == 0.0 &&
            std::abs(p.vertices[1].local.x - p.vertices[0].local.x - 0.5) < 1e-6)
            tiles.push_back(&p);
    ASSERT_EQ(tiles.size(), 961u);

    // In scene coordinates (before the camera): undo the camera by drawing the floor alone.
    gl.clearLog();
    // With identity loaded, each recorded world coordinate is the scene's own coordinate.
    gl.loadIdentity();
    renderer.DrawFloor(BuildScene(state));
    ASSERT_EQ(gl.primitives.size(), 961u);
    EXPECT_EQ(countMode(gl, GL_LINE_LOOP), 0u) << "the floor has no frame lines";
    const auto centreOf = [](const Primitive& p) {
        Vec3 c;
        for (const auto& v : p.vertices)
            c.x += v.world.x / 4, c.y += v.world.y / 4, c.z += v.world.z / 4;
        return c;
    };
    const Rgba white{248 / 255.f, 248 / 255.f, 248 / 255.f, 1.0f};
    const Rgba blue{192 / 255.f, 192 / 255.f, 1.0f, 1.0f};
    struct Case {
        int i, j;
        Vec3 centre;
        Rgba colour;
    };
    // Tiles are 0.5 wide, with index i*31 + j, i along x and j along z. Tile (0, 0) is centred at
    // -7.5, (15, 16) at z 0.5 and (1, 0) at x -7. An even i + j is white and an odd one is blue.
    for (const Case& c : {Case{0, 0, {-7.5, 0, -7.5}, white}, Case{15, 15, {0, 0, 0}, white},
                          Case{15, 16, {0, 0, 0.5}, blue}, Case{1, 0, {-7, 0, -7.5}, blue},
                          Case{30, 30, {7.5, 0, 7.5}, white}}) {
        const Primitive& p = gl.primitives[c.i * 31 + c.j];
        expectNear(centreOf(p), c.centre);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(p.vertices[0].material[k], c.colour[k]);
    }
}

TEST_F(Frame, FloorSwitches) {
    struct Case {
        bool floor, fill, frame;
        std::size_t quads;
    };
    for (const Case c : {Case{false, true, true, 0}, Case{true, false, true, 0}}) {
        controls[CheckBox::DrawFloor] = c.floor;
        controls[CheckBox::DrawFill] = c.fill;
        controls[CheckBox::DrawFrame] = c.frame;
        apply();
        gl.clearLog();
        gl.loadIdentity();
        // DrawFloor runs only with the floor on. The second case shows that turning fill off
        // leaves no vertex even with the frame on.
        if (state.DrawFloor) renderer.DrawFloor(BuildScene(state));
        EXPECT_EQ(gl.count(Op::Vertex), 0u);
    }
}

TEST_F(Frame, OrthographicZoomScalesAfterTheTurns) {
    controls[CheckBox::Ortho] = true;
    controls[TrackBar::Zoom] = 50;
    apply();
    renderer.RenderFrame();
    const std::vector<Op> all = gl.ops();
    // In orthographic mode no zoom translate follows the look-at. The two turns come first, and a
    // Zoom of 50 becomes a uniform Scale of 0.5.
    std::vector<Op> head(all.begin(), all.begin() + 6);
    EXPECT_EQ(head, (std::vector<Op>{Op::Clear, Op::LoadIdentity, Op::LookAt, Op::Rotate,
                                     Op::Rotate, Op::Scale}));
    EXPECT_FLOAT_EQ(float(gl.calls[5].a[0]), 0.5f);
}
