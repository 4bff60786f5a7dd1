/*
 * Supplies the event handling and small widgets that the aggregate views are built from.
 * AggregateViewActions turns a tap, a selection move or a context click into calls on the viewer's
 * model, and asks the optional hooks for the search state and menu environment at each call. The
 * free functions return widgets owned by the parent they are given. Row width takes two parts that
 * belong together: aggregateFitRowsToWidth triggers a new layout when the width changes, and
 * aggregateRowWidth gives the delegate the width to answer.
 */
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"

#include <QFrame>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/render/LayoutRaster.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerItemRescanActions.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {

void AggregateViewActions::tap(const std::string& path) const {
  model_->navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
}

void AggregateViewActions::selectionChange(const std::optional<std::string>& path) const {
  if (path) {
    model_->navigation().revealInFileBrowser(*path, ViewerViewModel::SelectionHistoryPolicy::transient);
  } else {
    model_->navigation().setSelectedNodePath(std::nullopt);
  }
}

void AggregateViewActions::showContextMenu(const std::string& path, QPoint globalPosition, QWidget* parent) const {
  const std::optional<IndexNodeView> node = model_->node(path);
  // Weak, so the menu's callbacks do not keep the model alive; a request that arrives after the
  // model is gone does nothing.
  const std::weak_ptr<ViewerViewModel> viewer = model_;
  NodeContextMenu::Owner owner{.target = path,
                               .kind = node.has_value() ? std::optional(node->kind()) : std::nullopt,
                               .allowsRescan = true,
                               .representsAIModelStorage = false,
                               .onRequest =
                                   [viewer](ActionRequest request) {
                                     if (const auto live = viewer.lock()) {
                                       live->fileActions().requestAction(std::move(request));
                                     }
                                   },
                               .onZoomToDirectory = {}};
  // Both the hooks pointer and the function in it may be empty, and either case falls back to the
  // environment built here.
  NodeContextMenu::Environment environment =
      hooks_ != nullptr && hooks_->menuEnvironment
          ? hooks_->menuEnvironment()
          : NodeContextMenu::Environment::current(
                DistributionCapabilities::current().includesFinderCompression,
                itemRescanActionsForViewer(viewer), {});
  NodeContextMenuView menu(NodeContextMenu(std::move(owner), std::move(environment)), parent);
  menu.exec(globalPosition);
}

InvestigationPresentationState AggregateViewActions::investigation() const {
  return hooks_ != nullptr && hooks_->investigation ? hooks_->investigation() : InvestigationPresentationState{};
}

// The length is passed along because a string_view need not end in a null character.
QString aggregateText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor aggregateCategoryColor(FileKindCategory category, ColorTheme theme, double alpha) {
  return LayoutRaster::srgb(FileKindPalette::oklch(category, theme), alpha);
}

// Replaces the highlight colour's own alpha rather than multiplying it.
QColor aggregateAccent(const QPalette& palette, double alpha) {
  QColor accent = palette.color(QPalette::Highlight);
  accent.setAlphaF(static_cast<float>(alpha));
  return accent;
}

QLabel* aggregateCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps markup characters in a caption as written; by default a label may read them
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  // Scales the label's inherited size, so 10 points become 8.5 and captions follow the application
  // font.
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(palette));
  label->setPalette(palette);
  return label;
}

QWidget* aggregateDivider(QWidget* parent, bool vertical) {
  auto* line = new QFrame(parent);
  line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  // A plain frame draws its line in the foreground role, so this sets the divider's colour.
  line->setForegroundRole(QPalette::Mid);
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}

QWidget* aggregateSelectionNote(const QString& text, QWidget* parent) {
  auto* note = new QWidget(parent);
  auto* column = new QVBoxLayout(note);
  // The outer column has no margins so that the divider spans the full width, while the row inside
  // keeps its own insets.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(12, 7, 12, 7);
  auto* icon = new QLabel(note);
  icon->setPixmap(SymbolIcons::tinted("line.3.horizontal.decrease.circle", ViewerWindowColors::secondaryForeground(note->palette()))
                      .pixmap(14, 14));
  row->addWidget(icon);
  // Wrapped: the File Kinds panel beside a view is too narrow for the note on one line.
  QLabel* caption = aggregateCaption(text, note);
  caption->setWordWrap(true);
  row->addWidget(caption, 1);
  column->addLayout(row);
  column->addWidget(aggregateDivider(note));
  // The owner decides when the note applies and shows it then.
  note->hide();
  return note;
}

QListView* aggregateListView(const QString& objectName, QWidget* parent) {
  auto* list = new QListView(parent);
  list->setObjectName(objectName);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // The list measures one row and uses that size for the rest, so a delegate must answer the same
  // size for each row.
  list->setUniformItemSizes(true);
  list->setFrameShape(QFrame::NoFrame);
  // The list emits customContextMenuRequested instead of showing a menu, so the owner has to
  // connect that signal.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  return list;
}

namespace {

// Lays the list's rows out again whenever its viewport's width changes: the list itself does so
// only when its height changes.
class AggregateRowWidthFollower final : public QObject {
 public:
  // Parented to the list, which deletes it; this is why aggregateFitRowsToWidth can create one and
  // keep no pointer.
  explicit AggregateRowWidthFollower(QListView* list) : QObject(list), list_(list) {
    // The viewport is watched rather than the list, because a vertical scroll bar narrows the
    // viewport while the list keeps its size.
    list->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      // Going from 300 by 400 to 300 by 500 needs nothing here; going from 300 to 285 wide lays
      // the rows out again.
      if (resize->size().width() != resize->oldSize().width()) {
        list_->doItemsLayout();
      }
    }
    // The event is only observed: the base filter returns false, so the viewport still gets its
    // resize.
    return QObject::eventFilter(watched, event);
  }

 private:
  QListView* list_;
};

}  // namespace

void aggregateFitRowsToWidth(QListView* list) {
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  new AggregateRowWidthFollower(list);
}

// Works only for a delegate created with the list as its parent; any other parent, or null, gives
// a width of 0.
int aggregateRowWidth(const QObject* delegateParent) {
  const auto* list = qobject_cast<const QListView*>(delegateParent);
  return list != nullptr ? list->viewport()->width() : 0;
}

NotificationObserverToken aggregateObserve(const AggregateViewEnvironment& environment, std::string_view name,
                                           std::function<void()> handler) {
  // The handler is not given the notification. A caller that must look at its object registers
  // with the notification centre directly, as GrowthView does for focus requests.
  return environment.notifications.addObserver(std::string(name), environment.mainQueue,
                                               [handler = std::move(handler)](const Notification&) { handler(); });
}

// Equal stretches above and below keep the three labels centred vertically. They stay blank until
// setContent is called.
AggregateEmptyPanel::AggregateEmptyPanel(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  title_ = new QLabel(this);
  title_->setAlignment(Qt::AlignCenter);
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title_->setFont(bold);
  description_ = aggregateCaption({}, this);
  description_->setAlignment(Qt::AlignCenter);
  description_->setWordWrap(true);
  column->addWidget(icon_);
  column->addWidget(title_);
  column->addWidget(description_);
  column->addStretch(1);
}

void AggregateEmptyPanel::setContent(const std::string& title, const std::string& symbol,
                                     const std::string& description) {
  // The symbol is tinted with the palette of this moment and stored as a pixmap, so a new tint
  // needs another call.
  icon_->setPixmap(SymbolIcons::tinted(symbol, ViewerWindowColors::secondaryForeground(palette())).pixmap(36, 36));
  title_->setText(aggregateText(title));
  description_->setText(aggregateText(description));
}

QWidget* aggregateProgressPanel(const QString& text, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* column = new QVBoxLayout(panel);
  column->addStretch(1);
  auto* spinner = new ActivitySpinner(20, panel);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  // Without a text the spinner stands alone, and no empty label shifts it off centre.
  if (!text.isEmpty()) {
    auto* label = aggregateCaption(text, panel);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
  }
  column->addStretch(1);
  return panel;
}

}  // namespace quorrel
