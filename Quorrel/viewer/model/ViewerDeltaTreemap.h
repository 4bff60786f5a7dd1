#pragma once

#include <optional>
#include <string_view>

#include "Quorrel/growth/DeltaTreemapState.h"
#include "Quorrel/growth/DeltaTreemapVisibleAnalysisConfiguration.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Growth colouring of one viewer's treemap: where it stands and its one outstanding request. The
// request half compares the tiles of each Growth render off the main queue; only the request
// named by `deltaTreemapRequestID` settles the state. Main queue only.
class ViewerDeltaTreemap {
 public:
  static constexpr std::string_view growthColoringWaitingText =
      "Growth coloring is waiting for the selected folder to appear in the completed scan.";
  static constexpr std::string_view growthColoringFailedText =
      "Growth coloring couldn’t be completed. The saved starting scan may be unavailable.";
  static constexpr DeltaTreemapVisibleAnalysisConfiguration defaultDeltaTreemapConfiguration{50'000, 250'000, 256};

  explicit ViewerDeltaTreemap(ObjectWillChange& willChange) : deltaTreemapState_(willChange, {}) {}
  ViewerDeltaTreemap(const ViewerDeltaTreemap&) = delete;
  ViewerDeltaTreemap& operator=(const ViewerDeltaTreemap&) = delete;

  // What the treemap's status card shows; announced on the owner's `objectWillChange`.
  const DeltaTreemapState& deltaTreemapState() const { return *deltaTreemapState_; }
  [[nodiscard]] ObservationToken observeDeltaTreemapState(ObservationSignal<DeltaTreemapState>::Handler handler) {
    return deltaTreemapState_.subscribe(std::move(handler));
  }
  const std::optional<Uuid>& deltaTreemapRequestID() const { return deltaTreemapRequestID_; }
  bool hasDeltaTreemapTask() const { return deltaTreemapTask_.has_value(); }

  // Cancels the outstanding request, forgets its token and shows `state`.
  void cancelDeltaTreemap(DeltaTreemapState state);
  // Makes `task` the outstanding request (loading the starting scan); its new token.
  Uuid beginDeltaTreemap(ViewerTask task);
  // The outstanding request ended with `state`.
  void settleDeltaTreemap(DeltaTreemapState state);

  DeltaTreemapVisibleAnalysisConfiguration deltaTreemapConfiguration() const {
    return deltaTreemapConfigurationForTesting_.value_or(defaultDeltaTreemapConfiguration);
  }
  // Limits a test or benchmark sets to reach the over-limit paths with small trees.
  void setDeltaTreemapConfigurationForTesting(DeltaTreemapVisibleAnalysisConfiguration configuration) {
    deltaTreemapConfigurationForTesting_ = configuration;
  }

 private:
  Published<DeltaTreemapState> deltaTreemapState_;
  std::optional<ViewerTask> deltaTreemapTask_;
  std::optional<Uuid> deltaTreemapRequestID_;
  std::optional<DeltaTreemapVisibleAnalysisConfiguration> deltaTreemapConfigurationForTesting_;
};

}  // namespace quorrel
