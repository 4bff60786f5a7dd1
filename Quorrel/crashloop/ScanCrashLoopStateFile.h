#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/crashloop/ScanCrashLoopAvailabilityIssue.h"
#include "Quorrel/crashloop/ScanCrashLoopConfiguration.h"
#include "Quorrel/crashloop/ScanCrashLoopPersistedState.h"

namespace quorrel {

// The private "state.json" of the scan crash guard in its own folder (0700, the file 0600). A
// file that cannot be trusted (a symbolic link, too big, damaged, from another version) is
// reported as an issue and never touched; a write goes through a temporary file that is flushed,
// renamed over the state and never left behind, so that a crash shows the old or the new
// document, never a mixture.
//
// Reading and writing block on the disk: they run on the store's own queue.
class ScanCrashLoopStateFile {
 public:
  static constexpr std::string_view kFileName = "state.json";

  // The state found, nothing when there is no file, or the issue that makes it unusable.
  using ReadOutcome = std::expected<std::optional<ScanCrashLoopPersistedState>, ScanCrashLoopAvailabilityIssue>;

  ScanCrashLoopStateFile(std::string directory, const ScanCrashLoopConfiguration& configuration);

  const std::string& directory() const { return directory_; }
  std::string path() const;

  ReadOutcome read() const;
  // The state found in `bytes`, checked as read() checks a file's content.
  static ReadOutcome decode(std::string_view bytes, const ScanCrashLoopConfiguration& configuration);

  // The document of `state`: compact JSON, keys sorted, nothing for absent values. While it is
  // longer than the size limit, the oldest incident is dropped from `state` itself;
  // capacityExceeded when even no incident fits.
  static std::expected<std::string, ScanCrashLoopAvailabilityIssue> encode(
      ScanCrashLoopPersistedState& state, const ScanCrashLoopConfiguration& configuration);

  // Puts `document` in place of the state file, making the folder when missing and setting its
  // mode on every write. unsafeStorage when the folder or file is a symbolic link or of the wrong
  // kind; storageUnavailable for any other failure.
  std::expected<void, ScanCrashLoopAvailabilityIssue> write(std::string_view document) const;

 private:
  std::string directory_;
  ScanCrashLoopConfiguration configuration_;
};

}  // namespace quorrel
