#pragma once
// The GL interface on WebGL 1: the core's immediate-mode calls gathered into arrays by
// ArrayGl, drawn at each flush with one small shader that lights every vertex as GL 1.1 does.
// The WebGL context must be current whenever the core flushes.
#include "render/ArrayGl.h"

namespace kelvane {

class WebGl final : public ArrayGl {
  public:
    WebGl() = default;
    WebGl(const WebGl&) = delete;
    WebGl& operator=(const WebGl&) = delete;
    ~WebGl() override;

  protected:
    void submit(const ArrayFrame& frame) override;

  private:
    bool prepare(); // builds the program and the buffer on first use
    void apply(const ArrayDrawState& s);

    unsigned program_ = 0;
    unsigned buffer_ = 0;
    bool failed_ = false;
    struct Uniforms {
        int projection, viewport, lighting, lineSmooth, lightOn, lightPos, lightAmb, lightDiff,
            lightSpecular, modelAmbient, matAmbient, matSpecular, matEmission, shininess;
    } u_{};
};

} // namespace kelvane
