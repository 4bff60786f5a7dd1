#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Quorrel/layout/OKLCh.h"
#include "Quorrel/preferences/DockIconBackground.h"

namespace quorrel {

// The colour a background choice paints the icon's backdrop with, and how steeply the backdrop's
// shadows fall towards black (a higher exponent keeps dark areas darker).
struct DockIconTint {
  std::uint32_t rgb = 0;  // 0xRRGGBB, sRGB
  double shadowExponent = 1;
};

// None for midnight: the artwork is drawn on midnight and stays as it is.
std::optional<DockIconTint> dockIconTint(DockIconBackground background);

// The tint's colour for each source lightness, 1024 steps from black to white: dark sources run
// from black up to the tint, lighter ones on towards white, so the backdrop keeps its shading.
class DockIconTintTable {
 public:
  static constexpr std::size_t kSize = 1024;

  explicit DockIconTintTable(DockIconTint tint);

  // The entry for an OKLab lightness (clamped into 0 to 1).
  const SRGBComponents& entryForLightness(double lightness) const;
  const SRGBComponents& operator[](std::size_t index) const { return entries_[index]; }

 private:
  std::array<SRGBComponents, kSize> entries_{};
};

// How much of a pixel belongs to the backdrop, 0 to 1: blue hues and dark near-greys are backdrop,
// light or otherwise coloured pixels (the mark itself) are not.
double dockIconBackdropWeight(const OKLCh& colour);

// RGBA, 8 bits per component, red first, colours premultiplied by alpha, sRGB.
struct PremultipliedRGBAPixels {
  std::span<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
  std::size_t bytesPerRow = 0;
};

// Pulls the backdrop of `pixels` towards the tint in place, each pixel by its backdrop weight;
// alpha and the foreground stay as they are.
void recolorDockIconPixels(PremultipliedRGBAPixels pixels, const DockIconTintTable& table);

}  // namespace quorrel
