#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/model/ViewerRetainedDataDiagnostics.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/cliprotocol/QuorrelCLIViewerPublicationState.h"
#include "core/cliprotocol/QuorrelCLIVisualizationDiagnostics.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ViewerViewModel;

// What the command-line tool asks of one viewer: whether a visualisation's result is published
// for the tree shown, a wait until it is, and the viewer's redraw and publication diagnostics.
// Reads the model's results and pipelines; owns only the waits. Main queue only.
class ViewerCLIControl {
 public:
  struct PublicationOutcome {
    QuorrelCLIViewerPublicationState state = QuorrelCLIViewerPublicationState::absent;
    std::optional<std::string> message;
    friend bool operator==(const PublicationOutcome&, const PublicationOutcome&) = default;
  };
  struct PublicationStatus {
    std::optional<std::string> publishedKind;
    std::optional<std::uint64_t> publishedVersion;
    QuorrelCLIViewerPublicationState state = QuorrelCLIViewerPublicationState::absent;
    friend bool operator==(const PublicationStatus&, const PublicationStatus&) = default;
  };
  static constexpr std::string_view noSnapshotText = "The viewer has no published scan snapshot yet.";
  static constexpr std::string_view columnsUnsupportedText =
      "The column view publishes through its live on-screen layout and has no programmatic completion.";
  static constexpr std::string_view noPublicationTaskText =
      "The production viewer has no reusable geometry or publication task for this selection.";
  static constexpr std::string_view publicationTimedOutText =
      "The production publication task did not settle before the requested deadline.";
  static constexpr std::string_view publishedSomethingElseText =
      "The production task completed without publishing the selected visualization for the current scan version.";

  ViewerCLIControl(ViewerViewModel& model, Executor& mainQueue);
  // A wait still open gets its answer, false, on a later turn of the queue.
  ~ViewerCLIControl();
  ViewerCLIControl(const ViewerCLIControl&) = delete;
  ViewerCLIControl& operator=(const ViewerCLIControl&) = delete;

  // Shows `kind` (or asks for it again when shown) and answers once its result is published for
  // the tree shown, or at `timeout` on the model's clock, or at stop(). Never blocks: the answer
  // comes on the main queue, immediately when nothing has to be awaited.
  void waitForVisualizationPublication(VisualizationKind kind, Clock::Duration timeout,
                                       std::function<void(PublicationOutcome)> reply);
  // True once `kind` is published for `version`; false at the deadline or at stop().
  void waitForPublication(VisualizationKind kind, std::uint64_t version, Clock::Duration timeout,
                          std::function<void(bool)> reply);
  // A result was published: the waits it satisfies end.
  void resumeSatisfiedWaiters();
  // Ends every wait, unpublished.
  void endAllWaiters();
  std::size_t waiterCount() const { return waiters_.size(); }

  PublicationStatus publicationState(VisualizationKind kind) const;
  bool isVisualizationPublished(VisualizationKind kind, std::uint64_t version) const;
  std::optional<std::uint64_t> publishedVisualizationVersion(VisualizationKind kind) const;
  bool isVisualizationPipelineActive(VisualizationKind kind) const;
  // The retained estimate with the pipelines' live activity; the stored estimate is unchanged.
  ViewerVisualizationRetainedDataDiagnostics pipelineActivitySnapshot() const;
  // Redraw timing, pace, retained memory and the active visualisation's publication, captured at
  // `capturedAt`; `stateOverride` replaces the computed publication state.
  QuorrelCLIVisualizationDiagnostics diagnostics(Timestamp capturedAt,
                                                 std::optional<QuorrelCLIViewerPublicationState> stateOverride,
                                                 std::optional<std::string> message) const;

 private:
  struct Waiter {
    VisualizationKind kind;
    std::uint64_t version;
    std::function<void(bool)> finish;
    ViewerTask deadline;
  };
  bool hasPendingVisualizationWork(VisualizationKind kind) const;
  // Ends the waiter `id` with `published`, unless a deadline, publication or stop ended it first.
  void endWaiter(std::uint64_t id, bool published);

  ViewerViewModel& model_;
  Executor& mainQueue_;
  std::map<std::uint64_t, Waiter> waiters_;
  std::uint64_t lastWaiterID_ = 0;
};

}  // namespace quorrel
