#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"
#include "Quorrel/viewer/content/ViewerCommand.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerViewModel;

// How a command's menu item shows now.
struct ViewerCommandState {
  bool enabled = true;
  std::optional<bool> checked;  // absent: not a checkable item
  bool hidden = false;

  friend bool operator==(const ViewerCommandState&, const ViewerCommandState&) = default;
};

// The main menu's commands in one viewer window: whether each can run now, and running it on the
// window's model. Windows of other subsystems open through the window's auxiliary windows; a
// command whose window or service is not there is disabled. Qt-free, main queue only.
class ViewerCommands {
 public:
  // Posted with the viewer's identity as object: only that window's views take the focus.
  static constexpr std::string_view focusVisualizationNotification = "ca.norrick.Quorrel.focusVisualization";
  static constexpr std::string_view focusFileListNotification = "ca.norrick.Quorrel.focusFileList";

  struct Environment {
    std::shared_ptr<const UserDefaults> settings;  // the heat-map setting
    NotificationCenter* notifications = nullptr;
    std::function<void(const std::string& path)> preview;  // the app's Quick Look
    ViewerAuxiliaryWindows* windows = nullptr;
    // The app's verified-duplicates window for a root; absent without a coordinator.
    std::function<void(const std::string& rootPath)> showDuplicateAnalysis;
    // Saving the completed scan, and whether a saved-scan file operation runs anywhere in the
    // app; absent while saved scans cannot be saved.
    std::function<void()> saveCompletedScan;
    std::function<bool()> isSavedScanFileOperationRunning;
  };

  ViewerCommands(std::weak_ptr<ViewerViewModel> model, Environment environment);

  ViewerCommandState state(ViewerCommand command) const;
  // Whether the window or service the command needs is there at all.
  bool isAvailable(ViewerCommand command) const;
  // Does nothing when the command is not enabled now.
  void perform(ViewerCommand command);
  // The storage dashboard from a band of the viewer (none from the menu).
  void showStorageDashboard(const std::optional<std::string>& bandID);

 private:
  bool isEnabled(const ViewerViewModel& model, ViewerCommand command) const;
  bool heatmapSettingOn() const;
  void open(ViewerAuxiliaryWindowKind kind, const std::optional<std::string>& bandID = {});

  std::weak_ptr<ViewerViewModel> model_;
  Environment environment_;
};

}  // namespace quorrel
