#include "web/WebGl.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdio>

namespace kelvane {
namespace {

// GL 1.1 lighting per vertex (light model ambient, two lights, no attenuation or spot, a
// viewer at infinity, front material for both sides), clamped before it is interpolated.
// Screen-space quads of lines get their pixel offset here, in clip space so it stays a
// pixel at any depth.
constexpr const char* kVertexShader = R"(
attribute vec3 aEye;
attribute vec3 aNormal;
attribute vec4 aColor;
attribute vec2 aOffset;
attribute vec4 aLine;
uniform mat4 uProjection;
uniform vec2 uViewport;
uniform bool uLighting;
uniform bool uLightOn[2];
uniform vec4 uLightPos[2];
uniform vec4 uLightAmb[2];
uniform vec4 uLightDiff[2];
uniform vec4 uLightSpecular[2];
uniform vec4 uModelAmbient;
uniform vec4 uMatAmbient;
uniform vec4 uMatSpecular;
uniform vec4 uMatEmission;
uniform float uShininess;
varying vec4 vColor;
varying vec4 vLine;
varying float vW;

void main() {
    vec4 clip = uProjection * vec4(aEye, 1.0);
    clip.xy += aOffset * 2.0 / uViewport * clip.w;
    gl_Position = clip;
    // Pixel distances must run linearly across the screen: undo the perspective division
    // that varyings get.
    vLine = aLine * clip.w;
    vW = clip.w;
    if (!uLighting) {
        vColor = clamp(aColor, 0.0, 1.0);
        return;
    }
    vec3 c = uMatEmission.rgb + uModelAmbient.rgb * uMatAmbient.rgb;
    for (int i = 0; i < 2; ++i) {
        if (!uLightOn[i]) continue;
        vec4 p = uLightPos[i];
        vec3 l = normalize(p.w != 0.0 ? p.xyz / p.w - aEye : p.xyz);
        float d = max(dot(aNormal, l), 0.0);
        c += uLightAmb[i].rgb * uMatAmbient.rgb + d * uLightDiff[i].rgb * aColor.rgb;
        if (d > 0.0) {
            float s = max(dot(aNormal, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0);
            c += (uShininess > 0.0 ? pow(s, uShininess) : 1.0) * uLightSpecular[i].rgb *
                 uMatSpecular.rgb;
        }
    }
    vColor = vec4(clamp(c, 0.0, 1.0), clamp(aColor.a, 0.0, 1.0));
}
)";

// Faces pass their colour; line quads cover by distance from the line's rectangle, with a
// one-pixel ramp where smooth lines are on.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform bool uLineSmooth;
varying vec4 vColor;
varying vec4 vLine;
varying float vW;

void main() {
    float cover = 1.0;
    vec4 line = vLine / vW;
    if (line.w > 0.0) {
        float across = abs(line.x);
        float toEnd = min(line.y, line.z - line.y);
        if (uLineSmooth)
            cover = clamp(line.w + 0.5 - across, 0.0, 1.0) * clamp(toEnd + 0.5, 0.0, 1.0);
        else
            cover = (across <= line.w && toEnd >= 0.0) ? 1.0 : 0.0;
        if (cover <= 0.0) discard;
    }
    gl_FragColor = vec4(vColor.rgb, vColor.a * cover);
}
)";

enum Attribute : GLuint { kEye, kNormal, kColor, kOffset, kLine };

GLuint compile(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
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

} // namespace

WebGl::~WebGl() {
    if (program_) glDeleteProgram(program_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

bool WebGl::prepare() {
    if (program_ || failed_) return program_ != 0;
    failed_ = true; // one message, not one a frame
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        glDeleteShader(vs); // zero is ignored
        glDeleteShader(fs);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, kEye, "aEye");
    glBindAttribLocation(p, kNormal, "aNormal");
    glBindAttribLocation(p, kColor, "aColor");
    glBindAttribLocation(p, kOffset, "aOffset");
    glBindAttribLocation(p, kLine, "aLine");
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
        return false;
    }
    program_ = p;
    failed_ = false;
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    u_ = {at("uProjection"),    at("uViewport"),     at("uLighting"),   at("uLineSmooth"),
          at("uLightOn"),       at("uLightPos"),     at("uLightAmb"),   at("uLightDiff"),
          at("uLightSpecular"), at("uModelAmbient"), at("uMatAmbient"), at("uMatSpecular"),
          at("uMatEmission"),   at("uShininess")};
    glGenBuffers(1, &buffer_);
    glDisable(GL_DITHER); // desktop GL on 8-bit channels does not dither either
    return true;
}

void WebGl::apply(const ArrayDrawState& s) {
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthFunc(s.depthFunc);
    s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFunc(s.blendSrc, s.blendDst);

    glUniformMatrix4fv(u_.projection, 1, GL_FALSE, s.projection.data());
    glUniform2f(u_.viewport, static_cast<float>(s.viewport[2] > 0 ? s.viewport[2] : 1),
                static_cast<float>(s.viewport[3] > 0 ? s.viewport[3] : 1));
    glUniform1i(u_.lighting, s.lighting);
    glUniform1i(u_.lineSmooth, s.lineSmooth);
    GLint on[2];
    float pos[8], amb[8], diff[8], specular[8];
    for (int i = 0; i < 2; ++i) {
        const ArrayLight& l = s.lights[i];
        on[i] = l.enabled;
        for (int k = 0; k < 4; ++k) {
            pos[i * 4 + k] = l.position[k];
            amb[i * 4 + k] = l.ambient[k];
            diff[i * 4 + k] = l.diffuse[k];
            specular[i * 4 + k] = l.specular[k];
        }
    }
    glUniform1iv(u_.lightOn, 2, on);
    glUniform4fv(u_.lightPos, 2, pos);
    glUniform4fv(u_.lightAmb, 2, amb);
    glUniform4fv(u_.lightDiff, 2, diff);
    glUniform4fv(u_.lightSpecular, 2, specular);
    glUniform4fv(u_.modelAmbient, 1, s.modelAmbient.data());
    glUniform4fv(u_.matAmbient, 1, s.materialAmbient.data());
    glUniform4fv(u_.matSpecular, 1, s.materialSpecular.data());
    glUniform4fv(u_.matEmission, 1, s.materialEmission.data());
    glUniform1f(u_.shininess, s.shininess);
}

void WebGl::submit(const ArrayFrame& frame) {
    if (!prepare()) return;
    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(ArrayVertex)),
                 frame.vertices.data(), GL_STREAM_DRAW);
    const struct {
        GLuint index;
        GLint size;
        std::size_t offset;
    } attributes[] = {{kEye, 3, offsetof(ArrayVertex, eye)},
                      {kNormal, 3, offsetof(ArrayVertex, normal)},
                      {kColor, 4, offsetof(ArrayVertex, color)},
                      {kOffset, 2, offsetof(ArrayVertex, offset)},
                      {kLine, 4, offsetof(ArrayVertex, line)}};
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, sizeof(ArrayVertex),
                              reinterpret_cast<const void*>(a.offset));
    }

    for (const ArrayCommand& c : frame.commands) {
        if (c.kind == ArrayCommand::Kind::Clear) {
            glClearColor(c.clearColor[0], c.clearColor[1], c.clearColor[2], c.clearColor[3]);
            glClearDepthf(c.clearDepth);
            glDepthMask(GL_TRUE);
            glClear(c.mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
            continue;
        }
        if (c.count == 0) continue;
        const ArrayDrawState& s = frame.states[c.state];
        apply(s);
        glDrawArrays(s.primitive == GL_LINES ? GL_LINES : GL_TRIANGLES, static_cast<GLint>(c.first),
                     static_cast<GLsizei>(c.count));
    }
}

} // namespace kelvane
