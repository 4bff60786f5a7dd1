#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/layout/CustomColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/SemanticAgeRange.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/LeaderboardRowDesign.h"
#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// What a colour picker reported, already in sRGB; nothing when the picked colour could not be
// converted to RGB at all.
using PickedColor = std::optional<SRGBComponents>;

// The Visualization tab: how the viewer's visualisations look. Every value is read from the
// store once, when the tab is made; each change of one is written at once through its setter and
// a change to the value shown writes nothing. Only the colour theme, the custom colours and the
// legend follow the store while the tab lives; a theme changed elsewhere is written back once.
class VisualizationTabModel {
 public:
  // The offered steps of the steppers.
  static constexpr std::int64_t stepDelayLow = 0;
  static constexpr std::int64_t stepDelayHigh = 300;
  static constexpr std::int64_t stepDelayStep = 10;
  static constexpr double fileListFontSizeLow = 11;
  static constexpr double fileListFontSizeHigh = 20;
  static constexpr std::int64_t minimumVisibleColumnsLow = 1;
  static constexpr std::int64_t minimumVisibleColumnsHigh = 5;
  // The colour modes offered for the spatial views.
  static constexpr std::array<SemanticColorMode, 5> treemapModes{
      SemanticColorMode::fileKind, SemanticColorMode::topFolder, SemanticColorMode::hierarchyDepth,
      SemanticColorMode::modifiedAge, SemanticColorMode::growthDelta};
  // The file kinds of a theme's preview swatches, in their order.
  static constexpr std::array<FileKindCategory, 9> swatchCategories{
      FileKindCategory::video, FileKindCategory::photo,    FileKindCategory::audio,
      FileKindCategory::code,  FileKindCategory::document, FileKindCategory::archive,
      FileKindCategory::app,   FileKindCategory::aiModel,  FileKindCategory::toolData};

  explicit VisualizationTabModel(std::shared_ptr<UserDefaults> defaults);

  bool showFreeSpace() const { return showFreeSpace_; }
  FreeSpaceStyle freeSpaceStyle() const { return freeSpaceStyle_; }
  FreeSpacePlacement placement() const { return placement_; }
  bool largerItemsTowardBottom() const { return verticalOrdering_ == TreemapVerticalOrdering::largerTowardBottom; }
  ColorTheme colorTheme() const { return colorTheme_; }
  const CustomColorTheme& customColorTheme() const { return customColorTheme_; }
  SemanticColorMode semanticColorMode() const { return semanticColorMode_; }
  // Read from its key each time: the viewers' toolbars write the same key.
  bool showSemanticColorLegend() const;
  bool markRecognizedAIModels() const { return markRecognizedAIModels_; }
  bool chainAnimationEnabled() const { return chainAnimationEnabled_; }
  std::int64_t pathChainStepDelayMilliseconds() const { return pathChainStepDelayMilliseconds_; }
  double fileListFontSize() const { return fileListFontSize_; }
  FileBrowserDisplayStyle fileBrowserDisplayStyle() const { return fileBrowserDisplayStyle_; }
  bool fileBrowserShowParentDirectoryEntry() const { return fileBrowserShowParentDirectoryEntry_; }
  std::int64_t fileBrowserMinimumVisibleColumns() const { return fileBrowserMinimumVisibleColumns_; }
  bool experimentalVisualizationsExpanded() const { return experimentalVisualizationsExpanded_; }
  bool experimentalHeatmapVisualizationEnabled() const { return experimentalHeatmapVisualizationEnabled_; }
  std::int64_t largestFilesCount() const { return largestFilesCount_; }
  LeaderboardRowDesign leaderboardRowDesign() const { return leaderboardRowDesign_; }

  // "Instant" at 0, else "<n> ms".
  std::string stepDelayText() const;
  // The size rounded half away from zero, "<n> pt".
  std::string fileListFontSizeText() const;
  // The preview colours of a theme; under `custom` the palette shown in the editor.
  std::array<SRGBComponents, swatchCategories.size()> swatchColors(ColorTheme theme) const;

  // Each does nothing when the value is the one shown.
  void setShowFreeSpace(bool show);
  void setFreeSpaceStyle(FreeSpaceStyle style);
  void setPlacement(FreeSpacePlacement placement);
  void setLargerItemsTowardBottom(bool larger);
  void setColorTheme(ColorTheme theme);
  void setSemanticColorMode(SemanticColorMode mode);
  void setShowSemanticColorLegend(bool show);
  void setMarkRecognizedAIModels(bool mark);
  void setChainAnimationEnabled(bool enabled);
  // Steps by `stepDelayStep` (direction +1 or -1), stopping at the ends.
  void stepPathChainStepDelay(int direction);
  void stepFileListFontSize(int direction);
  void stepFileBrowserMinimumVisibleColumns(int direction);
  void setFileBrowserDisplayStyle(FileBrowserDisplayStyle style);
  void setFileBrowserShowParentDirectoryEntry(bool show);
  // Hiding the options always turns the heat map off, in the store too; showing them turns
  // nothing on.
  void setExperimentalVisualizationsExpanded(bool expanded);
  void setExperimentalHeatmapVisualizationEnabled(bool enabled);
  void setLargestFilesCount(std::int64_t count);
  void setLeaderboardRowDesign(LeaderboardRowDesign design);

  // The custom colour editor. A picked colour replaces one entry and stores the whole palette,
  // completed from the casino seed; the theme stays as it is.
  void pickCategoryColor(FileKindCategory category, const PickedColor& picked);
  void pickAgeRangeColor(SemanticAgeRange range, const PickedColor& picked);
  // Replaces every custom colour by `theme`'s, then makes the custom theme the chosen one.
  void startCustomColorsFrom(ColorTheme theme);

  ObservationSignal<> changed;

 private:
  void colorThemeChanged(ColorTheme theme);
  void reloadColors();
  void storeCustomColors(const CustomColorTheme& palette);

  std::shared_ptr<UserDefaults> defaults_;
  bool showFreeSpace_;
  FreeSpaceStyle freeSpaceStyle_;
  FreeSpacePlacement placement_;
  TreemapVerticalOrdering verticalOrdering_;
  ColorTheme colorTheme_;
  CustomColorTheme customColorTheme_;
  SemanticColorMode semanticColorMode_;
  bool markRecognizedAIModels_;
  bool chainAnimationEnabled_;
  std::int64_t pathChainStepDelayMilliseconds_;
  double fileListFontSize_;
  FileBrowserDisplayStyle fileBrowserDisplayStyle_;
  bool fileBrowserShowParentDirectoryEntry_;
  std::int64_t fileBrowserMinimumVisibleColumns_;
  bool experimentalVisualizationsExpanded_;
  bool experimentalHeatmapVisualizationEnabled_;
  std::int64_t largestFilesCount_;
  LeaderboardRowDesign leaderboardRowDesign_;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
