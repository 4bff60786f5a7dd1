#pragma once

#include <functional>

#include "Quorrel/layout/CustomColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/SemanticAgeRange.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The custom colour theme as the settings keep it (under settings::customColorThemeKey). The
// palette is the theme's, so its setting lives with it rather than in the settings store, which
// stays below every subsystem it configures. Safe from any thread.
class CustomColorThemeSetting {
 public:
  CustomColorThemeSetting() = delete;

  // The stored palette completed from the casino seed. Stored bytes that cannot be decoded give
  // the seed and are left as they are. The last palette is cached for the store and bytes it
  // came from, so an unchanged palette is not decoded again.
  static CustomColorTheme read(const UserDefaults& defaults);
  // Stores the palette completed from the seed (or, when it cannot be encoded, removes the key)
  // and posts ".colorThemeChanged".
  static void write(const CustomColorTheme& theme, UserDefaults& defaults);
  static void update(UserDefaults& defaults, const std::function<CustomColorTheme(CustomColorTheme)>& transform);
  static void setCategoryColor(FileKindCategory category, double red, double green, double blue,
                               UserDefaults& defaults);
  static void setAgeRangeColor(SemanticAgeRange range, double red, double green, double blue,
                               UserDefaults& defaults);
};

}  // namespace quorrel
