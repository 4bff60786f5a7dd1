#include "Quorrel/layout/CustomColorTheme.h"

#include <cmath>

#include "Quorrel/layout/OKLCh.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

// The casino theme's category colours in OKLCh, in category order.
constexpr std::array<OKLCh, kFileKindCategoryCount> kCasinoCategoryColours{{
    {0.52, 0.199, 20},
    {0.8, 0.15, 80},
    {0.78, 0.21, 140},
    {0.78, 0.123, 195},
    {0.42, 0.21, 264},
    {0.2, 0.05, 300},
    {0.6, 0.25, 335},
    {0.7, 0.129, 170},
    {0.72, 0.05, 220},
    {0.55, 0.11, 320},
    {0.66, 0.126, 85},
    {0.82, 0.01, 250},
}};

// The base swatches of the age ramp, in age-range order.
constexpr std::array<OKLCh, kSemanticAgeRangeCount> kAgeSwatches{{
    {0.68, 0.12, 300},
    {0.76, 0.16, 145},
    {0.74, 0.15, 125},
    {0.72, 0.14, 95},
    {0.69, 0.14, 70},
    {0.65, 0.15, 48},
    {0.61, 0.16, 30},
    {0.56, 0.13, 18},
}};

CustomThemeColor themeColour(SRGBComponents components) {
  const SRGBComponents clamped = clampUnitRGB(components);
  return {clamped[0], clamped[1], clamped[2]};
}

CustomColorTheme makeCasinoSeed() {
  CustomColorTheme seed;
  for (std::size_t index = 0; index < kFileKindCategoryCount; ++index) {
    seed.colorsByCategory[index] = themeColour(kCasinoCategoryColours[index].sRGBComponents());
  }
  for (std::size_t index = 0; index < kSemanticAgeRangeCount; ++index) {
    seed.colorsByAgeRange[index] = themeColour(kAgeSwatches[index].gamutMapped().sRGBComponents());
  }
  return seed;
}

bool isFinite(const CustomThemeColor& colour) {
  return std::isfinite(colour.red) && std::isfinite(colour.green) && std::isfinite(colour.blue);
}

template <typename Key, std::size_t N>
bool writeColours(const std::array<std::optional<CustomThemeColor>, N>& colours, nlohmann::json& into) {
  into = nlohmann::json::object();
  for (std::size_t index = 0; index < N; ++index) {
    if (const auto& colour = colours[index]) {
      if (!isFinite(*colour)) {
        return false;
      }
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
      return colour.error().inside(entry.key());
    }
    colours[static_cast<std::size_t>(*key)] = *colour;
  }
  return std::nullopt;
}

}  // namespace

JsonResult<CustomThemeColor> CustomThemeColor::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const double red = fields.required<double>("red");
  const double green = fields.required<double>("green");
  const double blue = fields.required<double>("blue");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return themeColour({red, green, blue});
}

const CustomColorTheme& CustomColorTheme::casinoSeed() {
  static const CustomColorTheme seed = makeCasinoSeed();
  return seed;
}

CustomColorTheme CustomColorTheme::overlay(const CustomColorTheme& seed, const CustomColorTheme& stored) {
  CustomColorTheme result = seed;
  for (std::size_t index = 0; index < kFileKindCategoryCount; ++index) {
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
  return overlay(casinoSeed(), changed);
}

CustomColorTheme CustomColorTheme::settingAgeRangeColor(SemanticAgeRange range, CustomThemeColor colour) const {
  CustomColorTheme changed = *this;
  changed[range] = colour;
  return overlay(casinoSeed(), changed);
}

std::optional<std::string> CustomColorTheme::jsonData() const {
  nlohmann::json json = nlohmann::json::object();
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
  if (colours == json->end() || colours->is_null()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::missingKey, "colors", {}, {}});
  }
  if (auto failure = readColours<FileKindCategory>(*colours, theme.colorsByCategory)) {
    return std::unexpected(failure->inside("colors"));
  }
  const auto ageColours = json->find("ageRangeColors");
  if (ageColours != json->end() && !ageColours->is_null()) {
    if (auto failure = readColours<SemanticAgeRange>(*ageColours, theme.colorsByAgeRange)) {
      return std::unexpected(failure->inside("ageRangeColors"));
    }
  }
  return theme;
}

}  // namespace quorrel
