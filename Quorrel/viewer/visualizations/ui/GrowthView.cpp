/*
 * Shows what grew and what shrank since a starting scan, or a panel for the case where there is
 * nothing to list. refresh reads the model, requests a new comparison if its inputs changed while
 * the view is visible, and picks one of four pages. For the results page it goes on to
 * refreshResults, which filters the entries, fills both list models and restores the selection. A
 * user's selection runs the other way, from a list through state_ to the viewer, and
 * applyingSelection_ keeps one direction from setting off the other.
 */
#include "Quorrel/viewer/visualizations/ui/GrowthView.h"

#include <QFontDatabase>
#include <QAbstractListModel>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "Quorrel/layout/SemanticColorLegendContent.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

// One column's filtered entries, with what their drawing reads.
class GrowthListModel final : public QAbstractListModel {
 public:
  // What the delegate needs beyond the entry itself, the same for each row of a column. It is
  // replaced as a whole, so one paint does not mix old and new values.
  struct Look {
    QColor tint;
    std::uint64_t maximumMagnitude = 1;
    std::vector<std::string> selection;
    InvestigationPresentationState search;
    std::string parentPath;
    bool dark = false;
  };

  using QAbstractListModel::QAbstractListModel;

  // Unchanged entries are only repainted with the new look. A model reset would also drop the
  // list's selection and current row, so it is kept for entries that really differ.
  void set(std::vector<GrowthEntry> entries, Look look) {
    // Stored before any signal goes out, because the delegate reads it when the signal leads to a
    // repaint.
    look_ = std::move(look);
    if (entries == entries_) {
      // An empty column has no last row to name: its size less one would be -1.
      if (!entries_.empty()) {
        Q_EMIT dataChanged(index(0), index(static_cast<int>(entries_.size()) - 1));
      }
      return;
    }
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    // The list is flat: a row has no rows under it, and a non-zero answer here would turn it into
    // a tree.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size())) {
      return {};
    }
    const GrowthEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    if (role == Qt::ToolTipRole) {
      return aggregateText(GrowthViewState::rowTooltip(entry, look_.parentPath));
    }
    // The delegate draws the row itself, so this text serves assistive technology and the list's
    // type-to-find, which matches the display text. The name therefore comes first.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return aggregateText(displayedName(entry.name) + ", " + GrowthViewState::signedByteDelta(entry.delta));
    }
    return {};
  }

  // The index is not checked; callers pass the row of a valid index of this model.
  const GrowthEntry& entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
  const Look& look() const { return look_; }
  // Returns -1 for a path that is not in this column, which refreshResults takes as a reason to
  // clear the list's selection.
  int indexOf(const std::string& path) const {
    const auto found = std::ranges::find(entries_, path, &GrowthEntry::path);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
  }

 private:
  std::vector<GrowthEntry> entries_;
  Look look_;
};

namespace {

// An unchanged size gets the neutral secondary colour, so a total of zero reads as neither growth
// nor shrinkage.
QColor growthSignColor(std::int64_t delta, const QPalette& palette, bool dark) {
  if (delta > 0) {
    return ViewerWindowColors::orange(dark);
  }
  return delta < 0 ? ViewerWindowColors::green(dark) : ViewerWindowColors::secondaryForeground(palette);
}

QFont growthMonospaced(bool bold) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setBold(bold);
  return font;
}

// Draws one change: a bar as long as the change is large against the column's largest, the name
// with its "new" or "deleted" badge, the path below the shown folder and the signed size.
class GrowthRowDelegate final : public QStyledItemDelegate {
 public:
  explicit GrowthRowDelegate(GrowthListModel* rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The width is the viewport's, so the signed size at the row's right edge stays in view. It
    // relies on the delegate's parent being the list, as makeColumn sets it.
    return {aggregateRowWidth(parent()), 44};
  }

  // Works from back to front and from right to left: selection fill, magnitude bar and signed
  // size, then the name, badge and path in the room the size leaves. The painter is shared between
  // rows, so its state is saved here and restored at the end.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const GrowthEntry& entry = rows_->entry(index.row());
    const GrowthListModel::Look& look = rows_->look();
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The mark follows the viewer's selection held in the look, not the list's own selected state.
    // Several rows can be marked this way although the list selects one at a time.
    if (std::ranges::find(look.selection, entry.path) != look.selection.end()) {
      painter->fillRect(option.rect, aggregateAccent(palette, 0.18));
    }
    // Set after the selection fill, so a row dimmed by the search keeps its selection mark at full
    // strength.
    painter->setOpacity(GrowthViewState::rowOpacity(entry, look.search));
    const QRect area = option.rect.adjusted(6, 2, -6, -2);
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    // A second save confines the rounded clip to the bar; the restore after it drops the clip but
    // leaves the row's opacity in force.
    painter->save();
    painter->setClipPath(clip);
    QColor bar = look.tint;
    bar.setAlphaF(0.16F);
    const double fraction = GrowthViewState::barFraction(entry.delta, look.maximumMagnitude);
    // In a row 300 wide the area is 288, so a fraction of 0.25 draws 72 pixels. A fraction of
    // 0.002 would draw about half a pixel and is raised to 2, which keeps a tiny change visible.
    painter->fillRect(QRectF(area.left(), area.top(), std::max(fraction * area.width(), 2.0), area.height()), bar);
    painter->restore();

    const QRect content = area.adjusted(10, 0, -10, 0);
    const QString delta = aggregateText(GrowthViewState::signedByteDelta(entry.delta));
    const QFont deltaFont = growthMonospaced(true);
    // The size is measured first and drawn in full; the name and path are the parts that get
    // shortened.
    const int deltaWidth = QFontMetrics(deltaFont).horizontalAdvance(delta);
    painter->setFont(deltaFont);
    painter->setPen(growthSignColor(entry.delta, palette, look.dark));
    painter->drawText(QRect(content.right() - deltaWidth, content.top(), deltaWidth, content.height()),
                      Qt::AlignRight | Qt::AlignVCenter, delta);
    // In a row that starts at 0 and is 300 wide, content runs from 16 to 283. A size 60 wide
    // starts at 223, so the texts end at 213 and have 197 pixels between them and the left edge.
    const int textRight = content.right() - deltaWidth - 10;
    const int half = content.height() / 2;
    QFont nameFont = painter->font();
    nameFont.setWeight(QFont::Medium);
    QFont small = painter->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    int badgeWidth = 0;
    const std::optional<std::string> badge = GrowthViewState::badge(entry);
    if (badge) {
      // Adds 8 for the padding inside the capsule and 6 for the gap before it. A text 24 wide
      // reserves 38, and the capsule is drawn 32 wide.
      badgeWidth = QFontMetrics(small).horizontalAdvance(aggregateText(*badge)) + 8 + 6;
    }
    // The room can fall below zero in a narrow list, hence the floor of 0. Cutting the middle
    // keeps the start of the name and its extension.
    const QString name = QFontMetrics(nameFont).elidedText(aggregateText(displayedName(entry.name)), Qt::ElideMiddle,
                                                           std::max(0, textRight - content.left() - badgeWidth));
    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::Text));
    // The box is as wide as the shortened name, so the badge follows the name directly instead of
    // standing at the column's edge.
    const QRect nameBox(content.left(), content.top() + 2, QFontMetrics(nameFont).horizontalAdvance(name), half);
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (badge) {
      const QString text = aggregateText(*badge);
      const QRectF capsule(nameBox.right() + 6, nameBox.center().y() - 7, badgeWidth - 6, 14);
      QColor fill = entry.status == GrowthNode::Status::added ? look.tint
                                                             : ViewerWindowColors::secondaryForeground(palette);
      fill.setAlphaF(entry.status == GrowthNode::Status::added ? 0.2F : 0.15F);
      painter->setPen(Qt::NoPen);
      painter->setBrush(fill);
      painter->drawRoundedRect(capsule, 7, 7);
      painter->setFont(small);
      painter->setPen(palette.color(QPalette::Text));
      painter->drawText(capsule, Qt::AlignCenter, text);
    }
    painter->setFont(small);
    painter->setPen(ViewerWindowColors::secondaryForeground(palette));
    // The path is given relative to the shown folder and fills the lower half of the row, up to
    // the same right limit as the name but without room for a badge.
    const QString relative = aggregateText(relativeDisplayPath(entry.path, look.parentPath));
    painter->drawText(QRect(content.left(), content.top() + half, std::max(0, textRight - content.left()), half - 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(relative, Qt::ElideMiddle, std::max(0, textRight - content.left())));
    painter->restore();
  }

 private:
  GrowthListModel* rows_;
};

QLabel* growthHeadline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QLabel* growthSymbol(std::string_view symbol, int side, const QPalette& palette, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, ViewerWindowColors::secondaryForeground(palette)).pixmap(side, side));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The medium date ("Dec 29, 2026") and the short time of the starting scan.
QString growthDateText(Timestamp date) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
  return aggregateText(SemanticColorLegendContent::mediumDateText(date)) + QStringLiteral(", ") +
         QLocale().toString(local.time(), QLocale::ShortFormat);
}

}  // namespace

// state_ and seenSelection_ start from the same selection, so the first refresh reports no change
// to state_. actions_ is given the address of hooks_ rather than a copy, so hooks set later take
// effect at the next call.
GrowthView::GrowthView(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      environment_(std::move(environment)),
      actions_(model_, &hooks_),
      state_(*model_->navigation().selectedNodePath),
      seenSelection_(*model_->navigation().selectedNodePath) {
  setObjectName(QStringLiteral("viewer.growth"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeBanner());
  // Created before the pages, since the functions that make them use it as their parent.
  pages_ = new QStackedWidget(this);
  choose_ = makeChoosePanel();
  unavailable_ = makeUnavailablePanel();
  comparing_ = aggregateProgressPanel(QStringLiteral("Comparing with the starting scan…"), pages_);
  results_ = makeResults();
  for (QWidget* page : {choose_, unavailable_, comparing_, results_}) {
    pages_->addWidget(page);
  }
  column->addWidget(pages_, 1);
  observers_.push_back(aggregateObserve(environment_, settings_notifications::safeModeChanged, [this] { refresh(); }));
  // Only this window's request, and only while on show.
  observers_.push_back(environment_.notifications.addObserver(
      "ca.norrick.Quorrel.focusVisualization", environment_.mainQueue, [this](const Notification& notification) {
        if (notification.object == model_->viewerInstanceID().text() && isVisible()) {
          growersColumn_.list->setFocus();
        }
      }));
}

GrowthView::~GrowthView() = default;

QWidget* GrowthView::makeBanner() {
  banner_ = new QWidget(this);
  banner_->setObjectName(QStringLiteral("viewer.growth.banner"));
  // A child widget does not fill its own background by default, and the tint set below would stay
  // invisible.
  banner_->setAutoFillBackground(true);
  QPalette tinted = banner_->palette();
  QColor red = ViewerWindowColors::red(ViewerWindowColors::isDark(tinted));
  QColor fill = tinted.color(QPalette::Window);
  // Mixes 7 percent red into the window colour and stays opaque: a channel at 1.0 in the window
  // and 0 in the red comes out at 0.93. Starting from the window colour lets the tint suit light
  // and dark palettes.
  fill = QColor::fromRgbF(fill.redF() * 0.93F + red.redF() * 0.07F, fill.greenF() * 0.93F + red.greenF() * 0.07F,
                          fill.blueF() * 0.93F + red.blueF() * 0.07F);
  tinted.setColor(QPalette::Window, fill);
  banner_->setPalette(tinted);
  auto* outer = new QVBoxLayout(banner_);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(12, 9, 12, 9);
  row->setSpacing(10);
  auto* icon = new QLabel(banner_);
  icon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", red).pixmap(16, 16));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  bannerTitle_ = new QLabel(banner_);
  QFont bold = bannerTitle_->font();
  bold.setBold(true);
  bannerTitle_->setFont(bold);
  bannerExplanation_ = aggregateCaption({}, banner_);
  bannerExplanation_->setWordWrap(true);
  texts->addWidget(bannerTitle_);
  texts->addWidget(bannerExplanation_);
  row->addLayout(texts, 1);
  auto* retry = new QPushButton(QStringLiteral("Try Again"), banner_);
  retry->setToolTip(QStringLiteral("Try Again — retry saving or loading the starting scan"));
  retry->setAccessibleDescription(QStringLiteral("Retry saving or loading the starting scan."));
  // The folder is read when the button is clicked, so a retry concerns the folder shown then and
  // not the one shown when the banner was made.
  connect(retry, &QPushButton::clicked, this, [this] { model_->growthBaseline().retryGrowthBaselineOperation(*model_->navigation().treemapZoomedPath); });
  row->addWidget(retry, 0, Qt::AlignTop);
  auto* dismiss = new QToolButton(banner_);
  dismiss->setAutoRaise(true);
  dismiss->setIcon(SymbolIcons::icon("xmark"));
  dismiss->setToolTip(QStringLiteral("Dismiss Growth error"));
  dismiss->setAccessibleName(QStringLiteral("Dismiss Growth error"));
  // This only tells the model; the banner itself disappears when a later refresh reads the
  // dismissed flag.
  connect(dismiss, &QToolButton::clicked, this, [this] { model_->growthBaseline().dismissBaselineFailure(); });
  row->addWidget(dismiss, 0, Qt::AlignTop);
  outer->addLayout(row);
  outer->addWidget(aggregateDivider(banner_));
  banner_->hide();
  return banner_;
}

QWidget* GrowthView::makeChoosePanel() {
  auto* panel = new QWidget(pages_);
  auto* column = new QVBoxLayout(panel);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(growthSymbol("chart.line.uptrend.xyaxis", 34, palette(), panel));
  column->addWidget(growthHeadline(QStringLiteral("Choose a starting scan"), panel));
  auto* steps = aggregateCaption(QStringLiteral("1. Save a completed scan as your starting scan.\n2. Choose File → "
                                                "Re-scan Now to see what grew or shrank at this location."),
                                 panel);
  steps->setObjectName(QStringLiteral("viewer.growth.steps"));
  steps->setAlignment(Qt::AlignCenter);
  steps->setWordWrap(true);
  steps->setMaximumWidth(380);
  // Centred between stretches, not by an alignment: an aligned label gets its own narrow width but
  // the height wrapped at the column's, which cuts its lines.
  auto* stepsRow = new QHBoxLayout;
  stepsRow->addStretch(1);
  // The stretches share the width 1 to 10 to 1, with the label capped at 380. In about 600 pixels
  // the label reaches its cap and the rest is split between the sides; in about 240 it gets some
  // 200.
  stepsRow->addWidget(steps, 10);
  stepsRow->addStretch(1);
  column->addLayout(stepsRow);
  // Made without a label: refreshButtons gives this button and the header's their text, tooltip
  // and enabled state from one gate.
  panelButton_ = new QPushButton(panel);
  panelButton_->setObjectName(QStringLiteral("viewer.growth.use-this-scan"));
  panelButton_->setDefault(true);
  panelButton_->setAutoDefault(true);
  panelButton_->setAccessibleDescription(
      QStringLiteral("Saves this completed scan as the starting scan for future Growth comparisons."));
  connect(panelButton_, &QPushButton::clicked, this, [this] { model_->growthBaseline().saveStartingScan(); });
  column->addWidget(panelButton_, 0, Qt::AlignHCenter);
  auto* promise = aggregateCaption(QStringLiteral("Quorrel saves comparison data, without changing your files."), panel);
  promise->setAlignment(Qt::AlignCenter);
  column->addWidget(promise);
  panelGate_ = aggregateCaption({}, panel);
  panelGate_->setAlignment(Qt::AlignCenter);
  panelGate_->setWordWrap(true);
  column->addWidget(panelGate_);
  column->addStretch(1);
  return panel;
}

// The button makes the same call as the banner's. Dismissing the banner does not change which page
// is chosen, so a retry remains within reach here.
QWidget* GrowthView::makeUnavailablePanel() {
  auto* panel = new QWidget(pages_);
  auto* column = new QVBoxLayout(panel);
  column->setSpacing(10);
  column->addStretch(1);
  column->addWidget(growthSymbol("exclamationmark.arrow.triangle.2.circlepath", 28, palette(), panel));
  column->addWidget(growthHeadline(QStringLiteral("Comparison unavailable"), panel));
  auto* text = aggregateCaption(
      QStringLiteral("Quorrel could not load the starting scan. Try again to compare changes."), panel);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  auto* retry = new QPushButton(QStringLiteral("Try Again"), panel);
  retry->setToolTip(QStringLiteral("Try loading the starting scan again."));
  retry->setAccessibleDescription(QStringLiteral("Loads the starting scan again for this comparison."));
  connect(retry, &QPushButton::clicked, this, [this] { model_->growthBaseline().retryGrowthBaselineOperation(*model_->navigation().treemapZoomedPath); });
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return panel;
}

QWidget* GrowthView::makeResults() {
  auto* panel = new QWidget(pages_);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QVBoxLayout();
  header->setContentsMargins(12, 8, 12, 8);
  header->setSpacing(6);
  auto* row = new QHBoxLayout();
  row->setSpacing(10);
  row->addWidget(growthSymbol("flag.checkered", 16, palette(), panel));
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  dateLabel_ = new QLabel(panel);
  auto* allocated = aggregateCaption(QStringLiteral("Allocated size change"), panel);
  allocated->setToolTip(aggregateText(GrowthViewState::allocatedHelpText));
  texts->addWidget(dateLabel_);
  texts->addWidget(allocated);
  row->addLayout(texts);
  totalLabel_ = new QLabel(panel);
  totalLabel_->setObjectName(QStringLiteral("viewer.growth.total"));
  totalLabel_->setFont(growthMonospaced(true));
  row->addWidget(totalLabel_);
  row->addStretch(1);
  headerButton_ = new QPushButton(panel);
  headerButton_->setAccessibleDescription(
      QStringLiteral("Replaces the starting scan with this completed scan. Future comparisons will start here."));
  // Saving goes through the same model call as on the first panel; only the wording tells the user
  // that a starting scan is being replaced.
  connect(headerButton_, &QPushButton::clicked, this, [this] { model_->growthBaseline().saveStartingScan(); });
  row->addWidget(headerButton_);
  header->addLayout(row);
  headerGate_ = aggregateCaption({}, panel);
  headerGate_->setWordWrap(true);
  header->addWidget(headerGate_);
  column->addLayout(header);
  column->addWidget(aggregateDivider(panel));

  note_ = aggregateSelectionNote(aggregateText(GrowthViewState::selectionNoteText), panel);
  column->addWidget(note_);

  // A stack inside the results page, so the date, total and save button stay in place when the
  // lists give way to a message.
  resultPages_ = new QStackedWidget(panel);
  columns_ = new QWidget(resultPages_);
  auto* sideBySide = new QHBoxLayout(columns_);
  sideBySide->setContentsMargins(0, 0, 0, 0);
  sideBySide->setSpacing(0);
  sideBySide->addWidget(makeColumn(GrowthViewState::Column::growers, QStringLiteral("Top Growers")), 1);
  sideBySide->addWidget(aggregateDivider(columns_, true));
  sideBySide->addWidget(makeColumn(GrowthViewState::Column::shrinkers, QStringLiteral("Top Shrinkers")), 1);
  // The text is left empty because it depends on whether a search is active, which refreshResults
  // knows.
  noEntries_ = aggregateCaption({}, resultPages_);
  noEntries_->setAlignment(Qt::AlignCenter);
  resultPages_->addWidget(columns_);
  resultPages_->addWidget(noEntries_);
  column->addWidget(resultPages_, 1);
  return panel;
}

// Builds one list with its model, delegate and signals. The handlers capture which column they
// serve and look up its widgets and entries when they run, so they work on the entries of that
// moment.
QWidget* GrowthView::makeColumn(GrowthViewState::Column which, const QString& title) {
  ColumnWidgets& parts = widgets(which);
  auto* panel = new QWidget(columns_);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* heading = aggregateCaption(title, panel);
  QFont font = heading->font();
  font.setBold(true);
  heading->setFont(font);
  heading->setContentsMargins(12, 6, 12, 6);
  column->addWidget(heading);
  parts.pages = new QStackedWidget(panel);
  parts.list = aggregateListView(which == GrowthViewState::Column::growers ? QStringLiteral("viewer.growth.growers")
                                                                         : QStringLiteral("viewer.growth.shrinkers"),
                                 parts.pages);
  aggregateFitRowsToWidth(parts.list);
  parts.rows = new GrowthListModel(parts.list);
  // Must come before the connection to the selection model below: setModel gives the list a new
  // selection model, and a connection to an earlier one would hear nothing.
  parts.list->setModel(parts.rows);
  // setItemDelegate takes no ownership, so the list is also the parent; the delegate needs that
  // parent to find its row width.
  parts.list->setItemDelegate(new GrowthRowDelegate(parts.rows, parts.list));
  parts.list->installEventFilter(this);
  connect(parts.list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this, which] { listSelectionChanged(which); });
  connect(parts.list, &QListView::doubleClicked, this, [this, which](const QModelIndex& index) {
    // The row's path is looked up again among the column's entries, and a null answer means a
    // double click opens nothing.
    if (const GrowthEntry* entry = GrowthViewState::actionable(widgets(which).rows->entry(index.row()).path, entries(which))) {
      actions_.tap(entry->path);
    }
  });
  connect(parts.list, &QWidget::customContextMenuRequested, this, [this, which](QPoint at) {
    const QModelIndex index = widgets(which).list->indexAt(at);
    // A click below the last row hits no item and opens no menu.
    if (!index.isValid()) {
      return;
    }
    if (const GrowthEntry* entry = GrowthViewState::actionable(widgets(which).rows->entry(index.row()).path, entries(which))) {
      // The signal's position is in viewport coordinates for a scrolling view, so it is mapped
      // from the viewport and not from the list.
      actions_.showContextMenu(entry->path, widgets(which).list->viewport()->mapToGlobal(at), this);
    }
  });
  parts.none = aggregateCaption(QStringLiteral("None"), parts.pages);
  parts.none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  parts.none->setContentsMargins(12, 0, 12, 0);
  parts.pages->addWidget(parts.list);
  parts.pages->addWidget(parts.none);
  column->addWidget(parts.pages, 1);
  return panel;
}

GrowthView::ColumnWidgets& GrowthView::widgets(GrowthViewState::Column column) {
  return column == GrowthViewState::Column::growers ? growersColumn_ : shrinkersColumn_;
}

QListView* GrowthView::list(GrowthViewState::Column column) const {
  return column == GrowthViewState::Column::growers ? growersColumn_.list : shrinkersColumn_.list;
}

const std::vector<GrowthEntry>& GrowthView::entries(GrowthViewState::Column column) const {
  return column == GrowthViewState::Column::growers ? growers_ : shrinkers_;
}

// The folder, the index version and the starting scan's date together identify a comparison. A
// change in any of them makes refresh ask for a new one, so a further input has to be added here.
GrowthView::ComparisonInputs GrowthView::comparisonInputs() const {
  return {*model_->navigation().treemapZoomedPath, *model_->snapshotIndexVersion, *model_->growthBaseline().baselineDate};
}

void GrowthView::request() { model_->growthComparison().requestGrowthAggregation(*model_->navigation().treemapZoomedPath); }

// Asks on each show, because refresh makes no request while the view is hidden and changes may
// have passed meanwhile. The baseline is refreshed first, as its date is one of the inputs, and
// seenComparison_ is recorded before refresh so that unchanged inputs are not requested twice.
void GrowthView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->growthBaseline().refreshBaselineInfo();
  seenComparison_ = comparisonInputs();
  request();
  refresh();
}

// Gathers the conditions for saving a starting scan into one value, so label, tooltip, caption and
// enabled state are judged on the same facts. The initialisers go by position and must keep the
// order of Gate's fields. A safe mode setting that was never stored counts as off.
GrowthViewState::Gate GrowthView::gate() const {
  return {model_->growthBaseline().canSaveStartingScan(), model_->isReadOnlyModeOn(),
          environment_.settings->boolValue(settings::safeModeEnabled.key).value_or(false),
          PreferenceSession::isRecoverySession(), *model_->scanState, *model_->growthBaseline().baselineWriteInProgress};
}

// Can be called at any time and as often as needed: the request and the selection report each run
// only when their values differ from those last seen, while the widgets are simply set again.
void GrowthView::refresh() {
  if (isVisible() && seenComparison_ != comparisonInputs()) {
    seenComparison_ = comparisonInputs();
    request();
  }
  // state_ hears of the viewer's selection only when it changes, so a refresh for another reason,
  // such as a safe mode change, does not disturb what the list has selected.
  if (*model_->navigation().selectedNodePath != seenSelection_) {
    seenSelection_ = *model_->navigation().selectedNodePath;
    state_.viewerSelectionChanged(seenSelection_);
  }
  const std::optional<ViewerGrowthBaseline::BaselineFailure> failure = *model_->growthBaseline().baselineFailure;
  // Dismissing hides the banner but not the failure, which still takes part in choosing the page
  // below.
  banner_->setVisible(failure.has_value() && !*model_->growthBaseline().baselineFailureDismissed);
  if (failure) {
    const auto text = GrowthViewState::failureText(*failure);
    bannerTitle_->setText(aggregateText(text.title));
    bannerExplanation_->setText(aggregateText(text.explanation));
  }
  content_ = GrowthViewState::mainContent(model_->growthBaseline().baselineDate->has_value(), model_->growthComparison().growthTab->has_value(), failure);
  switch (content_) {
    case GrowthViewState::MainContent::chooseStartingScan: pages_->setCurrentWidget(choose_); break;
    case GrowthViewState::MainContent::comparisonUnavailable: pages_->setCurrentWidget(unavailable_); break;
    case GrowthViewState::MainContent::comparing: pages_->setCurrentWidget(comparing_); break;
    case GrowthViewState::MainContent::results: pages_->setCurrentWidget(results_); break;
  }
  refreshButtons();
  // The lists need a comparison to read, so they are left alone on the other three pages.
  if (content_ == GrowthViewState::MainContent::results) {
    refreshResults();
  }
}

void GrowthView::refreshButtons() {
  const GrowthViewState::Gate now = gate();
  const std::optional<std::string> caption = GrowthViewState::gateCaption(now);
  // Both buttons are kept up to date although at most one page shows, so switching pages reveals
  // no old label. Their tooltips differ: the header's button passes true, as it replaces an
  // existing starting scan.
  for (QPushButton* button : {panelButton_, headerButton_}) {
    button->setText(aggregateText(GrowthViewState::buttonLabel(now)));
    button->setEnabled(!GrowthViewState::buttonDisabled(now));
    button->setToolTip(aggregateText(GrowthViewState::buttonHelp(now, button == headerButton_)));
  }
  for (QLabel* label : {panelGate_, headerGate_}) {
    label->setText(caption ? aggregateText(*caption) : QString());
    // Hidden rather than left empty, so that the label takes no room in the layout when nothing
    // holds saving back.
    label->setVisible(caption.has_value());
  }
}

void GrowthView::refreshResults() {
  // The inner value is dereferenced without a check, so call this only while growthTab holds a
  // comparison; refresh does so for the results page alone.
  const GrowthTabModel& tab = **model_->growthComparison().growthTab;
  const InvestigationPresentationState search = actions_.investigation();
  const bool dark = ViewerWindowColors::isDark(palette());
  dateLabel_->setText(QStringLiteral("Starting scan: ") + growthDateText(tab.baselineDate));
  totalLabel_->setText(aggregateText(GrowthViewState::signedByteDelta(tab.totalDelta)));
  QPalette totalPalette = totalLabel_->palette();
  totalPalette.setColor(QPalette::WindowText, growthSignColor(tab.totalDelta, palette(), dark));
  totalLabel_->setPalette(totalPalette);
  growers_ = GrowthViewState::filteredEntries(tab.growers, search);
  shrinkers_ = GrowthViewState::filteredEntries(tab.shrinkers, search);
  // Set before the early return below, so the note is right for the empty page as well.
  note_->setVisible(GrowthViewState::showsSelectionNote(*model_->navigation().selectedNodePath, growers_, shrinkers_));
  // The message replaces the lists only if both columns are empty. With one empty column the lists
  // stay, and that column shows its own "None".
  if (growers_.empty() && shrinkers_.empty()) {
    noEntries_->setText(aggregateText(GrowthViewState::noEntriesText(search.isActive)));
    resultPages_->setCurrentWidget(noEntries_);
    return;
  }
  resultPages_->setCurrentWidget(columns_);
  std::vector<std::string> selection(model_->navigation().itemSelection->paths.begin(), model_->navigation().itemSelection->paths.end());
  // A selection of several items wins; the single selected path stands in only when that set is
  // empty.
  if (selection.empty() && model_->navigation().selectedNodePath->has_value()) {
    selection.push_back(**model_->navigation().selectedNodePath);
  }
  // select and clearSelection emit selectionChanged at once, which lands in listSelectionChanged.
  // Without this flag a refresh would be reported to the viewer as the user's own choice. It has
  // to be cleared again after the loop, or later choices would be ignored.
  applyingSelection_ = true;
  for (const auto which : {GrowthViewState::Column::growers, GrowthViewState::Column::shrinkers}) {
    ColumnWidgets& parts = widgets(which);
    const std::vector<GrowthEntry>& shown = entries(which);
    const QColor tint = which == GrowthViewState::Column::growers ? ViewerWindowColors::orange(dark)
                                                                  : ViewerWindowColors::green(dark);
    // The rows are set before the selection is looked up, because a reset drops the selection and
    // changes the row numbers. The largest magnitude is taken from the filtered entries, so a
    // search that hides the biggest change makes the remaining bars longer.
    parts.rows->set(shown, {tint, GrowthViewState::maximumMagnitude(shown), selection, search,
                            *model_->navigation().treemapZoomedPath, dark});
    parts.pages->setCurrentWidget(shown.empty() ? static_cast<QWidget*>(parts.none) : parts.list);
    // This is the list's own selection, which the keyboard works from and which state_ tracks; the
    // painted marks come from `selection` above. A column that does not hold the path is cleared.
    const int selected = state_.selectedPath() ? parts.rows->indexOf(*state_.selectedPath()) : -1;
    if (selected >= 0) {
      parts.list->selectionModel()->select(parts.rows->index(selected), QItemSelectionModel::ClearAndSelect);
    } else {
      parts.list->selectionModel()->clearSelection();
    }
    parts.list->viewport()->update();
  }
  applyingSelection_ = false;
}

void GrowthView::listSelectionChanged(GrowthViewState::Column column) {
  if (applyingSelection_) {
    return;
  }
  const ColumnWidgets& parts = widgets(column);
  const QModelIndexList chosen = parts.list->selectionModel()->selectedIndexes();
  // An empty selection becomes no path, which the viewer takes as clearing its selection if state_
  // decides to report it.
  const std::optional<std::string> path =
      chosen.isEmpty() ? std::nullopt : std::optional(parts.rows->entry(chosen.front().row()).path);
  const GrowthViewState::SelectionReport report = state_.listSelectionChanged(column, path, entries(column));
  // state_ judges whether the change concerns the viewer, so a list losing its selection does not
  // have to clear the viewer's.
  if (report.reports) {
    actions_.selectionChange(report.path);
  }
}

bool GrowthView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The filter is installed on the two lists alone, so a watched object that is not the
      // growers' list is the shrinkers'.
      const auto column = watched == growersColumn_.list ? GrowthViewState::Column::growers
                                                         : GrowthViewState::Column::shrinkers;
      const GrowthViewState::OpenOutcome open = state_.returnKey(entries(column));
      if (open.path) {
        actions_.tap(*open.path);
      }
      // Separate from opening: Return may be used up without a path to open. A key that is not
      // handled goes on to the list, which keeps its arrow keys working.
      if (open.handled) {
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel
