/*
 * Fills the given settings store from a named state: an empty name leaves the store as it is, a
 * known name writes a fixed set of values, and an unknown name comes back as an error without
 * touching the store.
 */
#include "tools/quorrel-ui-shot/VisualizationSettingsShot.h"

#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

std::expected<void, std::string> seedVisualizationSettingsShot(std::string_view state, UserDefaults& defaults) {
  if (state.empty()) {
    return {};
  }
  if (state == "custom-theme") {
    // Starting from the forest colours gives a full palette, so only the two entries replaced
    // below differ from that theme.
    CustomColorTheme palette = CustomColorTheme::seedColors(ColorTheme::forest);
    palette[FileKindCategory::video] = CustomThemeColor{0.85, 0.2, 0.25};
    palette[SemanticAgeRange::today] = CustomThemeColor{0.1, 0.55, 0.95};
    CustomColorThemeSetting::write(palette, defaults);
    // Writing the palette does not select it; the theme setting is a separate value.
    SettingsStore::setColorTheme(ColorTheme::custom, defaults);
    return {};
  }
  if (state == "experimental") {
    SettingsStore::setHeatmapVisualizationEnabled(true, defaults);
    SettingsStore::setChainAnimationEnabled(false, defaults);
    SettingsStore::freeSpaceVisible(defaults);  // the one-time hiding, so that it does not undo the next line
    SettingsStore::setFreeSpaceVisible(true, defaults);
    SettingsStore::setFreeSpaceStyle(FreeSpaceStyle::polkaDot, defaults);
    SettingsStore::setSemanticColorMode(SemanticColorMode::recentWatchActivity, defaults);
    return {};
  }
  return std::unexpected("the Visualization tab has no state named " + std::string(state));
}

}  // namespace quorrel
