#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "Quorrel/access/VolumeRailHost.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationToken.h"

class QVBoxLayout;

namespace quorrel {

// The strip of scan-source shortcuts at the leading edge of viewer and placeholder windows: one
// entry per source, read afresh from the host on every change, the window's own root
// highlighted. Collapsing it collapses every rail, now and after a relaunch. Main queue only.
class VolumeRailView final : public QWidget {
 public:
  static constexpr int expandedWidth = 64;
  static constexpr int collapsedWidth = 16;

  struct Services {
    std::shared_ptr<VolumeRailHost> host;
    std::shared_ptr<UserDefaults> settings;
    NotificationCenter& notifications;
    Executor& mainQueue;
  };

  VolumeRailView(Services services, std::string currentRootPath, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }
  // Stores the state and tells every rail.
  void setExpanded(bool expanded);
  // Rebuilds the entries now rather than on the next turn.
  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void reloadSettings();
  void scheduleRebuild();
  QWidget* makeExpandedContent();
  QWidget* makeCollapsedContent();

  Services services_;
  const std::string currentRootPath_;
  bool expanded_;
  bool autoScanUnscannedSelection_;
  bool rebuildPending_ = false;
  QVBoxLayout* layout_ = nullptr;
  QWidget* content_ = nullptr;
  ObservationToken hostChanges_;
  NotificationObserverToken iconsChanged_;
  NotificationObserverToken visibilityChanged_;
  NotificationObserverToken autoScanChanged_;
};

}  // namespace quorrel
