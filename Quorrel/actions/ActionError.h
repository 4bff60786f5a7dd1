#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"

namespace quorrel {

enum class ActionErrorCode {
  targetMissing,
  targetChanged,
  destinationOccupied,
  rollbackRecovered,
  rollbackFailed,
  rollbackLocationUnknown,
  outputCollision,
  insufficientSpace,
  appleScriptFailed,
  compressProducedNoArchive,
  underlying,
  pathOutsideRoot,
  targetIsScanRoot,
  aiModelCompressionUnavailable,
  cancelled,
  safeModeEnabled,
  safeRootRequired,
  operationAccessUnavailable,
  timedOut,
  fileSystemBusy,
};

template <>
struct RawValueNames<ActionErrorCode> {
  static constexpr std::array<std::string_view, 20> names{
      "target_missing",
      "target_changed",
      "destination_occupied",
      "rollback_recovered",
      "rollback_failed",
      "rollback_location_unknown",
      "output_collision",
      "insufficient_space",
      "apple_script_failed",
      "compress_produced_no_archive",
      "underlying",
      "path_outside_root",
      "target_is_scan_root",
      "ai_model_compression_unavailable",
      "cancelled",
      QuorrelCLISafeModeContract::rejectionCode,
      "safe_root_required",
      "operation_access_unavailable",
      "timed_out",
      "file_system_busy",
  };
};

// Why a file action did not happen, or what it left behind when it failed half-way. Made only
// through the factories, which fill the payload of their case; the other fields stay empty, so
// equality compares exactly the case's payload. Paths are byte strings, never re-encoded.
struct ActionError {
  ActionErrorCode code = ActionErrorCode::cancelled;
  // The target, the occupied destination or, for the rollback cases, the original item.
  std::string path;
  // Where a rollback left the item: recovered, retained or its last known parent folder.
  std::string recoveryPath;
  // The volume root exactly as configured (pathOutsideRoot, targetIsScanRoot).
  std::string root;
  std::int64_t requiredBytes = 0;
  std::int64_t availableBytes = 0;
  std::string message;  // appleScriptFailed
  std::optional<FileError> cause;  // underlying

  static ActionError targetMissing(std::string path) { return with(ActionErrorCode::targetMissing, std::move(path)); }
  static ActionError targetChanged(std::string path) { return with(ActionErrorCode::targetChanged, std::move(path)); }
  static ActionError destinationOccupied(std::string path) {
    return with(ActionErrorCode::destinationOccupied, std::move(path));
  }
  static ActionError rollbackRecovered(std::string original, std::string recovered) {
    return with(ActionErrorCode::rollbackRecovered, std::move(original), std::move(recovered));
  }
  static ActionError rollbackFailed(std::string original, std::string retained) {
    return with(ActionErrorCode::rollbackFailed, std::move(original), std::move(retained));
  }
  static ActionError rollbackLocationUnknown(std::string original, std::string lastKnownParent) {
    return with(ActionErrorCode::rollbackLocationUnknown, std::move(original), std::move(lastKnownParent));
  }
  static ActionError outputCollision(std::string path) { return with(ActionErrorCode::outputCollision, std::move(path)); }
  static ActionError insufficientSpace(std::int64_t required, std::int64_t available) {
    ActionError error = with(ActionErrorCode::insufficientSpace);
    error.requiredBytes = required;
    error.availableBytes = available;
    return error;
  }
  static ActionError appleScriptFailed(std::string message) {
    ActionError error = with(ActionErrorCode::appleScriptFailed);
    error.message = std::move(message);
    return error;
  }
  static ActionError compressProducedNoArchive(std::string path) {
    return with(ActionErrorCode::compressProducedNoArchive, std::move(path));
  }
  static ActionError underlying(FileError cause) {
    ActionError error = with(ActionErrorCode::underlying);
    error.cause = std::move(cause);
    return error;
  }
  static ActionError pathOutsideRoot(std::string target, std::string root) {
    ActionError error = with(ActionErrorCode::pathOutsideRoot, std::move(target));
    error.root = std::move(root);
    return error;
  }
  static ActionError targetIsScanRoot(std::string target, std::string root) {
    ActionError error = with(ActionErrorCode::targetIsScanRoot, std::move(target));
    error.root = std::move(root);
    return error;
  }
  // A case without payload: aiModelCompressionUnavailable, cancelled, safeModeEnabled,
  // safeRootRequired, operationAccessUnavailable, timedOut, fileSystemBusy.
  static ActionError of(ActionErrorCode payloadFree) { return with(payloadFree); }

  std::string_view codeText() const noexcept { return rawValue(code); }
  // The sentence shown to the user.
  std::string errorDescription() const;
  // Where the item a failed rollback left can be found, for the message's reveal button; only the
  // three rollback cases have one.
  std::optional<std::string> recoveryLocation() const;

  friend bool operator==(const ActionError&, const ActionError&) = default;

 private:
  static ActionError with(ActionErrorCode code, std::string path = {}, std::string recoveryPath = {}) {
    ActionError error;
    error.code = code;
    error.path = std::move(path);
    error.recoveryPath = std::move(recoveryPath);
    return error;
  }
};

}  // namespace quorrel
