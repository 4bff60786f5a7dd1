#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsDeploymentEnvironment.h"
#include "Quorrel/analytics/AnalyticsEncoder.h"
#include "Quorrel/analytics/AnalyticsEncodingError.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"
#include "platform/paths/ProductDirectory.h"
#include "platform/random/Uuid.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// One stored signal as the inspector and the command line show it.
struct AnalyticsSpoolItem {
  Uuid eventID;
  Timestamp createdAt;
  std::string canonicalJSON;
  std::optional<Timestamp> acceptedAt;  // absent while pending
  std::int64_t retryCount = 0;          // failed sends of batches that carried it

  friend bool operator==(const AnalyticsSpoolItem&, const AnalyticsSpoolItem&) = default;
};

// How much each list keeps; bytes count the stored signals only. The defaults are the app's.
struct AnalyticsSpoolLimits {
  std::int64_t maximumPendingEvents = 500;
  std::int64_t maximumPendingBytes = 1'048'576;
  double maximumPendingAge = 604'800;  // seconds: 7 days
  std::int64_t maximumSentEvents = 100;
  std::int64_t maximumSentBytes = 262'144;
  double maximumSentAge = 172'800;  // seconds: 2 days

  friend bool operator==(const AnalyticsSpoolLimits&, const AnalyticsSpoolLimits&) = default;
};

enum class AnalyticsSpoolErrorCode {
  invalidSignal,         // an appended signal is not a valid canonical signal; nothing changed
  directoryUnavailable,  // the spool folder could not be made or made private
  writeFailed,           // a spool file could not be replaced or made private
};

template <>
struct RawValueNames<AnalyticsSpoolErrorCode> {
  static constexpr std::array<std::string_view, 3> names{"invalid_signal", "directory_unavailable", "write_failed"};
};

struct AnalyticsSpoolError {
  AnalyticsSpoolErrorCode code = AnalyticsSpoolErrorCode::writeFailed;
  std::optional<AnalyticsEncodingError> signalError;  // for invalidSignal
  std::optional<FileError> fileError;                 // for the others

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;

  friend bool operator==(const AnalyticsSpoolError&, const AnalyticsSpoolError&) = default;
};

// The local queue between recording a signal and sending it: the pending list and the list of
// signals the service accepted lately, each mirrored whole in a JSON Lines file of its folder
// ("pending.jsonl", "recently-sent.jsonl"), bounded by count, signal bytes and age, oldest
// dropped first. Every line read back is checked again, so that only valid canonical signals are
// ever sent; what fails is dropped and disappears at the next write. Every change rewrites the
// files whole, atomically (a file whose bytes did not change is left as it is), and leaves the
// folder 0700 and the files 0600.
//
// Not thread-safe: its one owner, the analytics service, calls it from its own queue only. Dates
// are kept as the millisecond numbers the files hold, so reading and writing a file again never
// changes it.
class AnalyticsSpool {
 public:
  using Clock = std::function<Timestamp()>;
  using Result = std::expected<void, AnalyticsSpoolError>;

  // Opens the spool in `directory` (made with its parents when missing, then made 0700), loads
  // both files, prunes, and writes both back normalised. Fails, creating no spool, when the
  // folder cannot be made private or a file cannot be written.
  static std::expected<AnalyticsSpool, AnalyticsSpoolError> open(std::string directory, AnalyticsSpoolLimits limits,
                                                                  Clock now);

  // The store folder of `environment`: "Analytics/<environment>" in the app's data folder;
  // nothing when there is no data folder.
  static std::optional<std::string> directoryFor(AnalyticsDeploymentEnvironment environment,
                                                 const XdgEnvironment& xdg = XdgEnvironment::current());

  // Queues `event` (replacing a pending one of the same identifier) after checking that it is a
  // valid canonical signal. True when it is still pending once pruned: false when it was too old
  // or the oldest while a list was over its limits.
  std::expected<bool, AnalyticsSpoolError> append(const EncodedAnalyticsEvent& event);

  // Each list, oldest first, after a prune that is written back.
  std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> pendingItems();
  std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> recentlySentItems();

  // Moves the pending signals of `eventIDs` to the recently-sent list as accepted at
  // `acceptedAt`, then prunes as of that date. Identifiers not pending are ignored.
  Result markAccepted(std::span<const Uuid> eventIDs, Timestamp acceptedAt);

  // Counts one more failed send for each pending signal of `eventIDs`; no prune.
  Result incrementRetryCounts(std::span<const Uuid> eventIDs);

  // Empties both lists; both files stay, empty.
  Result removeAll();

  const std::string& pendingPath() const { return pendingPath_; }
  const std::string& sentPath() const { return sentPath_; }

 private:
  // One line of a spool file. Dates are milliseconds since 1970 as read, never re-derived.
  struct DiskRecord {
    Uuid eventID;
    double createdAt = 0;
    std::string canonicalJSON;
    std::optional<double> acceptedAt;
    std::optional<std::int64_t> retryCount;  // absent in a line without it, and written back so
    // The record's line in the file without its line feed, kept in step with the fields above so
    // that rewriting a file of hundreds of records encodes none of them again.
    std::string line;

    void encodeLine();
  };

  AnalyticsSpool(std::string directory, AnalyticsSpoolLimits limits, Clock now);

  static std::vector<DiskRecord> readRecords(const std::string& path);
  // Replaces the file at `path` with `records` unless it holds those bytes from the last write
  // already (`written`): the files are the spool's alone, and a durable write costs a disk flush.
  static Result writeRecords(const std::vector<DiskRecord>& records, const std::string& path,
                             std::optional<std::string>& written);
  static AnalyticsSpoolItem item(const DiskRecord& record);
  void prune(double nowMilliseconds);
  double nowMilliseconds() const;
  Result writeBoth();
  std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> listed(const std::vector<DiskRecord>& records);

  std::string pendingPath_;
  std::string sentPath_;
  AnalyticsSpoolLimits limits_;
  Clock now_;
  std::vector<DiskRecord> pending_;
  std::vector<DiskRecord> sent_;
  std::optional<std::string> writtenPending_;  // the bytes last written to each file; none when unknown
  std::optional<std::string> writtenSent_;
};

}  // namespace quorrel
