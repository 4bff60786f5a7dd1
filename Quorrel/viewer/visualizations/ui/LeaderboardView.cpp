/*
 * Lists the largest files of the zoomed folder as ranked rows, in a compact table or a two-line
 * bar design. refresh() is the centre: it requests rows when the folder or index version changed,
 * filters what the model has published by the current search, hands rows and look to the list
 * model, then mirrors the viewer's selection and picks the page to show. The delegate paints
 * straight from the list model's rows and look. User selections travel the other way through
 * listSelectionChanged() to actions_, and applyingSelection_ keeps the two directions from feeding
 * each other.
 */
#include "Quorrel/viewer/visualizations/ui/LeaderboardView.h"

#include <QFontDatabase>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "Quorrel/layout/SemanticColorLegendContent.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

// The filtered rows, with what their drawing reads.
class LeaderboardListModel final : public QAbstractListModel {
 public:
  // What drawing needs besides the rows, replaced as a whole by set(). `now` is one fixed instant,
  // so the ages in all rows are measured from the same moment and move on only with the next
  // set().
  struct Look {
    LeaderboardRowDesign design = LeaderboardRowDesign::table;
    ColorTheme theme = ColorTheme::casino;
    std::vector<std::string> selection;  // the viewer's effective selection
    InvestigationPresentationState search;
    Timestamp now;
  };

  using QAbstractListModel::QAbstractListModel;

  // Resets the model only when the rows differ. With equal rows a reset would needlessly throw
  // away the view's selection and current item, so the rows are just announced as changed and get
  // repainted with the new look. An empty list announces nothing, as it has no first or last
  // index.
  void set(std::vector<LeaderboardRowModel> rows, Look look) {
    const bool sameRows = rows == rows_;
    look_ = std::move(look);
    if (sameRows) {
      if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
      }
      return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }
  // Gives the text for accessibility and tooltips; the visible row is painted by the delegate from
  // row() and look(). An index past the end, and any other role, yields an empty value.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
      return {};
    }
    const LeaderboardRowModel& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      return aggregateText("#" + std::to_string(row.rank) + " " + displayedName(row.name) + ", " + formatFileByteCount(row.sizeBytes));
    }
    if (role == Qt::ToolTipRole) {
      return aggregateText(displayedName(row.path));
    }
    return {};
  }

  // Does no range check: the index must come from this model and be below rows().size().
  const LeaderboardRowModel& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  const std::vector<LeaderboardRowModel>& rows() const { return rows_; }
  const Look& look() const { return look_; }
  // Takes the first row as the largest, so rows must arrive in descending order of size. As these
  // are the filtered rows, bars scale to what is shown: if a search leaves 40 MB and 10 MB, the 40
  // MB row sets the full length.
  std::int64_t maximumBytes() const { return rows_.empty() ? 0 : rows_.front().sizeBytes; }
  // Searches linearly and returns -1 when the path is not listed, for example because the search
  // filtered it out.
  int indexOf(const std::string& path) const {
    const auto found = std::ranges::find(rows_, path, &LeaderboardRowModel::path);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
  }

 private:
  std::vector<LeaderboardRowModel> rows_;
  Look look_;
};

namespace {

constexpr int leaderboardTableHeight = 32;
constexpr int leaderboardBarsHeight = 54;

QFont leaderboardScaled(QFont font, double factor, bool bold = false) {
  font.setPointSizeF(font.pointSizeF() * factor);
  font.setBold(bold);
  return font;
}

// Draws one row in the design of the list's look: rank, kind badge, name, folder, size and age;
// in the bar design over a bar as long as the file is large against the largest row.
class LeaderboardRowDelegate final : public QStyledItemDelegate {
 public:
  explicit LeaderboardRowDelegate(LeaderboardListModel* rows, QObject* parent)
      : QStyledItemDelegate(parent), rows_(rows) {}

  // The parent must be the list view, since the row width is derived from it. The height follows
  // the design in the current look, not the index.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {aggregateRowWidth(parent()),
            rows_->look().design == LeaderboardRowDesign::bars ? leaderboardBarsHeight : leaderboardTableHeight};
  }

  // The view shares one painter between rows, so opacity, font and pen are saved and restored
  // here; otherwise a dimmed row would dim those after it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const LeaderboardRowModel& row = rows_->row(index.row());
    const LeaderboardListModel::Look& look = rows_->look();
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Drawn before the opacity is set, so the selection highlight keeps its strength on a row that
    // the search dims. The look's selection can hold several paths, while the list itself selects
    // at most the one that refresh() picks.
    if (std::ranges::find(look.selection, row.path) != look.selection.end()) {
      painter->fillRect(option.rect, aggregateAccent(palette, 0.18));
    }
    painter->setOpacity(LeaderboardViewState::rowOpacity(row, look.search));
    const QRect inner = option.rect.adjusted(12, 0, -12, 0);
    const FileKindCategory category = LeaderboardViewState::category(row);
    if (look.design == LeaderboardRowDesign::bars) {
      paintBars(*painter, inner.adjusted(0, 4, 0, -4), row, category, look, palette);
    } else {
      paintTable(*painter, inner, row, category, look, palette);
    }
    painter->restore();
  }

 private:
  // Right-aligns the rank in a 44-pixel column so that the digits line up, and returns where the
  // next item starts: left + 54, the 10 being the gap. It leaves the painter's font changed to the
  // small fixed one.
  static int paintRank(QPainter& painter, QRect area, const LeaderboardRowModel& row, const QPalette& palette) {
    QFont font = leaderboardScaled(QFontDatabase::systemFont(QFontDatabase::FixedFont), 0.85);
    painter.setFont(font);
    painter.setPen(ViewerWindowColors::secondaryForeground(palette));
    painter.drawText(QRect(area.left(), area.top(), 44, area.height()), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("#") + QString::number(row.rank));
    return area.left() + 44 + 10;
  }

  // The kind's colour, darkened or lightened until it reads on the list in this palette.
  static QColor kindColor(FileKindCategory category, ColorTheme theme, const QPalette& palette, double ratio) {
    return AppStyle::readableOn(aggregateCategoryColor(category, theme), palette.color(QPalette::Base), ratio);
  }

  // Draws the kind's name in a rounded box centred vertically on leftCentre and returns the box's
  // right edge, from which callers place the name. With a text 40 wide and a font height of 14,
  // the box is 52 by 20 and starts 10 above the centre.
  static int paintBadge(QPainter& painter, QPoint leftCentre, FileKindCategory category, ColorTheme theme,
                        const QFont& base, const QPalette& palette) {
    const QFont font = leaderboardScaled(base, 0.75, true);
    const QString text = aggregateText(displayName(category));
    const QFontMetrics metrics(font);
    const QRectF box(leftCentre.x(), leftCentre.y() - (metrics.height() + 6) / 2.0, metrics.horizontalAdvance(text) + 12,
                     metrics.height() + 6);
    // The fill needs less contrast than the text, so it asks for a ratio of 3 and is then made
    // faint; the label below uses the minimum text ratio.
    QColor fill = kindColor(category, theme, palette, 3);
    fill.setAlphaF(0.14F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    painter.setFont(font);
    painter.setPen(kindColor(category, theme, palette, ColorContrast::kMinimumTextRatio));
    painter.drawText(box, Qt::AlignCenter, text);
    return static_cast<int>(box.right());
  }

  // Cuts overlong text in the middle, which keeps the start and the end of a name, including its
  // extension. The width is held at zero or more because a narrow window can leave no room.
  static void paintElided(QPainter& painter, QRect area, const QString& text, const QFont& font, const QColor& color,
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, static_cast<int>(alignment),
                     QFontMetrics(font).elidedText(text, Qt::ElideMiddle, std::max(area.width(), 0)));
  }

  static QString sizeText(const LeaderboardRowModel& row) { return aggregateText(formatFileByteCount(row.sizeBytes)); }
  // At least 100 points, and as wide as the longest ages read in `font`, so that no age is cut.
  static int ageColumnWidth(const QFont& font) {
    const QFontMetrics metrics(font);
    int widest = 100;
    for (const char* longest : {"59 minutes ago", "59 seconds ago", "11 months ago", "in 59 minutes", "100 years ago"}) {
      widest = std::max(widest, metrics.horizontalAdvance(QLatin1String(longest)) + 2);
    }
    return widest;
  }
  static QString ageText(const LeaderboardRowModel& row, Timestamp now) {
    return aggregateText(SemanticColorLegendContent::relativeDateText(row.mtime, now));
  }

  static void paintTable(QPainter& painter, QRect area, const LeaderboardRowModel& row, FileKindCategory category,
                         const LeaderboardListModel::Look& look, const QPalette& palette) {
    // Read before paintRank(), which replaces the painter's font with the small fixed one.
    const QFont body = painter.font();
    const QColor secondary = ViewerWindowColors::secondaryForeground(palette);
    int x = paintRank(painter, area, row, palette);
    x = paintBadge(painter, {x, area.center().y()}, category, look.theme, body, palette) + 10;
    const QFont ageFont = leaderboardScaled(body, 0.85);
    const int ageWidth = ageColumnWidth(ageFont);
    // Columns are laid out from both ends. The right side reserves the age column, a gap of 10, 88
    // for the size and a gap of 12: with ages 100 wide, name and folder must end 210 before the
    // right edge.
    const int right = area.right() - ageWidth - 10 - 88 - 12;
    const QString name = aggregateText(displayedName(row.name));
    painter.setFont(body);
    // The name gets its natural width but at most three fifths of the free space, so the folder
    // stays visible. With 500 free, a long name takes 300 and the folder 190 after the gap of 10;
    // a short name leaves the folder more.
    const int nameWidth = std::min(painter.fontMetrics().horizontalAdvance(name) + 2, std::max(0, (right - x) * 3 / 5));
    paintElided(painter, QRect(x, area.top(), nameWidth, area.height()), name, body, palette.color(QPalette::Text));
    paintElided(painter, QRect(x + nameWidth + 10, area.top(), std::max(0, right - x - nameWidth - 10), area.height()),
                aggregateText(LeaderboardViewState::folderLine(row)), leaderboardScaled(body, 0.85), secondary);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    painter.setFont(mono);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(area.right() - ageWidth - 10 - 88, area.top(), 88, area.height()),
                     Qt::AlignRight | Qt::AlignVCenter, sizeText(row));
    paintElided(painter, QRect(area.right() - ageWidth, area.top(), ageWidth, area.height()), ageText(row, look.now),
                ageFont, secondary, Qt::AlignRight | Qt::AlignVCenter);
  }

  // Paints a tinted bar behind two lines: badge, name and size above, folder and age below. The
  // bar is drawn first so that the text lies over it.
  void paintBars(QPainter& painter, QRect area, const LeaderboardRowModel& row, FileKindCategory category,
                 const LeaderboardListModel::Look& look, const QPalette& palette) const {
    const QFont body = painter.font();
    const QColor secondary = ViewerWindowColors::secondaryForeground(palette);
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    // The inner save and restore confine the rounded clip to the bar, while the row's opacity, set
    // earlier, stays in force for the text.
    painter.save();
    painter.setClipPath(clip);
    const double fraction = LeaderboardViewState::barFraction(row.sizeBytes, rows_->maximumBytes());
    QColor bar = kindColor(category, look.theme, palette, 3);
    bar.setAlphaF(0.18F);
    // A bar is at least 2 pixels long so that tiny files still show one: a fraction of 0.001 over
    // 600 pixels would be 0.6.
    painter.fillRect(QRectF(area.left(), area.top(), std::max(fraction * area.width(), 2.0), area.height()), bar);
    painter.restore();
    const QRect content = area.adjusted(10, 0, -10, 0);
    int x = paintRank(painter, content, row, palette);
    const int half = content.height() / 2;
    const QFont sizeFont = [&] {
      QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      mono.setBold(true);
      return mono;
    }();
    // Size and age share this column, one above the other, so it must fit the wider of the two.
    // ageColumnWidth() never returns less than 100, which is thus the narrowest it gets.
    const int sizeWidth = std::max({QFontMetrics(sizeFont).horizontalAdvance(sizeText(row)), 90,
                                    ageColumnWidth(leaderboardScaled(body, 0.85))});
    const int right = content.right() - sizeWidth - 12;
    const int afterBadge = paintBadge(painter, {x, content.top() + half / 2 + 3}, category, look.theme, body, palette) + 8;
    QFont medium = body;
    medium.setWeight(QFont::Medium);
    paintElided(painter, QRect(afterBadge, content.top() + 3, std::max(0, right - afterBadge), half),
                aggregateText(displayedName(row.name)),
                medium, palette.color(QPalette::Text));
    paintElided(painter, QRect(x, content.top() + half, std::max(0, right - x), half - 3),
                aggregateText(LeaderboardViewState::folderLine(row)), leaderboardScaled(body, 0.85), secondary);
    painter.setFont(sizeFont);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(content.right() - sizeWidth, content.top() + 3, sizeWidth, half),
                     Qt::AlignRight | Qt::AlignVCenter, sizeText(row));
    paintElided(painter, QRect(content.right() - sizeWidth, content.top() + half, sizeWidth, half - 3),
                ageText(row, look.now), leaderboardScaled(body, 0.85), secondary, Qt::AlignRight | Qt::AlignVCenter);
  }

  LeaderboardListModel* rows_;
};

}  // namespace

// Builds the header, the note and a stack of three pages, then connects the list and the settings.
// Nothing is requested here; the first request comes with a refresh() or a settings change.
LeaderboardView::LeaderboardView(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment,
                                 QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      environment_(std::move(environment)),
      actions_(model_, &hooks_),
      count_(SettingsStore::leaderboardCount(*environment_.settings)),
      design_(SettingsStore::leaderboardRowDesign(*environment_.settings)),
      theme_(SettingsStore::colorTheme(*environment_.settings)) {
  setObjectName(QStringLiteral("viewer.leaderboard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = aggregateCaption({}, this);
  header_->setObjectName(QStringLiteral("viewer.leaderboard.count"));
  header_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header_->setContentsMargins(12, 8, 12, 8);
  column->addWidget(header_);
  column->addWidget(aggregateDivider(this));

  note_ = aggregateSelectionNote(aggregateText(LeaderboardViewState::selectionNoteText), this);
  column->addWidget(note_);

  pages_ = new QStackedWidget(this);
  list_ = aggregateListView(QStringLiteral("viewer.leaderboard.list"), pages_);
  aggregateFitRowsToWidth(list_);
  rows_ = new LeaderboardListModel(list_);
  list_->setModel(rows_);
  list_->setItemDelegate(new LeaderboardRowDelegate(rows_, list_));
  // Return and Enter are caught in eventFilter() before the list handles them.
  list_->installEventFilter(this);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { listSelectionChanged(); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    actions_.tap(rows_->row(index.row()).path);
  });
  // A click below the last row has no valid index; the target is then worked out from the zoomed
  // folder alone.
  connect(list_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    const QModelIndex index = list_->indexAt(at);
    const std::optional<std::string> row =
        index.isValid() ? std::optional(rows_->row(index.row()).path) : std::nullopt;
    actions_.showContextMenu(LeaderboardViewState::menuTarget(row, *model_->navigation().treemapZoomedPath),
                             list_->viewport()->mapToGlobal(at), this);
  });
  empty_ = new AggregateEmptyPanel(pages_);
  progress_ = aggregateProgressPanel({}, pages_);
  pages_->addWidget(list_);
  pages_->addWidget(empty_);
  pages_->addWidget(progress_);
  column->addWidget(pages_, 1);

  // The explicit request is needed because refresh() asks again only for a new folder or index
  // version and would miss a changed count. The settings are read first, since request() uses
  // count_.
  observers_.push_back(aggregateObserve(environment_, settings_notifications::leaderboardSettingsChanged, [this] {
    readSettings();
    request();
    refresh();
  }));
  observers_.push_back(aggregateObserve(environment_, settings_notifications::colorThemeChanged, [this] {
    // The theme affects only the drawing, so the rows are not requested again.
    theme_ = SettingsStore::colorTheme(*environment_.settings);
    refresh();
  }));
  // Only this window's request, and only while on show.
  observers_.push_back(environment_.notifications.addObserver(
      "ca.norrick.Quorrel.focusVisualization", environment_.mainQueue, [this](const Notification& notification) {
        if (notification.object == model_->viewerInstanceID().text() && isVisible()) {
          list_->setFocus();
        }
      }));
}

LeaderboardView::~LeaderboardView() = default;

void LeaderboardView::readSettings() {
  count_ = SettingsStore::leaderboardCount(*environment_.settings);
  design_ = SettingsStore::leaderboardRowDesign(*environment_.settings);
}

void LeaderboardView::request() { model_->requestLeaderboard(*model_->navigation().treemapZoomedPath, count_); }

void LeaderboardView::refresh() {
  // Remembers what was asked for, not what has arrived. Repeated refreshes while the rows are on
  // their way therefore don't pile up requests.
  if (*model_->navigation().treemapZoomedPath != requestedPath_ || *model_->snapshotIndexVersion != requestedVersion_) {
    requestedPath_ = *model_->navigation().treemapZoomedPath;
    requestedVersion_ = *model_->snapshotIndexVersion;
    request();
  }
  const InvestigationPresentationState search = actions_.investigation();
  // Has to come before the header, the note and the page choice, which all depend on the filtered
  // rows.
  filtered_ = LeaderboardViewState::filteredRows(*model_->leaderboardRows, search);
  content_ = LeaderboardViewState::content(*model_->leaderboardRows, filtered_.size());
  header_->setText(aggregateText(LeaderboardViewState::headerText(filtered_.size())));
  note_->setVisible(showsSelectionNote());

  LeaderboardListModel::Look look{design_, theme_, {}, search, Timestamp(std::chrono::system_clock::now())};
  for (const std::string_view path : model_->navigation().itemSelection->paths) {
    look.selection.emplace_back(path);
  }
  // The single selected node stands in only when no items are selected, so a multiple selection is
  // highlighted exactly as it is.
  if (look.selection.empty() && model_->navigation().selectedNodePath->has_value()) {
    look.selection.push_back(**model_->navigation().selectedNodePath);
  }
  // Both the reset in set() and the calls below can change the list's selection. The flag makes
  // listSelectionChanged() ignore this, or a refresh would be taken for a choice by the user and
  // sent back to the viewer.
  applyingSelection_ = true;
  rows_->set(filtered_, std::move(look));
  const int selected = model_->navigation().selectedNodePath->has_value() ? rows_->indexOf(**model_->navigation().selectedNodePath) : -1;
  if (selected >= 0) {
    list_->selectionModel()->select(rows_->index(selected), QItemSelectionModel::ClearAndSelect);
  } else {
    // The selected node may be a folder or a file outside the shown rows; a stale row must not
    // stay selected in the list.
    list_->selectionModel()->clearSelection();
  }
  applyingSelection_ = false;
  switch (content_) {
    case LeaderboardViewState::Content::list: pages_->setCurrentWidget(list_); break;
    case LeaderboardViewState::Content::empty: {
      const auto empty = LeaderboardViewState::emptyState(search.isActive);
      empty_->setContent(empty.title, empty.symbol, empty.description);
      pages_->setCurrentWidget(empty_);
      break;
    }
    case LeaderboardViewState::Content::progress: pages_->setCurrentWidget(progress_); break;
  }
  // Repaints even when the rows are unchanged, as ages, theme and highlights come from the look.
  list_->viewport()->update();
}

QString LeaderboardView::headerText() const { return header_->text(); }

// Reads filtered_, so the answer is as fresh as the last refresh(), while the selected path is
// read live from the model.
bool LeaderboardView::showsSelectionNote() const {
  return LeaderboardViewState::showsSelectionNote(*model_->navigation().selectedNodePath, filtered_);
}

// Passes the user's choice, or nothing if the selection was cleared, through LeaderboardViewState,
// which decides between a selection change, a tap and no action. A selection change may carry no
// path; a tap needs one.
void LeaderboardView::listSelectionChanged() {
  if (applyingSelection_) {
    return;
  }
  const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
  const std::optional<std::string> path =
      chosen.isEmpty() ? std::nullopt : std::optional(rows_->row(chosen.front().row()).path);
  const auto action = LeaderboardViewState::listSelectionChanged(path, *model_->navigation().selectedNodePath, filtered_, true);
  if (action.kind == LeaderboardViewState::SelectionAction::Kind::selectionChange) {
    actions_.selectionChange(action.path);
  } else if (action.kind == LeaderboardViewState::SelectionAction::Kind::tap && action.path) {
    actions_.tap(*action.path);
  }
}

bool LeaderboardView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Acts on the viewer's selected node, which need not be a row of this list. Returning true
    // keeps the list from handling the key as well; with nothing selected the key passes on as
    // usual.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && model_->navigation().selectedNodePath->has_value()) {
      actions_.tap(**model_->navigation().selectedNodePath);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel
