#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawHand(DrawObj) {}

} // namespace kelvane
