/*
 * Stands in for a volume actor in coordinator tests, with no scanning or threads of its own. A
 * request is logged, its answer is copied from the public fields at that moment, and answer()
 * either posts it to the caller's queue or keeps it until releaseHeldReplies(). Update
 * notifications take a separate path: followPresentationUpdates() stores the subscriber, notify()
 * posts to it, and endStream() closes the stream once, on shutdown or when the stop token fires.
 * Requests don't change the state fields, so a test moves the actor from one scan state to another
 * by editing `snapshot`.
 */
#pragma once

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "platform/dispatch/Task.h"

namespace quorrel::testing {

// A volume actor that answers from fields the test sets. Replies are posted to the reply queue at
// once, or held until releaseHeldReplies() while holdReplies is set, so a test can act (release
// the root, shut down) between a request and its answer. Every call is logged in order.
class FakeVolumeActor final : public CoordinatedVolumeActor {
 public:
  // The actor reports an initial scan in progress from construction, before start() is called. The
  // path and tier are read from the member because `given` has already been moved from.
  explicit FakeVolumeActor(VolumeActorConfiguration given) : configuration(std::move(given)) {
    snapshot.scanStatus.rootPath = this->configuration.rootPath;
    snapshot.scanStatus.tier = configuration.tier;
    snapshot.scanStatus.scanState = VolumeScanState::scanning;
    snapshot.scanStatus.initialScanState = VolumeScanState::scanning;
    snapshot.scanStatus.scanActivity = VolumeScanActivity::initial;
  }

  VolumeActorConfiguration configuration;
  VolumeStatusPresentationSnapshot snapshot;  // what status requests answer
  bool enableWatchAnswer = true;
  bool disableWatchAnswer = true;
  ScanAbortOutcome abortOutcome = ScanAbortOutcome::aborted;
  std::uint64_t version = 0;
  // Shared by rescanSubtree() and rescanSubtreeNow(); the log entry tells the two apart.
  VolumeTargetedRescanOutcome rescanOutcome = VolumeTargetedRescanOutcome::started;
  std::optional<PublishedIndexSnapshot> published;
  std::optional<VolumeActor::IndexRootWithMetadata> live;  // what a starting scan files
  std::optional<QuorrelCLICompletenessReport> completeness;
  std::optional<WatchPerformanceSnapshot> watchPerformance;
  VolumeChangeJournalSnapshot journal;  // what presentation snapshots carry as their changes
  std::vector<std::optional<ScanPublishCadence>> cadences;  // as received, in order
  std::vector<std::optional<VolumeChangeJournalCursor>> snapshotCursors;  // as presentation snapshots were asked
  std::optional<VolumeCompletenessBindingEvidence> bindingEvidence;
  bool holdReplies = false;
  std::vector<std::string> calls;
  std::function<void(std::int64_t)> fullRescanSink;

  // Compares whole entries, arguments included: count("rescan") doesn't count "rescanSubtree /a",
  // which must be asked for in full.
  int count(const std::string& call) const {
    return static_cast<int>(std::ranges::count_if(calls, [&](const std::string& logged) { return logged == call; }));
  }

  void releaseHeldReplies() {
    // Cleared before posting, so that a request made by a reply that runs at once is answered
    // directly and not held again.
    holdReplies = false;
    // The list is taken out of the member first, so the loop is unaffected if a reply leads to new
    // entries. Replies go out in the order of their requests, each to the queue it came with.
    for (auto& [queue, reply] : std::exchange(heldReplies_, {})) {
      queue->post(std::move(reply));
    }
  }

  // Hands the subscriber a notification, as the actor's stream would.
  void notify(std::uint64_t revision, std::uint64_t statusRevision, bool isAvailable = true) {
    VolumeUpdateNotification update;
    update.revision = revision;
    update.statusRevision = statusRevision;
    update.isAvailable = isAvailable;
    notify(update);
  }
  void notify(const VolumeUpdateNotification& update) {
    // Without a subscriber, or after the stream has ended, the notification is dropped, not kept
    // for later.
    if (onUpdate_) {
      // The task carries its own copy of the callback, so a notification already posted still
      // arrives if the stream ends before the queue runs it.
      updateQueue_->post([onUpdate = onUpdate_, update] { onUpdate(update); });
    }
  }
  // Stays false once a stream has ended, even if someone subscribes again, because streamEnded_ is
  // never reset.
  bool isSubscribed() const { return static_cast<bool>(onUpdate_) && !streamEnded_; }

  void start(Executor& replyQueue, Done done) override {
    // Only logs and answers: the snapshot goes on saying "scanning" until the test changes it.
    calls.push_back("start");
    answer(replyQueue, std::move(done));
  }
  void shutdown(Executor& replyQueue, Done done) override {
    calls.push_back("shutdown");
    // The stream ends before the answer is posted, so on a shared queue the subscriber's finish
    // comes ahead of `done`. The finish also bypasses holdReplies: with replies held, the stream
    // still closes while the shutdown itself stays unanswered.
    endStream();
    answer(replyQueue, std::move(done));
  }
  void abortScanWithReason(std::string reason, Executor& replyQueue, Done done) override {
    calls.push_back("abort: " + reason);
    answer(replyQueue, std::move(done));
  }
  void requestScanAbort(Executor& replyQueue, Reply<ScanAbortOutcome> reply) override {
    calls.push_back("requestScanAbort");
    // The outcome is captured now, not when the reply runs. If a test holds replies and then
    // changes abortOutcome, the held reply still gives the old value; the other answers taken from
    // fields work the same way.
    answer(replyQueue, [reply = std::move(reply), outcome = abortOutcome]() mutable { reply(outcome); });
  }
  void enableWatch(Executor& replyQueue, Reply<bool> reply) override {
    calls.push_back("enableWatch");
    answer(replyQueue, [reply = std::move(reply), answer = enableWatchAnswer]() mutable { reply(answer); });
  }
  void disableWatch(Executor& replyQueue, Reply<bool> reply) override {
    calls.push_back("disableWatch");
    answer(replyQueue, [reply = std::move(reply), answer = disableWatchAnswer]() mutable { reply(answer); });
  }
  void checkRootAvailability(Executor& replyQueue, Done done) override {
    calls.push_back("checkRootAvailability");
    answer(replyQueue, std::move(done));
  }
  void scanStatus(Executor& replyQueue, Reply<VolumeActorScanStatus> reply) override {
    calls.push_back("scanStatus");
    answer(replyQueue, [reply = std::move(reply), status = snapshot.scanStatus]() mutable { reply(status); });
  }
  void statusPresentationSnapshot(Executor& replyQueue, Reply<VolumeStatusPresentationSnapshot> reply) override {
    calls.push_back("statusPresentationSnapshot");
    answer(replyQueue, [reply = std::move(reply), current = snapshot]() mutable { reply(current); });
  }
  void followPresentationUpdates(std::stop_token stop, Executor& replyQueue,
                                 std::function<void(VolumeUpdateNotification)> onUpdate, Done onFinished) override {
    calls.push_back("subscribe");
    // The queue is kept by address for later notifications and for the finish, so it must outlive
    // the subscription.
    updateQueue_ = &replyQueue;
    onUpdate_ = std::move(onUpdate);
    onFinished_ = std::make_shared<Done>(std::move(onFinished));
    // Must come last: if stop was already requested, the stop_callback constructor runs
    // endStream() on the spot, and that needs the queue and onFinished_ in place. Otherwise
    // endStream() runs on the thread that requests the stop.
    stopCallback_ = std::make_unique<std::stop_callback<std::function<void()>>>(
        stop, std::function<void()>([this] { endStream(); }));
  }
  // Keeps the sink for the test to call; nothing is logged or answered.
  void setFullRescanScheduledSink(std::function<void(std::int64_t)> sink) override { fullRescanSink = std::move(sink); }
  void rescanSubtree(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) override {
    calls.push_back("rescanSubtree " + path);
    answer(replyQueue, [reply = std::move(reply), outcome = rescanOutcome]() mutable { reply(outcome); });
  }
  void watchPerformanceSnapshot(Executor& replyQueue, Reply<std::optional<WatchPerformanceSnapshot>> reply) override {
    calls.push_back("watchPerformanceSnapshot");
    answer(replyQueue, [reply = std::move(reply), value = watchPerformance]() mutable { reply(value); });
  }
  void statusWithCompleteness(VolumeInfo, Executor& replyQueue,
                              Reply<std::optional<StatusWithCompleteness>> reply) override {
    calls.push_back("statusWithCompleteness");
    // The reply always holds a value; a missing report shows as an empty `completeness` inside it.
    // The status is the one scanStatus() would give, so the two can't disagree.
    answer(replyQueue, [reply = std::move(reply), value = StatusWithCompleteness{snapshot.scanStatus, completeness}]()
                           mutable { reply(value); });
  }
  std::optional<PublishedIndexSnapshot> publishedIndexSnapshot() const override { return published; }
  void indexRootWithMetadata(Executor& replyQueue,
                             Reply<std::optional<VolumeActor::IndexRootWithMetadata>> reply) override {
    calls.push_back("indexRootWithMetadata");
    answer(replyQueue, [reply = std::move(reply), value = live]() mutable { reply(value); });
  }
  void presentationSnapshot(std::optional<VolumeChangeJournalCursor> cursor, Executor& replyQueue,
                            Reply<VolumePresentationSnapshot> reply) override {
    calls.push_back("presentationSnapshot");
    // The cursor is recorded but doesn't filter the answer: the whole `journal` is returned
    // whatever position was asked from.
    snapshotCursors.push_back(cursor);
    answer(replyQueue, [reply = std::move(reply), current = VolumePresentationSnapshot{snapshot, journal}]() mutable {
      reply(current);
    });
  }
  void setScanPublishCadence(std::optional<ScanPublishCadence> cadence, Executor& replyQueue, Done done) override {
    calls.push_back("setScanPublishCadence");
    // An empty cadence is recorded too, so a test can tell a cadence being cleared from no call at
    // all.
    cadences.push_back(cadence);
    answer(replyQueue, std::move(done));
  }
  void reconcileChange(std::string path, Executor& replyQueue, Done done) override {
    calls.push_back("reconcileChange " + path);
    answer(replyQueue, std::move(done));
  }
  void rescan(Executor& replyQueue, Done done) override {
    calls.push_back("rescan");
    answer(replyQueue, std::move(done));
  }
  void rescanSubtreeNow(std::string path, Executor& replyQueue, Reply<VolumeTargetedRescanOutcome> reply) override {
    calls.push_back("rescanSubtreeNow " + path);
    answer(replyQueue, [reply = std::move(reply), outcome = rescanOutcome]() mutable { reply(outcome); });
  }
  void completenessBindingEvidence(std::uint64_t forVersion, Executor& replyQueue,
                                   Reply<std::optional<VolumeCompletenessBindingEvidence>> reply) override {
    // The version goes only into the log. The same evidence is returned for each version, so a
    // mismatch has to be set up in bindingEvidence.
    calls.push_back("completenessBindingEvidence " + std::to_string(forVersion));
    answer(replyQueue, [reply = std::move(reply), value = bindingEvidence]() mutable { reply(value); });
  }
  std::uint64_t publishedVersion() const override { return version; }

 private:
  // Request replies all pass through here, which is what lets one flag delay them together. A held
  // reply keeps only the queue's address, so the queue must live until the release.
  void answer(Executor& replyQueue, Task reply) {
    if (holdReplies) {
      heldReplies_.emplace_back(&replyQueue, std::move(reply));
    } else {
      replyQueue.post(std::move(reply));
    }
  }
  void endStream() {
    // Makes ending idempotent: shutdown followed by a stop request posts one finish. With no
    // subscriber there is nothing to finish, and the stream isn't marked as ended.
    if (streamEnded_ || !onFinished_) {
      return;
    }
    streamEnded_ = true;
    onUpdate_ = nullptr;  // it holds this actor, as a real stream's reader does until the end
    // Posted, not called, so the subscriber hears of the end on its own queue, after any
    // notifications posted there earlier.
    updateQueue_->post([finished = onFinished_] { (*finished)(); });
  }

  Executor* updateQueue_ = nullptr;
  std::function<void(VolumeUpdateNotification)> onUpdate_;
  // Shared with the posted finish task, and left set after the end, as endStream() reads it as the
  // sign that someone subscribed.
  std::shared_ptr<Done> onFinished_;
  bool streamEnded_ = false;
  // Declared after the stream members, so it is destroyed before them and a late stop request
  // can't reach a callback that is already gone.
  std::unique_ptr<std::stop_callback<std::function<void()>>> stopCallback_;
  std::vector<std::pair<Executor*, Task>> heldReplies_;
};

}  // namespace quorrel::testing
