#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/volume/records/VolumePipelineDiagnostics.h"

namespace quorrel {

// What the app coordinator and other services read of a volume after a notification: its
// revisions, scan generation, published version, scan status, availability and pipeline
// diagnostics.
struct VolumeStatusPresentationSnapshot {
  std::uint64_t revision = 0;
  std::uint64_t statusRevision = 0;
  std::uint64_t lifecycleRevision = 0;
  std::int64_t scanGeneration = 0;
  std::uint64_t publishedVersion = 0;
  VolumeActorScanStatus scanStatus;
  bool isAvailable = true;
  std::optional<std::string> unavailableReason;  // after shutdown, the recorded reason or "Monitoring stopped."
  VolumePipelineDiagnostics pipelineDiagnostics;

  // Without a status revision, the revision stands for it.
  static VolumeStatusPresentationSnapshot make(std::uint64_t revision, std::optional<std::uint64_t> statusRevision,
                                               std::uint64_t lifecycleRevision, std::int64_t scanGeneration,
                                               std::uint64_t publishedVersion, VolumeActorScanStatus scanStatus,
                                               bool isAvailable, std::optional<std::string> unavailableReason,
                                               VolumePipelineDiagnostics pipelineDiagnostics);

  friend bool operator==(const VolumeStatusPresentationSnapshot&, const VolumeStatusPresentationSnapshot&) = default;
};

}  // namespace quorrel
