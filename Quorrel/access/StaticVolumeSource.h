#pragma once

#include <memory>

#include "Quorrel/access/ScanLocationVolumeSource.h"

namespace quorrel {

// A fixed list of volumes, delivered once: for pictures and tests of the picker, and the picker
// of a UI-test launch.
class StaticVolumeSource final : public ScanLocationVolumeSource {
 public:
  explicit StaticVolumeSource(VolumeList list) : volumes(std::move(list)) {}

  // Ignores `includeHidden`: the list is given as it is.
  std::shared_ptr<VolumeListStream> volumeUpdates(bool includeHidden) override;
  void stopMonitoring() override {}

  VolumeList volumes;
};

}  // namespace quorrel
