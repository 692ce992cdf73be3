#pragma once
// The window's design sizes: the client area, the control panel folded and unfolded, and so
// the view as the window opens (the panel folded).

namespace kelvane {

inline constexpr int kClientWidth = 681; // the form's design client area
inline constexpr int kClientHeight = 541;
inline constexpr int kBottomDesign = 233; // the panel as laid out, before it folds
inline constexpr int kBottomUnfolded = 237;
inline constexpr int kBottomFolded = 40;
inline constexpr int kFoldDelta = kBottomUnfolded - kBottomFolded;

inline constexpr int kStartViewWidth = kClientWidth;
inline constexpr int kStartViewHeight = kClientHeight - kFoldDelta - kBottomFolded;
static_assert(kStartViewHeight == 304);

} // namespace kelvane
