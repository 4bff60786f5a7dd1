#include "Quorrel/viewer/model/ViewerCompletenessEvidence.h"

#include <utility>

namespace quorrel {

ViewerCompletenessEvidence::ViewerCompletenessEvidence(ObjectWillChange& willChange, Confirm confirm,
                                                       const Published<std::uint64_t>& shownVersion)
    : completenessBindingEvidence(willChange, std::nullopt), confirm_(std::move(confirm)), shownVersion_(shownVersion) {}

ViewerCompletenessEvidence::~ViewerCompletenessEvidence() {
  if (identityTask_) {
    identityTask_->cancel();
  }
}

void ViewerCompletenessEvidence::refreshCompletenessIdentity() {
  stop();
  // Version 0 means that there is no version to confirm.
  if (!confirm_ || *shownVersion_ == 0) {
    refreshInFlight_ = false;
    clearCompletenessEvidence();
    return;
  }
  refreshInFlight_ = true;
  const std::uint64_t version = *shownVersion_;
  ViewerTask task;
  identityTask_ = task;
  confirm_(version, task.token(),
           [version](ViewerCompletenessEvidence& evidence, std::optional<VolumeCompletenessBindingEvidence> answer) {
             if (*evidence.shownVersion_ != version) {
               return;  // a newer adoption asked again and keeps the refresh in flight
             }
             evidence.refreshInFlight_ = false;
             if (answer) {
               evidence.completenessBindingEvidence.set(std::move(answer));
             } else {
               // An answer without evidence also forgets the settled sets, so they cannot return
               // during a later refresh.
               evidence.clearCompletenessEvidence();
             }
           });
}

void ViewerCompletenessEvidence::cancelRefresh() {
  stop();
  refreshInFlight_ = false;
}

void ViewerCompletenessEvidence::stop() {
  // The in-flight mark stays as it is, which lets settled sets go on standing in; `cancelRefresh`
  // clears it as well.
  if (identityTask_) {
    identityTask_->cancel();
    identityTask_.reset();
  }
}

void ViewerCompletenessEvidence::clearCompletenessEvidence() {
  completenessBindingEvidence.set(std::nullopt);
  coverageSettled_.clear();
  secondarySettledByKey_.clear();
  primarySettledByViz_.clear();
}

std::optional<ViewerCompletenessEvidence::Assessments> ViewerCompletenessEvidence::settlePrimary(
    const std::string& kind, std::optional<Assessments> current) {
  // A set that is present but empty counts as current: it replaces the settled one and is returned
  // as it is.
  if (current) {
    primarySettledByViz_[kind] = *current;
  } else if (refreshInFlight_) {
    const auto settled = primarySettledByViz_.find(kind);
    if (settled != primarySettledByViz_.end() && !settled->second.empty()) {
      current = settled->second;
    }
  }
  return current;
}

ViewerCompletenessEvidence::Assessments ViewerCompletenessEvidence::settleSecondary(const std::string& key,
                                                                                  bool coverageReport,
                                                                                  Assessments current) {
  // Here an empty list means that there is no current one, unlike for the primary chip.
  if (refreshInFlight_ && current.empty()) {
    const auto settled = secondarySettledByKey_.find(key);
    current = coverageReport ? coverageSettled_
                             : (settled == secondarySettledByKey_.end() ? Assessments{} : settled->second);
  }
  // An empty list is not recorded, so it cannot wipe out the last one that had content.
  if (!current.empty()) {
    (coverageReport ? coverageSettled_ : secondarySettledByKey_[key]) = current;
  }
  return current;
}

}  // namespace quorrel
