#pragma once
// The GL interface on WebGL 1: the core's immediate-mode calls gathered into arrays by
// ArrayGl, drawn at each flush with two small shaders that light every vertex as GL 1.1 does:
// one for faces (indexed triangles) and one for lines wider than a pixel or smooth (a triangle
// a line, placed on the screen by the shader). The WebGL context must be current whenever the
// core flushes.
#include "render/ArrayGl.h"

#include <cstddef>

namespace kelvane {

class WebGl final : public ArrayGl {
  public:
    WebGl() { setLightingOnCpu(true); }
    WebGl(const WebGl&) = delete;
    WebGl& operator=(const WebGl&) = delete;
    ~WebGl() override;

    // Bytes handed to WebGL's buffers by the last frame.
    std::size_t uploadedBytes() const { return uploaded_; }
    // After the context was lost: its objects are gone; build them again on the next frame.
    void contextRestored();

  protected:
    void submit(const ArrayFrame& frame) override;

  private:
    struct Uniforms {
        int projection, modelView, normalMatrix, viewport, lineWidth, base, lightPos, lightDiff,
            lightSpecular, shininess, lookBase, lookNormal, lookColor;
    };
    struct Stream {
        unsigned name = 0;
        std::size_t capacity = 0; // in bytes
        bool filled = false;      // holds the last upload's data (normals are not always sent)
    };
    struct Buffers {
        Stream vertices, lines, normals, lineNormals, indices;
    };
    void applyLook(const ArrayCommand& c, const Uniforms& u);
    bool prepare(); // builds the programs and the buffers on first use
    void apply(const ArrayDrawState& s, const Uniforms& u);
    void bindArrays(const Buffers& b, bool lines, bool lit, std::size_t base);
    void upload(Buffers& b, const ArrayGeometry& g);
    void release();

    struct Program {
        unsigned id = 0;
        Uniforms uniforms{};
        bool tried = false; // built, or failed to
    };
    const Program* program(bool lines, unsigned variant);
    // [lines][variant]: faces or lines, drawn in the colours given (variant 0) or lit in the
    // shader for the lights that are on; lines cut at the near plane or not, of one look or
    // not, smooth or not.
    Program programs_[2][512];
    Buffers frameBuffers_, keptBuffers_;
    bool failed_ = false;
    bool keptUploaded_ = false;
    unsigned keptGeneration_ = 0;
    std::size_t uploaded_ = 0;
};

} // namespace kelvane
