/*
 * Plays the part of the tree window that a duplicates window is linked to. It works out a real
 * completeness status from the job it is given and its own fixed version, and records the paths it
 * is asked to select.
 */
#pragma once

#include "Quorrel/duplicates/DuplicateAnalysisViewer.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"

#include <string>
#include <vector>

namespace quorrel::testing {

// A viewer of a root showing one published version, whose only evidence is the job's content
// verification.
class FakeDuplicateAnalysisViewer final : public DuplicateAnalysisViewer {
 public:
  explicit FakeDuplicateAnalysisViewer(std::uint64_t publishedVersion = 1) : publishedVersion_(publishedVersion) {}

  const Uuid& viewerInstanceID() const override { return id_; }
  ObjectWillChange& viewerWillChange() override { return willChange; }
  SecondaryCompletenessStatus duplicateCompletenessStatus(
      const std::optional<DuplicateAnalysisJobSnapshot>& job) override {
    // The job is judged against the version this viewer shows, so a test should give both the same
    // number when it wants them to agree.
    const DuplicateJobCompleteness verification = DuplicateJobCompleteness::of(job, publishedVersion_);
    // The version here must be the viewer's own, to tie the evidence to what it shows.
    const CompletenessBinding binding{*CompletenessRootIdentity::make("fake-root"), CompletenessScope::wholeRoot, 1,
                                      publishedVersion_};
    std::vector<CompletenessAssessment> assessments;
    // When no assessment can be made, the status is built from an empty list.
    if (auto made = CompletenessAssessment::make(binding, CompletenessSubject::contentVerification, verification.state,
                                                 {verification.reasons.begin(), verification.reasons.end()})) {
      assessments.push_back(*made);
    }
    return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::duplicates, assessments);
  }

  std::uint64_t shownIndexVersion() const override { return publishedVersion_; }
  void selectDuplicatePath(const std::string& path) override { selectedPaths.push_back(path); }

  ObjectWillChange willChange;
  std::vector<std::string> selectedPaths;

 private:
  Uuid id_ = Uuid::random();
  std::uint64_t publishedVersion_;
};

}  // namespace quorrel::testing
