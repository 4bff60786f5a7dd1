/*
 * Keeps analytics events in a local spool and uploads them in batches, while the user may switch
 * collection or clear the history at any moment. An event gets an identity, is encoded and
 * appended, and plans an upload; performUpload reads the spool, sendBatch hands the texts to the
 * transport, and the answer leads to recordAcceptance or failUpload. Requests are posted to one
 * serial queue, and the state is changed there without a lock. Other requests can run while a
 * storage job or a send is under way, so later steps compare the generation_, historyEpoch_ or
 * uploadID_ they began with before they go on.
 */
#include "Quorrel/analytics/AnalyticsService.h"

#include <algorithm>

#include "Quorrel/analytics/AnalyticsEncoder.h"

namespace quorrel {
namespace {

// Gives events time to gather. scheduleUpload ignores further calls while an upload is planned, so
// the first event starts the wait and later ones neither extend nor shorten it.
constexpr double kFirstUploadDelaySeconds = 30;

using AnalyticsSpoolItems = std::expected<std::vector<AnalyticsSpoolItem>, AnalyticsSpoolError>;
using AnalyticsSpoolResult = AnalyticsSpool::Result;
using AnalyticsIdentityResult = std::expected<std::string, FileError>;

std::int64_t totalAnalyticsSignalBytes(const std::vector<AnalyticsSpoolItem>& items) {
  std::int64_t bytes = 0;
  for (const auto& item : items) {
    bytes += static_cast<std::int64_t>(item.canonicalJSON.size());
  }
  return bytes;
}

}  // namespace

// Takes items from the front until a limit is reached and returns a view into `pending`, whose
// storage must outlive it. If the byte limit were 100, sizes of 60, 30 and 20 would give the first
// two, 90 bytes, because the third would make 110.
std::span<const AnalyticsSpoolItem> selectAnalyticsBatch(std::span<const AnalyticsSpoolItem> pending) {
  std::size_t count = 0;
  std::size_t bytes = 0;
  while (count < pending.size() && count < kAnalyticsBatchMaximumCount) {
    const std::size_t next = pending[count].canonicalJSON.size();
    // The first item is taken whatever its size. Otherwise one item above the limit would give an
    // empty batch, and performUpload would report idle with that item still at the front.
    if (count > 0 && bytes + next > kAnalyticsBatchMaximumBytes) {
      break;
    }
    bytes += next;
    ++count;
  }
  return pending.first(count);
}

// The methods call shared_from_this, so the service must be owned by a shared_ptr. The constructor
// cannot use it yet, so work that needs it waits for start().
std::shared_ptr<AnalyticsService> AnalyticsService::make(Dependencies dependencies) {
  return std::shared_ptr<AnalyticsService>(new AnalyticsService(std::move(dependencies)));
}

// The parameter is moved from at once, so the other initialisers read dependencies_. Members are
// initialised in the order the class declares them, so dependencies_ must come before its readers,
// and queue_ before storage_.
AnalyticsService::AnalyticsService(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      queue_(std::make_shared<SerialQueue>("analytics.service")),
      storage_(std::make_shared<AnalyticsStorageRunner>(queue_, dependencies_.storageDeadlineSeconds)),
      enabled_(dependencies_.enabled),
      identityHash_(dependencies_.identityHash) {
  uploadState_ = enabled_ ? collectingState() : AnalyticsUploadState::of(AnalyticsUploadState::Kind::disabled);
}

// The continuation holds the service, which therefore lives until the job has been answered.
// Callers treat an empty optional, no result from the runner, like a failed job. Other requests
// may run between the job and `then`, so `then` has to test again whatever it relies on.
template <class T>
void AnalyticsService::withStorage(std::move_only_function<T()> job,
                                   std::move_only_function<void(AnalyticsService&, std::optional<T>)> then) {
  storage_->run<T>(std::move(job), [self = shared_from_this(), then = std::move(then)](
                                       std::optional<T> result) mutable { then(*self, std::move(result)); });
}

void AnalyticsService::start() {
  queue_->post([self = shared_from_this()] {
    if (!self->enabled_) {
      // The purge is repeated at every start with collection off, so data left behind by an
      // interrupted switch-off does not stay.
      self->withStorage<AnalyticsSpoolResult>([spool = self->dependencies_.spool] { return spool->removeAll(); },
                                              [](AnalyticsService&, std::optional<AnalyticsSpoolResult>) {});
      // The job has to return a value, since there is no optional of void; the comma supplies true
      // once remove has run.
      self->withStorage<bool>([store = self->dependencies_.identityStore] { return (store.remove(), true); },
                              [](AnalyticsService&, std::optional<bool>) {});
      self->identityHash_.reset();
      self->setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::disabled));
      return;
    }
    if (!self->dependencies_.configuration.isConfigured()) {
      return;
    }
    self->withStorage<AnalyticsSpoolItems>([spool = self->dependencies_.spool] { return spool->pendingItems(); },
                                           [](AnalyticsService& service, std::optional<AnalyticsSpoolItems> items) {
                                             if (items && *items && !(*items)->empty()) {
                                               service.scheduleUpload(kFirstUploadDelaySeconds);
                                             }
                                           });
  });
}

void AnalyticsService::record(AnalyticsEvent event, Reply<bool> reply) {
  queue_->post([self = shared_from_this(), event = std::move(event), reply = std::move(reply)]() mutable {
    if (!self->enabled_) {
      reply(false);
      return;
    }
    // Compared again after each storage step. Switching off and on again takes it from, say, 3 to
    // 5, which enabled_ alone would not show, so an event from before the switch is not taken for
    // one of the new period.
    const std::int64_t generation = self->generation_;
    if (self->identityHash_) {
      self->spoolEvent(event, *self->identityHash_, generation, std::move(reply));
      return;
    }
    self->withStorage<AnalyticsIdentityResult>(
        [store = self->dependencies_.identityStore] { return store.loadOrCreate(); },
        [event = std::move(event), generation, reply = std::move(reply)](
            AnalyticsService& service, std::optional<AnalyticsIdentityResult> identity) mutable {
          if (!identity || !*identity) {
            service.setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
            reply(false);
          } else if (!service.enabled_ || service.generation_ != generation) {
            reply(false);  // switched meanwhile: the identity loaded may already be deleted
          } else {
            service.identityHash_ = **identity;
            service.spoolEvent(event, **identity, generation, std::move(reply));
          }
        });
  });
}

// Encodes the event, appends it and plans an upload. Signals are spooled even when no destination
// is configured; then only the state tells that the configuration is missing.
void AnalyticsService::spoolEvent(const AnalyticsEvent& event, const std::string& identity, std::int64_t generation,
                                  Reply<bool> reply) {
  auto encoded = AnalyticsEncoder::encode(event, dependencies_.configuration.analyticsContext(identity), Uuid::random(),
                                          dependencies_.now());
  if (!encoded) {
    setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
    reply(false);
    return;
  }
  // Whether the signal was stored, and whether it is still pending once the spool's limits applied.
  struct Appended {
    bool stored = false;
    bool pending = false;
  };
  withStorage<Appended>(
      [spool = dependencies_.spool, signal = std::move(*encoded)] {
        const auto appended = spool->append(signal);
        // A signal that was stored but then dropped by the spool's limits gives stored = true and
        // pending = false. That is no storage failure, yet the caller is told false at the end.
        return Appended{appended.has_value(), appended.value_or(false)};
      },
      [generation, reply = std::move(reply)](AnalyticsService& service, std::optional<Appended> appended) mutable {
        if (!appended || !appended->stored) {
          service.setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
          reply(false);
          return;
        }
        // Collection was switched during the append, so nothing is planned and the state set by
        // the switch is left alone.
        if (!service.enabled_ || service.generation_ != generation) {
          reply(false);
          return;
        }
        if (service.dependencies_.configuration.isConfigured()) {
          service.scheduleUpload(kFirstUploadDelaySeconds);
        } else {
          service.setUploadState(service.collectingState());
        }
        reply(appended->pending);
      });
}

void AnalyticsService::scheduleUpload(double delaySeconds) {
  // uploadTask_ stays set from here until the upload finishes, fails or is cancelled, so it also
  // blocks a second upload while one is being sent. It must be reset before the next one can be
  // planned.
  if (!enabled_ || !dependencies_.configuration.isConfigured() || uploadTask_) {
    return;
  }
  const UploadKey key{Uuid::random(), generation_, historyEpoch_};
  uploadID_ = key.uploadID;
  setUploadState(failedAttempts_ == 0 ? AnalyticsUploadState::of(AnalyticsUploadState::Kind::scheduled)
                                      : AnalyticsUploadState::retryScheduled(failedAttempts_, delaySeconds));
  // Only a weak reference waits with the clock, so a planned upload does not keep the service
  // alive. The queue is held separately, which lets the callback post its work without touching
  // the service outside the queue.
  auto upload = [weakSelf = weak_from_this(), queue = queue_, key] {
    queue->post([weakSelf, key] {
      if (const auto self = weakSelf.lock()) {
        self->performUpload(key);
      }
    });
  };
  if (delaySeconds <= 0) {
    // An empty task marks the place as taken; without it, an event recorded before performUpload
    // runs could plan a second upload.
    uploadTask_ = DelayedTask();  // the next batch follows at once
    upload();
    return;
  }
  uploadTask_ = dependencies_.clock.scheduleAfter(
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(delaySeconds)), std::move(upload));
}

// An empty uploadID_ equals no key, so clearing it is enough to make a late callback stop. The
// generation changes with each switch, the epoch also when the history is cleared.
bool AnalyticsService::isCurrent(const UploadKey& key) const {
  return uploadID_ == key.uploadID && enabled_ && generation_ == key.generation && historyEpoch_ == key.historyEpoch;
}

void AnalyticsService::performUpload(UploadKey key) {
  if (!isCurrent(key)) {
    return;
  }
  withStorage<AnalyticsSpoolItems>([spool = dependencies_.spool] { return spool->pendingItems(); },
                                   [key](AnalyticsService& service, std::optional<AnalyticsSpoolItems> items) {
                                     // No batch was chosen yet, so there are no event IDs and no
                                     // retry counts to raise. failUpload tests the key itself,
                                     // which is why this may come before isCurrent.
                                     if (!items || !*items) {
                                       service.failUpload(key, std::nullopt, {});
                                       return;
                                     }
                                     if (!service.isCurrent(key)) {
                                       return;
                                     }
                                     const auto batch = selectAnalyticsBatch(**items);
                                     if (batch.empty()) {
                                       service.finishUpload(key.uploadID,
                                                            AnalyticsUploadState::of(AnalyticsUploadState::Kind::idle));
                                       return;
                                     }
                                     // The batch is a view into `items`, which ends with this
                                     // callback, so the chosen items are copied.
                                     service.sendBatch(key, {batch.begin(), batch.end()});
                                   });
}

void AnalyticsService::sendBatch(UploadKey key, std::vector<AnalyticsSpoolItem> batch) {
  std::vector<Uuid> eventIDs;
  std::vector<std::string> signals;
  for (auto& item : batch) {
    eventIDs.push_back(item.eventID);
    signals.push_back(std::move(item.canonicalJSON));
  }
  setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::uploading));
  // The answer is posted back to the queue, whatever thread the transport calls from. Unlike the
  // waiting clock, a send in progress holds the service strongly.
  dependencies_.transport->send(
      std::move(signals), [self = shared_from_this(), key, eventIDs](AnalyticsTransport::Result result) mutable {
        self->queue_->post([self, key, eventIDs = std::move(eventIDs), result = std::move(result)]() mutable {
          if (!result) {
            self->failUpload(key, result.error(), std::move(eventIDs));
          } else if (self->isCurrent(key)) {
            self->recordAcceptance(key, std::move(eventIDs), result->acceptedAt);
          }
        });
      });
}

void AnalyticsService::recordAcceptance(UploadKey key, std::vector<Uuid> eventIDs, Timestamp acceptedAt) {
  withStorage<AnalyticsSpoolResult>(
      [spool = dependencies_.spool, eventIDs, acceptedAt] { return spool->markAccepted(eventIDs, acceptedAt); },
      [key, eventIDs](AnalyticsService& service, std::optional<AnalyticsSpoolResult> marked) mutable {
        // If the spool cannot note the acceptance, the upload counts as failed without a transport
        // error and is retried; signals still pending are then sent again.
        if (!marked || !*marked) {
          service.failUpload(key, std::nullopt, std::move(eventIDs));
          return;
        }
        if (!service.isCurrent(key)) {
          return;
        }
        // Reset before anything new is planned, so that the next upload shows as scheduled rather
        // than as a retry, and a new failure starts with the first delay again.
        service.failedAttempts_ = 0;
        // This must come before the next scheduleUpload, which returns at once while uploadTask_
        // is set. Each accepted batch then asks for another without delay until the spool is
        // empty.
        service.finishUpload(key.uploadID, AnalyticsUploadState::of(AnalyticsUploadState::Kind::idle));
        service.withStorage<AnalyticsSpoolItems>(
            [spool = service.dependencies_.spool] { return spool->pendingItems(); },
            [](AnalyticsService& again, std::optional<AnalyticsSpoolItems> items) {
              if (items && *items && !(*items)->empty()) {
                again.scheduleUpload(0);
              }
            });
      });
}

void AnalyticsService::failUpload(UploadKey key, UploadFailure failure, std::vector<Uuid> eventIDs) {
  if (!isCurrent(key)) {
    return;
  }
  if (eventIDs.empty()) {
    handleUploadFailure(failure);
    return;
  }
  withStorage<AnalyticsSpoolResult>(
      [spool = dependencies_.spool, eventIDs = std::move(eventIDs)] { return spool->incrementRetryCounts(eventIDs); },
      [key, failure](AnalyticsService& service, std::optional<AnalyticsSpoolResult>) {
        // The retry counts are raised first, and a failure to do so is ignored. The key is tested
        // again because the history may have been cleared in the meantime.
        if (service.isCurrent(key)) {
          service.handleUploadFailure(failure);
        }
      });
}

// A failure without a value comes from storage and counts as retryable. With three delays,
// failures 1 to 3 use delays[0] to delays[2], and the fourth ends in retryExhausted. The signals
// are not removed here, and a later event can plan an upload again.
void AnalyticsService::handleUploadFailure(const UploadFailure& failure) {
  uploadTask_.reset();
  uploadID_.reset();
  if (failure && !failure->isRetryable()) {
    setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::permanentFailure));
    return;
  }
  ++failedAttempts_;
  const auto& delays = dependencies_.retryPolicy.delays;
  if (failedAttempts_ <= static_cast<std::int64_t>(delays.size())) {
    scheduleUpload(delays[static_cast<std::size_t>(failedAttempts_ - 1)]);
  } else {
    setUploadState(AnalyticsUploadState::retryExhausted(failedAttempts_));
  }
}

void AnalyticsService::finishUpload(const Uuid& uploadID, AnalyticsUploadState state) {
  if (uploadID_ != uploadID) {
    return;
  }
  uploadTask_.reset();
  uploadID_.reset();
  setUploadState(state);
}

// The callback may already be on its way when tryCancel is called; clearing uploadID_ makes it
// fail isCurrent and do nothing.
void AnalyticsService::cancelUpload() {
  if (uploadTask_) {
    uploadTask_->tryCancel();
  }
  uploadTask_.reset();
  uploadID_.reset();
}

void AnalyticsService::enableCollection(Reply<void> reply) {
  queue_->post([self = shared_from_this(), reply = std::move(reply)]() mutable {
    if (self->enabled_) {
      reply();
      return;
    }
    // Set before the identity is loaded, so events recorded meanwhile are not refused; record
    // loads the identity itself if it has to. A failed load takes the switch back below.
    self->enabled_ = true;
    ++self->generation_;
    ++self->historyEpoch_;
    self->failedAttempts_ = 0;
    const std::int64_t generation = self->generation_;
    self->withStorage<AnalyticsIdentityResult>(
        [store = self->dependencies_.identityStore] { return store.loadOrCreate(); },
        [generation, reply = std::move(reply)](AnalyticsService& service,
                                               std::optional<AnalyticsIdentityResult> identity) mutable {
          // After a later switch, the state belongs to that one; this request then only answers
          // its caller.
          if (service.generation_ == generation) {
            if (!identity || !*identity) {
              service.enabled_ = false;
              service.setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
            } else {
              service.identityHash_ = **identity;
              service.setUploadState(service.collectingState());
            }
          }
          reply();
        });
  });
}

void AnalyticsService::disableCollection(Reply<void> reply) {
  queue_->post([self = shared_from_this(), reply = std::move(reply)]() mutable {
    std::optional<std::string> farewell;
    const auto& configuration = self->dependencies_.configuration;
    // The farewell is encoded first because it needs the identity hash that is cleared below.
    // There is none when collection was already off, no destination is configured or no identity
    // has been loaded.
    if (self->enabled_ && configuration.isConfigured() && self->identityHash_) {
      const AnalyticsEvent event{AnalyticsEvent::SettingChanged{AnalyticsEvent::SafeSetting::analyticsEnabled,
                                                                AnalyticsEvent::SettingValueCategory::disabled}};
      if (auto encoded = AnalyticsEncoder::encode(event, configuration.analyticsContext(*self->identityHash_),
                                                  Uuid::random(), self->dependencies_.now())) {
        farewell = std::move(encoded->canonicalJSON);
      }
    }
    // All of this changes before any storage work starts, so events and uploads under way stop at
    // their next check.
    self->enabled_ = false;
    ++self->generation_;
    ++self->historyEpoch_;
    self->cancelUpload();
    self->setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::disabled));
    self->identityHash_.reset();
    self->withStorage<AnalyticsSpoolResult>(
        [spool = self->dependencies_.spool] { return spool->removeAll(); },
        [](AnalyticsService& service, std::optional<AnalyticsSpoolResult> removed) {
          if (!removed || !*removed) {
            service.setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
          }
        });
    self->withStorage<bool>([store = self->dependencies_.identityStore] { return (store.remove(), true); },
                            [farewell = std::move(farewell), reply = std::move(reply)](AnalyticsService& service,
                                                                                       std::optional<bool>) mutable {
                              // The caller is answered after the identity removal has run and,
                              // when there is a farewell, only after the transport has answered
                              // too.
                              if (!farewell) {
                                reply();
                                return;
                              }
                              // Sent alone and never spooled; whatever the service answers, the switch is done.
                              service.dependencies_.transport->send(
                                  {std::move(*farewell)},
                                  [queue = service.queue_, reply = std::move(reply)](
                                      AnalyticsTransport::Result) mutable { queue->post(std::move(reply)); });
                            });
  });
}

void AnalyticsService::clearLocalHistory(Reply<void> reply) {
  queue_->post([self = shared_from_this(), reply = std::move(reply)]() mutable {
    // generation_ stays the same because the user's choice has not changed: an event being
    // recorded may still complete, while the key of any upload under way becomes outdated.
    ++self->historyEpoch_;
    self->cancelUpload();
    self->failedAttempts_ = 0;
    self->withStorage<AnalyticsSpoolResult>(
        [spool = self->dependencies_.spool] { return spool->removeAll(); },
        [reply = std::move(reply)](AnalyticsService& service, std::optional<AnalyticsSpoolResult> removed) mutable {
          if (!removed || !*removed) {
            service.setUploadState(AnalyticsUploadState::of(AnalyticsUploadState::Kind::storageFailure));
          } else {
            service.setUploadState(service.enabled_ ? service.collectingState()
                                                    : AnalyticsUploadState::of(AnalyticsUploadState::Kind::disabled));
          }
          reply();
        });
  });
}

void AnalyticsService::inspectionSnapshot(Reply<AnalyticsInspectionSnapshot> reply) {
  using Lists = std::pair<AnalyticsSpoolItems, AnalyticsSpoolItems>;
  queue_->post([self = shared_from_this(), reply = std::move(reply)]() mutable {
    self->withStorage<Lists>(
        [spool = self->dependencies_.spool] {
          return Lists{spool->pendingItems(), spool->recentlySentItems()};
        },
        [reply = std::move(reply)](AnalyticsService& service, std::optional<Lists> lists) mutable {
          const auto& configuration = service.dependencies_.configuration;
          AnalyticsInspectionSnapshot snapshot;
          // The switch and the upload state are read when the lists arrive, not when the snapshot
          // was asked for.
          snapshot.enabled = service.enabled_;
          snapshot.deploymentEnvironment = configuration.deploymentEnvironment;
          snapshot.configurationState = configuration.configurationState();
          if (const auto endpoint = configuration.transportConfiguration()) {
            snapshot.destinationHost = endpoint->host;
          }
          snapshot.uploadState = service.uploadState_;
          // A list that could not be read stays empty and counts as 0 bytes; the rest of the
          // snapshot is still delivered.
          if (lists && lists->first) {
            snapshot.pending = std::move(*lists->first);
          }
          if (lists && lists->second) {
            snapshot.recentlySent = std::move(*lists->second);
          }
          snapshot.pendingBytes = totalAnalyticsSignalBytes(snapshot.pending);
          snapshot.recentlySentBytes = totalAnalyticsSignalBytes(snapshot.recentlySent);
          for (const auto& item : snapshot.pending) {
            // On the first item value_or supplies that item's own time, so it starts the minimum;
            // with no items the field stays empty. The maximum below works the same way and skips
            // items without an acceptance time.
            snapshot.oldestPendingAt = std::min(snapshot.oldestPendingAt.value_or(item.createdAt), item.createdAt);
          }
          for (const auto& item : snapshot.recentlySent) {
            if (item.acceptedAt) {
              snapshot.lastAcceptedAt = std::max(snapshot.lastAcceptedAt.value_or(*item.acceptedAt), *item.acceptedAt);
            }
          }
          reply(std::move(snapshot));
        });
  });
}

AnalyticsUploadState AnalyticsService::collectingState() const {
  const auto& configuration = dependencies_.configuration;
  return configuration.isConfigured() ? AnalyticsUploadState::of(AnalyticsUploadState::Kind::idle)
                                      : AnalyticsUploadState::configurationMissing(configuration.configurationState());
}

void AnalyticsService::setUploadState(AnalyticsUploadState state) {
  uploadState_ = state;
  // Called directly, within the step that changed the state, and also when the new state equals
  // the old one. A slow callback therefore holds up the service's own work.
  if (dependencies_.uploadStateChanged) {
    dependencies_.uploadStateChanged(uploadState_);
  }
}

}  // namespace quorrel
