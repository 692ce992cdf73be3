#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawFrogLegRobot(DrawObj) {}

} // namespace kelvane
