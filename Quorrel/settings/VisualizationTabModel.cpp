/*
 * Holds the copies of the stored settings that the Visualization tab shows and carries each change
 * to the store. The constructor fills the copies and then listens for two store notifications.
 * Most setters go through changeShownValue, which updates the copy, emits `changed` and writes, in
 * that order. The colours also travel the other way: a picked colour goes to the store first and
 * reaches the copy through reloadColors, while a whole new palette is shown first and stored
 * afterwards. The legend flag has no copy and is looked up in the store on every call.
 */
#include "Quorrel/settings/VisualizationTabModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Shows `value` and writes it, unless it is the value shown: a control set to its own value is no
// change, and a value read back from the store unchanged ends an echo.
template <class T, class Write>
void changeShownValue(T& shown, T value, ObservationSignal<>& changed, Write write) {
  if (shown == value) {
    return;
  }
  // The copy changes before the signal, so listeners that call the getters see the new value. The
  // write comes last: if its notification leads back into this model, the comparison above already
  // finds the new value and the round ends there. With the write first, a theme echo would find
  // the old value still shown and write a second time.
  shown = value;
  changed.emit();
  write(value);
}

// A colour that could not be read as RGB at all is white; the components are clamped.
CustomThemeColor pickedThemeColor(const PickedColor& picked) {
  if (!picked) {
    return {1, 1, 1};
  }
  return CustomThemeColor::clamped((*picked)[0], (*picked)[1], (*picked)[2]);
}

}  // namespace

// Initialisers run in the order the members are declared, so `defaults_` has to stay the first
// member: the others dereference it, and it must not be null. In the same way the expanded flag
// has to stay ahead of the heat map flag, which copies it. Both come from one key, so the
// experimental group starts open exactly when the heat map is on.
VisualizationTabModel::VisualizationTabModel(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)),
      showFreeSpace_(SettingsStore::freeSpaceVisible(*defaults_)),
      freeSpaceStyle_(SettingsStore::freeSpaceStyle(*defaults_)),
      placement_(SettingsStore::freeSpacePlacement(*defaults_)),
      verticalOrdering_(SettingsStore::treemapVerticalOrdering(*defaults_)),
      colorTheme_(SettingsStore::colorTheme(*defaults_)),
      customColorTheme_(CustomColorThemeSetting::read(*defaults_)),
      semanticColorMode_(SettingsStore::semanticColorMode(*defaults_)),
      markRecognizedAIModels_(SettingsStore::recognizedAIModelsPatternEnabled(*defaults_)),
      chainAnimationEnabled_(SettingsStore::chainAnimationEnabled(*defaults_)),
      pathChainStepDelayMilliseconds_(SettingsStore::chainAnimationStepDelayMilliseconds(*defaults_)),
      fileListFontSize_(SettingsStore::fileListFontSize(*defaults_)),
      fileBrowserDisplayStyle_(SettingsStore::fileBrowserDisplayStyle(*defaults_)),
      fileBrowserShowParentDirectoryEntry_(SettingsStore::showParentDirectoryEntry(*defaults_)),
      fileBrowserMinimumVisibleColumns_(SettingsStore::fileBrowserMinimumVisibleColumns(*defaults_)),
      experimentalVisualizationsExpanded_(SettingsStore::heatmapVisualizationEnabled(*defaults_)),
      experimentalHeatmapVisualizationEnabled_(experimentalVisualizationsExpanded_),
      largestFilesCount_(SettingsStore::leaderboardCount(*defaults_)),
      leaderboardRowDesign_(SettingsStore::leaderboardRowDesign(*defaults_)) {
  // The callbacks capture a bare `this`, so the model has to stay at one address for as long as
  // they are registered.
  auto& center = NotificationCenter::defaultCenter();
  // This one notification covers both the theme and the custom palette, which is why reloadColors
  // reads the two of them.
  observers_.push_back(center.addObserver(std::string(settings::colorTheme.notification),
                                          [this](const Notification&) { reloadColors(); }));
  // There is no copy of the legend flag to refresh; the signal alone makes listeners call
  // showSemanticColorLegend again.
  observers_.push_back(center.addObserver(std::string(settings::semanticColorLegendVisible.notification),
                                          [this](const Notification&) { changed.emit(); }));
}

bool VisualizationTabModel::showSemanticColorLegend() const {
  return SettingsStore::semanticColorLegendVisible(*defaults_);
}

std::string VisualizationTabModel::stepDelayText() const {
  if (pathChainStepDelayMilliseconds_ == 0) {
    return "Instant";
  }
  return std::to_string(pathChainStepDelayMilliseconds_) + " ms";
}

std::string VisualizationTabModel::fileListFontSizeText() const {
  // Only the text is rounded. A stored 12.5 shows as "13 pt", and one step up makes it 13.5, shown
  // as "14 pt".
  return std::to_string(std::llround(fileListFontSize_)) + " pt";
}

std::array<SRGBComponents, VisualizationTabModel::swatchCategories.size()> VisualizationTabModel::swatchColors(
    ColorTheme theme) const {
  std::array<SRGBComponents, swatchCategories.size()> colours{};
  for (std::size_t index = 0; index < swatchCategories.size(); ++index) {
    const FileKindCategory category = swatchCategories[index];
    // The custom theme is taken from the palette held here, not from the store, so the swatches
    // agree with what the editor shows. Each result keeps the index of its category in
    // `swatchCategories`, and callers can pair the two arrays by position.
    const OKLCh colour = theme == ColorTheme::custom ? customColorTheme_.categoryOKLCh(category)
                                                     : FileKindPalette::oklch(category, theme);
    colours[index] = colour.sRGBComponents();
  }
  return colours;
}

void VisualizationTabModel::setShowFreeSpace(bool show) {
  changeShownValue(showFreeSpace_, show, changed, [this](bool value) { SettingsStore::setFreeSpaceVisible(value, *defaults_); });
}

void VisualizationTabModel::setFreeSpaceStyle(FreeSpaceStyle style) {
  changeShownValue(freeSpaceStyle_, style, changed,
                   [this](FreeSpaceStyle value) { SettingsStore::setFreeSpaceStyle(value, *defaults_); });
}

void VisualizationTabModel::setPlacement(FreeSpacePlacement placement) {
  changeShownValue(placement_, placement, changed,
                   [this](FreeSpacePlacement value) { SettingsStore::setFreeSpacePlacement(value, *defaults_); });
}

void VisualizationTabModel::setLargerItemsTowardBottom(bool larger) {
  // The switch maps onto two orderings: off stores `balanced`, not the absence of a value.
  changeShownValue(verticalOrdering_,
                   larger ? TreemapVerticalOrdering::largerTowardBottom : TreemapVerticalOrdering::balanced, changed,
                   [this](TreemapVerticalOrdering value) { SettingsStore::setTreemapVerticalOrdering(value, *defaults_); });
}

void VisualizationTabModel::setColorTheme(ColorTheme theme) { colorThemeChanged(theme); }

// Shared by the setter, by reloadColors and by startCustomColorsFrom, so a theme from any of them
// gets the same comparison, signal and write.
void VisualizationTabModel::colorThemeChanged(ColorTheme theme) {
  changeShownValue(colorTheme_, theme, changed,
                   [this](ColorTheme value) { SettingsStore::setColorTheme(value, *defaults_); });
}

// Whoever changed the theme or the palette, the tab shows the stored ones. A theme that differs
// from the one shown is written back once, like a pick; its echo then changes nothing.
void VisualizationTabModel::reloadColors() {
  // The palette and the theme are compared separately. When both differ, `changed` is emitted
  // twice, and at the first signal listeners see the new palette together with the old theme.
  CustomColorTheme stored = CustomColorThemeSetting::read(*defaults_);
  if (stored != customColorTheme_) {
    customColorTheme_ = std::move(stored);
    changed.emit();
  }
  colorThemeChanged(SettingsStore::colorTheme(*defaults_));
}

void VisualizationTabModel::setSemanticColorMode(SemanticColorMode mode) {
  changeShownValue(semanticColorMode_, mode, changed,
                   [this](SemanticColorMode value) { SettingsStore::setSemanticColorMode(value, *defaults_); });
}

// The key is the binding: its notification tells the viewers' legends, and this tab, to look again.
void VisualizationTabModel::setShowSemanticColorLegend(bool show) {
  // The comparison is with the stored flag, and nothing is emitted here: the tab hears of the
  // change through the observer registered in the constructor.
  if (show != showSemanticColorLegend()) {
    SettingsStore::setSemanticColorLegendVisible(show, *defaults_);
  }
}

void VisualizationTabModel::setMarkRecognizedAIModels(bool mark) {
  changeShownValue(markRecognizedAIModels_, mark, changed,
                   [this](bool value) { SettingsStore::setRecognizedAIModelsPatternEnabled(value, *defaults_); });
}

void VisualizationTabModel::setChainAnimationEnabled(bool enabled) {
  changeShownValue(chainAnimationEnabled_, enabled, changed,
                   [this](bool value) { SettingsStore::setChainAnimationEnabled(value, *defaults_); });
}

void VisualizationTabModel::stepPathChainStepDelay(int direction) {
  // From 295, a step up gives 305, cut to 300; a further step up gives 300 again, which equals the
  // shown value, so nothing is emitted or written. Values are not snapped to multiples of ten: 25
  // goes to 35. A stored 500 becomes 300 on the first step in either direction.
  const std::int64_t delay =
      std::clamp(pathChainStepDelayMilliseconds_ + direction * stepDelayStep, stepDelayLow, stepDelayHigh);
  changeShownValue(pathChainStepDelayMilliseconds_, delay, changed, [this](std::int64_t value) {
    SettingsStore::setChainAnimationStepDelayMilliseconds(value, *defaults_);
  });
}

void VisualizationTabModel::stepFileListFontSize(int direction) {
  // The direction itself is the step, one point. Fractions survive until an end is reached: 19.5
  // goes up to 20, and from there down to 19.
  const double size = std::clamp(fileListFontSize_ + direction, fileListFontSizeLow, fileListFontSizeHigh);
  changeShownValue(fileListFontSize_, size, changed,
                   [this](double value) { SettingsStore::setFileListFontSize(value, *defaults_); });
}

void VisualizationTabModel::stepFileBrowserMinimumVisibleColumns(int direction) {
  // Moves by one column. At 5 a step up yields 5 again, which changeShownValue drops without a
  // write.
  const std::int64_t columns =
      std::clamp<std::int64_t>(fileBrowserMinimumVisibleColumns_ + direction, minimumVisibleColumnsLow,
                               minimumVisibleColumnsHigh);
  changeShownValue(fileBrowserMinimumVisibleColumns_, columns, changed, [this](std::int64_t value) {
    SettingsStore::setFileBrowserMinimumVisibleColumns(value, *defaults_);
  });
}

void VisualizationTabModel::setFileBrowserDisplayStyle(FileBrowserDisplayStyle style) {
  changeShownValue(fileBrowserDisplayStyle_, style, changed,
                   [this](FileBrowserDisplayStyle value) { SettingsStore::setFileBrowserDisplayStyle(value, *defaults_); });
}

void VisualizationTabModel::setFileBrowserShowParentDirectoryEntry(bool show) {
  changeShownValue(fileBrowserShowParentDirectoryEntry_, show, changed,
                   [this](bool value) { SettingsStore::setShowParentDirectoryEntry(value, *defaults_); });
}

// Two fields can change under one signal here, so changeShownValue does not fit. The expansion
// itself is never stored: a group opened without turning the heat map on is closed again in the
// next model made from the same store.
void VisualizationTabModel::setExperimentalVisualizationsExpanded(bool expanded) {
  if (expanded == experimentalVisualizationsExpanded_) {
    return;
  }
  experimentalVisualizationsExpanded_ = expanded;
  // The heat map flag is cleared before the signal, so a listener never finds the group closed
  // with the heat map still on.
  if (!expanded) {
    experimentalHeatmapVisualizationEnabled_ = false;
  }
  changed.emit();
  // Closing writes false even if the heat map was already off; opening writes nothing.
  if (!expanded) {
    SettingsStore::setHeatmapVisualizationEnabled(false, *defaults_);
  }
}

// Leaves the expanded flag alone, so switching the heat map off does not close the group in this
// model.
void VisualizationTabModel::setExperimentalHeatmapVisualizationEnabled(bool enabled) {
  changeShownValue(experimentalHeatmapVisualizationEnabled_, enabled, changed,
                   [this](bool value) { SettingsStore::setHeatmapVisualizationEnabled(value, *defaults_); });
}

void VisualizationTabModel::setLargestFilesCount(std::int64_t count) {
  // The count is taken as given; unlike the stepped values it is not held to a range here.
  changeShownValue(largestFilesCount_, count, changed,
                   [this](std::int64_t value) { SettingsStore::setLeaderboardCount(value, *defaults_); });
}

void VisualizationTabModel::setLeaderboardRowDesign(LeaderboardRowDesign design) {
  changeShownValue(leaderboardRowDesign_, design, changed,
                   [this](LeaderboardRowDesign value) { SettingsStore::setLeaderboardRowDesign(value, *defaults_); });
}

// The stored palette takes the one colour; its notice then shows the palette in the tab.
void VisualizationTabModel::pickCategoryColor(FileKindCategory category, const PickedColor& picked) {
  // A pick without a colour is not ignored: it replaces the category's entry with white.
  const CustomThemeColor colour = pickedThemeColor(picked);
  CustomColorThemeSetting::setCategoryColor(category, colour.red, colour.green, colour.blue, *defaults_);
}

void VisualizationTabModel::pickAgeRangeColor(SemanticAgeRange range, const PickedColor& picked) {
  // Takes the same route as a category pick: `customColorTheme_` is not touched here and follows
  // when reloadColors runs.
  const CustomThemeColor colour = pickedThemeColor(picked);
  CustomColorThemeSetting::setAgeRangeColor(range, colour.red, colour.green, colour.blue, *defaults_);
}

void VisualizationTabModel::startCustomColorsFrom(ColorTheme theme) {
  // The palette is stored before the theme is switched, so whoever reacts to the theme becoming
  // custom already finds the new colours. If the custom theme was chosen already, the second call
  // does nothing and only the palette changes.
  storeCustomColors(CustomColorTheme::seedColors(theme));
  colorThemeChanged(ColorTheme::custom);
}

// The palette is shown before it is stored, so the store's notice finds it unchanged.
void VisualizationTabModel::storeCustomColors(const CustomColorTheme& palette) {
  // There is no comparison with the palette shown, so starting again from the same theme emits and
  // writes once more.
  customColorTheme_ = palette;
  changed.emit();
  CustomColorThemeSetting::write(palette, *defaults_);
}

}  // namespace quorrel
