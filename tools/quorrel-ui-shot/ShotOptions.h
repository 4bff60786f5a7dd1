#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorrel/app/UITestLaunchConfiguration.h"
#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// What one run of the tool draws, and where the picture goes.
struct ShotOptions {
  enum class Mode { surface, iconPreviews, grabDisplay, printMenus };

  Mode mode = Mode::surface;
  ShotForm form = ShotForm::scenario;
  std::string name;  // of the surface, in its form
  std::string state;  // which of the surface's states to draw; empty for its first
  std::string surfaceMode;  // `--placement`: how the surface is placed, for surfaces shown in more than one place
  UITestLaunchConfiguration configuration;
  ViewerShotSettings viewer;
  std::optional<std::string> previewFile;
  DialogShotSettings dialog;
  std::optional<std::string> volumesFile;
  StorageShotSettings storage;
  std::optional<std::string> savedScanFile;  // `--saved-scan FILE`: the document the window opens
  DuplicatesShotSettings duplicates;
  std::string section;  // `--section`: the settings window's section
  int previewSide = 0;
  std::optional<double> scale;  // else QT_SCALE_FACTOR's, or 1
  bool dark = false;
  bool recovery = false;  // `--recovery`: the printed menus as in a Recovery Mode session
  std::string out;
};

// The options of a command line (without the program's name), or what is wrong with it.
std::expected<ShotOptions, std::string> parseShotOptions(std::span<const std::string_view> arguments);

}  // namespace quorrel
