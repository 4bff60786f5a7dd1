#pragma once

#include <QWidget>

#include "Quorrel/viewer/browsers/ItemInspectorLoader.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorView.h"

namespace quorrel {

// The inspector window's content: the ready inspector, or a centred placeholder for each state
// that has no presentation (nothing selected, loading, waiting for the scan view, gone).
class ItemInspectorHostView final : public QWidget {
 public:
  // What the ready inspector shows beside the presentation.
  struct Context {
    std::optional<ScanCoveragePresentation> scanCoverage;
    std::optional<SecondaryCompletenessStatus> completenessStatus;
    UnreadableItemsEnvironmentActions unreadableItemsActions;
  };

  explicit ItemInspectorHostView(ItemInspectorView::ActionHandler onAction, QWidget* parent = nullptr);

  void show(const ItemInspectorLoader::State& state, Context context);
  // The ready view; null while a placeholder shows.
  ItemInspectorView* inspector() const { return inspector_; }
  QWidget* content() const { return content_; }

 private:
  QWidget* makePlaceholder(std::string_view title, std::string_view symbol, std::string_view description);
  QWidget* makeProgress();

  ItemInspectorView::ActionHandler onAction_;
  QWidget* content_ = nullptr;
  ItemInspectorView* inspector_ = nullptr;
};

}  // namespace quorrel
