#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// What the evidence sections can do; an unset action leaves its button disabled with a help text
// that says so.
struct StorageEvidenceActions {
  std::function<void(const UnreadableItemsSnapshot&)> showUnreadableItems = {};
  std::function<void()> openExclusionSettings = {};
  std::function<void()> rescan = {};
};

// The "Evidence and limitations" list at the foot of the storage accounting: every piece of
// evidence of the result, the rows of boundaries, unreadable items and exclusions with their
// detail sections.
class StorageEvidenceList final : public QWidget {
 public:
  explicit StorageEvidenceList(StorageEvidenceActions actions, QWidget* parent = nullptr);

  void setContent(const StorageAccountingResult& result, const std::optional<ScanCoverageSnapshot>& coverage,
                  bool canRescan);

 private:
  void rebuild();

  StorageEvidenceActions actions_;
  StorageAccountingResult result_;
  std::optional<ScanCoverageSnapshot> coverage_;
  bool canRescan_ = false;
  QWidget* content_ = nullptr;
};

}  // namespace quorrel
