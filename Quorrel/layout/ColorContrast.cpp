/*
 * Computes contrast the WCAG way, from the linear-light luminance of two colours; the order of the
 * arguments does not matter. Black against white gives 1.05 / 0.05 = 21.
 */
#include "Quorrel/layout/ColorContrast.h"

#include <algorithm>

namespace quorrel {

double ColorContrast::relativeLuminance(const SRGBComponents& colour) {
  return 0.2126 * srgbToLinear(colour[0]) + 0.7152 * srgbToLinear(colour[1]) + 0.0722 * srgbToLinear(colour[2]);
}

double ColorContrast::ratio(const SRGBComponents& a, const SRGBComponents& b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

SRGBComponents ColorContrast::composited(const SRGBComponents& over, double alpha, const SRGBComponents& under) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  return {over[0] * a + under[0] * (1 - a), over[1] * a + under[1] * (1 - a), over[2] * a + under[2] * (1 - a)};
}

bool ColorContrast::prefersDarkText(const SRGBComponents& background) {
  // At luminance 0.5, black gives 0.55 / 0.05 = 11 and white 1.05 / 0.55 = 1.9, so dark wins.
  return ratio(background, {0, 0, 0}) > ratio(background, {1, 1, 1});
}

}  // namespace quorrel
