#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/records/ScanCoverageBoundaryReason.h"

namespace quorrel {

// One place where a scan stopped at a filesystem boundary: the item's standardised path and why.
struct ScanFilesystemBoundaryObservation {
  std::string path;
  ScanCoverageBoundaryReason reason = ScanCoverageBoundaryReason::mountBoundary;

  // {"path": "...", "reason": "mount_boundary"}; both keys required, the path in the exact
  // file-name form (FileNameJson.h).
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanFilesystemBoundaryObservation, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanFilesystemBoundaryObservation&, const ScanFilesystemBoundaryObservation&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::ScanFilesystemBoundaryObservation> {
  std::size_t operator()(const quorrel::ScanFilesystemBoundaryObservation& observation) const noexcept {
    return std::hash<std::string>{}(observation.path) * 31 + static_cast<std::size_t>(observation.reason);
  }
};
