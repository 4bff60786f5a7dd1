#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/viewer/content/SelectionSummaryBarModel.h"

class QLabel;
class QToolButton;

namespace quorrel {

class ViewerViewModel;

// The thin bar under the file browser: how many items are selected and what they take on disk,
// with a button that clears the selection. Measuring runs on `background`. Main queue only.
class SelectionSummaryBar final : public QWidget {
 public:
  SelectionSummaryBar(std::shared_ptr<ViewerViewModel> model, Executor& mainQueue, Executor& background,
                      QWidget* parent = nullptr);

  // Takes the model's selection, tree and scan state.
  void refresh();

  QLabel* countLabel() const { return count_; }
  QLabel* sizeLabel() const { return size_; }
  QToolButton* clearButton() const { return clear_; }

 private:
  void showTexts();

  std::shared_ptr<ViewerViewModel> model_;
  SelectionSummaryBarModel bar_;
  QLabel* count_ = nullptr;
  QLabel* size_ = nullptr;
  QToolButton* clear_ = nullptr;
};

}  // namespace quorrel
