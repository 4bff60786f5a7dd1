#include "Quorrel/layout/CustomColorThemeSetting.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Quorrel/layout/OKLCh.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {
namespace {

// The last palette computed, with the store (by its instance number, which no other store
// shares) and the bytes it came from. The lock guards only comparing and replacing the slot;
// decoding, encoding and the store are never touched under it.
struct CustomThemeCache {
  std::mutex mutex;
  std::uint64_t storeNumber = 0;
  std::optional<std::string> data;
  std::optional<CustomColorTheme> theme;  // the slot is empty while there is none

  std::optional<CustomColorTheme> lookUp(std::uint64_t store, const std::optional<std::string>& bytes) {
    std::lock_guard lock(mutex);
    if (theme && storeNumber == store && data == bytes) {
      return theme;
    }
    return std::nullopt;
  }

  void replace(std::uint64_t store, std::optional<std::string> bytes, const CustomColorTheme& palette) {
    std::lock_guard lock(mutex);
    storeNumber = store;
    data = std::move(bytes);
    theme = palette;
  }
};

CustomThemeCache& customThemeCache() {
  static CustomThemeCache cache;
  return cache;
}

// A colour from the settings' colour editor, clamped like every colour that enters the palette, so
// that one bad component cannot make the whole palette unwritable.
CustomThemeColor editedColour(double red, double green, double blue) {
  const SRGBComponents clamped = clampUnitRGB({red, green, blue});
  return {clamped[0], clamped[1], clamped[2]};
}

std::optional<std::string> storedThemeData(const UserDefaults& defaults) {
  std::optional<DefaultsValue> stored = defaults.object(settings::customColorThemeKey);
  const DefaultsData* data = stored ? stored->dataValue() : nullptr;
  return data ? std::optional<std::string>(data->bytes) : std::nullopt;
}

}  // namespace

CustomColorTheme CustomColorThemeSetting::read(const UserDefaults& defaults) {
  std::optional<std::string> data = storedThemeData(defaults);
  if (auto cached = customThemeCache().lookUp(defaults.instanceNumber(), data)) {
    return *cached;
  }
  CustomColorTheme theme = CustomColorTheme::casinoSeed();
  if (data) {
    if (auto decoded = CustomColorTheme::fromJsonData(*data)) {
      theme = CustomColorTheme::overlay(theme, *decoded);
    }
  }
  customThemeCache().replace(defaults.instanceNumber(), std::move(data), theme);
  return theme;
}

void CustomColorThemeSetting::write(const CustomColorTheme& theme, UserDefaults& defaults) {
  CustomColorTheme complete = CustomColorTheme::overlay(CustomColorTheme::casinoSeed(), theme);
  std::optional<std::string> data = complete.jsonData();
  if (data) {
    defaults.set(settings::customColorThemeKey, DefaultsData{*data});
  } else {
    // A palette JSON cannot carry leaves the seed in force.
    defaults.remove(settings::customColorThemeKey);
    complete = CustomColorTheme::casinoSeed();
  }
  customThemeCache().replace(defaults.instanceNumber(), std::move(data), complete);
  NotificationCenter::defaultCenter().post(std::string(settings::colorTheme.notification));
}

void CustomColorThemeSetting::update(UserDefaults& defaults,
                                     const std::function<CustomColorTheme(CustomColorTheme)>& transform) {
  write(transform(read(defaults)), defaults);
}

void CustomColorThemeSetting::setCategoryColor(FileKindCategory category, double red, double green, double blue,
                                               UserDefaults& defaults) {
  update(defaults, [&](const CustomColorTheme& theme) {
    return theme.settingCategoryColor(category, editedColour(red, green, blue));
  });
}

void CustomColorThemeSetting::setAgeRangeColor(SemanticAgeRange range, double red, double green, double blue,
                                               UserDefaults& defaults) {
  update(defaults, [&](const CustomColorTheme& theme) {
    return theme.settingAgeRangeColor(range, editedColour(red, green, blue));
  });
}

}  // namespace quorrel
