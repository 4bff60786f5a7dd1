#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/ScanLocationVolumeSource.h"
#include "Quorrel/app/AppDelegateServices.h"
#include "Quorrel/guide/ui/FeatureGuideWindow.h"
#include "platform/dispatch/Executor.h"

class QWidget;

namespace quorrel {

class ScanLocationPickerWindowController;

// The app's first windows on Qt: the "Choose What to Scan" picker, one at a time, over a mounted
// volume list of its own, and the Feature Guide.
class AppWindowPresenter final : public LaunchSurfacePresenter {
 public:
  struct Actions {
    // Opens a volume or folder through the coordinator; `opened` on the main queue.
    std::function<void(const std::string& path, std::function<void(bool opened)> opened)> openLocation;
    // The picker's volumes; none: the mounted volumes.
    std::function<std::shared_ptr<ScanLocationVolumeSource>()> makeVolumeSource;
    // Access is confirmed before a chosen location is scanned (the App Store build).
    bool requiresAuthorizationConfirmation = false;
    // Shows the one settings window at a section, or at the one it shows; none: no window.
    std::function<void(std::optional<SettingsSection>)> openSettings = {};
    // The app's last window closed; `pickerDismissed` when it was the picker the user dismissed.
    std::function<void(bool pickerDismissed)> noWindowLeft = {};
    // Under the test harness the picker is made but never shown.
    bool underTestHarness = false;
    // The app's menu bar for the picker's window; none: the picker has no menu bar.
    std::function<QWidget*(QWidget& window)> makeMenuBar = {};
  };

  AppWindowPresenter(Executor& mainQueue, Actions actions);
  ~AppWindowPresenter() override;

  void showScanLocationPicker() override;
  void closeScanLocationPicker() override;
  void showFeatureGuide(std::shared_ptr<OnboardingViewModel> model) override;
  void closeFeatureGuide() override;
  void confirmWholeVolumeWatch(std::function<void(bool)> answered) override;
  bool hasVisibleWindow() const override;
  bool bringLastWindowToFront() override;
  void showAlert(const std::string& message, const std::string& informativeText, Task dismissed) override;
  void chooseSavedScan(std::function<void(std::optional<std::string> path)> chosen) override;
  void openSettings(std::optional<SettingsSection> section) override;
  void showFeedbackComposer() override;
  void hideWindows() override;

  // The Feature Guide shown now; none when closed.
  FeatureGuideWindow* featureGuide() const { return featureGuide_.data(); }
  // The picker shown now; none when closed.
  ScanLocationPickerWindowController* picker() const { return picker_.get(); }

 private:
  std::unique_ptr<ScanLocationPickerWindowController> makePicker();
  // Each picker has a serial number; its handlers act only while it is the picker shown.
  void openChosen(const std::string& path, std::uint64_t serial);
  void closePicker(std::uint64_t serial);
  void showPickerAgain(std::uint64_t serial);
  // The user cancelled or closed the picker.
  void dismissPicker(std::uint64_t serial);
  // A window hid: once the event settled, tells whether none is left.
  void windowHidden();

  Executor& mainQueue_;
  Actions actions_;
  // Follows the windows: which was active last, and each one that hides.
  std::unique_ptr<QObject> windowWatch_;
  QPointer<QWindow> lastActiveWindow_;
  bool pickerDismissed_ = false;
  bool noWindowCheckPending_ = false;
  // What this presenter posts runs only while it lives.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  std::unique_ptr<ScanLocationPickerWindowController> picker_;
  std::uint64_t pickerSerial_ = 0;  // of the picker shown now, or of the last one
  QPointer<FeatureGuideWindow> featureGuide_;
};

}  // namespace quorrel
