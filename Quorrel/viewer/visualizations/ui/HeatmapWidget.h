#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/viewer/visualizations/HeatmapViewState.h"
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"

namespace quorrel {

class HeatmapCanvas;

// The heat map of a viewer window: the zoomed folder's largest child folders (and the summary
// rows) against its file kinds, each cell a rounded square in the kind's colour, as strong as the
// cell's bytes against the largest cell of its row. It asks the model for the table and draws
// what the model publishes; taps and keys go to the viewer as selections and opens. Main queue only.
class HeatmapWidget final : public QWidget {
 public:
  HeatmapWidget(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment, QWidget* parent);
  ~HeatmapWidget() override;

  void setHooks(AggregateViewHooks hooks) { hooks_ = std::move(hooks); }
  // Follows the model: asks for the table when the folder or the tree changed, follows the
  // selection, and redraws.
  void refresh();

  const HeatmapViewState& state() const { return state_; }
  QWidget* canvas() const;
  QString footerText() const { return footer_->text(); }
  bool showsFooterSpinner() const { return !footerSpinner_->isHidden(); }
  // The empty state's title while one shows; empty otherwise.
  QString emptyTitle() const;
  bool showsProgress() const { return pages_->currentWidget() == progress_; }
  // Where the cell of visible row `row` and column `column` (0: the row header) lies in the canvas.
  QRectF cellRect(std::size_t row, std::size_t column) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class HeatmapCanvas;
  void request();
  void showFooter();
  void layoutCanvas();
  void keyPressed(QKeyEvent* event);
  void clicked(QPointF at, bool secondary, QPoint globalPosition);
  std::optional<std::pair<std::size_t, std::size_t>> hit(QPointF at) const;
  QString tooltipAt(QPointF at) const;
  const HeatmapModel& shownModel() const;

  std::shared_ptr<ViewerViewModel> model_;
  AggregateViewEnvironment environment_;
  AggregateViewHooks hooks_;
  AggregateViewActions actions_;
  HeatmapViewState state_;
  ColorTheme theme_;
  InvestigationPresentationState search_;
  std::vector<std::size_t> visible_;
  HeatmapViewState::Size cell_;
  QPointF origin_;  // of the table in the canvas
  std::optional<std::string> requestedPath_;
  std::optional<std::uint64_t> requestedVersion_;
  std::optional<std::optional<std::string>> seenSelection_;
  QStackedWidget* pages_ = nullptr;
  QWidget* progress_ = nullptr;
  AggregateEmptyPanel* empty_ = nullptr;
  QWidget* grid_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  HeatmapCanvas* canvas_ = nullptr;
  QLabel* footer_ = nullptr;
  QWidget* footerSpinner_ = nullptr;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
