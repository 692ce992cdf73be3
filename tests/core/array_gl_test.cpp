// The web edition's GL interface without a browser: what it gathers from immediate mode must
// be what fixed-function GL would draw.
#include "render/ArrayGl.h"

#include <gtest/gtest.h>

#include <cmath>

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
        n += c.kind == ArrayCommand::Kind::Draw && c.count > 0;
    return n;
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

    ASSERT_EQ(gl.last.vertices.size(), 3u);
    const ArrayVertex& v = gl.last.vertices[0];
    EXPECT_FLOAT_EQ(v.eye[0], 3.0f);
    EXPECT_FLOAT_EQ(v.eye[1], 2.0f);
    EXPECT_FLOAT_EQ(v.eye[2], 3.0f);
    // The inverse transpose of the scale, and no normalising: GL_NORMALIZE is off.
    EXPECT_FLOAT_EQ(v.normal[0], 0.5f);
    EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
    EXPECT_FLOAT_EQ(v.normal[2], 0.0f);
    EXPECT_FLOAT_EQ(v.color[0], 1.0f);
    EXPECT_FLOAT_EQ(v.color[3], 0.5f);
}

TEST(ArrayGl, EveryFaceModeBecomesTrianglesOverItsOwnVertices) {
    const struct {
        GLenum mode;
        int vertices;
        std::size_t triangles;
    } cases[] = {
        {GL_TRIANGLES, 6, 2}, {GL_TRIANGLE_STRIP, 5, 3}, {GL_TRIANGLE_FAN, 5, 3},
        {GL_POLYGON, 6, 4},   {GL_QUADS, 8, 4},          {GL_QUAD_STRIP, 8, 6},
        {GL_QUADS, 7, 2}, // an incomplete quad is dropped, as GL does
    };
    for (const auto& c : cases) {
        Gathered gl;
        gl.begin(c.mode);
        for (int i = 0; i < c.vertices; ++i)
            gl.vertex3f(static_cast<float>(i), 0.0f, 0.0f);
        gl.end();
        gl.flush();
        EXPECT_EQ(gl.last.vertices.size(), 3 * c.triangles) << "mode " << c.mode;
        for (const ArrayVertex& v : gl.last.vertices) // nothing invented
            EXPECT_EQ(v.eye[0], std::floor(v.eye[0])) << "mode " << c.mode;
    }
}

TEST(ArrayGl, WideSmoothLinesAreScreenQuadsWithASoftEdge) {
    Gathered gl;
    gl.viewport(0, 0, 200, 100);
    gl.matrixMode(GL_PROJECTION);
    gl.ortho(0, 200, 0, 100, -1, 1); // one unit a pixel
    gl.matrixMode(GL_MODELVIEW);
    gl.enable(GL_LINE_SMOOTH);
    gl.lineWidth(4.0f);
    gl.begin(GL_LINE_LOOP);
    gl.vertex3f(10, 10, 0);
    gl.vertex3f(50, 10, 0);
    gl.vertex3f(50, 40, 0);
    gl.end();
    gl.flush();

    ASSERT_EQ(gl.last.vertices.size(), 3u * 6u); // three sides, two triangles each
    const ArrayVertex& first = gl.last.vertices[0];
    // Half the width plus half a pixel across, half a pixel beyond the end, in pixels.
    EXPECT_FLOAT_EQ(first.eye[0], 10.0f);
    EXPECT_FLOAT_EQ(std::abs(first.offset[1]), 2.5f);
    EXPECT_FLOAT_EQ(first.offset[0], -0.5f);
    EXPECT_FLOAT_EQ(first.line[2], 40.0f); // the side's length
    EXPECT_FLOAT_EQ(first.line[3], 2.0f);  // half its width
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
