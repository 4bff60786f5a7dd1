#pragma once

#include <expected>
#include <functional>
#include <vector>

#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "core/analysis/duplicates/DuplicatePhysicalExtent.h"

namespace quorrel {

// How the duplicates engine learns where a file's data lies on its device.
class DuplicateExtentReading {
 public:
  virtual ~DuplicateExtentReading() = default;

  // The physical extents of the observation's file, in file order.
  virtual std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> extents(
      const DuplicatePathObservation& observation, const std::function<bool()>& isCancelled) const = 0;
};

}  // namespace quorrel
