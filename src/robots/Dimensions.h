#pragma once
// The fork hand and the wafer both robot models carry, shared by their drawers and the checks
// that read the same shapes.

namespace kelvane::robot_parts {

inline constexpr float kHandWidth = 0.08f;
inline constexpr float kHandLength = 0.14f;
inline constexpr float kHandThickness = 0.005f;
inline constexpr float kHandRadius = 0.03f; // of the rounded back and of the cut-out
inline constexpr float kProngEdge = 0.07f;  // straight inner edge of a prong, cut-out centre to tip
inline constexpr float kWaferRadius = 0.05f;
inline constexpr float kWaferThickness = 0.005f;
inline constexpr float kWaferAhead = 0.09f; // wafer centre ahead of the hand's wrist

} // namespace kelvane::robot_parts
