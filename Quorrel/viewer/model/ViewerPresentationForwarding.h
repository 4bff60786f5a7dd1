#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "Quorrel/coordinator/CoordinatedVolumeActor.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/volume/records/VolumePresentationSnapshot.h"
#include "core/volume/records/VolumeUpdateNotification.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// Carries one volume actor's presentation to one viewer model, as its window does: subscribed
// first, then the first snapshot (every retained journal entry) before the actor starts, then, once it has
// started, for each newest update
// notification that shows something new, a snapshot of what changed since the last one. Holds no
// thread: every answer is posted to the main queue, and one fetch runs at a time (a notification
// that arrives meanwhile waits, replaced by any newer one). Main queue only; stop() or dropping it
// ends the forwarding.
class ViewerPresentationForwarding : public std::enable_shared_from_this<ViewerPresentationForwarding> {
 public:
  // `startsActor`: the window owns the actor and starts it once the first snapshot is shown.
  static std::shared_ptr<ViewerPresentationForwarding> start(std::shared_ptr<CoordinatedVolumeActor> actor,
                                                             WeakViewerViewModelRef model, Executor& mainQueue,
                                                             bool startsActor);
  ~ViewerPresentationForwarding();

  void stop() { stop_.request_stop(); }

 private:
  ViewerPresentationForwarding(std::shared_ptr<CoordinatedVolumeActor> actor, WeakViewerViewModelRef model,
                               Executor& mainQueue);

  void applyFirst(VolumePresentationSnapshot snapshot, bool startsActor);
  void notified(const VolumeUpdateNotification& notification);
  void fetch();
  void passOnWaiting();
  bool showsNothingNew(const VolumeUpdateNotification& notification) const;

  const std::shared_ptr<CoordinatedVolumeActor> actor_;
  const WeakViewerViewModelRef model_;
  Executor& mainQueue_;
  std::stop_source stop_;
  std::optional<VolumePresentationSnapshot> last_;
  std::uint64_t lastRevision_ = 0;
  std::optional<VolumeUpdateNotification> waiting_;
  bool fetching_ = false;
};

}  // namespace quorrel
