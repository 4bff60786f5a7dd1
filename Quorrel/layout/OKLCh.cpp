/*
 * Converts colours between OKLCh and sRGB and lowers chroma until a colour fits the sRGB gamut.
 * Encoded input is clamped, decoded and turned into lightness, chroma and hue by way of
 * fromLinearSRGB. The way back runs through linearSRGBOf, whose result stays unclipped so that the
 * gamut test can see how far a component lies outside; linearToSRGB does the clipping as it
 * encodes.
 */
#include "Quorrel/layout/OKLCh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorrel {
namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Cubes by multiplication: std::pow is many times slower, and a layout colours every tile.
double cubed(double x) { return x * x * x; }

// The published OKLab transforms, OKLab to linear sRGB direction, for a colour whose hue is
// given as its cosine and sine (so a search along chroma turns the hue once).
std::array<double, 3> linearSRGBOf(double lightness, double chroma, double cosHue, double sinHue) {
  const double a = chroma * cosHue;
  const double b = chroma * sinHue;
  // Cubing undoes the cube roots taken in fromLinearSRGB and keeps the sign, so an out-of-gamut
  // colour can give negative components.
  const double l = cubed(lightness + 0.3963377774 * a + 0.2158037573 * b);
  const double m = cubed(lightness - 0.1055613458 * a - 0.0638541728 * b);
  const double s = cubed(lightness - 0.0894841775 * a - 1.2914855480 * b);
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

std::array<double, 3> linearSRGBOf(const OKLCh& colour) {
  const double radians = colour.h / kDegreesPerRadian;
  return linearSRGBOf(colour.l, colour.c, std::cos(radians), std::sin(radians));
}

// NaN fails both comparisons, so a colour with a NaN component counts as outside the gamut.
bool isWithinUnit(const std::array<double, 3>& linear, double tolerance) {
  return std::ranges::all_of(linear, [tolerance](double x) { return x >= -tolerance && x <= 1.0 + tolerance; });
}

// An input component of fromSRGB: below 0 is 0, anything not below 1 (NaN too) is 1.
double clampedInput(double x) { return x < 0 ? 0.0 : (x < 1 ? x : 1.0); }

}  // namespace

double srgbToLinear(double encoded) {
  // Plus infinity gives 0 here, not 1; fromSRGB runs clampedInput first, which has already turned
  // it into 1.
  if (!std::isfinite(encoded) || encoded < 0) {
    return 0;
  }
  if (encoded >= 1) {
    return 1;
  }
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double linearToSRGB(double linear) {
  // NaN has to be caught before std::min, which would hand it on to the next line, where it would
  // become 0 instead of 1.
  double x = std::isnan(linear) ? 1.0 : std::min(linear, 1.0);
  x = x >= 0 ? x : 0.0;
  return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

OKLCh OKLCh::fromSRGB(double red, double green, double blue) {
  return fromLinearSRGB(srgbToLinear(clampedInput(red)), srgbToLinear(clampedInput(green)),
                        srgbToLinear(clampedInput(blue)));
}

OKLCh OKLCh::fromLinearSRGB(double r, double g, double b) {
  // Each row's weights add up to about 1, so white (1, 1, 1) gives three roots of about 1, hence
  // lightness near 1 and chroma near 0.
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  const double lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
  const double labA = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
  const double labB = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
  double hue = std::atan2(labB, labA) * kDegreesPerRadian;
  // std::atan2 gives -180 to 180 degrees, so a hue of -90 becomes 270.
  if (hue < 0) {
    hue += 360;
  }
  return {lightness, std::sqrt(labA * labA + labB * labB), hue};
}

SRGBComponents OKLCh::sRGBComponents() const {
  const auto linear = linearSRGBOf(*this);
  return {linearToSRGB(linear[0]), linearToSRGB(linear[1]), linearToSRGB(linear[2])};
}

bool OKLCh::isInSRGBGamut(double tolerance) const { return isWithinUnit(linearSRGBOf(*this), tolerance); }

OKLCh OKLCh::gamutMapped() const {
  if (isInSRGBGamut()) {
    return *this;
  }
  const double radians = h / kDegreesPerRadian;
  const double cosHue = std::cos(radians);
  const double sinHue = std::sin(radians);
  // `low` is 0 or a chroma that passed the test, `high` one that failed. From a chroma of 0.4 the
  // first trial is 0.2; if that fits, the next is 0.3.
  double low = 0;
  double high = c;
  // Twenty halvings narrow the interval to about a millionth of the starting chroma, at a fixed
  // cost per colour.
  for (int step = 0; step < 20; ++step) {
    const double middle = (low + high) / 2;
    (isWithinUnit(linearSRGBOf(l, middle, cosHue, sinHue), kGamutTolerance) ? low : high) = middle;
  }
  return {l, low, h};
}

SRGBComponents clampUnitRGB(SRGBComponents components) {
  for (double& x : components) {
    // Infinity becomes 0 here, whereas fromSRGB reads it as 1.
    x = std::isfinite(x) ? std::max(std::min(x, 1.0), 0.0) : 0.0;
  }
  return components;
}

}  // namespace quorrel
