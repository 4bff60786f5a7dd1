#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The colour themes of the file-kind palette, in the settings picker's order; `custom` takes its
// colours from the user's own palette (CustomColorTheme).
enum class ColorTheme {
  classic, forest, beach, bold, autumn, pride, casino, earth, undersea,
  sapphire, aurora, magma, sunset, sakura, synthwave, graphite, custom,
};

inline constexpr std::size_t kColorThemeCount = 17;
inline constexpr std::size_t kBuiltInColorThemeCount = 16;

template <>
struct RawValueNames<ColorTheme> {
  static constexpr std::array<std::string_view, kColorThemeCount> names{
      "classic", "forest", "beach",  "bold",   "autumn", "pride",     "casino",   "earth",  "undersea",
      "sapphire", "aurora", "magma", "sunset", "sakura", "synthwave", "graphite", "custom"};
};

// The appearance a picture is drawn for.
enum class ColorMode { light, dark };

constexpr std::string_view displayName(ColorTheme theme) noexcept {
  constexpr std::array<std::string_view, kColorThemeCount> names{
      "Classic",  "Forest", "Beach", "Bold",   "Autumn", "Pride",     "Casino",   "Earth Tones", "Undersea",
      "Sapphire", "Aurora", "Magma", "Sunset", "Sakura", "Synthwave", "Graphite", "Custom"};
  return names[static_cast<std::size_t>(theme)];
}

// Every theme but `custom`, in order.
constexpr std::array<ColorTheme, kBuiltInColorThemeCount> builtInColorThemes() noexcept {
  std::array<ColorTheme, kBuiltInColorThemeCount> themes{};
  for (std::size_t index = 0; index < kBuiltInColorThemeCount; ++index) {
    themes[index] = static_cast<ColorTheme>(index);
  }
  return themes;
}

// A theme's hue band, from which colours are derived for what has no category colour of its own
// (directory frames, top-folder slots, unrecognised kinds).
struct ProceduralBand {
  double center = 0;        // hue in degrees
  double span = 0;          // width of the band in degrees
  double otherChroma = 0;   // chroma of unrecognised-kind colours
  double strokeChroma = 0;  // chroma of procedural colours (directory frames)

  // The hue at fraction `t` (0 to 1) across the band, in 0 to 360.
  double hue(double t) const noexcept {
    const double wrapped = std::fmod(center - span / 2 + span * t, 360.0);
    return wrapped < 0 ? wrapped + 360 : wrapped;
  }

  friend bool operator==(const ProceduralBand&, const ProceduralBand&) = default;
};

}  // namespace quorrel
