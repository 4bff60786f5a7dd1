/*
 * Shows a folder as side-by-side columns kept in step with the viewer's model. Changes of that
 * model are gathered into one refresh on a later turn of the event loop, which hands fresh inputs
 * to the attached browser logic. The user's clicks go the other way, posted to the main queue as
 * navigation calls. Row resets and selections made in code run with `applyingSelection_` raised,
 * so that they are not sent back as clicks.
 */
#include "Quorrel/viewer/browsers/ui/ColumnBrowserView.h"

#include <QColumnView>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <utility>

#include "Quorrel/viewer/browsers/ui/ColumnBrowserItemModel.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"

namespace quorrel {
namespace {

constexpr int columnBrowserMinimumColumnWidth = 200;

// A column asking for the area's share, which QColumnView takes as a new column's width.
class SharedWidthColumn final : public QListView {
 public:
  SharedWidthColumn(int width, QWidget* parent) : QListView(parent), width_(width) {}
  QSize sizeHint() const override { return {width_, QListView::sizeHint().height()}; }

 private:
  int width_;
};

// Columns that share the area: QColumnView sizes a new column from widths kept for columns long
// closed, so each new column starts at the area's share, and the user may resize it once placed.
class SharedWidthColumnView final : public QColumnView {
 public:
  explicit SharedWidthColumnView(QWidget* parent) : QColumnView(parent) {}

  void shareWidth(int width) {
    width_ = width;
    // Gives the columns equal widths, replacing those the user dragged; `width_` then serves the
    // columns opened later.
    setColumnWidths(QList<int>(columnWidths().size(), width));
    viewport()->update();
  }

 protected:
  // The area past the open columns is drawn as empty columns of the same width, as a column
  // browser fills its width, so the first folder's column never stands alone in a blank area.
  void paintEvent(QPaintEvent* event) override {
    QColumnView::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Midlight));
    const auto widths = columnWidths();
    // The right edge of the last column in viewport coordinates, hence less the scroll offset.
    // With two columns of 250, no scrolling, a share of 250 and a viewport of 1000, the edge is
    // 500 and lines are drawn at 749 and 999.
    int edge = std::accumulate(widths.begin(), widths.end(), 0) - horizontalOffset();
    for (edge += width_; edge < viewport()->width() + width_; edge += width_) {
      painter.drawLine(edge - 1, 0, edge - 1, viewport()->height());
    }
  }

  QAbstractItemView* createColumn(const QModelIndex& rootIndex) override {
    auto* column = new SharedWidthColumn(width_, viewport());
    // This override replaces the base class's column creation, so the view's shared settings must
    // be applied to the column here.
    initializeColumn(column);
    column->setRootIndex(rootIndex);
    if (model()->canFetchMore(rootIndex)) {
      model()->fetchMore(rootIndex);
    }
    // Pins the column to the share while the view places it. The next turn of the event loop
    // loosens the limits so that the user can drag it; the column is the timer's context, so the
    // call is dropped if the column goes first.
    column->setFixedWidth(width_);
    QTimer::singleShot(0, column, [column] {
      column->setMinimumWidth(columnBrowserMinimumColumnWidth);
      column->setMaximumWidth(QWIDGETSIZE_MAX);
    });
    return column;
  }

 private:
  // Must stay above zero, since paintEvent() advances by it and would otherwise never finish;
  // columnWidth() gives at least the minimum.
  int width_ = columnBrowserMinimumColumnWidth;
};

}  // namespace

ColumnBrowserView::ColumnBrowserView(Executor& mainQueue, ViewerViewModel& model, ColumnBrowserHooks hooks,
                                     QWidget* parent)
    : QWidget(parent), mainQueue_(mainQueue), model_(model), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("viewer.column-browser"));
  logic_ = ColumnBrowserModel::make(mainQueue_, currentInputs());
  items_ = new ColumnBrowserItemModel(logic_, this);
  items_->setPalette(palette());
  columns_ = new SharedWidthColumnView(this);
  columns_->setObjectName(QStringLiteral("viewer.column-browser.columns"));
  columns_->setFrameShape(QFrame::NoFrame);
  columns_->setSelectionMode(QAbstractItemView::SingleSelection);
  columns_->setResizeGripsVisible(true);
  columns_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  columns_->setModel(items_);
  setFocusProxy(columns_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(columns_);
  emptyNotice_ = new QLabel(QStringLiteral("This folder is empty."), this);
  emptyNotice_->setObjectName(QStringLiteral("viewer.column-browser.empty"));
  emptyNotice_->setAlignment(Qt::AlignCenter);
  emptyNotice_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(emptyNotice_);

  // Connected only after setModel(), which gives the view a new selection model; an earlier
  // connection would listen to the old one.
  QObject::connect(columns_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                   [this](const QModelIndex& current) { selected(current); });
  QObject::connect(columns_, &QAbstractItemView::doubleClicked, this,
                   [this](const QModelIndex& index) { activated(index); });

  // Attached before loading, so that the logic already has its view when load() runs.
  logic_->attach(this);
  logic_->load();
  if (const auto tip = logic_->toolTip()) {
    columns_->setToolTip(QString::fromStdString(*tip));
  }
  modelChanges_ = model_.objectWillChange.subscribe([this] { scheduleRefresh(); });
  showWhetherEmpty();
}

void ColumnBrowserView::showWhetherEmpty() {
  // Empty columns with a scroll bar read as a view that failed to load.
  const bool empty = model_.snapshotRoot->has_value() && items_->rowCount({}) == 0;
  columns_->setVisible(!empty);
  emptyNotice_->setVisible(empty);
}

ColumnBrowserView::~ColumnBrowserView() {
  // `items_` shares ownership of the logic and, as a child object, is deleted only later by the
  // base destructor. The logic can thus outlive this body and must not keep a pointer to the view.
  modelChanges_.reset();
  logic_->attach(nullptr);
}

ColumnBrowserInputs ColumnBrowserView::currentInputs() const {
  ColumnBrowserInputs inputs;
  inputs.parentPath = *model_.navigation().treemapZoomedPath;
  if (const std::optional<IndexNodeView> zoomed = model_.node(inputs.parentPath)) {
    inputs.parent = IndexNode(*zoomed);
  } else {
    // Before the first snapshot: an empty folder named by the path, which shows no rows.
    inputs.parent = IndexNode(inputs.parentPath, 0, Timestamp(), NodeKind::directory, std::nullopt);
  }
  inputs.snapshotVersion = *model_.snapshotIndexVersion;
  inputs.selectedPath = *model_.navigation().selectedNodePath;
  for (const std::string_view path : model_.navigation().itemSelection->paths) {
    inputs.selectedPaths.insert(std::string(path));
  }
  if (hooks_.investigation) {
    inputs.investigation = hooks_.investigation();
  }
  return inputs;
}

void ColumnBrowserView::scheduleRefresh() {
  // A burst of changes ends in one refresh: the first schedules it and the others find it pending.
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void ColumnBrowserView::refresh() {
  // Cleared even when the view is hidden; otherwise the refresh that showEvent() asks for would
  // never be scheduled.
  refreshPending_ = false;
  if (!isVisible()) {
    // Brought up to date when it is shown: a hidden browser reloads nothing.
    return;
  }
  items_->setPalette(palette());
  logic_->update(currentInputs());
  const auto tip = logic_->toolTip();
  columns_->setToolTip(tip ? QString::fromStdString(*tip) : QString());
  showWhetherEmpty();
}

int ColumnBrowserView::columnWidth(int areaWidth) {
  // As many columns as fit at the minimum width share the area, so the first folder's column
  // never sits alone in a wide window.
  const int count = std::max(1, areaWidth / columnBrowserMinimumColumnWidth);
  // An area of 750 holds 3 columns of 250, and one of 1100 holds 5 of 220. An area of 150 still
  // gets one column of 200, wider than itself, and the view scrolls.
  return std::max(columnBrowserMinimumColumnWidth, areaWidth / count);
}

void ColumnBrowserView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cast holds because the constructor makes `columns_` a SharedWidthColumnView.
  static_cast<SharedWidthColumnView*>(columns_)->shareWidth(columnWidth(event->size().width()));
}

void ColumnBrowserView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleRefresh();
}

std::vector<const ColumnBrowserNodeBox*> ColumnBrowserView::selectedBoxes() const {
  std::vector<const ColumnBrowserNodeBox*> boxes;
  for (QModelIndex index = columns_->currentIndex(); index.isValid(); index = index.parent()) {
    boxes.push_back(ColumnBrowserItemModel::box(index));
  }
  // The walk up from the current index meets the deepest box first; callers get the outermost
  // first, or an empty list when nothing is current.
  std::reverse(boxes.begin(), boxes.end());
  return boxes;
}

void ColumnBrowserView::reloadColumnZero(const std::function<void()>& whileEmpty) {
  // The reset can change the current index, which must not be taken for a click.
  applyingSelection_ = true;
  items_->reload(whileEmpty);
  applyingSelection_ = false;
  showWhetherEmpty();
}

void ColumnBrowserView::showSelection(const std::vector<std::size_t>& indexPath) {
  QModelIndex target;
  // Each number is a row below the index before it: {2, 0} is the third row of the first column,
  // then the first row of the column it opens. A row that does not exist leaves the selection as
  // it was, and an empty path clears it.
  for (const std::size_t row : indexPath) {
    target = items_->index(static_cast<int>(row), 0, target);
    if (!target.isValid()) {
      return;
    }
  }
  // Setting the same index again would only scroll the columns; this also covers an empty path
  // when nothing is current.
  if (target == columns_->currentIndex()) {
    return;
  }
  applyingSelection_ = true;
  if (target.isValid()) {
    columns_->setCurrentIndex(target);
    columns_->scrollTo(target);
  } else {
    columns_->selectionModel()->clear();
    columns_->setCurrentIndex(QModelIndex());
  }
  applyingSelection_ = false;
}

void ColumnBrowserView::focus() { columns_->setFocus(Qt::OtherFocusReason); }

void ColumnBrowserView::selected(const QModelIndex& index) {
  const ColumnBrowserNodeBox* item = ColumnBrowserItemModel::box(index);
  if (applyingSelection_ || item == nullptr) {
    return;
  }
  // Later, so the viewer's update never runs inside the view's own selection handling.
  mainQueue_.post([self = QPointer(this), path = item->path] {
    if (ColumnBrowserView* view = self.data(); view != nullptr) {
      view->model_.navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::transient);
    }
  });
}

void ColumnBrowserView::activated(const QModelIndex& index) {
  const ColumnBrowserNodeBox* item = ColumnBrowserItemModel::box(index);
  if (item == nullptr) {
    return;
  }
  mainQueue_.post([self = QPointer(this), path = item->path] {
    ColumnBrowserView* view = self.data();
    if (view == nullptr) {
      return;
    }
    // Looked up when the task runs, not at the click. A directory becomes the folder on show;
    // anything else, including a path the model no longer knows, is revealed with a committed
    // history entry, where a plain selection is transient.
    const std::optional<IndexNodeView> node = view->model_.node(path);
    if (node.has_value() && node->kind() == NodeKind::directory) {
      view->model_.navigation().zoom(path);
    } else {
      view->model_.navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
    }
  });
}

QModelIndex ColumnBrowserView::menuIndex(const QPoint& point) const {
  if (const QModelIndex clicked = columns_->indexAt(point); clicked.isValid()) {
    return clicked;
  }
  const QModelIndex selected = columns_->currentIndex();
  QWidget* under = columns_->viewport()->childAt(point);
  // childAt() gives the deepest widget, such as a column's own viewport, so this climbs to the
  // direct child of the columns' viewport, which is the column itself.
  while (under != nullptr && under->parentWidget() != columns_->viewport()) {
    under = under->parentWidget();
  }
  const auto* column = qobject_cast<const QAbstractItemView*>(under);
  if (column == nullptr) {
    return selected;
  }
  // Beside the rows of a column: that column's selected row, if it has one.
  for (QModelIndex at = selected; at.isValid(); at = at.parent()) {
    if (at.parent() == column->rootIndex()) {
      return at;
    }
  }
  return {};
}

QMenu* ColumnBrowserView::makeContextMenu(const QPoint& point) {
  const ColumnBrowserNodeBox* box = ColumnBrowserItemModel::box(menuIndex(point));
  if (box == nullptr) {
    // The result is never null: with no target it is a menu without entries, which
    // contextMenuEvent() recognises by isEmpty().
    return new QMenu(this);
  }
  NodeContextMenu::Environment environment =
      hooks_.menuEnvironment ? hooks_.menuEnvironment() : NodeContextMenu::Environment{};
  // Set after the hook has run, so it overrides whatever layout the host supplied.
  environment.layout = NodeContextMenu::Layout::columns;
  NodeContextMenu::Owner owner;
  owner.target = box->path;
  owner.kind = box->node.kind();
  owner.allowsRescan = true;
  owner.onRequest = hooks_.onContextMenu;
  auto* menu = new NodeContextMenuView(NodeContextMenu(std::move(owner), std::move(environment)), this);
  menu->setObjectName(QStringLiteral("viewer.column-browser.menu"));
  return menu;
}

void ColumnBrowserView::contextMenuEvent(QContextMenuEvent* event) {
  // indexAt() and childAt() expect viewport coordinates, while the event's own position is
  // relative to this widget.
  QMenu* menu = makeContextMenu(columns_->viewport()->mapFromGlobal(event->globalPos()));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (menu->isEmpty()) {
    // A menu that is never shown is never closed, so delete-on-close would not free it.
    delete menu;
    return;
  }
  menu->popup(event->globalPos());
}

}  // namespace quorrel
