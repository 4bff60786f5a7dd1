#pragma once

#include <array>
#include <cstddef>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/OKLCh.h"

namespace quorrel {

// The constant colours of the built-in themes: one OKLCh colour per theme and category (every
// one inside the sRGB gamut), and each theme's hue band and jitter strength.
class ThemePaletteTable {
 public:
  ThemePaletteTable() = delete;

  // Sixteen blocks of 36 values, one per built-in theme in theme order: the twelve lightness
  // values in category order, then the twelve chroma values, then the twelve hues.
  static constexpr std::size_t kValueCount = kBuiltInColorThemeCount * kFileKindCategoryCount * 3;
  static const std::array<double, kValueCount>& values() noexcept;

  // The table cell of a built-in theme; `custom` has none and reads as casino.
  static OKLCh colour(ColorTheme theme, FileKindCategory category) noexcept;
  // The band of a built-in theme; `custom` reads as casino (its own band is derived).
  static ProceduralBand band(ColorTheme theme) noexcept;
  // How strongly the colours of one kind vary from item to item.
  static double jitterStrength(ColorTheme theme) noexcept;
};

}  // namespace quorrel
