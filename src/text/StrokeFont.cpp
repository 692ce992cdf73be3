#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawDigit(signed char, DrawObj) {}
void Renderer::DrawLetter(signed char, DrawObj) {}
void Renderer::DrawSymbol(signed char, DrawObj) {}
void Renderer::DrawStroke(DrawObj, float, float, float, float, float, float, float) {}

} // namespace kelvane
