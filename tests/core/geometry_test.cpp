/*
 * Checks the plane helpers PolarToXY and Rotate2D by their numbers. It then draws box and plane
 * records through the renderer and inspects the recorded primitives: their modes, order, normals,
 * world corners, frame offsets and colours, and that the model-view stack ends balanced.
 */
#include "support/Scene.h"

#include <cmath>

using namespace kelvane;
using namespace kelvane::test;

TEST(PlaneGeometry, PolarAndRotate) {
    float p, q;
    // PolarToXY writes the radius times the cosine and sine of the angle, in degrees, into its
    // first two arguments. 90 gives (0, 1), 450 wraps to the same direction, and -90 gives q = -1.
    PolarToXY(p, q, 1.0f, 90.0f);
    EXPECT_LT(std::fabs(p), 1e-16);
    EXPECT_EQ(q, 1.0f);
    PolarToXY(p, q, 2.0f, 450.0f); // any size of angle
    EXPECT_NEAR(p, 0.0f, 1e-6);
    EXPECT_NEAR(q, 2.0f, 1e-6);
    PolarToXY(p, q, 1.0f, -90.0f);
    EXPECT_NEAR(q, -1.0f, 1e-7);

    // Rotate2D turns the point in its last two arguments counterclockwise by the angle: (1, 0)
    // goes to (0, 1), and (0, 1) goes to (-1, 0).
    Rotate2D(p, q, 90.0f, 1.0f, 0.0f);
    EXPECT_NEAR(p, 0.0f, 1e-7);
    EXPECT_NEAR(q, 1.0f, 1e-7);
    Rotate2D(p, q, 90.0f, 0.0f, 1.0f);
    EXPECT_NEAR(p, -1.0f, 1e-7);
    EXPECT_NEAR(q, 0.0f, 1e-7);
}

using Primitives = SceneFixture;

namespace {
// A shapeRecord resized to 0.2 along x, 0.1 in height and 0.05 along z. The expectations below
// place it centred on x 1 and z 2, spanning heights 0.45 to 0.55.
DrawObj boxRecord() {
    DrawObj o = shapeRecord();
    o.SizeX = 0.2f;
    o.SizeZ = 0.05f;
    o.SizeY = 0.1f;
    return o;
}
} // namespace

TEST_F(Primitives, BoxFacesThenOffsetFrameLoops) {
    renderer.DrawBox(boxRecord());
    ASSERT_TRUE(gl.errors.empty());
    EXPECT_EQ(gl.modelviewDepth(), 0);
    // Six filled quads come first, then four line loops, with one Material call before each group.
    ASSERT_EQ(gl.primitives.size(), 10u);
    for (int f = 0; f < 6; ++f) {
        const Primitive& p = gl.primitives[f];
        EXPECT_EQ(p.mode, GLenum(GL_QUADS));
        ASSERT_EQ(p.vertices.size(), 4u);
        EXPECT_EQ(p.vertices[0].material, (Rgba{1, 0, 0, 1})) << "faces in the fill colour";
    }
    // Face normals in order: top, bottom, back, front, left, right.
    const Vec3 normals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 0; f < 6; ++f)
        expectNear(gl.primitives[f].vertices[0].normal, normals[f]);
    // Top face in world: centred on (1, 2), top at 0.55.
    expectNear(gl.primitives[0].vertices[0].world, {0.9, 0.55, 2.025});
    expectNear(gl.primitives[0].vertices[2].world, {1.1, 0.55, 1.975});
    // Frame loops: top 0.001 above, bottom 0.001 below, left and right 0.001 outside.
    for (int l = 6; l < 10; ++l) {
        EXPECT_EQ(gl.primitives[l].mode, GLenum(GL_LINE_LOOP));
        EXPECT_EQ(gl.primitives[l].vertices[0].material, (Rgba{0, 1, 0, 1}));
    }
    for (const auto& v : gl.primitives[6].vertices)
        EXPECT_NEAR(v.world.y, 0.551, 1e-6);
    for (const auto& v : gl.primitives[7].vertices)
        EXPECT_NEAR(v.world.y, 0.449, 1e-6);
    for (const auto& v : gl.primitives[8].vertices)
        EXPECT_NEAR(v.world.x, 0.899, 1e-6);
    for (const auto& v : gl.primitives[9].vertices)
        EXPECT_NEAR(v.world.x, 1.101, 1e-6);
    EXPECT_EQ(gl.count(Op::Material), 2u) << "one colour before the faces, one before the lines";
}

// A quarter turn about y swaps the extents, giving 0.05 along x and 0.2 along z.
TEST_F(Primitives, BoxTurnedByRotYRunsAlongZ) {
    DrawObj o = boxRecord();
    o.RotY = 90.0f;
    renderer.DrawBox(o);
    double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
    for (int f = 0; f < 6; ++f)
        for (const auto& v : gl.primitives[f].vertices) {
            minX = std::min(minX, v.world.x), maxX = std::max(maxX, v.world.x);
            minZ = std::min(minZ, v.world.z), maxZ = std::max(maxZ, v.world.z);
        }
    EXPECT_NEAR(maxX - minX, 0.05, 1e-6);
    EXPECT_NEAR(maxZ - minZ, 0.2, 1e-6);
}

TEST_F(Primitives, FlatBoxAndNothingToDraw) {
    DrawObj o = boxRecord();
    o.SizeY = 0.0f;
    renderer.DrawBox(o);
    expectNear(gl.primitives[0].vertices[0].world, {0.9, 0.5, 2.025});
    expectNear(gl.primitives[1].vertices[0].world, {0.9, 0.5, 1.975});
    EXPECT_NEAR(gl.primitives[6].vertices[0].world.y, 0.501, 1e-6);
    EXPECT_NEAR(gl.primitives[7].vertices[0].world.y, 0.499, 1e-6);

    // Neither fill nor frame: no vertex, but the matrix is still pushed, moved and popped.
    using Draw = void (*)(Renderer&, const DrawObj&);
    const Draw box = [](Renderer& r, const DrawObj& d) { r.DrawBox(d); };
    const Draw plane = [](Renderer& r, const DrawObj& d) { r.DrawPlane(d); };
    for (const Draw draw : {box, plane}) {
        gl.clearLog();
        o.DrawFill = o.DrawFrame = false;
        draw(renderer, o);
        EXPECT_EQ(gl.count(Op::Vertex), 0u);
        EXPECT_EQ(gl.count(Op::PushMatrix), 1u);
        EXPECT_EQ(gl.count(Op::PopMatrix), 1u);
        // Only one Translate is made, the move to the record's position, between a balanced push
        // and pop.
        EXPECT_EQ(gl.count(Op::Translate), 1u);
        EXPECT_EQ(gl.modelviewDepth(), 0);
    }
}

// A 0.5 by 0.5 plane at height 0.25, centred on (1, 2). The quad and its loop share the same four
// corners, with no offset, and both face +y.
TEST_F(Primitives, PlaneQuadThenLoopInItsOwnPlane) {
    DrawObj o = boxRecord();
    o.PosY = 0.25f;
    o.SizeX = 0.5f;
    o.SizeZ = 0.5f;
    renderer.DrawPlane(o);
    ASSERT_EQ(gl.primitives.size(), 2u);
    EXPECT_EQ(gl.primitives[0].mode, GLenum(GL_QUADS));
    EXPECT_EQ(gl.primitives[1].mode, GLenum(GL_LINE_LOOP));
    const Vec3 corners[4] = {
        {0.75, 0.25, 1.75}, {1.25, 0.25, 1.75}, {1.25, 0.25, 2.25}, {0.75, 0.25, 2.25}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k) {
            expectNear(gl.primitives[p].vertices[k].world, corners[k]);
            expectNear(gl.primitives[p].vertices[k].normal, {0, 1, 0});
        }
}

TEST_F(Primitives, RecordIsACopy) {
    const DrawObj o = boxRecord();
    renderer.DrawBox(o);
    const auto first = gl.primitives;
    gl.clearLog();
    renderer.DrawBox(o);
    ASSERT_EQ(first.size(), gl.primitives.size());
    // With zero tolerance, a second draw of the same record must give exactly the same vertices as
    // the first.
    expectNear(gl.primitives[3].vertices[1].world, first[3].vertices[1].world, 0);
}
