#pragma once

#include <array>

namespace quorrel {

// Gamma-encoded sRGB red, green and blue, nominally 0 to 1.
using SRGBComponents = std::array<double, 3>;

// A colour in OKLCh, the polar form of the OKLab perceptual space, in which the palettes are
// designed: lightness (0 black to 1 white), chroma (0 grey) and hue in degrees. Pure arithmetic,
// safe on any thread, allocation-free.
struct OKLCh {
  double l = 0;
  double c = 0;
  double h = 0;

  // The sRGB of this colour, each linear component clipped into 0 to 1 before encoding (no
  // gamut mapping is implied).
  SRGBComponents sRGBComponents() const;
  // True when every unclipped linear sRGB component lies within `tolerance` of 0 to 1.
  bool isInSRGBGamut(double tolerance = 0.0005) const;
  // This colour with its chroma reduced (by bisection) until it fits sRGB; lightness and hue
  // unchanged.
  OKLCh gamutMapped() const;

  friend bool operator==(const OKLCh&, const OKLCh&) = default;
};

// Each component into 0 to 1; a component that is not finite becomes 0. Used wherever stored or
// user-supplied components enter the colour code.
SRGBComponents clampUnitRGB(SRGBComponents components);

}  // namespace quorrel
