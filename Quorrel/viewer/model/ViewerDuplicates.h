#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Quorrel/duplicates/DuplicateAnalysisViewer.h"
#include "platform/observation/Published.h"

namespace quorrel {

// What a duplicates window of the viewer's root sees of the viewer: its identity, its changes,
// its completeness evidence for a job, the version it shows, and a selection that leaves its
// history alone. Main queue only.
class ViewerDuplicates final : public DuplicateAnalysisViewer {
 public:
  using CompletenessStatus = std::function<SecondaryCompletenessStatus(const std::optional<DuplicateAnalysisJobSnapshot>&)>;

  // Each reference must outlive this face (the viewer's model holds both).
  ViewerDuplicates(const Uuid& instanceID, ObjectWillChange& willChange, const Published<std::uint64_t>& shownVersion,
                   CompletenessStatus completenessStatus, std::function<void(const std::string&)> select)
      : instanceID_(instanceID),
        willChange_(willChange),
        shownVersion_(shownVersion),
        completenessStatus_(std::move(completenessStatus)),
        select_(std::move(select)) {}

  const Uuid& viewerInstanceID() const override { return instanceID_; }
  ObjectWillChange& viewerWillChange() override { return willChange_; }
  SecondaryCompletenessStatus duplicateCompletenessStatus(
      const std::optional<DuplicateAnalysisJobSnapshot>& job) override {
    return completenessStatus_(job);
  }
  std::uint64_t shownIndexVersion() const override { return *shownVersion_; }
  void selectDuplicatePath(const std::string& path) override { select_(path); }

 private:
  const Uuid& instanceID_;
  ObjectWillChange& willChange_;
  const Published<std::uint64_t>& shownVersion_;
  const CompletenessStatus completenessStatus_;
  const std::function<void(const std::string&)> select_;
};

}  // namespace quorrel
