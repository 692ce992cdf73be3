#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawText(TextObj) {}

} // namespace kelvane
