#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/analytics/AnalyticsIdentityStore.h"
#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "Quorrel/analytics/AnalyticsServiceConfiguration.h"
#include "Quorrel/analytics/AnalyticsSpool.h"
#include "Quorrel/analytics/AnalyticsStorageRunner.h"
#include "Quorrel/analytics/AnalyticsTransport.h"
#include "Quorrel/analytics/AnalyticsUploadState.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Reply.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// The most signals, and signal bytes, one upload carries; a first signal larger than the byte
// bound goes alone.
inline constexpr std::size_t kAnalyticsBatchMaximumCount = 20;
inline constexpr std::size_t kAnalyticsBatchMaximumBytes = 32'768;

// The leading pending items that make the next batch: taken while they fit, stopping at the
// first that does not.
std::span<const AnalyticsSpoolItem> selectAnalyticsBatch(std::span<const AnalyticsSpoolItem> pending);

// The one owner of analytics collection in the app: it encodes recorded events into the spool,
// uploads pending signals in bounded batches (30 s after the first event, back to back while a
// backlog remains, retried after 30 s, 2, 10, 30 min and 2 h), and answers the user's switches.
// Disabling deletes everything stored and sends one farewell signal; nothing else ever leaves
// the machine unsent.
//
// Its state lives on its own queue; the file work runs under a deadline beside it and the
// transport off it. Every step that follows such a wait re-checks `generation`, `historyEpoch`
// and the upload's identifier, and quietly stops when a switch happened meanwhile. Replies are
// called on the service's queue.
class AnalyticsService : public std::enable_shared_from_this<AnalyticsService> {
 public:
  struct Dependencies {
    AnalyticsServiceConfiguration configuration;
    std::shared_ptr<AnalyticsSpool> spool;  // opened; used only through the storage runner
    std::shared_ptr<AnalyticsTransport> transport;
    AnalyticsIdentityStore identityStore;
    AnalyticsRetryPolicy retryPolicy;
    Clock& clock;                                       // the waits before uploads
    std::function<Timestamp()> now = currentTimestamp;  // signal dates
    bool enabled = false;
    std::optional<std::string> identityHash;  // loaded when enabled
    double storageDeadlineSeconds = 15;
    // Told every upload state the service takes, on its queue (for observers and tests).
    std::function<void(const AnalyticsUploadState&)> uploadStateChanged;
  };

  static std::shared_ptr<AnalyticsService> make(Dependencies dependencies);

  // Once at launch: collecting, schedules an upload of what is pending; not collecting, deletes
  // the stored signals and the identity.
  void start();
  // Spools `event`; the reply says whether it is still pending.
  void record(AnalyticsEvent event, Reply<bool> reply);
  void enableCollection(Reply<void> reply);
  void disableCollection(Reply<void> reply);
  void clearLocalHistory(Reply<void> reply);
  void inspectionSnapshot(Reply<AnalyticsInspectionSnapshot> reply);

 private:
  struct UploadKey {
    Uuid uploadID;
    std::int64_t generation = 0;
    std::int64_t historyEpoch = 0;
  };
  // A failed step of an upload: the transport's error, or none for a storage failure.
  using UploadFailure = std::optional<AnalyticsTransportError>;

  explicit AnalyticsService(Dependencies dependencies);

  // The remaining steps of record, once the identity is known.
  void spoolEvent(const AnalyticsEvent& event, const std::string& identity, std::int64_t generation, Reply<bool> reply);
  void scheduleUpload(double delaySeconds);
  void performUpload(UploadKey key);
  void sendBatch(UploadKey key, std::vector<AnalyticsSpoolItem> batch);
  void recordAcceptance(UploadKey key, std::vector<Uuid> eventIDs, Timestamp acceptedAt);
  void failUpload(UploadKey key, UploadFailure failure, std::vector<Uuid> eventIDs);
  void handleUploadFailure(const UploadFailure& failure);
  void finishUpload(const Uuid& uploadID, AnalyticsUploadState state);
  void cancelUpload();
  bool isCurrent(const UploadKey& key) const;
  AnalyticsUploadState collectingState() const;
  void setUploadState(AnalyticsUploadState state);

  template <class T>
  void withStorage(std::move_only_function<T()> job,
                   std::move_only_function<void(AnalyticsService&, std::optional<T>)> then);

  Dependencies dependencies_;
  std::shared_ptr<SerialQueue> queue_;
  std::shared_ptr<AnalyticsStorageRunner> storage_;
  bool enabled_ = false;
  std::optional<std::string> identityHash_;
  std::int64_t generation_ = 0;
  std::int64_t historyEpoch_ = 0;
  std::int64_t failedAttempts_ = 0;
  AnalyticsUploadState uploadState_;
  std::optional<DelayedTask> uploadTask_;
  std::optional<Uuid> uploadID_;
};

}  // namespace quorrel
