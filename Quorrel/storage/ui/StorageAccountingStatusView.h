#pragma once

#include <QWidget>

#include "core/coverage/storage/StorageAccountingResult.h"

class QVBoxLayout;

namespace quorrel {

// The status block at the top of the storage accounting: tone, title and summary, and the four
// facts behind its "Why?" button, hidden until asked for.
class StorageAccountingStatusView final : public QWidget {
 public:
  explicit StorageAccountingStatusView(QWidget* parent = nullptr);

  void setResult(const StorageAccountingResult& result);
  void setShowingDetails(bool showing);
  bool isShowingDetails() const { return showingDetails_; }

 private:
  void rebuild();
  QWidget* statusBlock();

  StorageAccountingResult result_;
  bool showingDetails_ = false;
  QVBoxLayout* layout_;
};

}  // namespace quorrel
