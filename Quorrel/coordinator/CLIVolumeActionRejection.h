#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// A command-line volume request the coordinator refused: a stable snake_case code, a sentence
// for people, what to do next where the user can act (quoting the `quorrel` command to run), the
// requested path and the exact root it matched, both without trailing "/". The command-line
// service sends the five fields unchanged in a reply whose "ok" is false.
//
// Each refusal the coordinator raises has its maker below, so that its texts live in one place.
// Where a text names the root, the resolved root's path is inserted as given.
struct CLIVolumeActionRejection {
  std::string code;
  std::string message;
  std::optional<std::string> remediation;
  std::string requestedRootPath;
  std::optional<std::string> candidateRootPath;  // absent when no root was matched

  // Trims both paths.
  static CLIVolumeActionRejection make(std::string code, std::string message, std::optional<std::string> remediation,
                                       std::string_view requestedRootPath,
                                       std::optional<std::string_view> candidateRootPath);

  // Resolving a request's exact root (no root was matched).
  static CLIVolumeActionRejection rootAccessUnavailable(std::string_view requestedRootPath);
  static CLIVolumeActionRejection scanRootNotDirectory(std::string_view requestedRootPath);
  static CLIVolumeActionRejection scanRootNotFound(std::string_view requestedRootPath);
  // In builds that need authorised roots: no authorised root has the path, which is no directory.
  static CLIVolumeActionRejection authorizedScanRootNotFound(std::string_view requestedRootPath);
  // In builds that need authorised roots: no authorised root has the path, an existing directory.
  static CLIVolumeActionRejection rootAuthorizationRequired(std::string_view requestedRootPath);

  // "scan.abort".
  static CLIVolumeActionRejection noActiveScan(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection scanAbortTimeout(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection scanRecoveryActive(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection noAbortableInitialScan(std::string_view requestedRootPath, std::string_view rootPath);

  // "watch.start" and "watch.stop".
  static CLIVolumeActionRejection watchUnsupported(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection noLiveWatch(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection liveUpdatesAlreadyStopped(std::string_view requestedRootPath,
                                                            std::string_view rootPath);

  // "rescan".
  static CLIVolumeActionRejection rescanScanNotFound(std::string_view requestedRootPath,
                                                     std::optional<std::string_view> rootPath);
  static CLIVolumeActionRejection rescanScanUnavailable(std::string_view requestedRootPath, std::string_view rootPath);

  // Scan crash-loop protection and the Watch start path. `lastObservedItem`, when known, is
  // quoted in the message.
  static CLIVolumeActionRejection scanPausedAfterRepeatedExit(std::string_view requestedRootPath,
                                                              std::optional<std::string_view> rootPath,
                                                              std::optional<std::string_view> lastObservedItem);
  static CLIVolumeActionRejection scanAuthorizationUnavailable(std::string_view requestedRootPath,
                                                               std::optional<std::string_view> rootPath);
  static CLIVolumeActionRejection watchResumeUnavailable(std::string_view requestedRootPath, std::string_view rootPath);
  static CLIVolumeActionRejection watchStartUnavailable(std::string_view requestedRootPath, std::string_view rootPath);

  // An absent and an empty remediation differ.
  friend bool operator==(const CLIVolumeActionRejection&, const CLIVolumeActionRejection&) = default;
};

}  // namespace quorrel
