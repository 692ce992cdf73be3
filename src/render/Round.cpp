#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawCylinder(DrawObj) {}
void Renderer::DrawOblong(DrawObj) {}

} // namespace kelvane
