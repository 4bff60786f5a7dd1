#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "core/volume/records/VolumeActorScanStatus.h"

namespace quorrel {

// The rules of the duplicates window's "Search in" row: whether a root can join the next search
// and which mounted volumes can still be added. Pure.
class DuplicateVolumePickerModel {
 public:
  enum class Readiness { ready, needsScan, scanning, needsAuthorization, unavailable };

  DuplicateVolumePickerModel() = delete;

  // The path without trailing "/" ("/" stays).
  static std::string normalizedPath(std::string_view path);
  // The root is a listed volume's root or lies inside one.
  static bool isAvailable(std::string_view rootPath, const std::vector<VolumeInfo>& volumes);
  static Readiness readiness(bool isAvailable, bool needsAuthorization,
                             const std::optional<VolumeActorScanStatus>& scanStatus);
  // The volumes whose roots are not in `excluded`, in order.
  static std::vector<VolumeInfo> addableVolumes(const std::vector<VolumeInfo>& volumes,
                                                const std::set<std::string>& excluded);

  // The chip's label ("Ready", "Not scanned", …) and its help.
  static std::string_view label(Readiness readiness);
  static std::string_view help(Readiness readiness);
  // The start buttons' help for the window's own root.
  static std::string_view startHelp(Readiness readiness);
};

}  // namespace quorrel
