#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonDecodeError.h"
#include "core/coverage/records/ScanUnreadableClassification.h"
#include "core/coverage/records/ScanUnreadableDenialMechanism.h"
#include "core/coverage/records/ScanUnreadableReason.h"

namespace quorrel {

// One item a scan could not read, and why.
struct ScanUnreadableObservation {
  std::string path;  // standardised
  ScanUnreadableReason reason = ScanUnreadableReason::other;
  ScanUnreadableClassification classification = ScanUnreadableClassification::other;
  std::optional<ScanUnreadableDenialMechanism> denialMechanism;  // only for EACCES and EPERM

  // The observation of a failed file-system call on `path` with this errno: the path
  // standardised, the reason and mechanism from the errno, and expectedSystemRestriction only for
  // a permission denial at a known system-restricted place.
  static ScanUnreadableObservation classify(std::string_view path, int errorNumber);

  // Whether the system always refuses a normal user at this path (the path is standardised
  // first): system folders, volume-level system folders and privacy-protected mail, message and
  // browser data.
  static bool isExpectedSystemRestriction(std::string_view path);

  // {"path", "reason", "classification", "denialMechanism"}, the last left out when absent; the
  // path in the exact file-name form (FileNameJson.h).
  nlohmann::ordered_json toJson() const;
  static std::expected<ScanUnreadableObservation, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const ScanUnreadableObservation&, const ScanUnreadableObservation&) = default;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::ScanUnreadableObservation> {
  std::size_t operator()(const quorrel::ScanUnreadableObservation& observation) const noexcept {
    std::size_t seed = std::hash<std::string>{}(observation.path);
    const std::size_t mechanism =
        observation.denialMechanism ? static_cast<std::size_t>(*observation.denialMechanism) + 1 : 0;
    for (std::size_t part : {static_cast<std::size_t>(observation.reason),
                             static_cast<std::size_t>(observation.classification), mechanism}) {
      seed = seed * 31 + part;
    }
    return seed;
  }
};
