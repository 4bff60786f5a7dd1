/*
 * Draws a table of rows against file-kind columns, shading each cell by its strength within its
 * row, and turns clicks, keys and hovering into actions and tooltips. The canvas paints and
 * forwards input, while its owner widget keeps the shown rows, the geometry and the current page,
 * which the canvas reads through a back pointer. A refresh requests data if the zoomed path or
 * index version moved, filters the rows, picks a page and then lays out the canvas. Painting and
 * hit testing share one cell geometry, so layout must run again whenever rows, columns or panel
 * size change.
 */
#include "Quorrel/viewer/visualizations/ui/HeatmapWidget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationAccessible.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Stands in until the model has published a heatmap. It has static lifetime because shownModel
// returns a reference, and a temporary would dangle.
const HeatmapModel kNoHeatmap;

// `top` at `alpha` over the opaque `under`, as one opaque colour.
QColor heatmapOver(const QColor& top, double alpha, const QColor& under) {
  // Linear blend per channel: alpha 0 gives `under`, 1 gives `top`, and 0.18 of an upper 1.0 over
  // a lower 0.5 gives 0.59.
  const auto mix = [alpha](float upper, float lower) { return static_cast<float>(lower + (upper - lower) * alpha); };
  return QColor::fromRgbF(mix(top.redF(), under.redF()), mix(top.greenF(), under.greenF()),
                          mix(top.blueF(), under.blueF()));
}

}  // namespace

// The table itself, drawn in one pass; clicks, keys and tooltips go to its widget. A screen
// reader hears it as one element: the cell under the keyboard cursor and how to move on.
class HeatmapCanvas final : public QWidget {
 public:
  struct AccessibilityText {
    std::string label;
    std::string value;
    std::string hint;
  };

  explicit HeatmapCanvas(HeatmapWidget* owner) : QWidget(owner), owner_(owner) {
    VisualizationAccessible<HeatmapCanvas>::install();
    setObjectName(QStringLiteral("viewer.heatmap.canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("File-kind heatmap"));
  }

  // Built afresh from the owner's state on each call, so it reflects the current cursor and
  // filtered rows. The two strings are moved out of a local copy.
  AccessibilityText accessibilityText() const {
    auto [value, hint] = owner_->state_.accessibilitySummary(owner_->shownModel(), owner_->visible_);
    return {"File-kind heatmap", std::move(value), std::move(hint)};
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  // Focus is taken first so that arrow keys work after a click. Only the right button counts as
  // secondary; any other button acts as a plain click.
  void mousePressEvent(QMouseEvent* event) override {
    setFocus();
    owner_->clicked(event->position(), event->button() == Qt::RightButton, event->globalPosition().toPoint());
  }
  void keyPressEvent(QKeyEvent* event) override { owner_->keyPressed(event); }
  // The cursor outline is drawn only while the canvas has focus, so gaining or losing focus has to
  // repaint.
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }
  bool event(QEvent* event) override {
    // An empty text means the pointer is over a gap, so a tip still showing from a neighbouring
    // cell is hidden. Returning true keeps the default tooltip handling from running as well.
    if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      const QString text = owner_->tooltipAt(help->pos());
      if (text.isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), text, this);
      }
      return true;
    }
    return QWidget::event(event);
  }

 private:
  HeatmapWidget* owner_;
};

// Repaints the whole table whatever region was exposed: first the column headings, then each
// visible row with its header cell and its heat cells.
void HeatmapCanvas::paintEvent(QPaintEvent*) {
  const HeatmapModel& model = owner_->shownModel();
  const std::optional<FileKindCategory> picked = *owner_->model_->fileKinds().selectedFileKindCategory;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const QColor ground = colors.color(QPalette::Window);
  const QColor text = colors.color(QPalette::WindowText);
  const QColor secondary = ViewerWindowColors::secondaryForeground(colors);
  const QColor accent = colors.color(QPalette::Highlight);
  const bool focused = hasFocus();
  // The stored cursor may point past the end after filtering or a new model, so it is clamped to
  // the present table. Its row counts visible rows; its column 0 is the row header and column n is
  // model column n - 1.
  const HeatmapViewState::Position cursor =
      owner_->state_.clampedPosition(owner_->visible_.size(), model.columns.size());
  // A column that stands for a single category uses the theme colour. Others use the secondary
  // text colour, whose own alpha is blended away here so that the result is opaque.
  const auto columnColor = [&](const HeatmapColumnModel& column) {
    if (const auto* category = std::get_if<FileKindCategory>(&column.kind)) {
      return aggregateCategoryColor(*category, owner_->theme_);
    }
    return heatmapOver(secondary, secondary.alphaF(), ground);
  };
  // Nothing is dimmed while no category is picked.
  const auto dimmedColumn = [&](const HeatmapColumnModel& column) { return picked && !column.includes(*picked); };

  QFont caption = font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  caption.setBold(true);
  // The heading band is placed relative to row 0 of the table. tooltipAt repeats the same offset
  // of header height plus 4, so the two must change together.
  const QRectF directory = owner_->cellRect(0, 0).translated(0, -HeatmapViewState::headerHeight - 4);
  painter.setFont(caption);
  painter.setPen(secondary);
  painter.drawText(QRectF(directory.left(), directory.top(), directory.width(), HeatmapViewState::headerHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Directory"));
  for (std::size_t index = 0; index < model.columns.size(); ++index) {
    const HeatmapColumnModel& column = model.columns[index];
    const QRectF box = owner_->cellRect(0, index + 1);
    const double opacity = dimmedColumn(column) ? 0.34 : 1;
    const double top = box.top() - HeatmapViewState::headerHeight - 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(heatmapOver(columnColor(column), opacity, ground));
    painter.drawRoundedRect(QRectF(box.left(), top + 7, 10, 10), 2, 2);
    painter.setPen(heatmapOver(text, opacity, ground));
    const QString title = aggregateText(column.title());
    // The text starts 15 pixels in, clear of the 10-pixel swatch, and is elided to the width that
    // remains.
    painter.drawText(QRectF(box.left() + 15, top, box.width() - 15, HeatmapViewState::headerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(title, Qt::ElideRight, static_cast<int>(box.width() - 15)));
  }

  // The multiple selection takes precedence; the single selected path is used only when that
  // selection is empty.
  std::vector<std::string> selection(owner_->model_->navigation().itemSelection->paths.begin(),
                                     owner_->model_->navigation().itemSelection->paths.end());
  if (selection.empty() && owner_->model_->navigation().selectedNodePath->has_value()) {
    selection.push_back(**owner_->model_->navigation().selectedNodePath);
  }
  painter.setFont(font());
  for (std::size_t visibleIndex = 0; visibleIndex < owner_->visible_.size(); ++visibleIndex) {
    // visible_ holds indexes into model.rows, not rows, so it must have been built from the model
    // being painted.
    const HeatmapRowModel& row = model.rows[owner_->visible_[visibleIndex]];
    const bool selected = std::ranges::any_of(selection, [&](const std::string& path) {
      return HeatmapViewState::rowHoldsPath(row, path);
    });
    // Every colour is blended here, so each shape is drawn opaque: the raster engine hands
    // translucent shapes to its worker threads, which costs more than the drawing itself.
    const double rowOpacity = HeatmapViewState::rowOpacity(row, owner_->search_);
    const QColor rowGround = selected ? heatmapOver(accent, 0.18, ground) : ground;
    // Imitates row transparency by fading an already blended colour towards the window ground. At
    // row opacity 0.5, a channel of 0.8 over a ground of 0.2 comes out as 0.5.
    const auto shown = [&](const QColor& color) { return heatmapOver(color, rowOpacity, ground); };
    const bool cursorRow = focused && cursor.row == static_cast<std::int64_t>(visibleIndex);
    const QRectF header = owner_->cellRect(visibleIndex, 0);
    painter.setPen(cursorRow && cursor.column == 0 ? QPen(shown(accent), 2) : QPen(Qt::NoPen));
    painter.setBrush(shown(rowGround));
    painter.drawRoundedRect(header.adjusted(1, 1, -1, -1), 4, 4);
    painter.setPen(shown(text));
    const QRectF titleBox = header.adjusted(8, 0, -8, 0);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(aggregateText(displayedName(row.title)), Qt::ElideMiddle, static_cast<int>(titleBox.width())));
    // Bounded by both counts, so a row with fewer cells than there are columns leaves the
    // remainder undrawn instead of reading past its end.
    for (std::size_t index = 0; index < model.columns.size() && index < row.cells.size(); ++index) {
      const HeatmapColumnModel& column = model.columns[index];
      const QRectF box = owner_->cellRect(visibleIndex, index + 1);
      // The cell shape below is inset and rounded, so without this fill the plain ground would
      // show at the edges and corners of a selected row's cells.
      if (selected) {
        painter.fillRect(box, shown(rowGround));
      }
      // The strength is worked out from the cell and its own row's cells, so shades compare kinds
      // within a row, not sizes between rows.
      const double strength = HeatmapViewState::intensity(row.cells[index], row.cells);
      // In a dimmed column the strength shrinks to a fifth, for example from 0.5 to 0.1, which
      // keeps the differences between cells faintly visible.
      const QColor fill = heatmapOver(columnColor(column), dimmedColumn(column) ? strength * 0.2 : strength, rowGround);
      painter.setBrush(shown(fill));
      // One outline per cell, in order of precedence: the keyboard cursor, then the picked
      // category, then a faint edge. The index is raised by one because cursor column 0 is the row
      // header.
      if (cursorRow && cursor.column == static_cast<std::int64_t>(index + 1)) {
        painter.setPen(QPen(shown(accent), 2));
      } else if (picked && column.includes(*picked)) {
        painter.setPen(QPen(shown(heatmapOver(accent, 0.9, fill)), 2));
      } else {
        painter.setPen(QPen(shown(heatmapOver(text, 0.06, fill)), 1));
      }
      painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }
  }
}

HeatmapWidget::HeatmapWidget(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment,
                             QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      environment_(std::move(environment)),
      actions_(model_, &hooks_),
      state_(environment_.clock, environment_.mainQueue, [this] {
        // The footer and canvas used here are created in the constructor body, after state_
        // itself, so this callback must not run before the body has built them.
        showFooter();
        canvas_->update();
      }),
      theme_(SettingsStore::colorTheme(*environment_.settings)) {
  setObjectName(QStringLiteral("viewer.heatmap"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  progress_ = aggregateProgressPanel({}, pages_);
  empty_ = new AggregateEmptyPanel(pages_);
  grid_ = new QWidget(pages_);
  auto* gridColumn = new QVBoxLayout(grid_);
  gridColumn->setContentsMargins(0, 0, 0, 0);
  gridColumn->setSpacing(0);
  scroll_ = new QScrollArea(grid_);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The scroll area must not resize the canvas, because layoutCanvas sets its size by hand.
  scroll_->setWidgetResizable(false);
  // Handing the canvas to the scroll area changes its parent, which is why it keeps its own owner
  // pointer rather than relying on parentWidget.
  canvas_ = new HeatmapCanvas(this);
  scroll_->setWidget(canvas_);
  gridColumn->addWidget(scroll_, 1);
  gridColumn->addWidget(aggregateDivider(grid_));
  // The footer: a spinner while the view follows a new selection, and one line of text that a
  // screen reader reads as the footer's label.
  auto* footerRow = new QWidget(grid_);
  auto* footerLine = new QHBoxLayout(footerRow);
  footerLine->setContentsMargins(12, 8, 12, 8);
  footerLine->setSpacing(8);
  footerSpinner_ = new ActivitySpinner(12, footerRow);
  footerSpinner_->setAccessibleName({});
  footerLine->addWidget(footerSpinner_, 0, Qt::AlignVCenter);
  footer_ = aggregateCaption({}, footerRow);
  footerLine->addWidget(footer_, 1);
  gridColumn->addWidget(footerRow);
  showFooter();
  pages_->addWidget(progress_);
  pages_->addWidget(empty_);
  pages_->addWidget(grid_);
  column->addWidget(pages_);

  // The theme is cached for painting. Changing it affects colours only, so a repaint is enough and
  // no data or layout is asked for.
  observers_.push_back(aggregateObserve(environment_, settings_notifications::colorThemeChanged, [this] {
    theme_ = SettingsStore::colorTheme(*environment_.settings);
    canvas_->update();
  }));
  // Only this window's request, and only while on show.
  observers_.push_back(environment_.notifications.addObserver(
      "ca.norrick.Quorrel.focusVisualization", environment_.mainQueue, [this](const Notification& notification) {
        if (notification.object == model_->viewerInstanceID().text() && isVisible()) {
          canvas_->setFocus();
        }
      }));
}

HeatmapWidget::~HeatmapWidget() = default;

// Needs both the label and the spinner to exist. The accessible name is set along with the text so
// that the two stay the same.
void HeatmapWidget::showFooter() {
  footer_->setText(aggregateText(state_.footer()));
  footer_->setAccessibleName(footer_->text());
  footerSpinner_->setVisible(state_.selectionFeedbackVisible());
}

QWidget* HeatmapWidget::canvas() const { return canvas_; }

QString HeatmapWidget::emptyTitle() const { return pages_->currentWidget() == empty_ ? empty_->title() : QString(); }

// The reference points into the model's published value, so fetch it again after anything that may
// replace the heatmap rather than storing it.
const HeatmapModel& HeatmapWidget::shownModel() const {
  return model_->heatmapModel->has_value() ? **model_->heatmapModel : kNoHeatmap;
}

// Returns nothing: the result is picked up later from heatmapModel, and the progress page shows
// while that is empty.
void HeatmapWidget::request() { model_->requestHeatmap(*model_->navigation().treemapZoomedPath); }

// refresh makes no request while the widget is hidden, so becoming visible has to catch up with
// changes of folder or index made meanwhile.
void HeatmapWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void HeatmapWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutCanvas();
}

// The order matters: visible_ is rebuilt before the selection change is reported and before
// layout, since both depend on it.
void HeatmapWidget::refresh() {
  if (isVisible() && (*model_->navigation().treemapZoomedPath != requestedPath_ || *model_->snapshotIndexVersion != requestedVersion_)) {
    // The inputs are recorded before the request, so a refresh entered while the request is being
    // made finds them unchanged and does not ask twice.
    requestedPath_ = *model_->navigation().treemapZoomedPath;
    requestedVersion_ = *model_->snapshotIndexVersion;
    request();
  }
  search_ = actions_.investigation();
  const HeatmapModel& model = shownModel();
  visible_ = HeatmapViewState::visibleRows(model, search_);
  // The first refresh only records the selection, so one that already existed when the view opened
  // is not treated as a change.
  if (seenSelection_ && *seenSelection_ != *model_->navigation().selectedNodePath) {
    state_.selectionChanged(*model_->navigation().selectedNodePath, model, visible_);
  }
  seenSelection_ = *model_->navigation().selectedNodePath;
  if (!model_->heatmapModel->has_value()) {
    pages_->setCurrentWidget(progress_);
  } else if (visible_.empty() || model.columns.empty()) {
    // The wording depends on whether a search is active, since the filter may be what left no
    // rows.
    const auto empty = HeatmapViewState::emptyState(search_.isActive);
    empty_->setContent(empty.title, empty.symbol, empty.description);
    pages_->setCurrentWidget(empty_);
  } else {
    pages_->setCurrentWidget(grid_);
  }
  layoutCanvas();
}

// Derives the cell size from the panel, then the canvas size and the table's origin. cellRect
// gives stale positions until this has run for the current rows and columns.
void HeatmapWidget::layoutCanvas() {
  const HeatmapModel& model = shownModel();
  const QSize panel = grid_->size();
  cell_ = HeatmapViewState::cellSize(visible_.size(), model.columns.size(),
                                     {static_cast<double>(panel.width()), static_cast<double>(panel.height())});
  const double pad = HeatmapViewState::gridPadding;
  const double gap = HeatmapViewState::gridSpacing;
  const auto columns = static_cast<double>(model.columns.size());
  const auto rows = static_cast<double>(visible_.size());
  // Each column brings one gap with it, the one that separates it from what lies to its left.
  // Three columns of 50 with a gap of 4 add 162.
  const double tableWidth = 2 * pad + HeatmapViewState::rowHeaderWidth + columns * (cell_.width + gap);
  const double tableHeight = 2 * pad + HeatmapViewState::headerHeight + rows * (cell_.height + gap);
  // The table is centred in a frame at least as large as the panel above the footer; larger, it scrolls.
  const QSize viewport = scroll_->maximumViewportSize();
  // The maximum viewport size ignores scroll bars, so one appearing does not change the canvas
  // size and set off another change. Rounding up keeps a fractional table from being cut off.
  canvas_->resize(static_cast<int>(std::ceil(std::max<double>(tableWidth, viewport.width()))),
                  static_cast<int>(std::ceil(std::max<double>(tableHeight, viewport.height()))));
  // Half the spare space goes on each side: a 400-wide table on a 600-wide canvas starts at 100.
  // When the table is the larger, only the rounding remainder is left to share.
  origin_ = {(canvas_->width() - tableWidth) / 2, (canvas_->height() - tableHeight) / 2};
  canvas_->update();
}

// `row` counts visible rows and `column` 0 is the row header, so model column n sits at n + 1.
// With cells 40 wide and a gap of 4, column 3 starts 88 to the right of column 1. It is plain
// arithmetic and works for row 0 even when there are no rows.
QRectF HeatmapWidget::cellRect(std::size_t row, std::size_t column) const {
  const double pad = HeatmapViewState::gridPadding;
  const double gap = HeatmapViewState::gridSpacing;
  const double top = origin_.y() + pad + HeatmapViewState::headerHeight + gap + static_cast<double>(row) * (cell_.height + gap);
  if (column == 0) {
    return {origin_.x() + pad, top, HeatmapViewState::rowHeaderWidth, cell_.height};
  }
  const double left = origin_.x() + pad + HeatmapViewState::rowHeaderWidth + gap +
                      static_cast<double>(column - 1) * (cell_.width + gap);
  return {left, top, cell_.width, cell_.height};
}

// Tries the cells one by one and returns a visible row with a column in cellRect's numbering.
// Gaps, padding and the heading band give nullopt. The inner bound is inclusive because the row
// header adds one column.
std::optional<std::pair<std::size_t, std::size_t>> HeatmapWidget::hit(QPointF at) const {
  const std::size_t columns = shownModel().columns.size();
  for (std::size_t row = 0; row < visible_.size(); ++row) {
    for (std::size_t column = 0; column <= columns; ++column) {
      if (cellRect(row, column).contains(at)) {
        return std::pair(row, column);
      }
    }
  }
  return std::nullopt;
}

// Column headings are tested first because they lie above row 0, where hit finds nothing. The
// heading over the row titles has no tip.
QString HeatmapWidget::tooltipAt(QPointF at) const {
  const HeatmapModel& model = shownModel();
  for (std::size_t column = 0; column < model.columns.size(); ++column) {
    const QRectF box = cellRect(0, column + 1);
    if (QRectF(box.left(), box.top() - HeatmapViewState::headerHeight - 4, box.width(), HeatmapViewState::headerHeight)
            .contains(at)) {
      return aggregateText(HeatmapModel::columnHelp(model.columns[column].kind));
    }
  }
  const auto found = hit(at);
  if (!found) {
    return {};
  }
  const HeatmapRowModel& row = model.rows[visible_[found->first]];
  if (found->second == 0) {
    // Shows the row's path where it has one, as the title drawn in the table may be elided; a row
    // without a path falls back to its title.
    return aggregateText(displayedName(row.path.value_or(row.title)));
  }
  const std::size_t column = found->second - 1;
  // A cell missing from a short row is described with the value 0.
  return aggregateText(HeatmapViewState::cellText(row, model.columns[column], column < row.cells.size() ? row.cells[column] : 0));
}

// Only the row matters: clicking its header or any of its cells acts on the same path.
void HeatmapWidget::clicked(QPointF at, bool secondary, QPoint globalPosition) {
  const auto found = hit(at);
  if (!found) {
    return;
  }
  const HeatmapRowModel& row = shownModel().rows[visible_[found->first]];
  if (!row.path) {
    return;  // summary rows ignore taps and have no menu
  }
  if (secondary) {
    actions_.showContextMenu(*row.path, globalPosition, this);
  } else {
    actions_.tap(*row.path);
  }
}

// A key that leads to no action ends in ignore(), which lets Qt offer it to the parent widget,
// such as the scroll area.
void HeatmapWidget::keyPressed(QKeyEvent* event) {
  using Arrow = HeatmapViewState::Arrow;
  std::optional<Arrow> arrow;
  switch (event->key()) {
    case Qt::Key_Left: arrow = Arrow::left; break;
    case Qt::Key_Right: arrow = Arrow::right; break;
    case Qt::Key_Up: arrow = Arrow::up; break;
    case Qt::Key_Down: arrow = Arrow::down; break;
    default: break;
  }
  const HeatmapModel& model = shownModel();
  if (arrow) {
    const HeatmapViewState::KeyOutcome outcome = state_.arrow(*arrow, model, visible_);
    if (outcome.handled) {
      // The cursor can move without a path to report, and the selection is then left alone. The
      // refresh that follows repaints in both cases.
      if (outcome.reportedPath) {
        actions_.selectionChange(outcome.reportedPath);
      }
      refresh();
      return;
    }
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return does what a plain click on the row does; without a path the key is passed on.
    if (const std::optional<std::string> path = state_.returnKey(model, visible_)) {
      actions_.tap(*path);
      return;
    }
  }
  event->ignore();
}

}  // namespace quorrel
