#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/app/AppDelegateServices.h"

namespace quorrel {

// The app's first windows on Qt. Until the scan location picker and the Feature Guide exist, each
// surface is one window, "Choose What to Scan", that asks for a folder to scan.
class AppWindowPresenter final : public LaunchSurfacePresenter {
 public:
  struct Actions {
    std::function<void(const std::string& folder)> chooseFolder;
    std::function<void()> quit;
  };

  explicit AppWindowPresenter(Actions actions);
  ~AppWindowPresenter() override;

  void showScanLocationPicker() override;
  void closeScanLocationPicker() override;
  void presentInitialSetup() override;
  void presentFeatureGuide(const std::vector<FeatureGuideTopic>& topics) override;
  void closeFeatureGuide() override;
  bool hasVisibleWindow() const override;
  void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) override;
  void chooseSavedScan(std::function<void(std::optional<std::string> path)> chosen) override;
  // There is no settings window yet: nothing opens.
  void openSettings(SettingsSection) override {}

 private:
  QWidget* makePickerWindow();

  Actions actions_;
  QPointer<QWidget> picker_;
};

}  // namespace quorrel
