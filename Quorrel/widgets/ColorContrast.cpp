/*
 * Decodes colour components to linear light, weighs them into a luminance and compares two
 * luminances as a contrast ratio. Compositing mixes the encoded values instead, without decoding
 * them.
 */
#include "Quorrel/widgets/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace quorrel {
namespace {

// The sRGB transfer function, decoding one component (clamped to 0 to 1).
double linearComponent(double encoded) {
  const double value = std::clamp(encoded, 0.0, 1.0);
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

}  // namespace

double ColorContrast::relativeLuminance(const SRGBComponents& colour) {
  return 0.2126 * linearComponent(colour[0]) + 0.7152 * linearComponent(colour[1]) +
         0.0722 * linearComponent(colour[2]);
}

double ColorContrast::ratio(const SRGBComponents& a, const SRGBComponents& b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  // The 0.05 keeps the divisor above zero: white and black give 1.05 / 0.05 = 21.
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

SRGBComponents ColorContrast::composited(const SRGBComponents& over, double alpha, const SRGBComponents& under) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  return {over[0] * a + under[0] * (1 - a), over[1] * a + under[1] * (1 - a), over[2] * a + under[2] * (1 - a)};
}

bool ColorContrast::prefersDarkText(const SRGBComponents& background) {
  // True above a luminance of about 0.179, where both ratios are equal; a tie goes to white.
  return ratio(background, {0, 0, 0}) > ratio(background, {1, 1, 1});
}

}  // namespace quorrel
