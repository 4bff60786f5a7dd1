#pragma once

#include <functional>

#include <QWidget>

#include "Quorrel/storage/LocalSnapshotSummaryPresentation.h"

class QAbstractButton;
class QPushButton;

namespace quorrel {

// The "Local Restore Points" card of the storage page: how many there are, the way into the
// restore points inspector (`inspect`) when there are some, or to the read-only inventory when
// only protected snapshots exist, and what limits the evidence.
class LocalSnapshotSummaryView final : public QWidget {
 public:
  LocalSnapshotSummaryView(const LocalSnapshotSummaryContent& content, std::function<void()> inspect,
                           QWidget* parent = nullptr);

  QAbstractButton* inspectButton() const { return inspectButton_; }
  QPushButton* inventoryButton() const { return inventoryButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractButton* inspectButton_ = nullptr;
  QPushButton* inventoryButton_ = nullptr;
};

}  // namespace quorrel
