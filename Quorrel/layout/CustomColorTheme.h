#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/OKLCh.h"
#include "Quorrel/layout/SemanticAgeRange.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// One colour of the user's palette: gamma-encoded sRGB, each component in 0 to 1.
// JSON form: {"red": r, "green": g, "blue": b}, all three required.
struct CustomThemeColor {
  double red = 0;
  double green = 0;
  double blue = 0;

  // The components clamped into 0 to 1 (a component that is not finite becomes 0).
  static CustomThemeColor clamped(double red, double green, double blue);
  // The sRGB of an OKLCh colour, clamped.
  static CustomThemeColor fromOKLCh(const OKLCh& colour);
  OKLCh oklch() const { return OKLCh::fromSRGB(red, green, blue); }

  // The components are clamped into 0 to 1 as they are read.
  static JsonResult<CustomThemeColor> fromJson(const nlohmann::json& json);

  friend bool operator==(const CustomThemeColor&, const CustomThemeColor&) = default;
};

// The user's own palette for the custom colour theme: a colour per file-kind category and per
// age range. A palette read from storage may lack some entries; overlaying it on a seed gives a
// complete one. The maps are indexed by the enumerations, so a copy costs no allocation.
//
// JSON form: {"colors": {<category>: <colour>, ...}, "ageRangeColors": {<range>: <colour>, ...}};
// both members are always written, "colors" is required on reading, and names that are no
// category or range are skipped.
struct CustomColorTheme {
  std::array<std::optional<CustomThemeColor>, kFileKindCategoryCount> colorsByCategory;
  std::array<std::optional<CustomThemeColor>, kSemanticAgeRangeCount> colorsByAgeRange;

  std::optional<CustomThemeColor>& operator[](FileKindCategory category) {
    return colorsByCategory[static_cast<std::size_t>(category)];
  }
  const std::optional<CustomThemeColor>& operator[](FileKindCategory category) const {
    return colorsByCategory[static_cast<std::size_t>(category)];
  }
  std::optional<CustomThemeColor>& operator[](SemanticAgeRange range) {
    return colorsByAgeRange[static_cast<std::size_t>(range)];
  }
  const std::optional<CustomThemeColor>& operator[](SemanticAgeRange range) const {
    return colorsByAgeRange[static_cast<std::size_t>(range)];
  }

  // A complete palette made from a built-in theme (`custom` reads as casino): every category
  // colour of the theme and every age colour the theme gives, gamut-mapped, in sRGB, clamped.
  static CustomColorTheme seedColors(ColorTheme theme);
  // seedColors(casino), from which the custom theme starts; made once.
  static const CustomColorTheme& casinoSeed();

  // The colour of a category: the stored one, else the casino table's through clamped sRGB.
  CustomThemeColor categoryColor(FileKindCategory category) const;
  // The same in OKLCh, gamut-mapped.
  OKLCh categoryOKLCh(FileKindCategory category) const;
  // The colour of top-folder slot `slot`: the category whose index is the slot modulo 12.
  OKLCh slotOKLCh(std::int64_t slot) const;
  // The colour of an age range, gamut-mapped: the stored one, else the casino theme's age colour
  // after the same round trip through clamped sRGB a stored copy of it would take.
  OKLCh ageRangeColor(SemanticAgeRange range) const;
  CustomThemeColor ageRangeRGB(SemanticAgeRange range) const;

  // `seed` with every colour present in `stored` put over it.
  static CustomColorTheme overlay(const CustomColorTheme& seed, const CustomColorTheme& stored);

  // A complete palette: this one with one colour replaced, overlaid on the casino seed.
  CustomColorTheme settingCategoryColor(FileKindCategory category, CustomThemeColor colour) const;
  CustomColorTheme settingAgeRangeColor(SemanticAgeRange range, CustomThemeColor colour) const;

  // The JSON text of this palette; nothing when a component is not finite (JSON cannot carry it).
  std::optional<std::string> jsonData() const;
  static JsonResult<CustomColorTheme> fromJsonData(std::string_view bytes);

  friend bool operator==(const CustomColorTheme&, const CustomColorTheme&) = default;
};

}  // namespace quorrel
