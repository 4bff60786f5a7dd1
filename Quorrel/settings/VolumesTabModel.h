#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationSubscriptions.h"

namespace quorrel {

// The mounted volumes the Volumes tab lists, as the app coordinator publishes them.
struct VolumeListSource {
  std::function<std::vector<VolumeInfo>()> volumes = {};
  std::optional<ObservationSubscriptions<>> changed = {};  // told when the list may have changed; none: fixed
};

// The Volumes tab: whether picking an unscanned volume in the rail scans it, and each mounted
// volume's icon with a way back to its default. Icons chosen anywhere redraw every row.
class VolumesTabModel {
 public:
  VolumesTabModel(std::shared_ptr<UserDefaults> defaults, VolumeListSource source);

  bool autoScanUnscannedSelection() const { return autoScanUnscannedSelection_; }
  std::string_view autoScanCaption() const;
  const std::vector<VolumeInfo>& volumes() const { return volumes_; }
  // Counts the icon changes seen, so that rows know to read their icons again.
  std::uint64_t iconRevision() const { return iconRevision_; }

  // Writes only when the value differs from the one shown.
  void setAutoScanUnscannedSelection(bool enabled);
  void resetIcon(const VolumeInfo& volume);

  ObservationSignal<> changed;

 private:
  std::shared_ptr<UserDefaults> defaults_;
  VolumeListSource source_;
  bool autoScanUnscannedSelection_;
  std::vector<VolumeInfo> volumes_;
  std::uint64_t iconRevision_ = 0;
  std::vector<NotificationObserverToken> observers_;
  ObservationToken volumesChanged_;
};

}  // namespace quorrel
