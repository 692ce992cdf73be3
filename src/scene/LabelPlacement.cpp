#include "render/Renderer.h"

namespace kelvane {

void Renderer::DrawLockedLabel(const Scene& scene) {
    const TextObj& t = scene.Label;
    if (!t.Lock || !t.Draw || t.Data.empty()) return;
    // Undo the two view rotations in reverse order, draw, and redo them.
    gl_.rotated(s_.ZAngle, 0.0, -1.0, 0.0);
    gl_.rotated(s_.XAngle, -1.0, 0.0, 0.0);
    DrawText(t);
    gl_.rotated(s_.XAngle, 1.0, 0.0, 0.0);
    gl_.rotated(s_.ZAngle, 0.0, 1.0, 0.0);
}

void Renderer::DrawFreeLabel(const Scene& scene) {
    const TextObj& t = scene.Label;
    if (!t.Draw || t.Data.empty() || t.Lock) return;
    DrawText(t);
}

} // namespace kelvane
