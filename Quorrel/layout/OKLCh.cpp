#include "Quorrel/layout/OKLCh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorrel {
namespace {

// The published OKLab transforms, OKLab to linear sRGB direction.
std::array<double, 3> linearSRGBOf(const OKLCh& colour) {
  const double radians = colour.h * std::numbers::pi / 180.0;
  const double a = colour.c * std::cos(radians);
  const double b = colour.c * std::sin(radians);
  const double l = std::pow(colour.l + 0.3963377774 * a + 0.2158037573 * b, 3);
  const double m = std::pow(colour.l - 0.1055613458 * a - 0.0638541728 * b, 3);
  const double s = std::pow(colour.l - 0.0894841775 * a - 1.2914855480 * b, 3);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// The sRGB encoding of one linear component; NaN counts as 1 and a negative value as 0.
double encodedSRGB(double linear) {
  double x = std::isnan(linear) ? 1.0 : std::min(linear, 1.0);
  x = x >= 0 ? x : 0.0;
  return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

}  // namespace

SRGBComponents OKLCh::sRGBComponents() const {
  const auto linear = linearSRGBOf(*this);
  return {encodedSRGB(linear[0]), encodedSRGB(linear[1]), encodedSRGB(linear[2])};
}

bool OKLCh::isInSRGBGamut(double tolerance) const {
  const auto linear = linearSRGBOf(*this);
  return std::ranges::all_of(linear, [tolerance](double x) { return x >= -tolerance && x <= 1.0 + tolerance; });
}

OKLCh OKLCh::gamutMapped() const {
  if (isInSRGBGamut()) {
    return *this;
  }
  double low = 0;
  double high = c;
  for (int step = 0; step < 20; ++step) {
    const double middle = (low + high) / 2;
    (OKLCh{l, middle, h}.isInSRGBGamut() ? low : high) = middle;
  }
  return {l, low, h};
}

SRGBComponents clampUnitRGB(SRGBComponents components) {
  for (double& x : components) {
    x = std::isfinite(x) ? std::max(std::min(x, 1.0), 0.0) : 0.0;
  }
  return components;
}

}  // namespace quorrel
