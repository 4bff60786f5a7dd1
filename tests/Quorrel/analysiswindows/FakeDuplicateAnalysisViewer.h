/*
 * Gives tests a viewer with a random identity, a change signal they can reach directly, and a
 * published version fixed at construction, against which the real completeness rule judges a job.
 */
#pragma once

#include "Quorrel/analysiswindows/DuplicateAnalysisViewer.h"

namespace quorrel::testing {

// A viewer of a root showing one published version.
class FakeDuplicateAnalysisViewer final : public DuplicateAnalysisViewer {
 public:
  explicit FakeDuplicateAnalysisViewer(std::uint64_t publishedVersion = 1) : publishedVersion_(publishedVersion) {}

  const Uuid& viewerInstanceID() const override { return id_; }
  ObjectWillChange& viewerWillChange() override { return willChange; }
  DuplicateJobCompleteness duplicateCompletenessStatus(
      const std::optional<DuplicateAnalysisJobSnapshot>& job) const override {
    return DuplicateJobCompleteness::of(job, publishedVersion_);
  }

  ObjectWillChange willChange;

 private:
  Uuid id_ = Uuid::random();
  std::uint64_t publishedVersion_;
};

}  // namespace quorrel::testing
