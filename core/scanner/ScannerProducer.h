#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/scanner/ScanUnreadableAccumulator.h"
#include "core/scanner/ScanUnreadableUpdate.h"
#include "core/index/tree/HardlinkID.h"
#include "core/scanner/BoundedScanEventBuffer.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FilesystemPathNamespace.h"
#include "core/scanner/ScanCompletion.h"
#include "core/scanner/ScanDirectoryCompletion.h"
#include "core/scanner/ScanFailureCategory.h"
#include "core/scanner/ScanProgress.h"
#include "core/scanner/ScanRecord.h"
#include "core/scanner/ScanTerminalResultStore.h"
#include "core/scanner/Scanner.h"
#include "platform/fs/FileStat.h"
#include "core/scanner/ScannerEntryRules.h"

namespace quorrel {

// The work of one scan, on its producer thread: probe and validate the root, choose and open
// the walk, turn its steps into records and events, and close. It is the only writer of the scan
// state below; it shares only the buffer and the result store with the consumer.
class ScannerProducer {
 public:
  ScannerProducer(Scanner configuration, std::shared_ptr<BoundedScanEventBuffer> buffer,
                  std::shared_ptr<ScanTerminalResultStore> terminalResultStore);

  // Ends having stored the terminal result; sends `finished` last unless the consumer went away.
  void run(std::stop_token stop);

 private:
  struct RootFilesystemProbe;
  // What the loop does after a step: go on, close the scan with `outcome_`, or stop because the
  // producer already ended (cancelled, or the consumer went away).
  enum class Flow { proceed, close, ended };
  struct RecordAnswers {
    EntrySettlement settlement;
    std::optional<ScanProgress> progress;
  };

  void produce(std::stop_token stop);
  // Each of these ends the producer itself when it gives nothing (or false).
  std::optional<RootFilesystemProbe> probeRoot(const std::stop_token& stop);
  bool validateRoot(const RootFilesystemProbe& probe);
  std::optional<std::vector<std::string>> resolvePriorityPaths(const std::stop_token& stop);
  std::shared_ptr<FilesystemEnumerating> openEnumerator(const RootFilesystemProbe& probe,
                                                        const std::vector<std::string>& priorityPaths,
                                                        const std::stop_token& stop);
  std::shared_ptr<FilesystemEnumerating> openFastEnumerator(const std::stop_token& stop);

  void traverse(FilesystemEnumerating& enumerator, const std::stop_token& stop);
  Flow handleStep(FilesystemEnumerating& enumerator, OrderedFilesystemEnumerationStep& step,
                  const std::stop_token& stop);
  Flow handleEntry(FilesystemEnumerating& enumerator, FilesystemEnumerationEntry& entry, const std::stop_token& stop);
  Flow handleIssue(const DirectoryReadIssue& issue, const std::stop_token& stop);
  Flow closeWith(std::optional<std::string> failureReason);
  void closeScan(const std::stop_token& stop);

  RecordAnswers makeRecord(std::string path, const struct stat& statBuffer,
                           const std::optional<EntrySettlement>& presettled);
  // Counts the observation against the capture policy; metadata only when the policy admits it.
  std::pair<SharedItemMetadata, FilesystemMetadataCaptureDisposition> observeMetadata(std::string_view path,
                                                                                     NodeKind kind,
                                                                                     const FileStat& fileStat);
  // A path of the walk in the selected form of the root.
  std::string selectedPath(std::string path) const;
  void recordUnreadable(const ScanUnreadableObservation& observation);
  ScanProgress progressSnapshot() const;

  // Each answers false once the consumer has gone away (the result store then holds cancelled).
  [[nodiscard]] bool send(ScanEvent event);
  [[nodiscard]] bool flushPendingUnreadable();
  // Records first, then completions.
  [[nodiscard]] bool flushPendingBatches();
  template <class Item>
  [[nodiscard]] bool sendBatch(std::vector<Item>& pending);
  // Stores the result and sends `finished` with it.
  void endWith(ScanCompletion completion, ScanFailureCategory category);
  void endWithFailure(std::string reason) {
    endWith(ScanCompletion::failed(std::move(reason)), ScanFailureCategory::other);
  }
  void endCancelled() { endWith(ScanCompletion::cancelled(), ScanFailureCategory::cancelled); }
  // Ends as cancelled once the pending records and completions got out.
  void endCancelledAfterFlush();
  void storeCancelled();

  const Scanner configuration_;
  const std::shared_ptr<BoundedScanEventBuffer> buffer_;
  const std::shared_ptr<ScanTerminalResultStore> terminalResultStore_;
  Clock& clock_;

  // A failure message for the closing sequence; none for a normal finish.
  std::optional<std::string> outcomeFailure_;

  // Set once the root has been validated.
  SharedRootIdentity metadataRootIdentity_;
  std::shared_ptr<const ScannerEntryRules> entryRules_;
  std::optional<FilesystemPathNamespace> pathNamespace_;

  // The scan state.
  Clock::TimePoint scanStart_{};
  ScanUnreadableAccumulator unreadable_;
  std::vector<ScanUnreadableUpdate> pendingUnreadable_;
  std::int64_t excludedCount_ = 0;
  std::string currentPath_;
  std::int64_t filesSeen_ = 0;
  std::int64_t bytesSeen_ = 0;
  std::int64_t mountBoundaryCount_ = 0;
  std::int64_t identityUnavailableCount_ = 0;
  std::int64_t metadataObservationCount_ = 0;
  std::unordered_set<HardlinkID> seenHardlinks_;
  std::vector<ScanRecord> pendingRecords_;
  std::vector<ScanDirectoryCompletion> pendingCompletions_;
  std::int64_t lastProgressFilesSeen_ = 0;
  Clock::TimePoint lastProgressAt_{};
  std::int64_t entryCount_ = 0;
};

}  // namespace quorrel
