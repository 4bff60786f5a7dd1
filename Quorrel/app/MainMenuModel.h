#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/viewer/content/ViewerCommand.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The commands the application delegate answers, whichever window is active.
enum class AppMenuCommand {
  about,
  settings,
  checkForUpdates,
  featureGuide,
  hide,
  quit,
  scanLocation,
  openSavedScan,
  memoryTimeline,
  help,
  readOnlyModeHelp,
  keyboardShortcuts,
  privacyHelp,
  privacyPolicy,
  supportPage,
  sendFeedback,
};

// The commands every window answers on its own (text editing goes to the focused field).
enum class WindowMenuCommand { closeWindow, undo, redo, cut, copy, paste, selectAll, minimize, zoom, bringAllToFront };

template <>
struct RawValueNames<AppMenuCommand> {
  static constexpr std::array<std::string_view, 16> names{
      "about",          "settings", "checkForUpdates",  "featureGuide",      "hide",        "quit",
      "scanLocation",   "openSavedScan", "memoryTimeline", "help",          "readOnlyModeHelp", "keyboardShortcuts",
      "privacyHelp",    "privacyPolicy", "supportPage",    "sendFeedback",
  };
};

// Who answers an item: the delegate, the application (hide, quit), or the active window.
enum class MainMenuTarget { delegate, application, activeWindow };

struct MainMenuItem {
  enum class Kind { command, separator, note };
  using Command = std::variant<std::monostate, AppMenuCommand, WindowMenuCommand, ViewerCommand>;

  Kind kind = Kind::command;
  std::string title = {};
  std::string shortcut = {};  // portable key-sequence text ("Ctrl+Shift+O"); empty: none
  Command command = {};
  MainMenuTarget target = MainMenuTarget::activeWindow;
  bool enabled = true;  // for active-window items the window decides as the menu opens
  bool hidden = false;  // not shown where the window has no action of its own that shows it
  std::string toolTip = {};

  friend bool operator==(const MainMenuItem&, const MainMenuItem&) = default;
};

struct MainMenuSection {
  std::string title;
  std::vector<MainMenuItem> items;
  friend bool operator==(const MainMenuSection&, const MainMenuSection&) = default;
};

// What the menu reflects, read once when it is built.
struct MainMenuInputs {
  bool isRecoverySession = false;
  // The update surface's snapshot: the coordinator's once it exists, else one made for the menu.
  SoftwareUpdateSnapshot updates;
  // The status menu (which checks for updates and opens the settings) exists.
  bool hasMenuBarController = false;
  // Windows that exist only once their subsystems are built: their items are disabled until then.
  bool hasSettingsWindow = false;
  bool hasMemoryTimelineWindow = false;
  // The heat map's experiment setting: off, View › Heatmap is hidden.
  bool heatmapVisualizationEnabled = false;
};

// The app's main menu: eight sections ("Quorrel", "File", "Edit", "Navigate", "View", "Item",
// "Window", "Help"), with titles, keys, targets, enabling and tool tips as they are now.
std::vector<MainMenuSection> mainMenuModel(const MainMenuInputs& inputs);

// The menu, one line per item: section, position, title, key, target, enabling, tool tip
// (tab-separated; a separator is "-").
std::string printedMainMenu(const std::vector<MainMenuSection>& menu);

// The snapshot of an update surface made for the menu alone, before the coordinator's exists.
SoftwareUpdateSnapshot provisionalSoftwareUpdateSnapshot(DistributionMode mode, const BundleInfo& bundle,
                                                        std::shared_ptr<UserDefaults> defaults, bool recoveryMode);

// The help topic each help command opens; none for other commands.
std::optional<std::string_view> helpAnchor(AppMenuCommand command);

}  // namespace quorrel
