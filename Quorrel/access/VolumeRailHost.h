#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "Quorrel/access/VolumeRailModel.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// What a volume rail reads and asks of the app: the scan sources as entries, the action an
// entry's click or menu chose, and word of every change worth a redraw. Main queue only.
class VolumeRailHost {
 public:
  virtual ~VolumeRailHost();

  // The scan sources in rail order, the one at `currentRootPath` marked active.
  virtual std::vector<VolumeRailEntry> entries(std::string_view currentRootPath, bool autoScanUnscannedSelection) const = 0;
  virtual void perform(VolumeRailEntry::Action action, const VolumeInfo& volume) = 0;
  [[nodiscard]] virtual ObservationToken observeChanges(std::function<void()> changed) = 0;
};

}  // namespace quorrel
