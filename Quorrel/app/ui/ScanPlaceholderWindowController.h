#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/coordinator/ViewerWindowHosting.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"
#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

class QLabel;
class QPushButton;

namespace quorrel {

// The window of a scan source that has no scan to show: one never scanned (with when it was last
// scanned, from its newest starting scan) or one whose scan was forgotten. It is shaped like a
// viewer window (size, title, remembered frame, the volume rail) and holds the source's icon,
// name and state and a Start Scan button; the viewer that Start Scan opens takes the very window
// over at its frame. Main queue only.
class ScanPlaceholderWindowController final : public QObject, public ViewerWindowHosting {
 public:
  enum class Kind { unscanned, forgotten };

  struct Services {
    Executor& mainQueue;
    std::shared_ptr<UserDefaults> settings;        // where volume icons are read
    std::optional<ViewerWindowFrameStore> frames;  // none: placed but nothing remembered
    // The volume rail for a root; none: no rail.
    std::function<QWidget*(const std::string& rootPath, QWidget* parent)> makeRail;
    // The app's main menu for the window, made with its content; none: no menu bar.
    std::function<QWidget*(QWidget& window)> makeMenuBar = {};
    // Under the test harness nothing is brought forward, and an unscanned source's window is
    // built and filled but never shown.
    bool underTestHarness = false;
  };

  // Where an unscanned source's last scan date is looked up; none for a forgotten scan.
  struct LastScannedLookup {
    std::shared_ptr<ViewerFilesystemReader> reader;
    std::optional<BaselineStore> store;
  };

  // Builds and places the hidden window and, for an unscanned source, starts the lookup.
  ScanPlaceholderWindowController(Services services, VolumeInfo volume, Kind kind,
                                  std::optional<LastScannedLookup> lookup);
  ~ScanPlaceholderWindowController() override;

  // The first show installs the content.
  void showWindow() override;
  void closeWindow() override;
  void bringToFront() override;
  std::optional<DetachedHostedWindow> detachWindow() override;
  void adoptWindow(DetachedHostedWindow window) override;
  HostedWindowIdentity windowIdentity() const override { return window_.data(); }
  void setOnWindowWillClose(std::function<void()> closed) override { onWindowWillClose_ = std::move(closed); }

  QWidget* window() const { return window_; }
  const std::optional<Timestamp>& lastScannedDate() const { return lastScannedDate_; }
  // Start Scan, by button or Return.
  void startScan();

  std::function<void()> onStartScan;

  static std::string statusText(const VolumeInfo& volume, Kind kind);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void installContent();
  void showLastScanned();
  void saveFrame();
  void windowClosed();

  Services services_;
  const VolumeInfo volume_;
  const Kind kind_;
  const std::string rootPath_;
  QPointer<QWidget> window_;
  QPointer<QWidget> content_;
  QLabel* lastScannedLine_ = nullptr;
  bool closed_ = false;
  std::optional<Timestamp> lastScannedDate_;
  std::stop_source lookup_;
  std::function<void()> onWindowWillClose_;
};

}  // namespace quorrel
