#include "Quorrel/storage/StorageDashboardContent.h"

namespace quorrel {

StorageDashboardContent storageDashboardContent(bool hasResult, bool isLoading) {
  if (hasResult) {
    return StorageDashboardContent::summary;
  }
  return isLoading ? StorageDashboardContent::loading : StorageDashboardContent::unavailable;
}

std::optional<std::string> storageSampledLine(const std::optional<std::string>& localTime) {
  if (!localTime) {
    return std::nullopt;
  }
  return "Capacity sampled " + *localTime;
}

}  // namespace quorrel
