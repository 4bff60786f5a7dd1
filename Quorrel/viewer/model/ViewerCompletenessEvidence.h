#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/model/ViewerTask.h"
#include "core/coverage/VolumeCompletenessBindingEvidence.h"

namespace quorrel {

// What one viewer's completeness chips stand on: the actor's confirmation that the adopted
// version's figures belong to one binding, and the last whole assessment set each chip showed,
// kept so that a chip does not flicker to unavailable while the actor confirms a newly adopted
// version. Main queue only.
class ViewerCompletenessEvidence {
 public:
  using Assessments = std::vector<CompletenessAssessment>;
  using Answer = std::function<void(ViewerCompletenessEvidence&, std::optional<VolumeCompletenessBindingEvidence>)>;
  // Asks the actor to confirm `version`; `answer` runs on the main queue while the owner lives,
  // unless `stop` was requested by then.
  using Confirm = std::function<void(std::uint64_t version, std::stop_token stop, Answer answer)>;

  // `confirm` is none without an actor; `shownVersion` is the version of the tree shown.
  ViewerCompletenessEvidence(ObjectWillChange& willChange, Confirm confirm, const Published<std::uint64_t>& shownVersion);
  ~ViewerCompletenessEvidence();
  ViewerCompletenessEvidence(const ViewerCompletenessEvidence&) = delete;
  ViewerCompletenessEvidence& operator=(const ViewerCompletenessEvidence&) = delete;

  // Asks the actor to confirm the shown version's binding; without an actor or a version, clears
  // the evidence and the settled sets at once. An answer for a version no longer shown is dropped
  // and keeps the refresh in flight.
  void refreshCompletenessIdentity();
  bool isRefreshInFlight() const { return refreshInFlight_; }
  // Stops waiting for the answer: the settled sets no longer stand in.
  void cancelRefresh();
  // Drops the answer on its way; the refresh still counts as in flight.
  void stop();
  void clearCompletenessEvidence();

  // The primary chip of `kind`: a current set becomes its settled set; without one, while a
  // refresh is in flight, the settled set (if not empty) stands in.
  std::optional<Assessments> settlePrimary(const std::string& kind, std::optional<Assessments> current);
  // A secondary surface's list under `key` (the coverage report has one of its own): a non-empty
  // list becomes the settled one; an empty one, while a refresh is in flight, gives the settled.
  Assessments settleSecondary(const std::string& key, bool coverageReport, Assessments current);
  const std::map<std::string, Assessments>& primarySettledByViz() const { return primarySettledByViz_; }
  const std::map<std::string, Assessments>& secondarySettledByKey() const { return secondarySettledByKey_; }
  const Assessments& coverageSettledAssessments() const { return coverageSettled_; }

  SetterPublished<std::optional<VolumeCompletenessBindingEvidence>, ViewerCompletenessEvidence>
      completenessBindingEvidence;

 private:
  const Confirm confirm_;
  const Published<std::uint64_t>& shownVersion_;
  std::optional<ViewerTask> identityTask_;
  bool refreshInFlight_ = false;
  Assessments coverageSettled_;
  std::map<std::string, Assessments> secondarySettledByKey_;
  std::map<std::string, Assessments> primarySettledByViz_;  // by the kind's raw value
};

}  // namespace quorrel
