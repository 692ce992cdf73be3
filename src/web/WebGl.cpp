#include "web/WebGl.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {
namespace {

// GL 1.1 lighting per vertex (light model ambient, two lights, no attenuation or spot, a
// viewer at infinity, front material for both sides), clamped before it is interpolated. Built
// with LIGHTING for draws under lighting; without, the colour given is the colour drawn. A lit
// program is built for the lights that are on, each a lamp (LAMPn) or from a direction, and
// with SPECULAR only where a highlight can show: a software rasteriser runs every instruction
// for every vertex, whatever a uniform would have skipped.
constexpr const char* kLighting = R"(
uniform mat4 uProjection;
uniform mat4 uModelView;
uniform mat3 uNormalMatrix;
uniform vec2 uViewport;
varying vec4 vColor;

#ifdef LIGHTING
uniform vec3 uBase;        // emission, and the ambient of the model and of the lights on
uniform vec4 uLightPos[2]; // a lamp's place in eye coordinates, or a light's direction, normalised
uniform vec3 uLightDiff[2];
#ifdef SPECULAR
uniform vec3 uLightSpecular[2]; // times the material's
uniform float uShininess;
#endif

vec3 shine(vec3 l, vec3 normal, vec3 diffuse, vec3 color, int i) {
    float d = max(dot(normal, l), 0.0);
    vec3 c = d * diffuse * color;
#ifdef SPECULAR
    if (d > 0.0) {
        float s = max(dot(normal, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);
        c += (uShininess > 0.0 ? pow(s, uShininess) : 1.0) * uLightSpecular[i];
    }
#endif
    return c;
}

// The way to a light: from the vertex to a lamp, or the light's own direction.
#define TOWARDS(i, lamp, eye) ((lamp) ? normalize(uLightPos[i].xyz - (eye)) : uLightPos[i].xyz)
#ifdef LAMP0
#define LAMP0_ON true
#else
#define LAMP0_ON false
#endif
#ifdef LAMP1
#define LAMP1_ON true
#else
#define LAMP1_ON false
#endif

// The lights at a vertex added to `c`: all of them, or only the lamps where the rest was
// summed beforehand.
vec4 lightsAt(vec3 c, vec3 eye, vec3 normal, vec4 color, bool lampsOnly) {
#ifdef LIGHT0
    if (LAMP0_ON || !lampsOnly)
        c += shine(TOWARDS(0, LAMP0_ON, eye), normal, uLightDiff[0], color.rgb, 0);
#endif
#ifdef LIGHT1
    if (LAMP1_ON || !lampsOnly)
        c += shine(TOWARDS(1, LAMP1_ON, eye), normal, uLightDiff[1], color.rgb, 1);
#endif
    return vec4(clamp(c, 0.0, 1.0), clamp(color.a, 0.0, 1.0));
}

vec4 lit(vec3 eye, vec3 normal, vec4 color) { return lightsAt(uBase, eye, normal, color, false); }
#else
vec4 lit(vec3 eye, vec3 normal, vec4 color) { return clamp(color, 0.0, 1.0); }
#endif

#ifdef ONE_LOOK
// Lines of one normal and one colour: all that does not vary with the place, the lights from a
// direction too, is summed beforehand.
uniform vec3 uLookBase;
uniform vec3 uLookNormal; // in eye coordinates
uniform vec4 uLookColor;

#ifdef LIGHTING
vec4 litLook(vec3 eye) { return lightsAt(uLookBase, eye, uLookNormal, uLookColor, true); }
#else
vec4 litLook(vec3 eye) { return clamp(uLookColor, 0.0, 1.0); }
#endif
#endif
)";

// A face's corner goes where a rasteriser with 8 bits below the pixel puts it (as Mesa's
// does), then onto the 1/16 pixel grid that WebGL's software rasteriser keeps, on the same
// side of the nearest pixel centre: otherwise an upright edge in the orthographic view that
// passes within 1/32 pixel of a column of centres takes or leaves the whole column there
// against the window's picture.
constexpr const char* kFaceVertex = R"(
attribute vec3 aEye;
attribute vec3 aNormal;
attribute vec4 aColor;

vec2 onGrid(vec2 p) { // in pixels from the viewport's corner
    vec2 fine = floor(p * 256.0 + 0.5) / 256.0;
    vec2 centre = floor(fine - 0.5) + 0.5; // the nearest centre at or before it
    vec2 d = fine - centre;
    vec2 coarse = floor(fine * 16.0 + 0.5) / 16.0;
    vec2 after = centre + 1.0 / 16.0, before = centre + 1.0 - 1.0 / 16.0;
    return vec2(d.x > 0.0 && d.x < 1.0 / 32.0 ? after.x : d.x > 1.0 - 1.0 / 32.0 ? before.x : coarse.x,
                d.y > 0.0 && d.y < 1.0 / 32.0 ? after.y : d.y > 1.0 - 1.0 / 32.0 ? before.y : coarse.y);
}

void main() {
    vec3 eye = (uModelView * vec4(aEye, 1.0)).xyz;
    vec4 clip = uProjection * vec4(eye, 1.0);
    if (clip.w > 0.0 && all(lessThan(abs(clip.xy), vec2(clip.w)))) {
        vec2 p = onGrid((clip.xy / clip.w * 0.5 + 0.5) * uViewport);
        clip.xy = (p / uViewport * 2.0 - 1.0) * clip.w;
    }
    gl_Position = clip;
    vColor = lit(eye, uNormalMatrix * aNormal, aColor);
}
)";

constexpr const char* kPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
)";

constexpr const char* kFaceFragment = R"(
varying vec4 vColor;

void main() { gl_FragColor = vColor; }
)";

// A corner of a line's triangle. Both ends are projected and the line taken on the screen, in
// pixels; the rectangle GL rasterises for it runs from half a pixel before the start to half a
// pixel past the end of a smooth line, and half its width (half a pixel more if smooth) to
// either side. With `kMargin` around it, the triangle's base lies across the start, twice as
// wide as the rectangle, and its apex twice the rectangle's length on: its sides pass outside
// the rectangle's far corners. Everything the fragments need runs linearly across the screen
// (w is 1): the distances across and along, the depth, as a quad's corners at the ends would
// give it, and the colour over w with 1/w, so that the colour still runs between the ends as a
// quad's would in perspective.
constexpr const char* kLineVertex = R"(
attribute vec3 aEye; // the start
attribute vec3 aTo;
attribute vec3 aNormal;
attribute vec3 aNormalTo;
attribute vec4 aColor;
attribute vec4 aColorTo;
attribute vec4 aCorner; // x: 0 or 1 beside the start, 2 beyond the end
uniform float uLineWidth;
varying vec4 vLine;
varying float vInvW;

const float kMargin = 0.0625;

void main() {
    vec3 eye0 = (uModelView * vec4(aEye, 1.0)).xyz;
    vec3 eye1 = (uModelView * vec4(aTo, 1.0)).xyz;
    vec4 clip0 = uProjection * vec4(eye0, 1.0);
    vec4 clip1 = uProjection * vec4(eye1, 1.0);
    vec3 normal0 = aNormal, normal1 = aNormalTo;
    vec4 color0 = aColor, color1 = aColorTo;
    // The part in front of the near plane, where some may cross it (the frame's own lines come
    // cut already, and a kept part wholly before it needs no cut).
    float d0 = clip0.z + clip0.w, d1 = clip1.z + clip1.w;
#ifdef NEAR_CUT
    if (d0 < 0.0 || d1 < 0.0) {
        float k = d0 / (d0 - d1);
        vec3 eye = mix(eye0, eye1, k);
        vec3 normal = mix(normal0, normal1, k);
        vec4 color = mix(color0, color1, k);
        if (d0 < 0.0) {
            eye0 = eye, normal0 = normal, color0 = color;
            clip0 = uProjection * vec4(eye0, 1.0);
        } else {
            eye1 = eye, normal1 = normal, color1 = color;
            clip1 = uProjection * vec4(eye1, 1.0);
        }
    }
#endif
    vec3 ndc0 = clip0.xyz / clip0.w;
    vec3 ndc1 = clip1.xyz / clip1.w;
    vec2 toPixels = uViewport * 0.5;
    vec2 p0 = ndc0.xy * toPixels;
    vec2 d = ndc1.xy * toPixels - p0;
    float len = length(d);
    if ((d0 < 0.0 && d1 < 0.0) || !(clip0.w > 0.0 && clip1.w > 0.0) || !(len > 1e-4)) {
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0); // nothing to draw: all three corners here
        vLine = vec4(0.0);
        vColor = vec4(0.0);
        vInvW = 1.0;
        return;
    }
    vec2 u = d / len;
    vec2 n = vec2(-u.y, u.x);
    float halfWidth = max(uLineWidth, 1.0) * 0.5;
#ifdef LINE_SMOOTH
    float soft = 0.5;
#else
    float soft = 0.0;
#endif
    float across = halfWidth + soft + kMargin;
    float base = -soft - kMargin;                  // along the line from the start
    float apex = base + 2.0 * (len + 2.0 * (soft + kMargin));
    vec2 at; // across and along
    if (aCorner.x > 1.5)
        at = vec2(0.0, apex);
    else
        at = vec2(aCorner.x > 0.5 ? -2.0 * across : 2.0 * across, base);
    float t = (at.y + soft) / (len + 2.0 * soft); // 0 and 1 at the rectangle's ends
    gl_Position = vec4((p0 + u * at.y + n * at.x) / toPixels, mix(ndc0.z, ndc1.z, t), 1.0);
    vLine = vec4(at, len, halfWidth);
#ifdef ONE_LOOK
    vec4 c0 = litLook(eye0);
    vec4 c1 = litLook(eye1);
#else
    vec4 c0 = lit(eye0, uNormalMatrix * normal0, color0);
    vec4 c1 = lit(eye1, uNormalMatrix * normal1, color1);
#endif
    vColor = mix(c0 / clip0.w, c1 / clip1.w, t);
    vInvW = mix(1.0 / clip0.w, 1.0 / clip1.w, t);
}
)";

// Lines cover by distance from the line's rectangle, with a one-pixel ramp where smooth lines
// are on.
constexpr const char* kLineFragment = R"(
varying vec4 vColor;
varying vec4 vLine;
varying float vInvW;

void main() {
    float across = abs(vLine.x);
    float toEnd = min(vLine.y, vLine.z - vLine.y);
#ifdef LINE_SMOOTH
    float cover = clamp(vLine.w + 0.5 - across, 0.0, 1.0) * clamp(toEnd + 0.5, 0.0, 1.0);
#else
    float cover = (across <= vLine.w && toEnd >= 0.0) ? 1.0 : 0.0;
#endif
    if (cover <= 0.0) discard;
    vec4 color = clamp(vColor / vInvW, 0.0, 1.0);
    gl_FragColor = vec4(color.rgb, color.a * cover);
}
)";

enum Attribute : GLuint { kEye, kNormal, kColor, kCorner, kTo, kColorTo, kNormalTo };
constexpr GLuint kAttributeCount = 7;

GLuint compile(GLenum type, const std::string& source) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL shader does not compile: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

struct Binding {
    GLuint index;
    const char* name;
};

GLuint link(const std::string& vertex, const std::string& fragment,
            std::initializer_list<Binding> attributes) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        glDeleteShader(vs); // zero is ignored
        glDeleteShader(fs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    for (const Binding& a : attributes)
        glBindAttribLocation(p, a.index, a.name);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = "";
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "WebGL program does not link: %s\n", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void pointer(GLuint index, GLint size, GLenum type, bool normalized, GLsizei stride,
             std::size_t offset) {
    glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

} // namespace

WebGl::~WebGl() { release(); }

void WebGl::release() {
    for (const auto& kind : programs_)
        for (const Program& p : kind)
            if (p.id) glDeleteProgram(p.id);
    for (Buffers* b : {&frameBuffers_, &keptBuffers_})
        for (Stream* stream : {&b->vertices, &b->lines, &b->normals, &b->lineNormals, &b->indices})
            if (stream->name) glDeleteBuffers(1, &stream->name);
    contextRestored();
}

void WebGl::contextRestored() {
    for (auto& kind : programs_)
        for (Program& p : kind)
            p = Program{};
    frameBuffers_ = keptBuffers_ = Buffers{};
    failed_ = false;
    keptUploaded_ = false;
}

namespace {

// Which program a draw takes: lit (see kLighting) or not, and for lines, whether they are cut
// at the near plane, of one look, and smooth: a software rasteriser runs both sides of a branch
// on a uniform, so each is built in or left out.
enum Variant : unsigned {
    kLit = 1,
    kLight0 = 2,
    kLamp0 = 4,
    kLight1 = 8,
    kLamp1 = 16,
    kSpecular = 32,
    kNearCut = 64,  // of lines: cut at the near plane
    kOneLook = 128, // of lines: of one normal and one colour
    kSmooth = 256,  // of lines: smooth, with a soft edge
};

unsigned variantOf(const ArrayDrawState& s) {
    if (!s.lighting) return 0;
    unsigned v = kLit;
    bool highlight = false;
    for (int i = 0; i < 2; ++i) {
        const ArrayLight& l = s.lights[i];
        if (!l.enabled) continue;
        v |= i == 0 ? kLight0 : kLight1;
        if (l.position[3] != 0.0f) v |= i == 0 ? kLamp0 : kLamp1;
        for (int k = 0; k < 3; ++k)
            highlight = highlight || l.specular[k] * s.materialSpecular[k] != 0.0f;
    }
    return highlight ? v | kSpecular : v;
}

std::string defines(unsigned variant) {
    std::string d;
    const std::pair<unsigned, const char*> names[] = {
        {kLit, "LIGHTING"},     {kLight0, "LIGHT0"},    {kLamp0, "LAMP0"},
        {kLight1, "LIGHT1"},    {kLamp1, "LAMP1"},      {kSpecular, "SPECULAR"},
        {kNearCut, "NEAR_CUT"}, {kOneLook, "ONE_LOOK"}, {kSmooth, "LINE_SMOOTH"}};
    for (const auto& [bit, name] : names)
        if (variant & bit) d += std::string("#define ") + name + "\n";
    return d;
}

} // namespace

// The program for faces or lines under `variant`, built the first time it is wanted; null
// when it does not build (said once).
const WebGl::Program* WebGl::program(bool lines, unsigned variant) {
    Program& p = programs_[lines][variant];
    if (!p.id && !p.tried) {
        p.tried = true;
        const std::string vertex =
            defines(variant) + kLighting + (lines ? kLineVertex : kFaceVertex);
        const std::string fragment =
            defines(variant) + kPrecision + (lines ? kLineFragment : kFaceFragment);
        p.id = link(vertex, fragment,
                    {{kEye, "aEye"},
                     {kNormal, "aNormal"},
                     {kColor, "aColor"},
                     {kCorner, "aCorner"},
                     {kTo, "aTo"},
                     {kColorTo, "aColorTo"},
                     {kNormalTo, "aNormalTo"}});
        auto at = [&p](const char* name) { return p.id ? glGetUniformLocation(p.id, name) : -1; };
        p.uniforms = {at("uProjection"), at("uModelView"), at("uNormalMatrix"),
                      at("uViewport"),   at("uLineWidth"), at("uBase"),
                      at("uLightPos"),   at("uLightDiff"), at("uLightSpecular"),
                      at("uShininess"),  at("uLookBase"),  at("uLookNormal"),
                      at("uLookColor")};
    }
    return p.id ? &p : nullptr;
}

bool WebGl::prepare() {
    if (programs_[0][0].id || failed_) return programs_[0][0].id != 0;
    failed_ = true; // one message, not one a frame
    if (!program(false, 0) || !program(true, 0)) {
        release();
        failed_ = true;
        return false;
    }
    failed_ = false;
    for (Buffers* b : {&frameBuffers_, &keptBuffers_})
        for (Stream* stream : {&b->vertices, &b->lines, &b->normals, &b->lineNormals, &b->indices})
            glGenBuffers(1, &stream->name);
    glDisable(GL_DITHER); // desktop GL on 8-bit channels does not dither either
    return true;
}

void WebGl::apply(const ArrayDrawState& s, const Uniforms& u) {
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthFunc(s.depthFunc);
    s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFunc(s.blendSrc, s.blendDst);

    glUniformMatrix4fv(u.projection, 1, GL_FALSE, s.projection.data());
    glUniformMatrix4fv(u.modelView, 1, GL_FALSE, s.modelView.data());
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, s.normalMatrix.data());
    glUniform2f(u.viewport, static_cast<float>(s.viewport[2] > 0 ? s.viewport[2] : 1),
                static_cast<float>(s.viewport[3] > 0 ? s.viewport[3] : 1));
    if (u.lineWidth >= 0) glUniform1f(u.lineWidth, s.lineWidth);
    if (!s.lighting) return; // the program has no lights
    // What does not vary from vertex to vertex is summed here, in GL's order.
    float base[3], pos[8] = {}, diff[6] = {}, specular[6] = {};
    for (int k = 0; k < 3; ++k)
        base[k] = s.materialEmission[k] + s.modelAmbient[k] * s.materialAmbient[k];
    for (int i = 0; i < 2; ++i) {
        const ArrayLight& l = s.lights[i];
        if (!l.enabled) continue;
        for (int k = 0; k < 3; ++k) {
            base[k] += l.ambient[k] * s.materialAmbient[k];
            diff[i * 3 + k] = l.diffuse[k];
            specular[i * 3 + k] = l.specular[k] * s.materialSpecular[k];
        }
        if (l.position[3] != 0.0f) {
            for (int k = 0; k < 3; ++k)
                pos[i * 4 + k] = l.position[k] / l.position[3];
        } else {
            const float length =
                std::sqrt(l.position[0] * l.position[0] + l.position[1] * l.position[1] +
                          l.position[2] * l.position[2]);
            for (int k = 0; k < 3; ++k)
                pos[i * 4 + k] = length > 0.0f ? l.position[k] / length : 0.0f;
        }
    }
    glUniform3fv(u.base, 1, base);
    glUniform4fv(u.lightPos, 2, pos);
    glUniform3fv(u.lightDiff, 2, diff);
    if (u.lightSpecular >= 0) glUniform3fv(u.lightSpecular, 2, specular);
    if (u.shininess >= 0) glUniform1f(u.shininess, s.shininess);
}

// Lines of one look: their normal, colour and what their lighting sums to but for the lamps,
// as placed.
void WebGl::applyLook(const ArrayCommand& c, const Uniforms& u) {
    float color[4];
    for (int k = 0; k < 4; ++k)
        color[k] = c.lookColor[k] / 255.0f;
    glUniform4fv(u.lookColor, 1, color);
    if (u.lookBase >= 0) glUniform3fv(u.lookBase, 1, c.lookBase.data());
    if (u.lookNormal >= 0) glUniform3fv(u.lookNormal, 1, c.lookNormal.data());
}

void WebGl::upload(Buffers& b, const ArrayGeometry& g) {
    // Into the storage the buffer has when it is large enough: a new store each frame costs
    // the browser an allocation.
    auto send = [this](GLenum target, Stream& stream, const auto& data) {
        const std::size_t bytes = data.size() * sizeof(data[0]);
        stream.filled = bytes > 0;
        if (bytes == 0) return;
        glBindBuffer(target, stream.name);
        if (bytes > stream.capacity) {
            stream.capacity = bytes + bytes / 4;
            glBufferData(target, static_cast<GLsizeiptr>(stream.capacity), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data.data());
        uploaded_ += bytes;
    };
    send(GL_ARRAY_BUFFER, b.vertices, g.vertices);
    send(GL_ARRAY_BUFFER, b.lines, g.lineVertices);
    send(GL_ARRAY_BUFFER, b.normals, g.normals);
    send(GL_ARRAY_BUFFER, b.lineNormals, g.lineNormals);
    send(GL_ELEMENT_ARRAY_BUFFER, b.indices, g.indices);
}

void WebGl::submit(const ArrayFrame& frame) {
    if (!prepare()) return;
    uploaded_ = 0;
    upload(frameBuffers_, frame.geometry);
    if (!keptUploaded_ || keptGeneration_ != keptGeneration()) {
        upload(keptBuffers_, kept());
        keptGeneration_ = keptGeneration();
        keptUploaded_ = true;
    }

    const Program* inUse = nullptr;
    bool culling = false; // GL's start value
    glDisable(GL_CULL_FACE);
    int arrays = -1; // the attributes enabled: of faces (0) or lines (1)
    const Buffers* boundFrom = nullptr;
    std::size_t boundBase = 0;
    bool boundLit = false;
    std::size_t appliedState = frame.states.size(); // none yet
    for (const ArrayCommand& c : frame.commands) {
        if (c.kind == ArrayCommand::Kind::Clear) {
            glClearColor(c.clearColor[0], c.clearColor[1], c.clearColor[2], c.clearColor[3]);
            glClearDepthf(c.clearDepth);
            glDepthMask(GL_TRUE);
            glClear(c.mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
            continue;
        }
        if (c.count == 0) continue;
        const bool lines = c.kind == ArrayCommand::Kind::Lines;
        const ArrayDrawState& s = frame.states[c.state];
        unsigned variant = variantOf(s);
        if (lines)
            variant |= (c.cut ? kNearCut : 0u) | (c.oneLook ? kOneLook : 0u) |
                       (s.lineSmooth ? kSmooth : 0u);
        const Program* found = program(lines, variant);
        if (!found) continue; // said when it did not build
        const Program& wanted = *found;
        if (arrays != static_cast<int>(lines)) {
            for (GLuint i = kCorner; i < kAttributeCount; ++i)
                lines ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
            glEnableVertexAttribArray(kEye);
            glEnableVertexAttribArray(kColor);
            arrays = lines;
            boundFrom = nullptr;
        }
        if (inUse != &wanted) {
            inUse = &wanted;
            appliedState = frame.states.size();
            glUseProgram(wanted.id);
        }
        const Buffers& b = c.kept ? keptBuffers_ : frameBuffers_;
        const bool lit = s.lighting != 0;
        if (boundFrom != &b || boundBase != c.base || boundLit != lit) {
            bindArrays(b, lines, lit, c.base);
            boundFrom = &b;
            boundBase = c.base;
            boundLit = lit;
        }
        if (appliedState != c.state) apply(s, wanted.uniforms);
        appliedState = c.state;
        if (lines && c.oneLook) applyLook(c, wanted.uniforms);
        if (!lines && c.cull != culling) {
            culling = c.cull;
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        if (lines)
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(c.count));
        else
            glDrawElements(s.primitive == GL_LINES ? GL_LINES : GL_TRIANGLES,
                           static_cast<GLsizei>(c.count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(c.first * sizeof(std::uint16_t)));
    }
}

// The arrays of faces or of lines, from the draw's base vertex: its indices count from there.
// Normals only for a lit draw: vertices lit on the CPU come without them.
void WebGl::bindArrays(const Buffers& b, bool lines, bool lit, std::size_t base) {
    const Stream& normals = lines ? b.lineNormals : b.normals;
    const bool withNormals = lit && normals.filled;
    if (withNormals) {
        glEnableVertexAttribArray(kNormal);
        glBindBuffer(GL_ARRAY_BUFFER, normals.name);
        if (lines) {
            constexpr GLsizei stride = sizeof(ArrayLineNormals);
            pointer(kNormal, 3, GL_FLOAT, false, stride,
                    base * stride + offsetof(ArrayLineNormals, from));
            pointer(kNormalTo, 3, GL_FLOAT, false, stride,
                    base * stride + offsetof(ArrayLineNormals, to));
        } else {
            pointer(kNormal, 3, GL_FLOAT, false, sizeof(ArrayNormal), base * sizeof(ArrayNormal));
        }
    } else {
        glDisableVertexAttribArray(kNormal);
        glVertexAttrib3f(kNormal, 0.0f, 0.0f, 1.0f);
    }
    if (lines) {
        if (withNormals) {
            glEnableVertexAttribArray(kNormalTo);
        } else {
            glDisableVertexAttribArray(kNormalTo);
            glVertexAttrib3f(kNormalTo, 0.0f, 0.0f, 1.0f);
        }
        constexpr GLsizei stride = sizeof(ArrayLineVertex);
        const std::size_t at = base * stride;
        glBindBuffer(GL_ARRAY_BUFFER, b.lines.name);
        pointer(kEye, 3, GL_FLOAT, false, stride, at + offsetof(ArrayLineVertex, from));
        pointer(kTo, 3, GL_FLOAT, false, stride, at + offsetof(ArrayLineVertex, to));
        pointer(kColor, 4, GL_UNSIGNED_BYTE, true, stride,
                at + offsetof(ArrayLineVertex, fromColor));
        pointer(kColorTo, 4, GL_UNSIGNED_BYTE, true, stride,
                at + offsetof(ArrayLineVertex, toColor));
        pointer(kCorner, 4, GL_UNSIGNED_BYTE, false, stride,
                at + offsetof(ArrayLineVertex, corner));
        return;
    }
    constexpr GLsizei stride = sizeof(ArrayVertex);
    const std::size_t at = base * stride;
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices.name);
    pointer(kEye, 3, GL_FLOAT, false, stride, at + offsetof(ArrayVertex, eye));
    pointer(kColor, 4, GL_UNSIGNED_BYTE, true, stride, at + offsetof(ArrayVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices.name);
}

} // namespace kelvane
