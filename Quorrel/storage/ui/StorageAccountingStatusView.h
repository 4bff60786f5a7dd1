#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"
#include "core/coverage/ScanCoverageSnapshot.h"
#include "core/coverage/storage/StorageAccountingResult.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorrel {

// What the evidence sections can do; an unset action leaves its button disabled with a help text
// that says so.
struct StorageEvidenceActions {
  std::function<void(const UnreadableItemsSnapshot&)> showUnreadableItems;
  std::function<void()> openExclusionSettings;
  std::function<void()> rescan;
};

// The status block of the storage accounting (tone, title, summary, and the four facts behind a
// "Why?" button) above the "Evidence and limitations" list, whose rows of boundaries, unreadable
// items and exclusions carry their detail sections.
class StorageAccountingStatusView final : public QWidget {
 public:
  StorageAccountingStatusView(StorageEvidenceActions actions, QWidget* parent = nullptr);

  void setContent(const StorageAccountingResult& result, const std::optional<ScanCoverageSnapshot>& coverage,
                  bool canRescan);
  void setShowingDetails(bool showing);
  bool isShowingDetails() const { return showingDetails_; }

 private:
  void rebuild();
  QWidget* statusBlock();
  QWidget* evidenceList();

  StorageEvidenceActions actions_;
  StorageAccountingResult result_;
  std::optional<ScanCoverageSnapshot> coverage_;
  bool canRescan_ = false;
  bool showingDetails_ = false;
  QVBoxLayout* layout_;
};

}  // namespace quorrel
