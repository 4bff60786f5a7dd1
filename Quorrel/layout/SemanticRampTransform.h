#pragma once

#include <array>
#include <optional>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/CustomColorTheme.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"

namespace quorrel {

// How the fixed semantic ramps (age, depth, growth, Watch) follow a colour theme: the theme's
// twelve category colours are summarised by circular statistics of their hues, and the difference
// from the classic theme gives a hue rotation, a scale of the ramp's spread about its pivot hue
// and a chroma scale. Classic's own transform is the identity.
struct SemanticRampTransform {
  double hueRotationDegrees = 0;  // -180 to 180
  double arcScale = 1;
  double chromaScale = 1;

  static constexpr SemanticRampTransform identity() noexcept { return {}; }
  bool isIdentity() const noexcept { return hueRotationDegrees == 0 && arcScale == 1 && chromaScale == 1; }

  // Circular statistics of a palette's twelve category colours.
  struct PaletteStatistics {
    double meanHue = 0;  // degrees, -180 to 180
    double spread = 0;   // degrees
    double meanChroma = 0;
  };
  static PaletteStatistics paletteStatistics(ColorTheme theme);
  static PaletteStatistics paletteStatistics(const CustomColorTheme& palette);
  // The transform of a palette with statistics `theme` against classic's `classic`.
  static SemanticRampTransform relativeTo(const PaletteStatistics& theme, const PaletteStatistics& classic);

  // A built-in theme's transform comes from a table made once per process; the custom theme's is
  // computed on every call from the user's current colours.
  static SemanticRampTransform forTheme(ColorTheme theme);
  static const std::array<SemanticRampTransform, kBuiltInColorThemeCount>& builtInTable();

  // `swatch` with its hue rotated (and, about `pivot`, its distance from the pivot scaled) and
  // wrapped into 0 to 360, and its chroma scaled and gamut-mapped. The identity returns the
  // swatch unchanged, hue unwrapped.
  static SemanticColorSwatch apply(const SemanticColorSwatch& swatch, const SemanticRampTransform& transform,
                                   std::optional<double> pivot);
  static SemanticColorSwatch applyThemeTransform(const SemanticColorSwatch& swatch, ColorTheme theme,
                                                 std::optional<double> pivot) {
    return apply(swatch, forTheme(theme), pivot);
  }

  friend bool operator==(const SemanticRampTransform&, const SemanticRampTransform&) = default;
};

}  // namespace quorrel
