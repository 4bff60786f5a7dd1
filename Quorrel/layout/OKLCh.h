#pragma once

#include <array>

namespace quorrel {

// Gamma-encoded sRGB red, green and blue, nominally 0 to 1.
using SRGBComponents = std::array<double, 3>;

// A colour in OKLCh, the polar form of the OKLab perceptual space, in which the palettes are
// designed: lightness (0 black to 1 white), chroma (0 grey) and hue in degrees. Colours become
// sRGB only when drawn. Pure arithmetic, safe on any thread, allocation-free.
struct OKLCh {
  double l = 0;
  double c = 0;
  double h = 0;

  // The OKLCh of a gamma-encoded sRGB colour. Each component is first clamped: below 0 (minus
  // infinity too) is 0, 1 and above (infinity and NaN too) is 1. The hue lies in 0 to 360.
  static OKLCh fromSRGB(double red, double green, double blue);
  static OKLCh fromSRGB(const SRGBComponents& components) {
    return fromSRGB(components[0], components[1], components[2]);
  }
  // The OKLCh of linear (decoded) sRGB components in 0 to 1, for callers that decode by table.
  static OKLCh fromLinearSRGB(double red, double green, double blue);

  // The sRGB of this colour, each linear component clipped into 0 to 1 before encoding (no
  // gamut mapping is implied).
  SRGBComponents sRGBComponents() const;
  // True when every unclipped linear sRGB component lies within `tolerance` of 0 to 1.
  static constexpr double kGamutTolerance = 0.0005;
  bool isInSRGBGamut(double tolerance = kGamutTolerance) const;
  // This colour with its chroma reduced (by bisection) until it fits sRGB; lightness and hue
  // unchanged.
  OKLCh gamutMapped() const;

  friend bool operator==(const OKLCh&, const OKLCh&) = default;
};

// The sRGB transfer function of one component. Decoding reads a value that is not finite, or
// below 0, as 0 and a value of 1 or more as 1; encoding reads NaN as 1 and a negative value as 0.
double srgbToLinear(double encoded);
double linearToSRGB(double linear);

// Each component into 0 to 1; a component that is not finite becomes 0. Used wherever stored or
// user-supplied components enter the colour code.
SRGBComponents clampUnitRGB(SRGBComponents components);

}  // namespace quorrel
