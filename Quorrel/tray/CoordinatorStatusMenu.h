/*
 * Joins the two interfaces the status menu works through in one object: StatusMenuSource for
 * reading and StatusMenuCommands for acting. The reads are const and the commands are not. Both
 * work on one shared coordinator, so a command's effect can show in the next read, while the hooks
 * cover what is left to the app.
 */
#pragma once

#include <functional>
#include <memory>

#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/tray/StatusMenuCommands.h"
#include "Quorrel/tray/StatusMenuContent.h"

namespace quorrel {

// The status menu over the app's coordinator: what it reads, and its commands, each scan one
// started from the menu. The alerts, the settings and feedback windows and quitting are the
// app's, given as hooks (a missing hook does nothing; a missing alert answers no).
class CoordinatorStatusMenu final : public StatusMenuSource, public StatusMenuCommands {
 public:
  // To be filled in before construction, since the menu takes the struct over and offers no way to
  // change it later.
  struct AppHooks {
    // The inner function takes the user's answer, true for yes, which lets a dialog reply after
    // the hook has returned.
    std::function<void(std::function<void(bool)>)> confirmWholeVolumeWatch;
    std::function<void(const std::string& message, std::function<void(bool)>)> confirmForgetScan;
    // The section can be absent, when no particular one is asked for.
    std::function<void(std::optional<SettingsSection>)> openSettings;
    std::function<void()> showFeedbackComposer;
    std::function<void()> savePerformanceReport;
    std::function<void()> quit;
  };

  // Needs a non-null coordinator, as the methods use it without a check.
  CoordinatorStatusMenu(std::shared_ptr<AppCoordinator> coordinator, AppHooks hooks);

  DistributionMode distributionMode() const override;
  std::optional<std::string> authorizationErrorMessage() const override;
  std::vector<AuthorizedRoot> authorizedRoots() const override;
  std::vector<AuthorizedRootAuthorizationStatus> authorizationStatuses() const override;
  std::vector<VolumeInfo> availableVolumes() const override;
  std::vector<VolumeInfo> scanSourceVolumes() const override;
  const std::map<std::string, VolumeActorHandle>& handles() const override;
  std::vector<OpenViewerDescriptor> openViewers() const override;
  bool canForgetScan(const std::string& rootURL) const override;
  std::optional<MenuBarTargetScanState> menuBarTargetScanState(const std::string& rootURL) const override;
  std::optional<PrimaryVisualizationCompleteness> viewerCompleteness(const std::string& rootURL) const override;
  SoftwareUpdateSnapshot softwareUpdateSnapshot() const override;

  void openViewer(const VolumeInfo& volume) override;
  void focusViewer(const std::string& rootURL) override;
  void startWatching(const VolumeInfo& volume) override;
  void stopWatching(const VolumeInfo& volume) override;
  // Here and in the other methods that take a Task, done tells only that the request has come
  // back, not how it went.
  void abortScan(const std::string& rootURL, Task done) override;
  void forgetScan(const std::string& rootURL) override;
  void authorizeNewRoot(Task done) override;
  void openAuthorizedRoot(const AuthorizedRoot& root, bool startWatch) override;
  void reauthorizeRoot(const AuthorizedRoot::ID& id, Task done) override;
  void forgetAuthorization(const AuthorizedRoot::ID& id) override;
  void refreshHandleStatuses(Task done) override;
  void showMemoryTimelineWindow() override;
  void checkForUpdates() override;
  void confirmWholeVolumeWatch(std::function<void(bool)> answered) override;
  void confirmForgetScan(const std::string& message, std::function<void(bool)> answered) override;
  void openSettings(std::optional<SettingsSection> section) override;
  void showFeedbackComposer() override;
  void savePerformanceReport() override;
  void quit() override;

 private:
  // Shared, so the coordinator lives at least as long as this menu.
  std::shared_ptr<AppCoordinator> coordinator_;
  AppHooks hooks_;
};

}  // namespace quorrel
