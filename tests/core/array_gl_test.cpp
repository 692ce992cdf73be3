// The web edition's GL interface without a browser: what it gathers from immediate mode must
// be what fixed-function GL would draw.
#include "render/ArrayGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace kelvane;

namespace {

// Keeps the last frame handed over at flush.
class Gathered final : public ArrayGl {
  public:
    ArrayFrame last;

  protected:
    void submit(const ArrayFrame& frame) override { last = frame; }
};

std::size_t drawCount(const ArrayFrame& f) {
    std::size_t n = 0;
    for (const ArrayCommand& c : f.commands)
        n += c.kind != ArrayCommand::Kind::Clear && c.count > 0;
    return n;
}

// A view 100 pixels square through a 60-degree perspective, from 1 to 100 ahead.
void squareView(ArrayGl& gl) {
    gl.viewport(0, 0, 100, 100);
    gl.matrixMode(GL_PROJECTION);
    gl.perspective(60.0, 1.0, 1.0, 100.0);
    gl.matrixMode(GL_MODELVIEW);
}

// Lighting on: light 1 a lamp at (0, 0, 4), straight in front of a vertex at the origin;
// light 2 from `way`, with ambient 0.25 and diffuse 1; a material of diffuse 0.5 red.
void twoLights(ArrayGl& gl, const float* way) {
    gl.enable(GL_LIGHTING);
    gl.enable(GL_LIGHT0);
    gl.enable(GL_LIGHT1);
    const float lamp[4] = {0.0f, 0.0f, 4.0f, 1.0f};
    const float dim[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gl.lightfv(GL_LIGHT0, GL_POSITION, lamp);
    gl.lightfv(GL_LIGHT1, GL_POSITION, way);
    gl.lightfv(GL_LIGHT1, GL_AMBIENT, dim);
    gl.lightfv(GL_LIGHT1, GL_DIFFUSE, white);
    const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    gl.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
}

// Asks for a kept robot as frames do until it is drawn from what was kept: asked twice, it is
// kept at the second; `draw` gives its geometry.
template <class Draw> void keepRobot(ArrayGl& gl, const KeptKey& key, Draw draw) {
    for (int i = 0; i < 2; ++i) {
        if (gl.drawKept(KeptPart::Robot, key)) return;
        gl.beginKept(KeptPart::Robot, key);
        draw();
        gl.endKept();
    }
}

} // namespace

TEST(ArrayGl, VerticesCarryEyePositionsNormalsAndTheMaterialSetInsideBegin) {
    Gathered gl;
    gl.enable(GL_LIGHTING);
    gl.translatef(1.0f, 2.0f, 3.0f);
    gl.scalef(2.0f, 1.0f, 1.0f);
    gl.normal3f(1.0f, 1.0f, 0.0f);
    gl.begin(GL_TRIANGLES);
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    gl.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red); // as the stroke font does
    gl.vertex3f(1.0f, 0.0f, 0.0f);
    gl.vertex3f(0.0f, 1.0f, 0.0f);
    gl.vertex3f(0.0f, 0.0f, 1.0f);
    gl.end();
    gl.flush();

    ASSERT_EQ(gl.last.geometry.vertices.size(), 3u);
    ASSERT_EQ(gl.last.geometry.normals.size(), 3u); // lit by the shader: one a vertex
    const ArrayVertex& v = gl.last.geometry.vertices[0];
    EXPECT_FLOAT_EQ(v.eye[0], 3.0f);
    EXPECT_FLOAT_EQ(v.eye[1], 2.0f);
    EXPECT_FLOAT_EQ(v.eye[2], 3.0f);
    // The inverse transpose of the scale, and no normalising: GL_NORMALIZE is off.
    const ArrayNormal& n = gl.last.geometry.normals[0];
    EXPECT_FLOAT_EQ(n[0], 0.5f);
    EXPECT_FLOAT_EQ(n[1], 1.0f);
    EXPECT_FLOAT_EQ(n[2], 0.0f);
    EXPECT_EQ(v.color[0], 255);
    EXPECT_EQ(v.color[3], 128);
}

TEST(ArrayGl, EveryFaceModeBecomesIndexedTrianglesOverItsCornersGivenOnce) {
    const struct {
        GLenum mode;
        int vertices;
        std::vector<int> triangles; // corners, three a triangle
    } cases[] = {
        {GL_TRIANGLES, 6, {0, 1, 2, 3, 4, 5}},
        {GL_TRIANGLE_STRIP, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {GL_TRIANGLE_FAN, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {GL_POLYGON, 6, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        // Along the diagonal Mesa uses.
        {GL_QUADS, 8, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},
        {GL_QUAD_STRIP, 6, {2, 0, 3, 0, 1, 3, 4, 2, 5, 2, 3, 5}},
        {GL_QUADS, 7, {0, 1, 3, 1, 2, 3}}, // an incomplete quad is dropped, as GL does
    };
    for (const auto& c : cases) {
        Gathered gl;
        gl.begin(c.mode);
        for (int i = 0; i < c.vertices; ++i)
            gl.vertex3f(static_cast<float>(i), 0.0f, 0.0f);
        gl.end();
        gl.flush();
        const ArrayGeometry& g = gl.last.geometry;
        ASSERT_EQ(g.vertices.size(), static_cast<std::size_t>(c.vertices)) << "mode " << c.mode;
        std::vector<int> corners;
        for (const std::uint16_t i : g.indices)
            corners.push_back(static_cast<int>(g.vertices[i].eye[0]));
        EXPECT_EQ(corners, c.triangles) << "mode " << c.mode;
    }
}

TEST(ArrayGl, IndicesOfADrawStayWithinSixteenBits) {
    Gathered gl;
    constexpr int quads = 20000; // 80,000 corners under one state
    for (int q = 0; q < quads; ++q) {
        gl.begin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
            gl.vertex3f(static_cast<float>(4 * q + i), 0.0f, 0.0f);
        gl.end();
    }
    gl.flush();
    const ArrayGeometry& g = gl.last.geometry;
    ASSERT_EQ(g.vertices.size(), 4u * quads);
    EXPECT_EQ(drawCount(gl.last), 2u);
    std::size_t indices = 0;
    for (const ArrayCommand& c : gl.last.commands) {
        if (c.kind == ArrayCommand::Kind::Clear) continue;
        indices += c.count;
        // Each index names, from its draw's base, the corner it was given for.
        const std::size_t q = c.first / 6;
        EXPECT_EQ(g.vertices[c.base + g.indices[c.first]].eye[0], static_cast<float>(4 * q));
        EXPECT_EQ(g.vertices[c.base + g.indices[c.first + c.count - 1]].eye[0],
                  static_cast<float>(4 * (q + c.count / 6) - 1));
    }
    EXPECT_EQ(indices, 6u * quads);
}

TEST(ArrayGl, WideAndSmoothLinesAreTrianglesOfCornersForTheShader) {
    Gathered gl;
    gl.viewport(0, 0, 200, 100);
    gl.matrixMode(GL_PROJECTION);
    gl.ortho(0, 200, 0, 100, -1, 1); // one unit a pixel
    gl.matrixMode(GL_MODELVIEW);
    gl.enable(GL_LINE_SMOOTH);
    gl.lineWidth(4.0f);
    gl.color3f(1.0f, 0.0f, 0.0f);
    gl.begin(GL_LINE_LOOP);
    gl.vertex3f(10, 10, 0);
    gl.vertex3f(50, 10, 0);
    gl.color3f(0.0f, 0.0f, 1.0f);
    gl.vertex3f(50, 40, 0);
    gl.vertex3f(50, 40, 0); // no length on the screen: nothing drawn
    gl.end();
    gl.flush();

    const ArrayGeometry& g = gl.last.geometry;
    ASSERT_EQ(g.lineVertices.size(), 3u * 3u); // three sides, three corners each
    EXPECT_TRUE(g.indices.empty());            // drawn in a row, without indices
    EXPECT_TRUE(g.vertices.empty());
    for (std::size_t i = 0; i < g.lineVertices.size(); ++i) // every corner knows its line
        EXPECT_EQ(g.lineVertices[i].corner[0], i % 3);
    const ArrayLineVertex& first = g.lineVertices[2];
    EXPECT_FLOAT_EQ(first.from[0], 10.0f);
    EXPECT_FLOAT_EQ(first.to[0], 50.0f);
    EXPECT_EQ(first.fromColor[0], 255);
    const ArrayLineVertex& second = g.lineVertices[3]; // the colour changes on its way
    EXPECT_EQ(second.fromColor[0], 255);
    EXPECT_EQ(second.toColor[2], 255);
    const ArrayLineVertex& closing = g.lineVertices[6]; // the loop closes at the start
    EXPECT_FLOAT_EQ(closing.from[1], 40.0f);
    EXPECT_FLOAT_EQ(closing.to[0], 10.0f);
    EXPECT_FLOAT_EQ(closing.to[1], 10.0f);
    ASSERT_EQ(drawCount(gl.last), 1u);
    EXPECT_EQ(gl.last.commands.back().count, 3u * 3u);
    EXPECT_FLOAT_EQ(gl.last.states.back().lineWidth, 4.0f);

    // A thin hard line is a pair of vertices WebGL draws itself.
    Gathered thin;
    thin.begin(GL_LINES);
    thin.vertex3f(0, 0, 0);
    thin.vertex3f(0.5f, 0, 0);
    thin.end();
    thin.flush();
    EXPECT_EQ(thin.last.geometry.indices.size(), 2u);
    EXPECT_EQ(thin.last.states.back().primitive, static_cast<std::uint32_t>(GL_LINES));
}

TEST(ArrayGl, KeptGeometryIsRecordedOnceAndPlacedUnderTheModelViewOfTheMoment) {
    Gathered gl;
    auto frame = [&gl](float shift, int value) {
        gl.loadIdentity();
        gl.color3f(1.0f, 1.0f, 1.0f); // each frame starts from the same state
        gl.translatef(shift, 0.0f, 0.0f);
        KeptKey key;
        key.add(value);
        const bool kept = gl.drawKept(KeptPart::Floor, key);
        if (!kept) {
            gl.beginKept(KeptPart::Floor, key);
            gl.color3f(0.0f, 1.0f, 0.0f);
            gl.begin(GL_TRIANGLES);
            for (int i = 0; i < 3; ++i)
                gl.vertex3f(static_cast<float>(i), 0.0f, 0.0f);
            gl.end();
            gl.endKept();
        }
        gl.begin(GL_TRIANGLES); // the colour the kept part left applies
        for (int i = 0; i < 3; ++i)
            gl.vertex3f(0.0f, static_cast<float>(i), 0.0f);
        gl.end();
        gl.flush();
        return kept;
    };
    EXPECT_FALSE(frame(1.0f, 7));
    const unsigned generation = gl.keptGeneration();
    EXPECT_TRUE(frame(5.0f, 7));
    EXPECT_EQ(gl.keptGeneration(), generation);
    EXPECT_EQ(gl.kept().vertices.size(), 3u);
    EXPECT_FLOAT_EQ(gl.kept().vertices[1].eye[0], 1.0f); // its own coordinates
    EXPECT_EQ(gl.last.geometry.vertices.size(), 3u);     // only what is not kept
    EXPECT_EQ(gl.last.geometry.vertices[0].color[1], 255);
    const ArrayCommand& placed = gl.last.commands.front();
    EXPECT_TRUE(placed.kept);
    EXPECT_FLOAT_EQ(gl.last.states[placed.state].modelView[12], 5.0f);

    EXPECT_FALSE(frame(5.0f, 8)); // another key: recorded again
    EXPECT_NE(gl.keptGeneration(), generation);
}

// Robots: a part asked for a second time (in the frame or the next) is kept, lines and all, in
// its own coordinates; one whose key changes every frame is drawn as given; what a frame does
// not draw is let go.
TEST(ArrayGl, APartAskedForTwiceIsKeptAndOneNotDrawnIsLetGo) {
    Gathered gl;
    // Frame by frame: `robots` robots in a row, in the pose `pose`; true where each was kept.
    auto frame = [&gl](int robots, int pose) {
        std::vector<bool> kept;
        gl.loadIdentity();
        gl.color3f(1.0f, 1.0f, 1.0f);
        for (int i = 0; i < robots; ++i) {
            gl.pushMatrix();
            gl.translatef(static_cast<float>(10 * i), 0.0f, 0.0f);
            KeptKey key;
            key.add(pose);
            kept.push_back(gl.drawKept(KeptPart::Robot, key));
            if (!kept.back()) {
                gl.beginKept(KeptPart::Robot, key);
                gl.color3f(0.0f, 0.0f, 1.0f);
                gl.begin(GL_TRIANGLES);
                for (int k = 0; k < 3; ++k)
                    gl.vertex3f(static_cast<float>(k), static_cast<float>(pose), 0.0f);
                gl.end();
                gl.lineWidth(2.0f);
                gl.begin(GL_LINES);
                gl.vertex3f(0.0f, 0.0f, 0.0f);
                gl.vertex3f(0.0f, 1.0f, 0.0f);
                gl.end();
                gl.lineWidth(1.0f);
                gl.endKept();
            }
            gl.popMatrix();
        }
        gl.flush();
        return kept;
    };
    using Kept = std::vector<bool>;
    // A grid in one pose. The first robot starts from the frame's state, the others from a
    // robot's: the second asks for that start, the third is kept.
    EXPECT_EQ(frame(3, 1), (Kept{false, false, false}));
    EXPECT_EQ(gl.kept().vertices.size(), 3u);
    ASSERT_EQ(gl.kept().lineVertices.size(), 3u);
    EXPECT_FLOAT_EQ(gl.kept().lineVertices[0].to[1], 1.0f); // its own coordinates
    EXPECT_EQ(gl.last.geometry.vertices.size(), 2u * 3u);   // the first two robots' own
    std::size_t placed = 0;
    for (const ArrayCommand& c : gl.last.commands)
        placed += c.kept;
    EXPECT_EQ(placed, 2u); // the third's faces and lines
    // The first robot asks again and is kept; then the whole grid draws from what was kept.
    EXPECT_EQ(frame(3, 1), (Kept{false, true, true}));
    const unsigned generation = gl.keptGeneration();
    EXPECT_EQ(frame(3, 1), (Kept{true, true, true}));
    EXPECT_TRUE(gl.last.geometry.vertices.empty());
    EXPECT_EQ(gl.keptGeneration(), generation);

    // One robot moving: a new pose every frame is never kept, and the old poses are let go.
    for (int pose = 2; pose < 6; ++pose)
        EXPECT_EQ(frame(1, pose), (Kept{false}));
    EXPECT_TRUE(gl.kept().vertices.empty());
    EXPECT_EQ(gl.last.geometry.vertices.size(), 3u);
}

// A kept robot's faces turn their front the way their normals point, and may be culled while
// the robot stands wholly before the near plane, opaque and unmirrored.
TEST(ArrayGl, KeptRobotFacesFollowTheirNormalsAndAreCulledOnlyWhereThatIsExact) {
    Gathered gl;
    gl.matrixMode(GL_PROJECTION);
    gl.perspective(60.0, 1.0, 1.0, 100.0);
    gl.matrixMode(GL_MODELVIEW);
    gl.enable(GL_DEPTH_TEST);
    // A triangle given clockwise (seen from +z) with its normal towards +z.
    auto robot = [&gl](float z, float mirror) {
        gl.loadIdentity();
        gl.translatef(0.0f, 0.0f, z);
        gl.scalef(mirror, 1.0f, 1.0f);
        keepRobot(gl, KeptKey().add(mirror), [&gl] {
            gl.color3f(1.0f, 1.0f, 1.0f);
            gl.normal3f(0.0f, 0.0f, 1.0f);
            gl.begin(GL_TRIANGLES);
            gl.vertex3f(0.0f, 0.0f, 0.0f);
            gl.vertex3f(0.0f, 1.0f, 0.0f);
            gl.vertex3f(1.0f, 0.0f, 1.0f);
            gl.end();
        });
        gl.flush();
        const ArrayCommand& placed = gl.last.commands.back();
        EXPECT_TRUE(placed.kept);
        return placed.cull;
    };
    EXPECT_TRUE(robot(-5.0f, 1.0f));
    const auto& i = gl.kept().indices;
    ASSERT_EQ(i.size(), 3u);
    EXPECT_EQ(i[1], 2u); // turned round: counter-clockwise seen from +z
    EXPECT_EQ(i[2], 1u);
    EXPECT_FALSE(robot(-1.5f, 1.0f));  // across the near plane
    EXPECT_FALSE(robot(-5.0f, -1.0f)); // mirrored
}

// Where a kept robot is placed decides what is drawn of it: nothing wholly outside the view
// (lines and smooth edges reach a few pixels past it), and lines cut at the near plane only
// where some may cross it. A long run of lines of one normal and colour is drawn on its own,
// lit once for the run but for a lamp's share; a short one joins its neighbours.
TEST(ArrayGl, KeptRobotsArePlacedByWhereTheyFallInTheView) {
    Gathered gl;
    squareView(gl);
    gl.enable(GL_DEPTH_TEST);
    gl.enable(GL_LINE_SMOOTH);
    auto robot = [&gl](float x, float z) {
        gl.loadIdentity();
        gl.translatef(x, 0.0f, z);
        gl.color3f(0.0f, 1.0f, 0.0f); // as the robot leaves them, so that it starts the same
        gl.normal3f(0.0f, 1.0f, 0.0f);
        keepRobot(gl, KeptKey(), [&gl] {
            gl.color3f(1.0f, 1.0f, 1.0f);
            gl.normal3f(0.0f, 0.0f, 1.0f);
            gl.begin(GL_TRIANGLES); // a metre deep
            gl.vertex3f(0.0f, 0.0f, 0.0f);
            gl.vertex3f(1.0f, 0.0f, 0.0f);
            gl.vertex3f(0.0f, 1.0f, 1.0f);
            gl.end();
            gl.begin(GL_LINE_STRIP); // ten lines of one look
            for (int k = 0; k <= 10; ++k)
                gl.vertex3f(0.1f * static_cast<float>(k), 0.5f, 0.0f);
            gl.end();
            gl.begin(GL_LINES); // then two that are not: colours and a normal change
            gl.color3f(1.0f, 0.0f, 0.0f);
            gl.vertex3f(0.0f, 0.0f, 0.0f);
            gl.color3f(0.0f, 1.0f, 0.0f);
            gl.vertex3f(0.0f, 1.0f, 0.0f);
            gl.normal3f(1.0f, 0.0f, 0.0f);
            gl.vertex3f(0.0f, 0.0f, 0.0f);
            gl.normal3f(0.0f, 1.0f, 0.0f);
            gl.vertex3f(1.0f, 0.0f, 0.0f);
            gl.end();
        });
        gl.flush();
        std::vector<ArrayCommand> placed;
        for (const ArrayCommand& c : gl.last.commands)
            if (c.kept) placed.push_back(c);
        return placed;
    };
    std::vector<ArrayCommand> placed = robot(0.0f, -5.0f);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].kind, ArrayCommand::Kind::Faces);
    EXPECT_TRUE(placed[1].oneLook);
    EXPECT_EQ(placed[1].count, 30u);
    EXPECT_EQ(placed[1].lookNormal, (ArrayNormal{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(placed[1].lookColor, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_FALSE(placed[2].oneLook);
    EXPECT_EQ(placed[2].base, placed[1].base + 30u);
    EXPECT_EQ(placed[2].count, 6u);
    for (const ArrayCommand& c : placed)
        EXPECT_FALSE(c.cut);

    placed = robot(0.0f, -1.5f); // reaching past the near plane
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_TRUE(placed[1].cut && placed[2].cut);
    EXPECT_FALSE(placed[0].cut || placed[0].cull);
    EXPECT_TRUE(robot(0.0f, 0.5f).empty()); // wholly behind it

    // The view's edge at this depth is 2.89 to the right; four pixels of 100 reach to 3.12.
    EXPECT_EQ(robot(2.8f, -5.0f).size(), 3u);
    EXPECT_EQ(robot(3.0f, -5.0f).size(), 3u);
    EXPECT_TRUE(robot(3.3f, -5.0f).empty());
    EXPECT_TRUE(robot(-5.0f, -5.0f).empty());
}

// A kept robot's lines of one look are placed with their normal in eye coordinates and the sum
// of all the lighting that does not vary with the place: everything but the lamps' diffuse and
// specular, which the shader adds at each end.
TEST(ArrayGl, LinesOfOneLookCarryTheLightingThatDoesNotVaryWithThePlace) {
    Gathered gl;
    squareView(gl);
    gl.enable(GL_LINE_SMOOTH);
    const float ahead[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    twoLights(gl, ahead);
    gl.normal3f(0.0f, 1.0f, 0.0f);
    gl.loadIdentity();
    gl.translatef(0.0f, 0.0f, -5.0f);
    gl.rotatef(90.0f, 1.0f, 0.0f, 0.0f); // the robot's up looks at the eye
    keepRobot(gl, KeptKey(), [&gl] {
        gl.begin(GL_LINE_STRIP);
        for (int k = 0; k <= 8; ++k)
            gl.vertex3f(0.1f * static_cast<float>(k), 0.0f, 0.0f);
        gl.end();
    });
    gl.flush();
    const ArrayCommand& placed = gl.last.commands.back();
    ASSERT_TRUE(placed.kept && placed.oneLook);
    EXPECT_NEAR(placed.lookNormal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(placed.lookNormal[1], 0.0f, 1e-6f);
    EXPECT_NEAR(placed.lookNormal[2], 1.0f, 1e-6f);
    EXPECT_EQ(placed.lookColor, (std::array<std::uint8_t, 4>{128, 0, 0, 255}));
    // Model ambient 0.2 x material ambient 0.2, light 2's ambient 0.25 x 0.2 and its diffuse
    // straight on, 1 x 0.5 in red; nothing of the lamp's diffuse or highlight.
    EXPECT_NEAR(placed.lookBase[0], 0.04f + 0.05f + 128.0f / 255.0f * 1.0f, 1e-5f);
    EXPECT_NEAR(placed.lookBase[1], 0.09f, 1e-5f);
    EXPECT_NEAR(placed.lookBase[2], 0.09f, 1e-5f);
}

TEST(ArrayGl, OnlyARealStateChangeStartsANewDraw) {
    Gathered gl;
    auto triangle = [&gl] {
        gl.begin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i)
            gl.vertex3f(static_cast<float>(i), 1.0f, 0.0f);
        gl.end();
    };
    gl.clear(GL_COLOR_BUFFER_BIT);
    gl.enable(GL_LIGHTING);
    triangle();
    gl.enable(GL_LIGHTING); // the same again
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    gl.materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey); // travels with the vertices
    triangle();
    gl.translatef(0.0f, 0.0f, -5.0f);
    const float above[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    gl.lightfv(GL_LIGHT0, GL_POSITION, above);
    triangle();
    gl.flush();

    ASSERT_EQ(gl.last.commands.front().kind, ArrayCommand::Kind::Clear);
    EXPECT_EQ(drawCount(gl.last), 2u);
    // The light keeps the position the model-view gave it when it was set.
    const ArrayDrawState& s = gl.last.states.back();
    EXPECT_FLOAT_EQ(s.lights[0].position[2], -5.0f);
    EXPECT_FLOAT_EQ(s.lights[0].position[3], 1.0f);
}

// Lit here: GL's sum for one vertex under a lamp and a directional light, handed over unlit
// and without normals; the kept floor still carries its lights and normals for the shader, and
// draws that differ only in material become one.
TEST(ArrayGl, LightingOnTheCpuGivesGlColoursAndLeavesKeptGeometryToTheShader) {
    Gathered gl;
    gl.setLightingOnCpu(true);
    const float sideways[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // along x: a right angle, no diffuse
    twoLights(gl, sideways);
    const float shiny[4] = {0.0f, 0.5f, 0.0f, 1.0f};
    const float eight = 8.0f;
    gl.materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shiny);
    gl.materialfv(GL_FRONT_AND_BACK, GL_SHININESS, &eight);
    gl.normal3f(0.0f, 0.0f, 1.0f);
    auto triangle = [&gl] {
        gl.begin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i)
            gl.vertex3f(0.0f, 0.0f, 0.0f);
        gl.end();
    };
    triangle();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    gl.materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, blue);
    triangle(); // another material: the same draw
    gl.beginKept(KeptPart::Floor, KeptKey().add(1));
    triangle();
    gl.endKept();
    gl.viewport(0, 0, 100, 100);
    gl.enable(GL_LINE_SMOOTH);
    gl.begin(GL_LINES); // a line's ends are lit here too
    gl.vertex3f(0.0f, 0.0f, 0.0f);
    gl.vertex3f(0.5f, 0.0f, 0.0f);
    gl.end();
    const float ahead[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    gl.lightfv(GL_LIGHT1, GL_POSITION, ahead); // the directional light turns straight on
    triangle();
    gl.flush();

    ASSERT_EQ(drawCount(gl.last), 4u);
    EXPECT_TRUE(gl.last.geometry.normals.empty());
    EXPECT_TRUE(gl.last.geometry.lineNormals.empty());
    EXPECT_EQ(gl.last.geometry.lineVertices.size(), 3u);
    EXPECT_EQ(gl.kept().normals.size(), gl.kept().vertices.size());
    // Model ambient 0.2 x material ambient 0.2; light 1 straight on: its diffuse 1 x 0.5 in
    // red and its full highlight 0.5 in green; light 2 at a right angle: its ambient 0.25 x 0.2.
    const ArrayVertex& v = gl.last.geometry.vertices[0];
    EXPECT_EQ(v.color[0], std::lround((0.04 + 0.5 + 0.05) * 255));
    EXPECT_EQ(v.color[1], std::lround((0.04 + 0.5 + 0.05) * 255));
    EXPECT_EQ(v.color[2], std::lround((0.04 + 0.05) * 255));
    // Now both diffuse terms of 0.5 in red, beside nothing of the (blue) ambient.
    EXPECT_EQ(gl.last.geometry.vertices.back().color[0], 255);
    EXPECT_EQ(gl.last.geometry.vertices.back().color[1], 128);
    const ArrayCommand& own = gl.last.commands[0];
    EXPECT_FALSE(own.kept);
    EXPECT_EQ(gl.last.states[own.state].lighting, 0);
    EXPECT_EQ(own.count, 6u);
    const ArrayCommand& kept = gl.last.commands[1];
    EXPECT_TRUE(kept.kept);
    EXPECT_EQ(gl.last.states[kept.state].lighting, 1);
    EXPECT_EQ(gl.kept().vertices[0].color[0], 128); // the material, for the shader
}
