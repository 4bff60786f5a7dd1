#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"

namespace quorrel::testing {

// A viewer model on a manual clock and a main queue the test drains, fed by a fake volume actor
// whose published slot and presentation snapshots the test sets.
struct ViewerModelHarness {
  static constexpr std::string_view root = "/volume/root";

  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("viewer-model-test", {});
  std::shared_ptr<FakeVolumeActor> actor = std::make_shared<FakeVolumeActor>(liveConfiguration());
  std::shared_ptr<InvestigationFilterStore> filterStore = std::make_shared<InvestigationFilterStore>();

  static VolumeActorConfiguration liveConfiguration() {
    VolumeActorConfiguration configuration;
    configuration.rootPath = std::string(root);
    configuration.tier = VolumeTier::liveLocal;
    return configuration;
  }

  ViewerViewModel::Services services() {
    return {.mainQueue = queue, .clock = clock, .settings = settings, .notifications = notifications,
            .currentDate = [] { return Timestamp(std::chrono::seconds(1'700'000'000)); },
            .backgroundWork = &queue};  // walks over a tree run as the test drains
  }

  std::shared_ptr<ViewerViewModel> make(bool withActor = true,
                                        std::optional<ViewerViewModel::Duration> flushInterval = std::nullopt) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = std::string(root);
    arguments.volumeActor = withActor ? actor : nullptr;
    arguments.flushInterval = flushInterval;
    arguments.investigationFilterStore = filterStore;
    return ViewerViewModel::make(services(), std::move(arguments));
  }

  void advance(ViewerViewModel::Duration duration) {
    clock.advance(duration);
    queue.drain();
  }

  // A root folder holding `files` files of 10 bytes each.
  static IndexNode tree(int files) {
    IndexNode folder(root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
    for (int index = 0; index < files; ++index) {
      folder.addChild(IndexNode("f" + std::to_string(index), 10, Timestamp{}, NodeKind::file, std::nullopt));
    }
    return folder;
  }

  // Hands the model a presentation snapshot, as the window's forwarding does, and makes the actor
  // answer status requests alike.
  void feed(ViewerViewModel& model, const VolumePresentationSnapshot& presentation) {
    actor->snapshot = presentation.status;
    model.applyPresentation(presentation);
  }

  void publish(std::uint64_t version, std::int64_t generation, int files) {
    actor->published = PublishedIndexSnapshot{tree(files), version, generation};
  }

  static VolumePresentationSnapshot snapshot(std::uint64_t revision, std::uint64_t statusRevision,
                                             std::int64_t generation, std::uint64_t publishedVersion,
                                             VolumeScanState initialScanState,
                                             std::optional<ScanProgress> progress = std::nullopt,
                                             VolumeChangeJournalSnapshot changes = journal(1, 1, 0, 0)) {
    VolumePresentationSnapshot presentation;
    VolumeStatusPresentationSnapshot& status = presentation.status;
    status.revision = revision;
    status.statusRevision = statusRevision;
    status.scanGeneration = generation;
    status.publishedVersion = publishedVersion;
    status.scanStatus.rootPath = std::string(root);
    status.scanStatus.tier = VolumeTier::liveLocal;
    status.scanStatus.scanState = initialScanState;
    status.scanStatus.initialScanState = initialScanState;
    status.scanStatus.publishedVersion = publishedVersion;
    status.scanStatus.progress = std::move(progress);
    presentation.changes = std::move(changes);
    return presentation;
  }

  // The volume read as `observation`, as if the model's capacity read had just answered.
  static void measure(ViewerViewModel& model, const StorageCapacityObservation& observation) {
    model.capacity().applySample(ScanIOResult<StorageCapacityObservation>::withValue(observation),
                                 model.capacity().sampleGeneration(), ViewerCapacity::SampleReason::initial);
  }

  static ScanProgress filesSeen(std::int64_t count) {
    ScanProgress progress;
    progress.filesSeen = count;
    return progress;
  }

  // A journal slice of `count` changes numbered from `firstSequence`, each a file created below
  // the root.
  static VolumeChangeJournalSnapshot journal(std::uint64_t epoch, std::uint64_t firstSequence, int count,
                                             std::uint64_t totalCount) {
    VolumeChangeJournalSnapshot slice;
    slice.epoch = epoch;
    slice.totalCount = totalCount;
    for (int index = 0; index < count; ++index) {
      const std::uint64_t sequence = firstSequence + static_cast<std::uint64_t>(index);
      slice.entries.push_back({sequence, epoch, sequence, Timestamp{},
                               {std::string(root) + "/new" + std::to_string(sequence), FSDelta::Kind::added}});
    }
    slice.nextCursor = {epoch, firstSequence + static_cast<std::uint64_t>(count) - 1};
    return slice;
  }
};

}  // namespace quorrel::testing
