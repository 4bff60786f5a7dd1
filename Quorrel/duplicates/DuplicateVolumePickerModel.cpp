/*
 * Decides from plain values whether a search root can be used, which volumes can still be offered,
 * and which texts describe a root's state. readiness takes the answer of isAvailable as an
 * argument and picks one state, which label, help and startHelp turn into words for different
 * places. Nothing is stored or looked up here.
 */
#include "Quorrel/duplicates/DuplicateVolumePickerModel.h"

#include <algorithm>

#include "platform/fs/FilePath.h"

namespace quorrel {

std::string DuplicateVolumePickerModel::normalizedPath(std::string_view path) {
  return std::string(trimmingTrailingSlashes(path));
}

bool DuplicateVolumePickerModel::isAvailable(std::string_view rootPath, const std::vector<VolumeInfo>& volumes) {
  const std::string path = normalizedPath(rootPath);
  return std::ranges::any_of(volumes, [&](const VolumeInfo& volume) {
    const std::string volumeRoot = normalizedPath(volume.rootURL);
    if (path == volumeRoot) {
      return true;
    }
    // The root volume is handled apart, because appending "/" to it would give "//" and match no
    // ordinary path.
    if (volumeRoot == "/") {
      return path.starts_with("/");
    }
    // The closing "/" keeps "/Volumes/AB" from counting as inside "/Volumes/A".
    return path.starts_with(volumeRoot.ends_with("/") ? volumeRoot : volumeRoot + "/");
  });
}

// The order of the checks is the priority: a root that is unavailable and also unauthorized
// reports unavailable, and a missing authorization hides any scan state.
DuplicateVolumePickerModel::Readiness DuplicateVolumePickerModel::readiness(
    bool isAvailable, bool needsAuthorization, const std::optional<VolumeActorScanStatus>& scanStatus) {
  if (!isAvailable) {
    return Readiness::unavailable;
  }
  if (needsAuthorization) {
    return Readiness::needsAuthorization;
  }
  if (!scanStatus) {
    return Readiness::needsScan;
  }
  if (scanStatus->isActive()) {
    return Readiness::scanning;
  }
  // A scan that is neither active nor complete counts as not scanned.
  return scanStatus->initialScanState == VolumeScanState::complete ? Readiness::ready : Readiness::needsScan;
}

std::vector<VolumeInfo> DuplicateVolumePickerModel::addableVolumes(const std::vector<VolumeInfo>& volumes,
                                                                   const std::set<std::string>& excluded) {
  std::vector<VolumeInfo> addable;
  // rootURL is compared as it stands, without normalizedPath, so `excluded` must hold the same
  // spelling.
  std::ranges::copy_if(volumes, std::back_inserter(addable),
                       [&](const VolumeInfo& volume) { return !excluded.contains(volume.rootURL); });
  return addable;
}

std::string_view DuplicateVolumePickerModel::label(Readiness readiness) {
  switch (readiness) {
    case Readiness::ready: return "Ready";
    case Readiness::needsScan: return "Not scanned";
    case Readiness::scanning: return "Scanning\u2026";
    case Readiness::needsAuthorization: return "Needs authorization";
    case Readiness::unavailable: return "Volume not available";
  }
  // Reached only by a value outside the enumerators; a new enumerator needs its own case in all
  // three switches.
  return "";
}

std::string_view DuplicateVolumePickerModel::help(Readiness readiness) {
  switch (readiness) {
    case Readiness::ready: return "Included in this duplicate search.";
    case Readiness::needsScan: return "Quorrel will scan this volume before including it.";
    case Readiness::scanning: return "Waiting for this volume's scan to finish before including it.";
    case Readiness::needsAuthorization: return "Authorize this folder or volume before it can be searched.";
    case Readiness::unavailable: return "This volume is not mounted or cannot be searched right now.";
  }
  return "";
}

std::string_view DuplicateVolumePickerModel::startHelp(Readiness readiness) {
  switch (readiness) {
    case Readiness::ready: return "Read local file contents and verify exact duplicates";
    case Readiness::needsScan: return "Wait for the initial scan to complete";
    case Readiness::scanning: return "Wait for scanning to finish";
    case Readiness::needsAuthorization: return "Authorize this folder before analyzing it";
    case Readiness::unavailable: return "This volume is no longer available";
  }
  return "";
}

}  // namespace quorrel
