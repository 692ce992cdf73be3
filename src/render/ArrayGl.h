#pragma once
// Fixed-function GL gathered into vertex arrays: a GlApi that runs the parts of GL 1.1 that
// the core relies on (matrix stacks, normals, materials, lights, primitive assembly, wide and
// smooth lines) on the CPU, and hands one frame's vertices and state changes to submit() at
// flush. A backend without immediate mode (WebGL) only has to draw what it is handed, lighting
// each vertex in a shader with the state given. Nothing here calls a GL function.
#include "render/GlApi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

using Mat4f = std::array<float, 16>; // column-major, as GL keeps it
using Vec4f = std::array<float, 4>;

struct ArrayLight {
    std::int32_t enabled = 0;
    Vec4f ambient{0, 0, 0, 1};
    Vec4f diffuse{0, 0, 0, 1};
    Vec4f specular{0, 0, 0, 1};
    Vec4f position{0, 0, 1, 0}; // in eye coordinates, as GL stores it

    bool operator==(const ArrayLight&) const = default;
};

// Everything a draw needs besides its vertices. Vertices of one draw share it; a change
// starts a new draw only when a vertex follows under the changed state.
struct ArrayDrawState {
    Mat4f projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Vertices are in eye coordinates, except those of kept geometry: these are in their own
    // and are placed by this matrix and, for normals, its inverse transpose (column-major).
    Mat4f modelView{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 9> normalMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<std::int32_t, 4> viewport{0, 0, 0, 0};
    std::int32_t lighting = 0;
    std::int32_t depthTest = 0;
    std::int32_t blend = 0;
    std::int32_t lineSmooth = 0;
    std::uint32_t depthFunc = GL_LESS;
    std::uint32_t blendSrc = GL_ONE;
    std::uint32_t blendDst = GL_ZERO;
    std::uint32_t primitive =
        GL_TRIANGLES;       // of faces: GL_TRIANGLES, or GL_LINES for thin hard lines
    float lineWidth = 1.0f; // of lines drawn as quads, in pixels
    std::array<ArrayLight, 2> lights;
    Vec4f modelAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    Vec4f materialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    Vec4f materialSpecular{0, 0, 0, 1};
    Vec4f materialEmission{0, 0, 0, 1};
    float shininess = 0.0f;

    bool operator==(const ArrayDrawState&) const = default;
};

// One vertex of a face (or of a thin hard line) as the shader takes it. Its normal, where the
// shader needs one, is in the geometry's normals.
struct ArrayVertex {
    float eye[3];
    std::uint8_t color[4]; // the material's diffuse colour when lit, else the current colour
};

// A corner of the one triangle a line is drawn in (lines wider than a pixel or smooth). Each
// of the three carries both ends: the shader finds the line on the screen from them and puts
// the corner beside the start (either side) or beyond the end, so that the triangle holds the
// rectangle GL rasterises for a wide or smooth line (its width, half a pixel more on every side
// for the soft edge of a smooth line), and the fragments outside it are left out. One triangle
// a line, not a quad's two: a software rasteriser's cost goes by the triangle.
struct ArrayLineVertex {
    float from[3]; // the line's start and end, as the eye of a face vertex
    float to[3];
    std::uint8_t fromColor[4];
    std::uint8_t toColor[4];
    std::uint8_t corner[4]; // [0]: 0 or 1 beside the start, 2 beyond the end; the rest 0
};

using ArrayNormal = std::array<float, 3>; // eye coordinates, by the inverse transpose, not
                                          // normalised
struct ArrayLineNormals {                 // a line corner's: those of its two ends
    ArrayNormal from, to;
};

struct ArrayCommand {
    enum class Kind { Clear, Faces, Lines } kind = Kind::Faces;
    // Clear
    GLbitfield mask = 0;
    Vec4f clearColor{0, 0, 0, 0};
    float clearDepth = 1.0f;
    // Faces and Lines
    std::size_t state = 0; // index into the frame's states
    bool kept = false;     // drawn from the kept geometry's arrays, not the frame's
    bool cull = false;     // of faces: those facing away may be left out (a closed solid's)
    bool cut = false;      // of lines: some may cross the near plane, to be cut there (kept
                           // lines; the frame's own come cut already)
    std::size_t base = 0;  // the vertex (of faces or lines) that the indices count from
    std::size_t first = 0; // the first index (of faces)
    std::size_t count = 0; // indices (of faces), or line corners from the base
    // Of kept lines: every corner has this one normal and colour, so that lighting them needs
    // only what varies with the place. The normal is in the part's own coordinates as recorded,
    // in eye coordinates once placed; a placed draw under lighting also carries the sum of all
    // the lighting that does not vary with the place (all but the lamps' diffuse and specular),
    // not yet clamped.
    bool oneLook = false;
    ArrayNormal lookNormal{};
    std::array<std::uint8_t, 4> lookColor{};
    std::array<float, 3> lookBase{};
};

// Faces as indexed triangles (or line pairs), each corner given once. Lines are triangles of
// three corners in a row, drawn without indices.
// Normals are only kept where the shader lights the vertices (all of kept geometry, and the
// frame's own unless lighting is done on the CPU): one a vertex or line corner, or none.
struct ArrayGeometry {
    std::vector<ArrayVertex> vertices;
    std::vector<ArrayLineVertex> lineVertices;
    std::vector<ArrayNormal> normals;
    std::vector<ArrayLineNormals> lineNormals;
    std::vector<std::uint16_t> indices; // from the command's base, so 16 bits always suffice

    std::size_t bytes() const {
        return vertices.size() * sizeof(ArrayVertex) +
               lineVertices.size() * sizeof(ArrayLineVertex) +
               normals.size() * sizeof(ArrayNormal) +
               lineNormals.size() * sizeof(ArrayLineNormals) +
               indices.size() * sizeof(std::uint16_t);
    }
    void clear() {
        vertices.clear();
        lineVertices.clear();
        normals.clear();
        lineNormals.clear();
        indices.clear();
    }
};

struct ArrayFrame {
    ArrayGeometry geometry;
    std::vector<ArrayDrawState> states;
    std::vector<ArrayCommand> commands;
};

class ArrayGl : public GlApi {
  public:
    ArrayGl();

    void begin(GLenum mode) override;
    void end() override;
    void vertex3f(float x, float y, float z) override;
    void normal3f(float x, float y, float z) override;
    void color3f(float r, float g, float b) override;
    void materialfv(GLenum face, GLenum pname, const float* params) override;
    void lightfv(GLenum light, GLenum pname, const float* params) override;
    void enable(GLenum cap) override;
    void disable(GLenum cap) override;
    void shadeModel(GLenum) override {} // smooth only: every vertex carries its own colour
    void clearColor(float r, float g, float b, float a) override;
    void clearDepth(double depth) override;
    void depthFunc(GLenum func) override;
    void hint(GLenum, GLenum) override {}
    void blendFunc(GLenum sfactor, GLenum dfactor) override;
    void lineWidth(float width) override;
    void clear(GLbitfield mask) override;
    void viewport(int x, int y, int width, int height) override;
    void flush() override;
    void matrixMode(GLenum mode) override;
    void loadIdentity() override;
    void pushMatrix() override;
    void popMatrix() override;
    void translatef(float x, float y, float z) override;
    void rotatef(float angle, float x, float y, float z) override;
    void rotated(double angle, double x, double y, double z) override;
    void scalef(float x, float y, float z) override;
    void ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override;
    void perspective(double fovy, double aspect, double zNear, double zFar) override;
    void lookAt(double eyeX, double eyeY, double eyeZ, double centerX, double centerY,
                double centerZ, double upX, double upY, double upZ) override;

    // Keeps the floor the first time it is asked to, any other part once it was asked for
    // twice (later in the frame or in the next one): a part that changes every frame, such as
    // a moving robot, is drawn as given, while the robots of a grid in one pose, or a view
    // turned around still robots, draw from what was kept. What a frame did not draw is let
    // go at its flush.
    bool drawKept(KeptPart part, const KeptKey& key) override;
    void beginKept(KeptPart part, const KeptKey& key) override;
    void endKept() override;

    // Light the frame's own vertices here, as GL does at each vertex, and hand them over
    // unlit with their final colours; only kept geometry, placed anew each frame, is left to
    // the backend to light. A shader that lights every vertex pays for it at each corner of a
    // line's quad, where this pays once for each end.
    void setLightingOnCpu(bool on) { lightingOnCpu_ = on; }

    // The frame gathered since the last flush; flush hands it to submit and starts anew.
    const ArrayFrame& pending() const { return frame_; }
    // The geometry kept across frames (every kept part's, one after another), and a number
    // that changes whenever it does.
    const ArrayGeometry& kept() const { return keptArrays_; }
    unsigned keptGeneration() const { return keptGeneration_; }

  protected:
    virtual void submit(const ArrayFrame&) {}

  private:
    struct Corner { // a vertex as given, in eye coordinates
        float eye[4];
        float normal[3];
        float color[4];
    };

    Mat4f& current();
    void multiply(const Mat4f& m);
    const float* normalMatrix();
    ArrayCommand& command(ArrayCommand::Kind kind, std::uint32_t primitive, std::size_t vertices);
    ArrayCommand& segmentCommand(ArrayCommand::Kind kind, std::uint32_t primitive,
                                 std::size_t vertices);
    bool normalsWanted() const { return !lightingOnCpu_ || recording_.on; }
    void emit(const Corner& c);
    void emitFaces(int n);
    static bool facesAway(const Corner& a, const Corner& b, const Corner& c);
    static void splitByLook(ArrayFrame& part);
    void emitLine(int a, int b);
    bool cutAtNearPlane(Corner& a, Corner& b, bool area) const;
    bool toWindow(const float* clip, float* win) const; // false behind the eye
    struct KeptEntry;
    void placeKept(const KeptEntry& entry);
    struct Placement {
        bool outside = false;    // nothing of it can show in the view
        bool beforeNear = false; // wholly before the near plane
        bool unmirrored = false; // its faces keep their turn
    };
    Placement placement(const KeptEntry& entry) const;
    void restoreAfter(const KeptEntry& entry);
    void layOutKept();
    void forgetUnused();

    const ArrayDrawState& drawn(); // state_ as a draw takes it
    void light(Corner& c) const;
    void sumLights(const ArrayDrawState& s, const float* eye, const float* normal,
                   const float* color, bool lamps, float* sum) const;

    struct LightDirection { // of a light from a direction, for the position it was found for
        Vec4f position{0, 0, 0, 0};
        float to[3] = {}, half[3] = {};
    };
    mutable LightDirection directions_[2];

    ArrayFrame frame_;
    ArrayDrawState state_;
    bool lightingOnCpu_ = false;
    ArrayDrawState unlit_; // state_ for vertices lit here
    // The state a kept part starts from, apart from what each draw of it takes anew (the
    // matrices, the viewport, the lights): a part recorded under other modes is another part.
    struct Inherited {
        ArrayDrawState state;
        Vec4f color{}, materialDiffuse{};
        std::array<float, 3> normal{};
        bool operator==(const Inherited&) const = default;
    };
    Inherited inherited() const;
    // A kept part: recorded in the coordinates in force at beginKept, drawn again under the
    // model-view of the moment while its key and the state it starts from stay the same. The
    // same key may be kept twice from two start states (the first robot of a grid follows the
    // floor, the others a robot).
    struct KeptEntry {
        KeptPart part{};
        std::string key;
        Inherited before;
        ArrayFrame frame;     // its own arrays; its commands count from their starts
        ArrayDrawState after; // the state the recording left, as drawing it would
        Vec4f color{}, materialDiffuse{};
        float normal[3] = {};
        std::size_t vertexAt = 0, lineAt = 0, indexAt = 0; // where it starts in keptArrays_
        bool used = false;                                 // drawn since the last flush
        // A robot's faces close round solids; where they are opaque, those facing away are
        // hidden behind the others while the robot is wholly before the near plane.
        bool closed = false;
        std::array<float, 3> low{}, high{}; // its box, in its own coordinates
    };
    std::vector<KeptEntry> kept_;
    ArrayGeometry keptArrays_;
    struct Recording {
        bool on = false;      // between beginKept and endKept, gathering into entry
        bool passing = false; // between beginKept and endKept, drawing as given
        KeptEntry entry;
        ArrayFrame frame;  // the frame it interrupts
        Mat4f modelView{}; // in force at beginKept
    } recording_;
    // Parts asked for and not kept, this frame or the last: a second request keeps one.
    struct Request {
        KeptPart part{};
        std::string key;
        Inherited before;
        unsigned frame = 0;
        bool again = false;
    };
    std::vector<Request> requests_;
    unsigned frames_ = 0; // flushes so far
    unsigned keptGeneration_ = 0;
    std::vector<Mat4f> modelView_{Mat4f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::vector<Mat4f> projection_{Mat4f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    GLenum matrixMode_ = GL_MODELVIEW;
    float normalMatrix_[9] = {};
    bool normalMatrixValid_ = false;

    GLenum mode_ = 0;
    bool inside_ = false;
    static constexpr std::size_t kNoCommand = static_cast<std::size_t>(-1);
    std::size_t segmentCommand_ = kNoCommand; // the draw the primitive's last segment joined
    std::vector<Corner> corners_;             // of the primitive between begin and end
    float normal_[3] = {0, 0, 1};
    Vec4f color_{1, 1, 1, 1};
    Vec4f materialDiffuse_{0.8f, 0.8f, 0.8f, 1.0f};
    Vec4f clearColor_{0, 0, 0, 0};
    float clearDepth_ = 1.0f;
};

} // namespace kelvane
