#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawScaraRobot(DrawObj) {}

} // namespace kelvane
