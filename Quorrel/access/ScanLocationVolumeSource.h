#pragma once

#include <memory>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "platform/dispatch/BoundedChannel.h"

namespace quorrel {

// Where a scan location picker gets its volumes: a stream of complete lists, each one the whole
// current list, ending when the source stops.
class ScanLocationVolumeSource {
 public:
  using VolumeList = std::vector<VolumeInfo>;
  using VolumeListStream = BoundedChannel<VolumeList>;

  virtual ~ScanLocationVolumeSource();

  virtual std::shared_ptr<VolumeListStream> volumeUpdates(bool includeHidden) = 0;
  // Ends the source's monitoring; its stream finishes.
  virtual void stopMonitoring() = 0;
};

}  // namespace quorrel
