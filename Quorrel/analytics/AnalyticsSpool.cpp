/*
 * Keeps pending and recently sent signals in two in-memory lists, each mirrored in a file with one
 * JSON object per line. `open` loads both files, and later calls work on the lists and write the
 * result back. Most changes go through `prune`, which applies the age, count and byte limits, and
 * then `writeRecords`, which replaces a whole file but skips it when its bytes have not changed.
 * Listing prunes and writes too, so even a read can fail with a write error. Nothing here takes a
 * lock, so calls must not overlap.
 */
#include "Quorrel/analytics/AnalyticsSpool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Quorrel/analytics/CanonicalJson.h"
#include "platform/format/Base64.h"
#include "platform/fs/AtomicFileWrite.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/WholeFileRead.h"

namespace quorrel {
namespace {

constexpr mode_t kSpoolDirectoryMode = 0700;
constexpr mode_t kSpoolFileMode = 0600;

// Keeps the fraction of a millisecond. For present-day dates a double resolves about a quarter of
// a microsecond, so a time that goes through the file and back can differ by that little.
double millisecondsSince1970(Timestamp time) {
  return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

Timestamp timestampOfMilliseconds(double milliseconds) {
  return Timestamp(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double, std::milli>(milliseconds)));
}

AnalyticsSpoolError spoolFileError(AnalyticsSpoolErrorCode code, FileError error) {
  return AnalyticsSpoolError{code, std::nullopt, std::move(error)};
}

// Makes the file at `path` private without following a symbolic link put in its place.
std::expected<void, FileError> makeSpoolFilePrivate(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging if the path is a FIFO. Changing the mode through the
  // descriptor makes it apply to the very file that was opened, even if the path is replaced in
  // between.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen()) {
    return std::unexpected(FileError::fromErrno(errno, "open", path));
  }
  if (::fchmod(file.get(), kSpoolFileMode) != 0) {
    return std::unexpected(FileError::fromErrno(errno, "set the permissions of", path));
  }
  return {};
}

// A number member as a double (integer or not), if present and a number.
std::optional<double> spoolNumber(const nlohmann::json& line, std::string_view key) {
  // The type is checked first because `get<double>` throws on a member that is not a number.
  const auto member = line.find(key);
  if (member == line.end() || !member->is_number()) {
    return std::nullopt;
  }
  return member->get<double>();
}

}  // namespace

std::string AnalyticsSpoolError::message() const {
  switch (code) {
    case AnalyticsSpoolErrorCode::invalidSignal:
      return fmt::format("The signal was not stored: {}", signalError ? signalError->message() : "it is not valid.");
    case AnalyticsSpoolErrorCode::directoryUnavailable:
      return fmt::format("The analytics folder could not be prepared. {}", fileError ? fileError->message() : "");
    case AnalyticsSpoolErrorCode::writeFailed:
      return fmt::format("The analytics spool could not be saved. {}", fileError ? fileError->message() : "");
  }
  return {};
}

AnalyticsSpool::AnalyticsSpool(std::string directory, AnalyticsSpoolLimits limits, Clock now)
    : pendingPath_(directory + "/pending.jsonl"),
      sentPath_(directory + "/recently-sent.jsonl"),
      limits_(limits),
      now_(std::move(now)) {}

std::expected<AnalyticsSpool, AnalyticsSpoolError> AnalyticsSpool::open(std::string directory,
                                                                         AnalyticsSpoolLimits limits, Clock now) {
  if (auto made = createDirectories(directory, kSpoolDirectoryMode); !made) {
    return std::unexpected(spoolFileError(AnalyticsSpoolErrorCode::directoryUnavailable, std::move(made.error())));
  }
  // An existing folder keeps its mode through createDirectories; the spool is private anyway.
  if (::chmod(directory.c_str(), kSpoolDirectoryMode) != 0) {
    return std::unexpected(spoolFileError(AnalyticsSpoolErrorCode::directoryUnavailable,
                                          FileError::fromErrno(errno, "set the permissions of", directory)));
  }
  // `directory` is moved from here, so its last use has to come before this line.
  AnalyticsSpool spool(std::move(directory), limits, std::move(now));
  spool.pending_ = readRecords(spool.pendingPath_);
  spool.sent_ = readRecords(spool.sentPath_);
  // Signals that expired while the app was not running go before anything is listed or written
  // back.
  spool.prune(spool.nowMilliseconds());
  // Nothing counts as written yet, so this writes both files even when the lists are empty. Lines
  // that could not be read disappear from disk here, and a folder that cannot be written to shows
  // up now rather than at the first event.
  if (auto written = spool.writeBoth(); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return spool;
}

// Each environment has a folder of its own, so signals recorded under one are not uploaded under
// another.
std::optional<std::string> AnalyticsSpool::directoryFor(AnalyticsDeploymentEnvironment environment,
                                                        const XdgEnvironment& xdg) {
  const auto support = productDirectory(ProductDirectory::support, xdg);
  if (!support) {
    return std::nullopt;
  }
  return fmt::format("{}/Analytics/{}", *support, rawValue(environment));
}

// The result is false when the limits dropped the event at once, for example because it was
// already older than the maximum age. When the write fails, the event stays in the list and
// reaches the disk with the next write that succeeds.
std::expected<bool, AnalyticsSpoolError> AnalyticsSpool::append(const EncodedAnalyticsEvent& event) {
  if (auto checked = AnalyticsEncoder::validateCanonicalSignal(event.canonicalJSON); !checked) {
    return std::unexpected(AnalyticsSpoolError{AnalyticsSpoolErrorCode::invalidSignal, std::move(checked.error()), {}});
  }
  const auto isThisEvent = [&](const DiskRecord& record) { return record.eventID == event.eventID; };
  // An event with the same ID is replaced, not doubled; the new record starts again with a retry
  // count of 0.
  std::erase_if(pending_, isThisEvent);
  DiskRecord added{event.eventID, millisecondsSince1970(event.createdAt), event.canonicalJSON, std::nullopt,
                   std::int64_t{0}, {}};
  added.encodeLine();
  pending_.push_back(std::move(added));
  prune(nowMilliseconds());
  if (auto written = writeBoth(); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return std::ranges::any_of(pending_, isThisEvent);
}

std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> AnalyticsSpool::pendingItems() {
  return listed(pending_);
}

std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> AnalyticsSpool::recentlySentItems() {
  return listed(sent_);
}

// `records` must refer to `pending_` or `sent_` itself: pruning changes those lists, and the loop
// below has to see the result.
std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError> AnalyticsSpool::listed(
    const std::vector<DiskRecord>& records) {
  prune(nowMilliseconds());
  if (auto written = writeBoth(); !written) {
    return std::unexpected(std::move(written.error()));
  }
  std::vector<AnalyticsSpoolItem> items;
  items.reserve(records.size());
  for (const DiskRecord& record : records) {
    items.push_back(item(record));
  }
  return items;
}

// IDs that are not pending are ignored, so reporting the same acceptance twice adds no second sent
// record.
AnalyticsSpool::Result AnalyticsSpool::markAccepted(std::span<const Uuid> eventIDs, Timestamp acceptedAt) {
  const double accepted = millisecondsSince1970(acceptedAt);
  const auto isAccepted = [&](const DiskRecord& record) {
    return std::ranges::find(eventIDs, record.eventID) != eventIDs.end();
  };
  for (const DiskRecord& record : pending_) {
    if (isAccepted(record)) {
      // Copied rather than moved, since the erase below still looks at the ID of each pending
      // record.
      DiskRecord moved = record;
      moved.acceptedAt = accepted;
      moved.encodeLine();
      sent_.push_back(std::move(moved));
    }
  }
  std::erase_if(pending_, isAccepted);
  // The acceptance time serves as the current time here, so the records just moved have an age of
  // zero.
  prune(accepted);
  return writeBoth();
}

// Neither order nor limits depend on the retry count, so there is no pruning and only the pending
// file is written.
AnalyticsSpool::Result AnalyticsSpool::incrementRetryCounts(std::span<const Uuid> eventIDs) {
  for (DiskRecord& record : pending_) {
    if (std::ranges::find(eventIDs, record.eventID) == eventIDs.end()) {
      continue;
    }
    const std::int64_t count = record.retryCount.value_or(0);
    // The count stays at its maximum, because adding one there would overflow a signed integer. An
    // absent count is taken as 0 and becomes 1.
    record.retryCount = count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
    record.encodeLine();
  }
  return writeRecords(pending_, pendingPath_, writtenPending_);
}

// The files stay in place and are rewritten without any lines.
AnalyticsSpool::Result AnalyticsSpool::removeAll() {
  pending_.clear();
  sent_.clear();
  return writeBoth();
}

// A file that cannot be read, such as one that does not exist yet, gives no records. A bad line is
// skipped by itself and the lines after it are still read.
std::vector<AnalyticsSpool::DiskRecord> AnalyticsSpool::readRecords(const std::string& path) {
  std::vector<DiskRecord> records;
  const auto bytes = readWholeFile(path);
  if (!bytes) {
    return records;
  }
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    // The last line may lack its newline; `find` then returns npos and both `min` calls stop at
    // the end. With "ab\ncd", the first pass takes 2 characters and removes 3, and the second
    // takes 2 and removes 2.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view text = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const auto line = readAnalyticsJson(text);
    if (text.empty() || !line || !line->is_object()) {
      continue;
    }
    const auto eventID = line->find("eventID");
    const auto signal = line->find("canonicalJSON");
    const auto retryCount = line->find("retryCount");
    std::optional<Uuid> id = eventID != line->end() && eventID->is_string()
                                 ? Uuid::fromText(eventID->get_ref<const std::string&>())
                                 : std::nullopt;
    std::optional<std::string> canonicalJSON = signal != line->end() && signal->is_string()
                                                   ? base64Decode(signal->get_ref<const std::string&>())
                                                   : std::nullopt;
    const std::optional<double> createdAt = spoolNumber(*line, "createdAt");
    const std::optional<double> acceptedAt = spoolNumber(*line, "acceptedAt");
    // An `acceptedAt` that is present but not a number rejects the line instead of passing for a
    // record never accepted.
    const bool acceptedAtReadable = acceptedAt || !line->contains("acceptedAt");
    // `is_number_integer` also holds for unsigned values, hence the two cases. A signed value
    // always fits, while an unsigned one must not exceed the int64 maximum, or the conversion
    // below would change it. A fraction such as 1.5 is refused.
    const bool retryCountReadable =
        retryCount == line->end() || (retryCount->is_number_integer() && !retryCount->is_number_unsigned()) ||
        (retryCount->is_number_unsigned() &&
         retryCount->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    // The signal is validated again as in `append`, since the file may hold something other than
    // what was written.
    if (!id || !canonicalJSON || !createdAt || !acceptedAtReadable || !retryCountReadable ||
        !AnalyticsEncoder::validateCanonicalSignal(*canonicalJSON)) {
      continue;
    }
    DiskRecord record{*id, *createdAt, std::move(*canonicalJSON), acceptedAt,
                      retryCount == line->end() ? std::nullopt : std::optional(retryCount->get<std::int64_t>()), {}};
    record.encodeLine();
    records.push_back(std::move(record));
  }
  return records;
}

// `written` holds the bytes last stored at `path`, or nothing when that is not certain. Each file
// needs its own.
AnalyticsSpool::Result AnalyticsSpool::writeRecords(const std::vector<DiskRecord>& records, const std::string& path,
                                                    std::optional<std::string>& written) {
  std::size_t size = 0;
  for (const DiskRecord& record : records) {
    size += record.line.size() + 1;
  }
  std::string bytes;
  bytes.reserve(size);
  for (const DiskRecord& record : records) {
    bytes += record.line;
    bytes += '\n';
  }
  if (written == bytes) {
    return {};
  }
  // Forgotten before the attempt, so that after a failure the next call writes again even if the
  // bytes are the same.
  written.reset();
  if (auto replaced = writeFileAtomically(path, bytes); !replaced) {
    return std::unexpected(spoolFileError(AnalyticsSpoolErrorCode::writeFailed, std::move(replaced.error())));
  }
  // An atomic write puts a new file at the path, so the mode has to be set after every
  // replacement.
  if (auto madePrivate = makeSpoolFilePrivate(path); !madePrivate) {
    return std::unexpected(spoolFileError(AnalyticsSpoolErrorCode::writeFailed, std::move(madePrivate.error())));
  }
  written = std::move(bytes);
  return {};
}

// `writeRecords` copies `line` as it stands, so this must run after every change to a record, or
// the change never reaches the disk. Absent values are left out rather than written as null, which
// `readRecords` would refuse.
void AnalyticsSpool::DiskRecord::encodeLine() {
  nlohmann::json json{
      {"eventID", eventID.text()},
      {"createdAt", createdAt},
      {"canonicalJSON", base64Encode(canonicalJSON)},
  };
  if (acceptedAt) {
    json["acceptedAt"] = *acceptedAt;
  }
  if (retryCount) {
    json["retryCount"] = *retryCount;
  }
  line = canonicalJsonText(json);
}

AnalyticsSpoolItem AnalyticsSpool::item(const DiskRecord& record) {
  return AnalyticsSpoolItem{
      record.eventID,
      timestampOfMilliseconds(record.createdAt),
      record.canonicalJSON,
      record.acceptedAt ? std::optional(timestampOfMilliseconds(*record.acceptedAt)) : std::nullopt,
      record.retryCount.value_or(0),
  };
}

void AnalyticsSpool::prune(double now) {
  // Drops what is older than `maximumAge` seconds by `reference`, orders the rest oldest first
  // (ties by later keys), then drops the oldest while over the count or byte limit.
  const auto pruneList = [now](std::vector<DiskRecord>& records, double maximumAge, std::int64_t maximumCount,
                               std::int64_t maximumBytes, auto reference) {
    // Times are in milliseconds and the age limit in seconds. With `now` at 10000 and a reference
    // of 4000 the age is 6, which a limit of 5 drops and a limit of 6 keeps. A date in the future
    // gives a negative age and is not dropped here.
    std::erase_if(records, [&](const DiskRecord& record) { return (now - reference(record)) / 1000 > maximumAge; });
    std::ranges::sort(records, [&](const DiskRecord& left, const DiskRecord& right) {
      const double leftTime = reference(left);
      const double rightTime = reference(right);
      if (leftTime != rightTime) {
        return leftTime < rightTime;
      }
      if (left.createdAt != right.createdAt) {
        return left.createdAt < right.createdAt;
      }
      // The ID settles the last ties, so equal contents give equal bytes and `writeRecords` can
      // skip the file.
      return left.eventID.text() < right.eventID.text();
    });
    std::int64_t bytes = 0;
    for (const DiskRecord& record : records) {
      // Counts the signals themselves, not their Base64 lines, so the file on disk is larger than
      // the byte limit suggests.
      bytes += static_cast<std::int64_t>(record.canonicalJSON.size());
    }
    std::size_t dropped = 0;
    // With sizes 60, 50 and 40, oldest first, and a limit of 100 bytes, the total of 150 falls to
    // 90 once the first is dropped, and the loop ends. A newest signal that exceeds the limit by
    // itself is dropped as well, after all the older ones.
    while (dropped < records.size() &&
           (static_cast<std::int64_t>(records.size() - dropped) > maximumCount || bytes > maximumBytes)) {
      bytes -= static_cast<std::int64_t>(records[dropped].canonicalJSON.size());
      ++dropped;
    }
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(dropped));
  };
  pruneList(pending_, limits_.maximumPendingAge, limits_.maximumPendingEvents, limits_.maximumPendingBytes,
            [](const DiskRecord& record) { return record.createdAt; });
  // Sent records age from their acceptance, so a signal that waited long before its upload still
  // stays listed for the full time.
  pruneList(sent_, limits_.maximumSentAge, limits_.maximumSentEvents, limits_.maximumSentBytes,
            [](const DiskRecord& record) { return record.acceptedAt.value_or(record.createdAt); });
}

double AnalyticsSpool::nowMilliseconds() const { return millisecondsSince1970(now_()); }

// The pending file goes first, and if it fails the sent file is not touched. If the process ends
// between the two writes after an acceptance, the signal is missing from the sent list but is not
// pending again at the next launch.
AnalyticsSpool::Result AnalyticsSpool::writeBoth() {
  if (auto written = writeRecords(pending_, pendingPath_, writtenPending_); !written) {
    return written;
  }
  return writeRecords(sent_, sentPath_, writtenSent_);
}

}  // namespace quorrel
