#pragma once

#include <array>

namespace quorrel {

// How well one colour reads against another, by the WCAG 2 measures: text needs a contrast ratio
// of at least 4.5 against what lies behind it. Colours are gamma-encoded sRGB. Pure; any thread.
class ColorContrast {
 public:
  ColorContrast() = delete;

  // Gamma-encoded red, green and blue, each 0 to 1.
  using SRGBComponents = std::array<double, 3>;

  static constexpr double kMinimumTextRatio = 4.5;

  // 0 for black to 1 for white.
  static double relativeLuminance(const SRGBComponents& colour);
  // From 1 (the same luminance) to 21 (black on white), whichever is lighter.
  static double ratio(const SRGBComponents& a, const SRGBComponents& b);
  // `over` painted at `alpha` on an opaque `under`: the opaque colour a reader sees.
  static SRGBComponents composited(const SRGBComponents& over, double alpha, const SRGBComponents& under);
  // Whether black text reads better than white on `background`.
  static bool prefersDarkText(const SRGBComponents& background);
};

}  // namespace quorrel
