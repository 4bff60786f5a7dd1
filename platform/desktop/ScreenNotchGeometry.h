#pragma once

#include <expected>
#include <optional>
#include <string>

namespace quorrel {

// A horizontal stretch of a screen, in screen coordinates.
struct ScreenSpan {
  double minX = 0;
  double maxX = 0;
  friend bool operator==(const ScreenSpan&, const ScreenSpan&) = default;
};

// The top edge of a screen with a camera notch: how far below the top its safe area starts, and
// the two strips of menu bar left and right of the notch.
struct ScreenNotchGeometry {
  double topSafeAreaInset = 0;
  std::optional<ScreenSpan> auxiliaryTopLeftArea;
  std::optional<ScreenSpan> auxiliaryTopRightArea;
};

struct ScreenNotchUnavailable {
  std::string reason;  // a sentence for people
};

// Linux reports neither a safe area nor a notch for any screen: every answer is unavailable,
// with that reason.
std::expected<ScreenNotchGeometry, ScreenNotchUnavailable> mainScreenNotchGeometry();

}  // namespace quorrel
