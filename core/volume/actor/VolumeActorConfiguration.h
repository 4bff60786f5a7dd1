#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/coverage/ScanAccessPreflightReport.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/index/builder/ScanSubtreeAdoptionStatistics.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/RecoveryScanThrottle.h"
#include "core/scanner/Scanner.h"
#include "core/volume/actor/PublishPolicy.h"
#include "core/volume/actor/VolumeRootMetadataProbeResult.h"
#include "core/volume/records/VolumeTier.h"
#include "platform/dispatch/Clock.h"
#include "platform/fsevents/FileEventStream.h"

namespace quorrel {

// The protected-location access check run before a scan enumerates: given the root and its
// rules, it answers its report once, from any thread, and never fails. `stop` is the scan's: a
// check stopped before it began answers the empty report, one stopped midway what it saw so far.
using ScanAccessPreflight =
    std::function<void(const std::string& rootPath, const ExclusionRules& exclusions, std::stop_token stop,
                       std::function<void(ScanAccessPreflightReport)> reply)>;

using RootMetadataReader =
    std::function<VolumeRootMetadataProbeResult(const std::string& rootPath, const ScanIOControl& control)>;

// What the app's coordinator hands a volume actor. The closures are asked afresh each time; left
// empty they answer no priority paths, the rules given, an empty access report and no
// diagnostics.
struct VolumeActorConfiguration {
  std::string rootPath;
  VolumeTier tier = VolumeTier::snapshot;
  ExclusionRules exclusions;
  // The rules in force, asked as each full scan starts (the first and every rescan), so that a
  // rule changed meanwhile applies to it; they stand until the next one.
  std::function<ExclusionRules()> exclusionRulesProvider;
  std::function<std::vector<std::string>()> scanPriorityPathsProvider;
  ScanAccessPreflight scanAccessPreflight;
  PublishPolicy publishPolicy = PublishPolicy::standard();
  FilesystemMetadataCapturePolicy filesystemMetadataCapturePolicy = FilesystemMetadataCapturePolicy::bounded(100000);
  ScanAccessScope accessScope = ScanAccessScope::unknown;
  std::function<bool()> pipelineDiagnosticsEnabledProvider;
  std::int64_t scanBuilderMinimumSealWork = 0;  // a negative value counts as 0
  bool subtreeAdoptionEnabled = true;
  Clock* clock = &Clock::system();  // every deadline, gate and publication period runs on it
  FileEventStreamFactory fileEventStreamFactory;  // the live watch's event stream; empty: inotify
  std::shared_ptr<RecoveryScanThrottle> recoveryScanThrottle;  // paces recovery scans; empty: the shared one
  // Reads the root's metadata before each scan and recovery, blocking in the file system (a broker
  // worker runs it under the check's deadline); never empty. Tests pass one that counts or hangs.
  RootMetadataReader rootMetadataReader = &VolumeRootMetadataProbeResult::read;
};

// Seams for tests; all unset in normal use. Hooks that "run after" something run on the scan's
// own thread, never on the actor's queue, so they may block to hold the scan at that point.
struct VolumeActorTestHooks {
  std::function<void()> scanEntry;                   // at the very start of each scan task
  std::function<void(const ScanEvent&)> scanEvent;   // after the actor applied each scan event
  std::function<void(Scanner&)> configureScanner;    // just before the scan's stream starts
  std::function<void()> rootMetadataCompletion;  // when a root-metadata read really returned
  std::optional<Clock::Duration> fsEventStreamLatency;      // replaces 1 s
  std::optional<Clock::Duration> fsEventCoalescingLatency;  // replaces 1 s
  std::optional<std::int64_t> ownerCompactionBatchSize;     // replaces 4096; must be positive
  // On the actor's queue after every batch, before the next one is queued; must not block.
  std::function<void()> ownerCompactionBatchDone;
  std::optional<std::size_t> ownerNamingBatchItems;  // replaces 4096; must be positive
  // On the actor's queue after every batch of owner naming, before the next one is queued; must not block.
  std::function<void()> ownerNamingBatchDone;
  // On the actor's queue when provoking a liveness probe's event answered: whether the probe now
  // awaits it against its timeout. Must not block.
  std::function<void(bool armed)> livenessProbeAnswered;
  std::function<void(const ScanEvent&)> recoveryScanEvent;  // after the actor applied each recovery scan event
  std::function<void(Scanner&)> configureRecoveryScanner;   // just before a recovery scan's stream starts
  // On the actor's queue when a full recovery installs its tree; must not block.
  std::function<void(const ScanSubtreeAdoptionStatistics&)> fullRecoveryInstalled;
};

}  // namespace quorrel
