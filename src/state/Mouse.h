#pragma once
// Dragging over the view moves the view's track bars: the left button turns and tilts, the
// right button zooms, with Shift the left button shifts sideways and up, the right button in
// depth. Shift counts as it is when the button goes down.
#include "state/ControlSet.h"
#include "state/ViewState.h"

namespace kelvane::mouse {

enum class Button { Left, Right, Other };

void Down(ViewState& state, Button button, bool shift, int x, int y);
void Move(ViewState& state, PanelControls& controls, int x, int y);
void Up(ViewState& state);

} // namespace kelvane::mouse
