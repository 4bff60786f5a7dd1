#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Quorrel/access/VolumeInfo.h"
#include "core/cliprotocol/QuorrelCLICompletenessReport.h"
#include "core/volume/records/VolumeActorScanStatus.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The completeness report every volume status of the command-line service carries: subject by
// subject, how complete the figures of the volume's last published version are, and why.
//
// Bound to the version the evidence names, and absent (completeness unknown, never "complete")
// when there is no evidence, the evidence and the status name different versions, or nothing
// could be assessed. Up to six subjects: the tree of paths and the allocated bytes it sums (from
// the coverage snapshot, else from how far the scan got), optional metadata (only with
// coverage), analysis eligibility, and physical capacity and snapshot attribution (always
// unavailable: the index cannot tell them). A subject whose assessment breaks a rule is left out.
std::optional<QuorrelCLICompletenessReport> cliCompletenessReport(
    const VolumeInfo& volume, const VolumeActorScanStatus& scanStatus,
    const std::optional<VolumeCompletenessBindingEvidence>& evidence);

// What the report reads of a volume actor, in one turn of the actor's queue so that the status
// and the evidence describe the same moment: its status snapshot, and the binding evidence of a
// published version (nothing when that version is no longer its last).
template <class Actor>
concept CompletenessReportSource = requires(Actor& actor, std::uint64_t publishedVersion) {
  { actor.queue() } -> std::convertible_to<Executor&>;
  { actor.statusPresentationSnapshot() } -> std::convertible_to<VolumeStatusPresentationSnapshot>;
  {
    actor.completenessBindingEvidence(publishedVersion)
  } -> std::convertible_to<std::optional<VolumeCompletenessBindingEvidence>>;
};

// The report of `volume` from its actor, handed to `reply` on `replyQueue` (the main queue), which
// must outlive the answer. Without an actor, no report.
template <CompletenessReportSource Actor>
void cliCompletenessReport(std::shared_ptr<Actor> actor, VolumeInfo volume, Executor& replyQueue,
                           std::move_only_function<void(std::optional<QuorrelCLICompletenessReport>)> reply) {
  if (!actor) {
    replyQueue.post([reply = std::move(reply)]() mutable { reply(std::nullopt); });
    return;
  }
  Executor& actorQueue = actor->queue();
  actorQueue.post([actor = std::move(actor), volume = std::move(volume), &replyQueue, reply = std::move(reply)]() mutable {
    VolumeStatusPresentationSnapshot snapshot = actor->statusPresentationSnapshot();
    std::optional<VolumeCompletenessBindingEvidence> evidence =
        actor->completenessBindingEvidence(snapshot.publishedVersion);
    replyQueue.post([volume = std::move(volume), scanStatus = std::move(snapshot.scanStatus),
                     evidence = std::move(evidence), reply = std::move(reply)]() mutable {
      reply(cliCompletenessReport(volume, scanStatus, evidence));
    });
  });
}

}  // namespace quorrel
