#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/preferences/SettingsSection.h"
#include "Quorrel/tray/MenuModel.h"
#include "Quorrel/tray/StatusItemPort.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// The requests the status menu posts on the notification centre for the app delegate, each named
// after the app ("ca.norrick.Quorrel.<suffix>").
inline constexpr std::string_view reopenOnboardingNotification = "ca.norrick.Quorrel.reopenOnboarding";
inline constexpr std::string_view chooseScanLocationNotification = "ca.norrick.Quorrel.chooseScanLocation";
inline constexpr std::string_view openSavedScanNotification = "ca.norrick.Quorrel.openSavedScan";

// What the status menu's commands hand work to: the coordinator (every scan started from here
// has the menu as its source), the app's windows and alerts, and the app itself.
class StatusMenuCommands {
 public:
  virtual ~StatusMenuCommands() = default;
  virtual void openViewer(const VolumeInfo& volume) = 0;
  virtual void focusViewer(const std::string& rootURL) = 0;
  virtual void startWatching(const VolumeInfo& volume) = 0;
  virtual void stopWatching(const VolumeInfo& volume) = 0;
  virtual void abortScan(const std::string& rootURL, Task done) = 0;
  virtual void forgetScan(const std::string& rootURL) = 0;
  virtual void authorizeNewRoot(Task done) = 0;
  virtual void openAuthorizedRoot(const AuthorizedRoot& root, bool startWatch) = 0;
  virtual void reauthorizeRoot(const AuthorizedRoot::ID& id, Task done) = 0;
  // Forgets the grant (with the reason "Folder authorization was forgotten."), removes its
  // stored records and refreshes the granted roots.
  virtual void forgetAuthorization(const AuthorizedRoot::ID& id) = 0;
  // Brings every handle up to its actor's status; `done` on the main queue.
  virtual void refreshHandleStatuses(Task done) = 0;
  virtual void showMemoryTimelineWindow() = 0;
  // Starts an update check when the update status allows one; otherwise does nothing.
  virtual void checkForUpdates() = 0;

  // "Watch this whole volume?"; `answered(true)` for "Start Watch".
  virtual void confirmWholeVolumeWatch(std::function<void(bool)> answered) = 0;
  // "Forget this scan?" with `message`; `answered(true)` for "Forget Scan".
  virtual void confirmForgetScan(const std::string& message, std::function<void(bool)> answered) = 0;
  // The one Settings window: on `section`, or where it was (Visualization the first time).
  virtual void openSettings(std::optional<SettingsSection> section) = 0;
  // The one feedback composer, in front.
  virtual void showFeedbackComposer() = 0;
  // Writes a performance report into the logs folder and tells the user where it went.
  virtual void savePerformanceReport() = 0;
  // The ordered termination.
  virtual void quit() = 0;
};

}  // namespace quorrel
