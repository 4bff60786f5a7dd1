/*
 * Shows a job's verified duplicate groups: a header with the reclaim figures, a list of groups and
 * a tree of the copies in the selected group. User actions go to the model, and render() reads the
 * model back into the widgets. The render steps set building_ while they fill the list and tree,
 * so the signals this raises are not taken for user input. Rows are rebuilt only when the keys
 * kept from the last pass differ; selection, expansion and tint are applied on each pass. Rows
 * carry raw ids or paths as item data, which the handlers send back.
 */
#include "Quorrel/duplicates/ui/DuplicateResultsPane.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/text/AccessibilityIdentifierToken.h"
#include "Quorrel/duplicates/DuplicateCoverageDisclosure.h"
#include "Quorrel/duplicates/DuplicateGroupTexts.h"
#include "Quorrel/duplicates/DuplicateMemberPathRow.h"
#include "Quorrel/duplicates/DuplicatePhysicalReclaimSummary.h"
#include "Quorrel/duplicates/ui/DuplicateWindowStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "platform/fs/FilePath.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Holds a group id in the list; in the tree, column 0 holds a file path and column 1 the id of a
// shared object's heading row. The values are byte arrays, not QString, so a path that is not
// valid UTF-8 comes back byte for byte.
constexpr int kDupPathRole = Qt::UserRole + 1;
// Whether a row's text is all caption (a hard-linked object's caption) rather than a first line
// over captions.
constexpr int kDupCaptionRowRole = Qt::UserRole + 2;
// A hard-link note that follows a row's last line behind the link symbol.
constexpr int kDupLinkNoteRole = Qt::UserRole + 3;

// A row of lines: the first in the list's font (bold in the group list, struck through for a
// removed copy), the others in the caption font and the secondary colour. The badge column is
// drawn as it is.
class DupRowDelegate final : public QStyledItemDelegate {
 public:
  DupRowDelegate(bool boldFirstLine, QObject* parent) : QStyledItemDelegate(parent), boldFirstLine_(boldFirstLine) {}

  // Lets the style draw the row's background, then lays the text out line by line, since one item
  // font cannot serve both the first line and the captions. The steps between lines must agree
  // with sizeHint(), or the last line is cut off or overlaps the next row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    const QIcon icon = base.icon;
    // With text and icon taken out, the style draws only the background and the selection; left
    // in, they would appear a second time under the lines below. The icon was copied before this.
    base.text.clear();
    base.icon = QIcon();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.6F);
    QRect area = option.rect.adjusted(6, 4, -6, -4);
    painter->save();
    if (!icon.isNull()) {
      const int side = QFontMetrics(base.font).height() - 2;
      icon.paint(painter, QRect(area.left(), area.top() + 2, side, side));
      area.setLeft(area.left() + side + 6);
    }
    const bool captionOnly = index.data(kDupCaptionRowRole).toBool();
    int top = area.top();
    for (int line = 0; line < lines.size(); ++line) {
      const bool first = line == 0 && !captionOnly;
      const QFont font = first ? firstLineFont(base.font) : captionFont(base.font);
      const QFontMetrics metrics(font);
      painter->setFont(font);
      painter->setPen(first ? text : secondary);
      // The first line loses its end when too long, the later ones their beginning, so a directory
      // line keeps the folders nearest the file.
      const QString shown = metrics.elidedText(lines[line], line == 0 ? Qt::ElideRight : Qt::ElideLeft, area.width());
      painter->drawText(QRect(area.left(), top, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
      if (const QString note = index.data(kDupLinkNoteRole).toString(); line == lines.size() - 1 && !note.isEmpty()) {
        const int side = metrics.height() - 2;
        // Measured on the elided text, so the note follows what is really on screen, 10 pixels on.
        // The width left may come to nothing, and std::max keeps the text rectangle from turning
        // negative.
        const int left = area.left() + metrics.horizontalAdvance(shown) + 10;
        SymbolIcons::tinted("link", secondary).paint(painter, QRect(left, top + 1, side, side));
        painter->drawText(QRect(left + side + 4, top, std::max(0, area.right() - left - side - 4), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(note, Qt::ElideRight, area.width()));
      }
      top += metrics.height() + (first ? 2 : 1);
    }
    painter->restore();
  }

  // The height follows paint(): with a first line of 16 pixels and captions of 14, three lines
  // need (16 + 2) + 2 * (14 + 1) = 48, plus 8 for the 4-pixel margins above and below, so 56. The
  // width is still the base delegate's.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 0) {
      return QStyledItemDelegate::sizeHint(option, index);
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const auto lines = static_cast<int>(index.data(Qt::DisplayRole).toString().count(QLatin1Char('\n')) + 1);
    const bool captionOnly = index.data(kDupCaptionRowRole).toBool();
    const int first = QFontMetrics(captionOnly ? captionFont(base.font) : firstLineFont(base.font)).height() + 2;
    const int rest = (QFontMetrics(captionFont(base.font)).height() + 1) * (lines - 1);
    return {QStyledItemDelegate::sizeHint(option, index).width(), first + rest + 8};
  }

 private:
  // In the member tree the font comes back unchanged, with any strike-through a removed copy has
  // set on its item; captionFont() turns that off, so only the first line is crossed out.
  QFont firstLineFont(const QFont& font) const {
    return boldFirstLine_ ? dupFont(font, 1.0, QFont::DemiBold) : font;
  }
  static QFont captionFont(const QFont& font) {
    QFont caption = dupFont(font, 0.85, QFont::Normal);
    caption.setStrikeOut(false);
    return caption;
  }

  bool boldFirstLine_;
};

}  // namespace

DuplicateResultsPane::DuplicateResultsPane(std::shared_ptr<DuplicateAnalysisViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  // The card and the splitter share the same place in the layout, and render() shows one and hides
  // the other depending on whether there are groups.
  emptyCard_ = new QWidget(this);
  auto* card = new QVBoxLayout(emptyCard_);
  card->setSpacing(12);
  card->addStretch(1);
  auto* symbol = new QLabel(emptyCard_);
  symbol->setPixmap(SymbolIcons::tinted("checkmark.circle", dupSecondaryColor(palette())).pixmap(38, 38));
  card->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("No verified duplicates"), emptyCard_);
  title->setFont(dupFont(font(), 1.25, QFont::DemiBold));
  card->addWidget(title, 0, Qt::AlignHCenter);
  card->addWidget(dupSecondaryLabel(QStringLiteral("No exact content groups met the selected minimum file size."), emptyCard_),
                  0, Qt::AlignHCenter);
  card->addStretch(1);
  layout->addWidget(emptyCard_, 1);

  split_ = new QSplitter(Qt::Horizontal, this);
  groups_ = new QListWidget(split_);
  groups_->setObjectName(QStringLiteral("duplicates.groups"));
  groups_->setAccessibleName(QStringLiteral("Verified duplicate groups"));
  groups_->setMinimumWidth(280);
  groups_->setMaximumWidth(640);
  // Qt measures one row and gives its height to the rest, which holds because renderGroups()
  // builds each row from a reclaim text and one summary line.
  groups_->setUniformItemSizes(true);
  groups_->setItemDelegate(new DupRowDelegate(true, groups_));
  connect(groups_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (!building_ && item) {
      model_->selectGroup(item->data(kDupPathRole).toByteArray().toStdString());
    }
  });
  split_->addWidget(groups_);
  split_->addWidget(makeDetail());
  // Spare width goes to the detail side. The start sizes add up to 360 + 680 = 1040, the window's
  // opening width, and the minimum widths of 280 and 430 fit within its least width of 780.
  split_->setStretchFactor(0, 0);
  split_->setStretchFactor(1, 1);
  split_->setSizes({360, 680});
  layout->addWidget(split_, 1);
}

QWidget* DuplicateResultsPane::makeHeader() {
  QWidget* header = dupTintedBar(this);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(16, 10, 16, 10);
  column->setSpacing(9);
  auto* top = new QHBoxLayout();
  top->setSpacing(16);
  auto* headlineColumn = new QVBoxLayout();
  headlineColumn->setSpacing(2);
  headline_ = new QLabel(header);
  headline_->setObjectName(QStringLiteral("duplicates.reclaim-headline"));
  headline_->setFont(dupFont(font(), 1.1, QFont::DemiBold));
  headlineColumn->addWidget(headline_);
  caption_ = dupSecondaryLabel(QString(), header);
  caption_->setObjectName(QStringLiteral("duplicates.reclaim-unmeasured"));
  caption_->setFont(dupFont(font(), 0.85, QFont::Normal));
  headlineColumn->addWidget(caption_);
  top->addLayout(headlineColumn);
  top->addStretch(1);
  ordering_ = new QComboBox(header);
  ordering_->setAccessibleName(QStringLiteral("Sort duplicate groups"));
  ordering_->setAccessibleDescription(
      QStringLiteral("Changes the order of verified duplicate groups without changing the results"));
  ordering_->setToolTip(QStringLiteral("Sort verified groups. Frees The Most Space is the default and matches the order "
                                       "Quorrel used when it decided which groups to keep"));
  ordering_->setFixedWidth(190);
  // Each entry stores its enum value, which the handler reads back. renderHeader() uses the same
  // value as a row index, so the entries must stand in value order starting from 0.
  for (const DuplicateGroupOrdering ordering : allCases<DuplicateGroupOrdering>()) {
    ordering_->addItem(dupText(menuTitle(ordering)), static_cast<int>(ordering));
  }
  // The activated signal fires only for a choice made by the user, so setCurrentIndex() in
  // renderHeader() does not set the ordering again and needs no building_ guard.
  connect(ordering_, &QComboBox::activated, this, [this](int index) {
    model_->setGroupOrdering(static_cast<DuplicateGroupOrdering>(ordering_->itemData(index).toInt()));
  });
  top->addWidget(ordering_, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* summary = new QHBoxLayout();
  summary->setSpacing(14);
  const QFont caption = dupFont(font(), 0.85, QFont::Normal);
  groupCount_ = new DupSymbolLabel("checkmark.seal", QString(), header);
  groupCount_->setObjectName(QStringLiteral("duplicates.group-count"));
  completeness_ = new DupSymbolLabel("checkmark.circle", QString(), header);
  completeness_->setObjectName(QStringLiteral("duplicates.completeness"));
  for (DupSymbolLabel* label : {groupCount_, completeness_}) {
    label->setTextFont(caption);
    summary->addWidget(label);
  }
  auto* note = new ElidedLabel(Qt::ElideRight, header);
  note->setWholeText(QStringLiteral("Freeing space requires emptying the Trash; snapshots may hold on to deleted data."));
  QPalette notePalette = note->palette();
  notePalette.setColor(QPalette::WindowText, dupSecondaryColor(notePalette));
  note->setPalette(notePalette);
  note->setFont(caption);
  summary->addWidget(note, 1);
  column->addLayout(summary);
  return header;
}

QWidget* DuplicateResultsPane::makeDetail() {
  auto* detail = new QWidget(split_);
  detail->setMinimumWidth(430);
  auto* column = new QVBoxLayout(detail);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QHBoxLayout();
  header->setContentsMargins(12, 12, 12, 12);
  auto* title = new QLabel(QStringLiteral("Copies in this group"), detail);
  title->setFont(dupFont(font(), 1.05, QFont::DemiBold));
  header->addWidget(title);
  header->addStretch(1);
  auto* recheck = new QPushButton(QStringLiteral("Re-check"), detail);
  recheck->setObjectName(QStringLiteral("duplicates.recheck-files"));
  recheck->setToolTip(QStringLiteral("Re-check displayed duplicate files against the current filesystem state"));
  connect(recheck, &QPushButton::clicked, this, [this] { model_->refreshDisplayedFileStates(); });
  quickLook_ = new QPushButton(QStringLiteral("Quick Preview"), detail);
  quickLook_->setObjectName(QStringLiteral("duplicates.quick-look"));
  connect(quickLook_, &QPushButton::clicked, this, [this] { model_->previewSelectedFile(); });
  reveal_ = new QPushButton(QStringLiteral("Reveal"), detail);
  reveal_->setObjectName(QStringLiteral("duplicates.reveal"));
  connect(reveal_, &QPushButton::clicked, this, [this] { model_->revealSelectedFile(); });
  for (QPushButton* button : {recheck, quickLook_, reveal_}) {
    button->setAutoDefault(false);
    header->addWidget(button);
  }
  column->addLayout(header);
  members_ = new QTreeWidget(detail);
  members_->setObjectName(QStringLiteral("duplicates.members"));
  members_->setAccessibleName(QStringLiteral("Files in selected duplicate group"));
  members_->setHeaderHidden(true);
  members_->setColumnCount(2);
  members_->header()->setStretchLastSection(false);
  members_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  members_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  members_->setTextElideMode(Qt::ElideLeft);
  members_->setItemDelegate(new DupRowDelegate(false, members_));
  connect(members_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (building_) {
      return;
    }
    // Rows without a path, such as a shared object's heading, give an empty string here, which
    // reaches the model as no selection; the same goes for no current row at all.
    const std::string path = item ? item->data(0, kDupPathRole).toByteArray().toStdString() : std::string();
    model_->selectPath(path.empty() ? std::nullopt : std::optional(path));
  });
  // Expansion is kept in the model under the object's id, because the tree items are thrown away
  // at a rebuild. Setting it during a render raises these signals too, hence the guard.
  connect(members_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (!building_) {
      model_->setObjectGroupExpanded(item->data(1, kDupPathRole).toByteArray().toStdString(), true);
    }
  });
  connect(members_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (!building_) {
      model_->setObjectGroupExpanded(item->data(1, kDupPathRole).toByteArray().toStdString(), false);
    }
  });
  members_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(members_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& point) {
    // Only a path listed under a shared object has a parent, so the menu stays away on headings,
    // on single copies and on empty space.
    QTreeWidgetItem* object = members_->itemAt(point) ? members_->itemAt(point)->parent() : nullptr;
    if (object == nullptr) {
      return;
    }
    QMenu menu(members_);
    // The id is copied out because menu.exec() runs its own event loop, in which a render may
    // delete the items. The action looks the heading up again by id instead of holding on to the
    // pointer.
    const std::string memberID = object->data(1, kDupPathRole).toByteArray().toStdString();
    connect(menu.addAction(QStringLiteral("Show Linked Paths")), &QAction::triggered, this, [this, memberID] {
      model_->setObjectGroupExpanded(memberID, true);
      for (int row = 0; row < members_->topLevelItemCount(); ++row) {
        if (QTreeWidgetItem* item = members_->topLevelItem(row);
            item->data(1, kDupPathRole).toByteArray().toStdString() == memberID) {
          members_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        }
      }
    });
    menu.exec(members_->viewport()->mapToGlobal(point));
  });
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), members_);
  connect(space, &QShortcut::activated, this, [this] { model_->previewSelectedFile(); });
  column->addWidget(members_, 1);
  return detail;
}

// Brings the widgets in line with the model and may be called as often as needed. Without a
// current job it leaves everything as it was. The group pointers in `shown` are used only during
// this call; the rows keep their own copies of texts and ids.
void DuplicateResultsPane::render() {
  const auto* job = model_->currentJob();
  if (!job) {
    return;
  }
  const auto shown = model_->shownGroups(*job);
  renderHeader(*job, shown.size());
  emptyCard_->setVisible(shown.empty());
  split_->setVisible(!shown.empty());
  renderGroups(*job, shown);
  renderDetail(*job);
}

void DuplicateResultsPane::renderHeader(const DuplicateAnalysisJobSnapshot& job, std::size_t shownCount) {
  const auto summary = DuplicatePhysicalReclaimSummary::of(job.result);
  const DuplicateByteFormatter bytes = [](std::int64_t value) { return duplicateSizeText(value); };
  // If no group was measured, the figure is an upper bound and the wording says so; one measured
  // group is enough to switch to the distinct duplicate bytes, and any caption on unmeasured space
  // goes in the line below.
  headline_->setText(QString::fromStdString(
      summary.measuredGroupCount == 0
          ? "Up to " + duplicateSizeText(summary.unmeasuredAllocatedBytesUpperBound) + " could be freed"
          : duplicateSizeText(summary.distinctDuplicateBytes) + " can be freed"));
  headline_->setToolTip(QString::fromStdString(physicalReclaimHelpText(summary, bytes)));
  const auto caption = unmeasuredReclaimCaption(summary, bytes);
  caption_->setVisible(caption.has_value());
  caption_->setText(QString::fromStdString(caption.value_or("")));
  ordering_->setCurrentIndex(static_cast<int>(model_->groupOrdering()));

  const auto shown = static_cast<std::int64_t>(shownCount);
  const std::int64_t verified = job.result ? job.result->verifiedGroupCountBeforeLimit : 0;
  groupCount_->setContent("checkmark.seal", QString::fromStdString(duplicateGroupCountText(shown, verified)));
  groupCount_->setToolTip(QString::fromStdString(duplicateGroupLimitHelpText(shown, verified)));
  groupCount_->setAccessibleName(QString::fromStdString(duplicateGroupCountAccessibilityText(shown, verified)));
  if (model_->isDisplayedResultComplete(job)) {
    completeness_->setContent("checkmark.circle", QStringLiteral("Complete pass"));
    completeness_->setToolTip(QString());
  } else {
    completeness_->setContent("exclamationmark.triangle.fill",
                              QString::fromStdString(duplicateCoverageSummaryText(job.result, job.sourceScanCoverage)),
                              dupOrange(palette()));
    completeness_->setToolTip(QString::fromStdString(duplicateCoverageDetailText(job.result, job.sourceScanCoverage)));
  }
}

void DuplicateResultsPane::renderGroups(const DuplicateAnalysisJobSnapshot& job,
                                        const std::vector<const VerifiedDuplicateGroup*>& shown) {
  building_ = true;
  // A pass that changes none of these keeps the existing rows, and with them the list's scroll
  // position. The count catches a different number of groups under the same job and ordering.
  if (groupsJob_ != job.id || groupsOrdering_ != model_->groupOrdering() ||
      groups_->count() != static_cast<int>(shown.size())) {
    groupsJob_ = job.id;
    groupsOrdering_ = model_->groupOrdering();
    groups_->clear();
    for (const VerifiedDuplicateGroup* group : shown) {
      auto* item = new QListWidgetItem(QString::fromStdString(
          duplicateReclaimText(*group) + "\n" + duplicateCopySummaryText(*group, duplicatePathCount(*group))));
      item->setData(kDupPathRole, QByteArray::fromStdString(group->id));
      item->setData(Qt::AccessibleTextRole, QString::fromStdString(duplicateGroupAccessibilityLabel(*group)));
      item->setData(Qt::AccessibleDescriptionRole,
                    QStringLiteral("duplicates.group.") + QString::fromStdString(accessibilityIdentifierToken(group->id)));
      groups_->addItem(item);
    }
  }
  QListWidgetItem* current = nullptr;
  // The selected id is tested in the loop condition, so without a selection no row is searched and
  // `current` stays null, which leaves the list with no current row.
  for (int row = 0; row < groups_->count() && model_->selectedGroupID(); ++row) {
    if (groups_->item(row)->data(kDupPathRole).toByteArray().toStdString() == *model_->selectedGroupID()) {
      current = groups_->item(row);
    }
  }
  groups_->setCurrentItem(current);
  building_ = false;
}

// Fills what the path rows have in common and leaves the text of column 0 to the caller. The item
// has no owner until the caller adds it to the tree or to a heading. Column 1 gets the state's
// badge text but no id, which is what marks it as a path row.
QTreeWidgetItem* DuplicateResultsPane::makePathItem(const std::string& path, const std::string& accessibleName) {
  auto* item = new QTreeWidgetItem();
  const DuplicateDisplayedFileState state = model_->displayedFileState(path);
  item->setData(0, kDupPathRole, QByteArray::fromStdString(path));
  item->setToolTip(0, QString::fromStdString(displayedName(path)));
  item->setData(0, Qt::AccessibleTextRole, QString::fromStdString(accessibleName));
  item->setData(0, Qt::AccessibleDescriptionRole,
                QStringLiteral("duplicates.member.") +
                    QString::fromStdString(accessibilityIdentifierToken(lastPathComponent(path))));
  item->setText(1, dupText(badgeText(state)));
  item->setForeground(1, dupOrange(palette()));
  item->setFont(1, dupFont(members_->font(), 0.8, QFont::DemiBold));
  if (state == DuplicateDisplayedFileState::removed) {
    QFont struck = members_->font();
    struck.setStrikeOut(true);
    item->setFont(0, struck);
  }
  return item;
}

void DuplicateResultsPane::renderDetail(const DuplicateAnalysisJobSnapshot& job) {
  const bool hasPath = model_->selectedPath().has_value();
  quickLook_->setEnabled(hasPath);
  quickLook_->setToolTip(hasPath ? QStringLiteral("Quick Preview \u2014 preview the selected duplicate file")
                                 : QStringLiteral("Quick Preview \u2014 select a duplicate file first"));
  reveal_->setEnabled(hasPath);
  reveal_->setToolTip(hasPath ? QStringLiteral("Reveal \u2014 show the selected duplicate file in File Manager")
                              : QStringLiteral("Reveal \u2014 select a duplicate file first"));
  building_ = true;
  const auto members = model_->selectedMemberObjectGroups();
  // The file states belong to the key because badges and strike-through are written into the rows
  // by makePathItem(). If only the selected path or the expansion changed, the rows stay and the
  // loop at the end is enough.
  if (detailJob_ != job.id || detailGroup_ != model_->selectedGroupID() ||
      detailStates_ != model_->displayedFileStates()) {
    detailJob_ = job.id;
    detailGroup_ = model_->selectedGroupID();
    detailStates_ = model_->displayedFileStates();
    members_->clear();
    std::vector<std::string> paths;
    for (const auto& member : members) {
      paths.insert(paths.end(), member.paths.begin(), member.paths.end());
    }
    const auto rows = memberPathRowsByPath(memberPathRows(paths).rows);
    const auto rowText = [&rows](const std::string& path) {
      const auto row = rows.find(path);
      return row == rows.end() ? QString::fromStdString(displayedName(path))
                               : QString::fromStdString(displayedName(row->second.filename) + "\n" +
                                                        displayedName(row->second.directoryRemainder));
    };
    for (const DuplicateMemberObjectGroup& member : members) {
      // Zero or one path makes a flat row with no heading. With no paths the row carries an empty
      // path, which the selection handler and the loop at the end treat as no file.
      if (member.paths.size() < 2) {
        const std::string path = member.paths.empty() ? std::string() : member.paths.front();
        std::string details = "Allocated " + duplicateSizeText(member.allocatedBytes);
        std::string accessible = displayedName(path) + ", allocated " + duplicateSizeText(member.allocatedBytes);
        std::string linkNote;
        // A link count above the listed paths means the object has further hard links outside this
        // list: 1 path with 3 links gets the note, 1 path with 1 link does not.
        if (static_cast<std::int64_t>(member.paths.size()) < member.diskLinkCount) {
          linkNote = linkedPathSummary(member);
          accessible += ", " + linkNote;
        }
        QTreeWidgetItem* item = makePathItem(path, accessible);
        // Gives up to three lines: file name, directory, allocated size. The delegate splits them
        // at the line breaks and puts the link note after the last.
        item->setText(0, rowText(path) + QStringLiteral("\n") + QString::fromStdString(details));
        item->setData(0, kDupLinkNoteRole, QString::fromStdString(linkNote));
        members_->addTopLevelItem(item);
        continue;
      }
      // Two or more paths to one object get a heading with a child for each path. The heading
      // carries the object's id in column 1 and no path in column 0, so it stands for the object
      // and never for one file.
      auto* object = new QTreeWidgetItem();
      object->setText(0, QString::fromStdString(sharedObjectCaption(member)));
      object->setData(0, kDupCaptionRowRole, true);
      object->setData(1, kDupPathRole, QByteArray::fromStdString(member.id));
      object->setData(0, Qt::AccessibleDescriptionRole,
                      QStringLiteral("duplicates.member-group.") +
                          QString::fromStdString(accessibilityIdentifierToken(lastPathComponent(member.id))));
      object->setFlags(object->flags() & ~Qt::ItemIsSelectable);
      // The heading must be in the tree before setExpanded() below, as an item without a view
      // ignores that call.
      members_->addTopLevelItem(object);
      for (std::size_t index = 0; index < member.paths.size(); ++index) {
        const std::string& path = member.paths[index];
        QTreeWidgetItem* item = makePathItem(path, displayedName(path) + ", " + linkedPathPosition(index, member));
        item->setText(0, rowText(path));
        item->setIcon(0, SymbolIcons::icon("link"));
        object->addChild(item);
      }
      object->setExpanded(model_->isObjectGroupExpanded(member.id));
    }
  }
  // Siblings of a selected hard link share its tint.
  const auto siblings = linkedSiblingPaths(model_->selectedPath(), members);
  QColor tint = palette().color(QPalette::Highlight);
  tint.setAlphaF(0.12F);
  QTreeWidgetItem* current = nullptr;
  // Runs on kept rows as well as new ones, and visits the children of collapsed headings too. The
  // id in column 1 tells headings from path rows; a path row gets the tint or, with an empty
  // brush, loses the one from an earlier selection.
  for (QTreeWidgetItemIterator it(members_); *it != nullptr; ++it) {
    if (const std::string memberID = (*it)->data(1, kDupPathRole).toByteArray().toStdString(); !memberID.empty()) {
      (*it)->setExpanded(model_->isObjectGroupExpanded(memberID));
    }
    const std::string path = (*it)->data(0, kDupPathRole).toByteArray().toStdString();
    (*it)->setBackground(0, siblings.contains(path) ? QBrush(tint) : QBrush());
    if (!path.empty() && model_->selectedPath() == path) {
      current = *it;
    }
  }
  // Still under building_, since changing the current row would otherwise send the path back to
  // the model.
  members_->setCurrentItem(current);
  building_ = false;
}

}  // namespace quorrel
