/*
 * Keeps a palette of optional RGB colours, one slot per file kind and per age range, and converts
 * it to OKLCh for drawing and to JSON for storage. Slots may be empty: the colour getters then
 * fall back to the casino theme, while overlay fills the gaps from the seed it is given. Colours
 * made from components, OKLCh or JSON pass through one clamp. A decoded theme holds just what the
 * JSON named, so it may have gaps until it is overlaid on a seed.
 */
#include "Quorrel/layout/CustomColorTheme.h"

#include <cmath>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/OKLCh.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/layout/ThemePaletteTable.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

CustomThemeColor themeColour(SRGBComponents components) {
  const SRGBComponents clamped = clampUnitRGB(components);
  return {clamped[0], clamped[1], clamped[2]};
}

// The age colour a theme gives, as the custom theme stores it.
CustomThemeColor seedAgeColour(SemanticAgeRange range, ColorTheme theme) {
  const SemanticColorSwatch swatch = SemanticColorPolicy::ageDescriptor(range, theme).swatch;
  // Gamut mapping comes before the conversion to RGB, because clamping the channels one by one can
  // shift the hue of a colour outside the gamut.
  return CustomThemeColor::fromOKLCh(OKLCh{swatch.lightness, swatch.chroma, swatch.hueDegrees}.gamutMapped());
}

bool isFinite(const CustomThemeColor& colour) {
  return std::isfinite(colour.red) && std::isfinite(colour.green) && std::isfinite(colour.blue);
}

template <typename Key, std::size_t N>
bool writeColours(const std::array<std::optional<CustomThemeColor>, N>& colours, nlohmann::json& into) {
  into = nlohmann::json::object();
  for (std::size_t index = 0; index < N; ++index) {
    if (const auto& colour = colours[index]) {
      // JSON has no number for NaN or infinity, so a single such channel fails the whole encoding.
      if (!isFinite(*colour)) {
        return false;
      }
      // The index doubles as the enum value, so the cases of Key must run from 0 to N - 1 without
      // gaps. Empty slots write no member.
      into[std::string(rawValue(static_cast<Key>(index)))] = {
          {"red", colour->red}, {"green", colour->green}, {"blue", colour->blue}};
    }
  }
  return true;
}

// Fills `colours` from a JSON object of named colours; names that are no raw value of Key are
// skipped, a malformed colour under a known name fails the whole.
template <typename Key, std::size_t N>
std::optional<JsonDecodeError> readColours(const nlohmann::json& json,
                                           std::array<std::optional<CustomThemeColor>, N>& colours) {
  if (!json.is_object()) {
    return JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}};
  }
  for (auto entry = json.begin(); entry != json.end(); ++entry) {
    const std::optional<Key> key = fromRawValue<Key>(entry.key());
    if (!key) {
      continue;
    }
    auto colour = CustomThemeColor::fromJson(entry.value());
    if (!colour) {
      // Colours read before the failure stay in the array; fromJsonData drops its whole theme in
      // that case.
      return colour.error().inside(entry.key());
    }
    colours[static_cast<std::size_t>(*key)] = *colour;
  }
  return std::nullopt;
}

}  // namespace

CustomThemeColor CustomThemeColor::clamped(double red, double green, double blue) {
  return themeColour({red, green, blue});
}

CustomThemeColor CustomThemeColor::fromOKLCh(const OKLCh& colour) { return themeColour(colour.sRGBComponents()); }

JsonResult<CustomThemeColor> CustomThemeColor::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const double red = fields.required<double>("red");
  const double green = fields.required<double>("green");
  const double blue = fields.required<double>("blue");
  // Checked once after all three reads; the values may not be used before this.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return themeColour({red, green, blue});
}

CustomColorTheme CustomColorTheme::seedColors(ColorTheme theme) {
  // The custom theme is what gets seeded, so it cannot be its own source; casino takes its place.
  if (theme == ColorTheme::custom) {
    theme = ColorTheme::casino;
  }
  CustomColorTheme seed;
  for (FileKindCategory category : allCases<FileKindCategory>()) {
    seed[category] = CustomThemeColor::fromOKLCh(FileKindPalette::oklch(category, theme));
  }
  for (SemanticAgeRange range : allCases<SemanticAgeRange>()) {
    seed[range] = seedAgeColour(range, theme);
  }
  return seed;
}

const CustomColorTheme& CustomColorTheme::casinoSeed() {
  // Built on the first call and then shared; C++ guarantees that concurrent first calls initialise
  // a local static once.
  static const CustomColorTheme seed = seedColors(ColorTheme::casino);
  return seed;
}

CustomThemeColor CustomColorTheme::categoryColor(FileKindCategory category) const {
  if (const auto& stored = (*this)[category]) {
    return *stored;
  }
  // Converts just the one colour needed instead of going through the full seed.
  return CustomThemeColor::fromOKLCh(ThemePaletteTable::colour(ColorTheme::casino, category));
}

OKLCh CustomColorTheme::categoryOKLCh(FileKindCategory category) const {
  return categoryColor(category).oklch().gamutMapped();
}

OKLCh CustomColorTheme::slotOKLCh(std::int64_t slot) const {
  const auto count = static_cast<std::int64_t>(kFileKindCategoryCount);
  // The remainder keeps the sign of the slot in C++, so count is added and the remainder taken
  // again. With a count of 10, slot -1 gives (-1 + 10) % 10 = 9 and slot 12 gives (2 + 10) % 10 =
  // 2.
  return categoryOKLCh(static_cast<FileKindCategory>(((slot % count) + count) % count));
}

OKLCh CustomColorTheme::ageRangeColor(SemanticAgeRange range) const {
  return ageRangeRGB(range).oklch().gamutMapped();
}

CustomThemeColor CustomColorTheme::ageRangeRGB(SemanticAgeRange range) const {
  if (const auto& stored = (*this)[range]) {
    return *stored;
  }
  return seedAgeColour(range, ColorTheme::casino);
}

CustomColorTheme CustomColorTheme::overlay(const CustomColorTheme& seed, const CustomColorTheme& stored) {
  CustomColorTheme result = seed;
  for (std::size_t index = 0; index < kFileKindCategoryCount; ++index) {
    // A stored colour wins over the seed's; a slot empty in both stays empty.
    if (stored.colorsByCategory[index]) {
      result.colorsByCategory[index] = stored.colorsByCategory[index];
    }
  }
  for (std::size_t index = 0; index < kSemanticAgeRangeCount; ++index) {
    if (stored.colorsByAgeRange[index]) {
      result.colorsByAgeRange[index] = stored.colorsByAgeRange[index];
    }
  }
  return result;
}

CustomColorTheme CustomColorTheme::settingCategoryColor(FileKindCategory category, CustomThemeColor colour) const {
  CustomColorTheme changed = *this;
  changed[category] = colour;
  // Works on a copy and leaves this theme unchanged. Gaps are filled from casino, so the result
  // does not depend on the getters' fallback.
  return overlay(casinoSeed(), changed);
}

CustomColorTheme CustomColorTheme::settingAgeRangeColor(SemanticAgeRange range, CustomThemeColor colour) const {
  CustomColorTheme changed = *this;
  changed[range] = colour;
  return overlay(casinoSeed(), changed);
}

std::optional<std::string> CustomColorTheme::jsonData() const {
  nlohmann::json json = nlohmann::json::object();
  // A theme without colours still writes both members, as empty objects, which fromJsonData
  // accepts.
  if (!writeColours<FileKindCategory>(colorsByCategory, json["colors"]) ||
      !writeColours<SemanticAgeRange>(colorsByAgeRange, json["ageRangeColors"])) {
    return std::nullopt;
  }
  return jsonText(json);
}

JsonResult<CustomColorTheme> CustomColorTheme::fromJsonData(std::string_view bytes) {
  auto json = parseJson(bytes);
  if (!json) {
    return std::unexpected(json.error());
  }
  if (!json->is_object()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  CustomColorTheme theme;
  const auto colours = json->find("colors");
  // This member is required, and null counts as missing; an empty object passes and leaves the
  // slots empty.
  if (colours == json->end() || colours->is_null()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::missingKey, "colors", {}, {}});
  }
  if (auto failure = readColours<FileKindCategory>(*colours, theme.colorsByCategory)) {
    return std::unexpected(failure->inside("colors"));
  }
  const auto ageColours = json->find("ageRangeColors");
  // The age colours are optional: absent or null leaves their slots empty, and ageRangeRGB then
  // answers with the casino colours. A present but malformed value still fails the decoding.
  if (ageColours != json->end() && !ageColours->is_null()) {
    if (auto failure = readColours<SemanticAgeRange>(*ageColours, theme.colorsByAgeRange)) {
      return std::unexpected(failure->inside("ageRangeColors"));
    }
  }
  return theme;
}

}  // namespace quorrel
