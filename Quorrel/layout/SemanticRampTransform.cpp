/*
 * Derives how a colour theme bends the fixed semantic ramps and applies the result to single
 * swatches. A palette's colours are reduced to mean hue, hue spread and mean chroma; relativeTo
 * compares these with the classic theme's values to get a rotation and two scales, and apply uses
 * them on a swatch. forTheme joins the steps, reading built-in themes from a table filled on first
 * use and recomputing the custom theme on each call.
 */
#include "Quorrel/layout/SemanticRampTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Quorrel/layout/CurrentCustomColorTheme.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/OKLCh.h"

namespace quorrel {
namespace {

// Multiplying by this turns radians into degrees; dividing turns degrees into radians.
constexpr double kRampDegreesPerRadian = 180.0 / std::numbers::pi;
// The spread a resultant length of 1e-9 gives, used for every shorter one.
constexpr double kWidestSpread = 368.8643888545196;

// The order in which the statistics add up the colours (it fixes their rounding).
constexpr std::array<FileKindCategory, kFileKindCategoryCount> kStatisticsOrder{
    FileKindCategory::video,   FileKindCategory::photo,    FileKindCategory::audio,   FileKindCategory::code,
    FileKindCategory::document, FileKindCategory::archive, FileKindCategory::app,     FileKindCategory::aiModel,
    FileKindCategory::toolData, FileKindCategory::symlink, FileKindCategory::other,   FileKindCategory::directory};

// Treats each colour as an arrow pointing at its hue with its chroma as length, so strong colours
// count more and greys barely at all. Adding arrows avoids the break at 0 and 360 that a plain
// average of angles would have.
template <typename ColourOf>
SemanticRampTransform::PaletteStatistics statisticsOf(ColourOf colourOf) {
  double x = 0;
  double y = 0;
  double chromaSum = 0;
  for (FileKindCategory category : kStatisticsOrder) {
    const OKLCh colour = colourOf(category);
    x += colour.c * std::cos(colour.h / kRampDegreesPerRadian);
    y += colour.c * std::sin(colour.h / kRampDegreesPerRadian);
    chromaSum += colour.c;
  }
  // Close to 1 when the hues agree and close to 0 when they cancel out. A value of 0.5 gives a
  // spread of about 67 degrees. The min below stops rounding just above 1 from putting a negative
  // number under the root.
  const double resultant = std::sqrt(x * x + y * y) / chromaSum;
  // A palette of greys (no chroma at all) has no direction: its resultant is not a number.
  const double spread = resultant >= 1e-9 ? std::sqrt(-2 * std::log(std::min(resultant, 1.0))) * kRampDegreesPerRadian
                                          : kWidestSpread;
  // The mean chroma is a plain average over the twelve entries of kStatisticsOrder, so that number
  // must follow the list.
  return {std::atan2(y, x) * kRampDegreesPerRadian, spread, chromaSum / 12};
}

}  // namespace

SemanticRampTransform::PaletteStatistics SemanticRampTransform::paletteStatistics(ColorTheme theme) {
  return statisticsOf([theme](FileKindCategory category) { return FileKindPalette::oklch(category, theme); });
}

SemanticRampTransform::PaletteStatistics SemanticRampTransform::paletteStatistics(const CustomColorTheme& palette) {
  return statisticsOf([&palette](FileKindCategory category) { return palette.categoryOKLCh(category); });
}

SemanticRampTransform SemanticRampTransform::relativeTo(const PaletteStatistics& theme,
                                                        const PaletteStatistics& classic) {
  // Takes the shorter way round the circle: mean hues of 170 and -150 differ by 320, which becomes
  // -40.
  double rotation = std::fmod(theme.meanHue - classic.meanHue, 360.0);
  if (rotation > 180) {
    rotation -= 360;
  }
  if (rotation < -180) {
    rotation += 360;
  }
  double arcScale = theme.spread / classic.spread;
  // Softens narrowing only: a ratio of 0.5 becomes about 0.8, so a palette of similar hues does
  // not squeeze the ramp's buckets together. Ratios above 1 are used as they are.
  if (arcScale < 1) {
    arcScale = std::pow(arcScale, 0.32);
  }
  return {rotation, arcScale, theme.meanChroma / classic.meanChroma};
}

const std::array<SemanticRampTransform, kBuiltInColorThemeCount>& SemanticRampTransform::builtInTable() {
  // Initialised once, on the first call, and the language makes that safe across threads. Classic
  // compared with itself gives exactly 0, 1 and 1, which the exact comparison in isIdentity
  // depends on.
  static const auto table = [] {
    std::array<SemanticRampTransform, kBuiltInColorThemeCount> transforms{};
    const PaletteStatistics classic = paletteStatistics(ColorTheme::classic);
    for (ColorTheme theme : builtInColorThemes()) {
      transforms[static_cast<std::size_t>(theme)] = relativeTo(paletteStatistics(theme), classic);
    }
    return transforms;
  }();
  return table;
}

SemanticRampTransform SemanticRampTransform::forTheme(ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return relativeTo(paletteStatistics(currentCustomColorTheme()), paletteStatistics(ColorTheme::classic));
  }
  const auto index = static_cast<std::size_t>(theme);
  // A value beyond the built-in themes leaves colours unchanged instead of reading past the table.
  return index < kBuiltInColorThemeCount ? builtInTable()[index] : identity();
}

SemanticColorSwatch SemanticRampTransform::apply(const SemanticColorSwatch& swatch,
                                                 const SemanticRampTransform& transform,
                                                 std::optional<double> pivot) {
  if (transform.isIdentity()) {
    return swatch;
  }
  // Without a pivot arcScale has no effect. With pivot 310 and scale 0.8, hue 365 becomes 354; a
  // rotation of 20 then gives 374, which wraps to 14.
  const double spreadHue = pivot ? *pivot + (swatch.hueDegrees - *pivot) * transform.arcScale : swatch.hueDegrees;
  double hue = std::fmod(transform.hueRotationDegrees + spreadHue, 360.0);
  // fmod keeps the sign of its argument, so -30 stays negative until 360 is added.
  if (hue < 0) {
    hue += 360;
  }
  // Only the chroma is taken from the gamut-mapped colour; lightness, hue and opacity are returned
  // without it.
  const double chroma = OKLCh{swatch.lightness, swatch.chroma * transform.chromaScale, hue}.gamutMapped().c;
  return {swatch.lightness, chroma, hue, swatch.opacity};
}

}  // namespace quorrel
