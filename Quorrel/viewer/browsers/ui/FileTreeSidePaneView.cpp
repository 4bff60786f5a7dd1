/*
 * Builds the file list pane, either with a details list and side-by-side lanes or as one plain
 * list under a path chain, and keeps it in step with the view model. Changes in the view model or
 * the settings queue a refresh, which gathers the inputs, hands them to the logic object and
 * redraws from what that holds. Mouse, key and focus events reach the logic through an event
 * filter on the lists, and its actions write selection and navigation back to the view model. The
 * header, page stack and lanes exist in the bottom placement alone, so shared methods test for
 * them first.
 */
#include "Quorrel/viewer/browsers/ui/FileTreeSidePaneView.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"
#include "Quorrel/viewer/browsers/ui/FileTreeRowDelegate.h"
#include "Quorrel/viewer/browsers/ui/FileTreeRowItemModel.h"
#include "Quorrel/viewer/browsers/ui/PathChainView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

QFrame* fileTreeDivider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  // A plain frame draws its line in the foreground colour, which the next line sets to Mid.
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  if (orientation == Qt::Horizontal) {
    line->setFixedHeight(1);
  } else {
    line->setFixedWidth(1);
  }
  return line;
}

// A strip filled with the text colour at `alpha`, over the list's base.
void fillFileTreeStrip(QWidget* strip, double alpha) {
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  QColor base = palette.color(QPalette::Base);
  const QColor text = palette.color(QPalette::Text);
  // Each channel moves towards the text colour by a quarter of `alpha`. With black text on a white
  // base and alpha 0.28, a channel goes from 1 to 1 - 0.07 = 0.93. The result is opaque and goes
  // into the Window role, which the automatic background fill uses.
  base = QColor::fromRgbF(base.redF() + (text.redF() - base.redF()) * alpha * 0.25,
                          base.greenF() + (text.greenF() - base.greenF()) * alpha * 0.25,
                          base.blueF() + (text.blueF() - base.blueF()) * alpha * 0.25);
  palette.setColor(QPalette::Window, base);
  strip->setPalette(palette);
}

QLabel* makeFileTreeEmptyMessage(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("viewer.file-tree.empty-message"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(false);
  label->setForegroundRole(QPalette::PlaceholderText);
  // The message lies over the list, so mouse events must pass through it for clicks and the
  // context menu to reach the list.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setMargin(12);
  return label;
}

QString fileTreeEmptyMessageText(const FileTreeEmptyListMessage& message) {
  QString text = QString::fromStdString(message.title);
  if (message.detail) {
    text += QStringLiteral("\n") + QString::fromStdString(*message.detail);
  }
  return text;
}

// The rows model every list of the pane is made with.
FileTreeRowItemModel& fileTreeRowsOf(const QListView* list) { return *static_cast<FileTreeRowItemModel*>(list->model()); }

FileTreeModifiers fileTreeModifiersOf(Qt::KeyboardModifiers modifiers) {
  return {.shift = modifiers.testFlag(Qt::ShiftModifier),
          .control = modifiers.testFlag(Qt::ControlModifier),
          .alt = modifiers.testFlag(Qt::AltModifier),
          .meta = modifiers.testFlag(Qt::MetaModifier)};
}

// Return and the keypad's Enter count as the same key. For any other key the empty answer makes
// eventFilter leave the press to the list's own handling.
std::optional<FileTreeKey> fileTreeKeyOf(int key) {
  switch (key) {
    case Qt::Key_Up:
      return FileTreeKey::up;
    case Qt::Key_Down:
      return FileTreeKey::down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return FileTreeKey::enter;
    case Qt::Key_Space:
      return FileTreeKey::space;
    default:
      return std::nullopt;
  }
}

}  // namespace

FileTreeSidePaneView::FileTreeSidePaneView(Services services, ViewerViewModel& model, FileTreeSidePaneHooks hooks,
                                           FileTreeSidePanePlacement placement, QWidget* parent,
                                           bool showsBottomPathChain)
    : QWidget(parent), services_(std::move(services)), model_(model), hooks_(std::move(hooks)), placement_(placement) {
  setObjectName(QStringLiteral("viewer.file-tree"));
  setMinimumWidth(260);
  // The actions hold the view model weakly and do nothing once it is gone. The model must already
  // be owned by a shared pointer here, or this pointer is empty and none of these actions has an
  // effect.
  const std::weak_ptr<ViewerViewModel> viewer = model_.weak_from_this();
  FileTreeSidePaneActions actions;
  actions.setSelectedPath = [viewer](std::optional<std::string> path) {
    if (const auto live = viewer.lock()) {
      live->navigation().selectNode(std::move(path), ViewerViewModel::SelectionHistoryPolicy::committed);
    }
  };
  actions.onItemSelectionChange = [viewer](BrowserItemSelection selection) {
    if (const auto live = viewer.lock()) {
      live->navigation().applyBrowserSelection(std::move(selection));
    }
  };
  actions.onBrowse = [viewer](const std::string& path) {
    if (const auto live = viewer.lock()) {
      live->navigation().browseDirectory(path);
    }
  };
  actions.onSidePaneZoom = [viewer](const std::string& path) {
    if (const auto live = viewer.lock()) {
      live->navigation().zoomSidePane(path);
    }
  };
  actions.preview = hooks_.preview;
  logic_ = std::make_unique<FileTreeSidePaneModel>(services_.background, services_.mainQueue, services_.clock,
                                                   std::move(actions));
  // Must come before the widgets are built: the details page takes its header font size from
  // logic_->settings().
  logic_->setSettings(FileTreeListSettings::read(*services_.settings));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto jump = [viewer](const std::string& path) {
    if (const auto live = viewer.lock()) {
      live->navigation().zoomSidePane(path);
    }
  };
  // Made before the branches because each placement puts it at a different spot in the column.
  noticeRow_ = makeNoticeRow();
  if (placement_ == FileTreeSidePanePlacement::bottom) {
    auto* grip = new QLabel(QStringLiteral("\u2261"), this);
    grip->setObjectName(QStringLiteral("viewer.file-tree.resize-grip"));
    grip->setAlignment(Qt::AlignCenter);
    grip->setFixedHeight(14);
    grip->setToolTip(QStringLiteral("Resize the file list"));
    grip->setAccessibleName(QStringLiteral("File list resize handle"));
    grip->setForegroundRole(QPalette::PlaceholderText);
    fillFileTreeStrip(grip, 0.35);
    column->addWidget(grip);
    chain_ = new PathChainView(PathChainView::Form::compact, jump, this);
    column->addWidget(chain_);
    QWidget* chainDivider = fileTreeDivider(this);
    column->addWidget(chainDivider);
    // The parts are hidden rather than left out, since showChain and resizeEvent use chain_
    // without a test.
    if (!showsBottomPathChain) {
      for (QWidget* part : {static_cast<QWidget*>(grip), static_cast<QWidget*>(chain_), chainDivider}) {
        part->hide();
      }
    }
    column->addWidget(noticeRow_);
    column->addWidget(makeHeaderBar());
    column->addWidget(fileTreeDivider(this));
    styles_ = new QStackedWidget(this);
    // The order fixes the page numbers, 0 for details and 1 for lanes, which refresh, focusList,
    // showRows, showLanes and resizeEvent rely on.
    styles_->addWidget(makeDetailsPage());
    styles_->addWidget(makeLanesPage());
    column->addWidget(styles_, 1);
  } else {
    chain_ = new PathChainView(PathChainView::Form::vertical, jump, this);
    column->addWidget(chain_);
    column->addWidget(fileTreeDivider(this));
    column->addWidget(noticeRow_);
    list_ = makeList(this, FileTreeRowDelegate::Form::side);
    list_->setAlternatingRowColors(true);
    // showRows uses rows_, list_ and emptyMessage_ without a test, so this branch must set all
    // three just as makeDetailsPage does.
    rows_ = &fileTreeRowsOf(list_);
    column->addWidget(list_, 1);
    emptyMessage_ = makeFileTreeEmptyMessage(this);
    emptyMessage_->hide();
  }
  setAccessibleName(QStringLiteral("File tree for "));

  // Set once the widgets exist, because both methods write straight into them.
  logic_->setOnChange([this] {
    showRows();
    showLanes();
  });
  // The logic reports a move of the chain here, and any transition but `immediate` is animated.
  // The chain drawn by refresh itself is not.
  logic_->setOnChainMoved([this](PathChainTransition transition) { showChain(transition != PathChainTransition::immediate); });
  modelChanges_ = model_.objectWillChange.subscribe([this] { scheduleRefresh(); });
  // Font size and display style can change outside this pane. The guarded pointer turns null with
  // the pane, so a notification delivered after that does nothing.
  for (const std::string_view name : {settings::fileListFontSize.notification, settings::fileBrowserDisplayStyle.notification}) {
    settingsChanges_.push_back(services_.notifications.addObserver(std::string(name), services_.mainQueue,
                                                                   [self = QPointer(this)](const Notification&) {
                                                                     if (self) {
                                                                       self->scheduleRefresh();
                                                                     }
                                                                   }));
  }
  if (!hooks_.focusRequestNotification.empty()) {
    settingsChanges_.push_back(services_.notifications.addObserver(
        hooks_.focusRequestNotification, services_.mainQueue, [self = QPointer(this)](const Notification& request) {
          // The notification's name is not enough to tell viewers apart; the request counts when
          // its object is this viewer's instance id.
          if (FileTreeSidePaneView* view = self.data(); view != nullptr && request.object == view->model_.viewerInstanceID().text()) {
            view->focusList();
          }
        }));
  }
  // Runs directly instead of being queued, so the pane has its rows and names by the time the
  // constructor returns.
  refresh();
}

void FileTreeSidePaneView::focusList() {
  // With the lanes page in front the first lane takes the focus. Without any lanes, or in the side
  // placement, it falls back to list_.
  QListView* target = styles_ != nullptr && styles_->currentIndex() == 1 && !lanes_.empty() ? lanes_.front() : list_;
  target->setFocus(Qt::ShortcutFocusReason);
}

FileTreeSidePaneView::~FileTreeSidePaneView() {
  // Incoming changes are cut off first, then the logic's callbacks are emptied, so that nothing
  // calls showRows, showLanes or showChain while the members are being torn down.
  modelChanges_.reset();
  settingsChanges_.clear();
  logic_->setOnChange({});
  logic_->setOnChainMoved({});
}

QWidget* FileTreeSidePaneView::makeHeaderBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("viewer.file-tree.header"));
  fillFileTreeStrip(bar, 0.28);
  headerLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, bar);
  headerTitle_ = new QWidget(bar);
  auto* row = new QHBoxLayout(headerTitle_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(7);
  auto* icon = new QLabel(bar);
  icon->setPixmap(SymbolIcons::icon("folder").pixmap(14, 14));
  row->addWidget(icon);
  auto* title = new QLabel(QStringLiteral("File Browser"), bar);
  QFont font = title->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  title->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(title);
  modelStorageBadge_ = new QLabel(QStringLiteral("AI Model Storage"), bar);
  modelStorageBadge_->setObjectName(QStringLiteral("viewer.file-tree.model-storage-badge"));
  modelStorageBadge_->setAccessibleName(QStringLiteral("AI model storage directory"));
  modelStorageBadge_->setStyleSheet(QStringLiteral(
      "QLabel { font-size: 10px; font-weight: 600; padding: 2px 6px; border-radius: 8px;"
      " background: rgba(175, 82, 222, 38); }"));
  // Hidden until refresh finds that the listed folder's path gives a provider hint.
  modelStorageBadge_->hide();
  row->addWidget(modelStorageBadge_);
  headerLayout_->addWidget(headerTitle_, 0, Qt::AlignLeft);
  headerLayout_->addStretch(1);
  headerPicker_ = new QWidget(bar);
  auto* picker = headerPicker_;
  picker->setObjectName(QStringLiteral("viewer.file-tree.style-picker"));
  picker->setAccessibleName(QStringLiteral("File browser style"));
  picker->setToolTip(QStringLiteral("Switch between Details List and Column Browser."));
  auto* choices = new QHBoxLayout(picker);
  choices->setContentsMargins(0, 0, 0, 0);
  choices->setSpacing(0);
  for (const FileBrowserDisplayStyle style : {FileBrowserDisplayStyle::detailsList, FileBrowserDisplayStyle::columnBrowser}) {
    auto* choice = new QToolButton(picker);
    const std::string_view name = quorrel::title(style);
    choice->setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    choice->setCheckable(true);
    choice->setAutoExclusive(true);
    AppStyle::markSegment(*choice);
    choice->setFixedSize(120, 24);
    // `clicked` comes from the user and not from setChecked, so refresh can update the checked
    // segment without storing the style again.
    QObject::connect(choice, &QToolButton::clicked, this, [this, style] { setStyle(style); });
    choices->addWidget(choice);
    (style == FileBrowserDisplayStyle::detailsList ? detailsChoice_ : columnsChoice_) = choice;
  }
  headerLayout_->addWidget(picker, 0, Qt::AlignLeft);
  // Needs both the title and the picker, as it measures their size hints, so it comes after
  // everything else is in place.
  fitHeaderBar();
  return bar;
}

void FileTreeSidePaneView::fitHeaderBar() {
  // One row of 34 points when the title and the picker fit side by side, else one above the other.
  QWidget* bar = headerTitle_->parentWidget();
  // The picker is two segments of 120, so 240 wide. With a title of 180 the limit is 180 + 240 + 8
  // + 20 + 20 = 468: a pane of 468 gets one row and one of 467 gets two.
  const bool wide = width() >= headerTitle_->sizeHint().width() + headerPicker_->sizeHint().width() + 8 + 20 + 20;
  headerLayout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  headerLayout_->setContentsMargins(10, wide ? 0 : 8, 10, wide ? 0 : 8);
  headerLayout_->setSpacing(wide ? 10 : 6);
  if (wide) {
    bar->setFixedHeight(34);
  } else {
    // setFixedHeight pins both the minimum and the maximum, so both must be released, or the
    // stacked form would stay 34 high.
    bar->setMinimumHeight(0);
    bar->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

QWidget* FileTreeSidePaneView::makeColumnHeader(QWidget* parent, bool fixedSizeColumn) const {
  auto* header = new QWidget(parent);
  header->setAccessibleName(QStringLiteral("Name and Size columns"));
  auto* row = new QHBoxLayout(header);
  // For the details list the margins match the delegate's row padding of 10 and the size label
  // takes the delegate's column width, so the captions stand over what they name. Change them
  // together. In a lane the surrounding header already supplies margins, height and fill.
  row->setContentsMargins(fixedSizeColumn ? 10 : 0, 0, fixedSizeColumn ? 10 : 0, 0);
  row->setSpacing(8);
  QFont font = header->font();
  font.setPixelSize(qRound(fixedSizeColumn ? logic_->settings().columnHeaderFontSize() : 10));
  font.setWeight(QFont::DemiBold);
  auto* name = new QLabel(QStringLiteral("Name"), header);
  auto* size = new QLabel(QStringLiteral("Size"), header);
  for (QLabel* label : {name, size}) {
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
  }
  size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (fixedSizeColumn) {
    size->setFixedWidth(FileTreeRowDelegate::sizeColumnWidth);
    header->setFixedHeight(26);
    fillFileTreeStrip(header, 0.45);
  }
  row->addWidget(name, 1);
  row->addWidget(size);
  return header;
}

QListView* FileTreeSidePaneView::makeList(QWidget* parent, FileTreeRowDelegate::Form form) {
  const bool lane = form == FileTreeRowDelegate::Form::lane;
  auto* list = new QListView(parent);
  list->setObjectName(lane ? QStringLiteral("viewer.file-tree.column-browser.lane")
                           : QStringLiteral("viewer.file-tree.table"));
  list->setFrameShape(QFrame::NoFrame);
  list->setUniformItemSizes(true);
  // Qt keeps no selection of its own here. The logic holds it and the delegate paints it, so there
  // is no second selection to fall out of step.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setAttribute(Qt::WA_MacShowFocusRect, false);
  // fileTreeRowsOf casts this model without a check, so each list must be given this very type.
  // The list owns its model.
  list->setModel(new FileTreeRowItemModel(list));
  if (form == FileTreeRowDelegate::Form::details) {
    list->setAccessibleDescription(
        QStringLiteral("Use Shift and the arrow keys to select a range, Ctrl-click to add or remove items, Return to "
                       "open a folder, or Space to preview the focused item"));
  }
  // The callbacks ask the logic at paint time. A changed selection, focus or font size therefore
  // needs a repaint and no new delegate.
  list->setItemDelegate(new FileTreeRowDelegate(
      form,
      {.isSelected = [this](const std::string& path) { return logic_->isSelected(path); },
       .listFocused = [this] { return logic_->isListFocused(); },
       .settings = [this]() -> const FileTreeListSettings& { return logic_->settings(); }},
      list));
  watch(list);
  return list;
}

void FileTreeSidePaneView::watch(QListView* list) {
  // Keys and focus changes arrive at the list itself, mouse events at its viewport. Watching one
  // of them would miss half of what eventFilter handles.
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
}

QWidget* FileTreeSidePaneView::makeDetailsPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("viewer.file-tree.details"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeColumnHeader(page, true));
  column->addWidget(fileTreeDivider(page));
  parentEntry_ = new QToolButton(page);
  parentEntry_->setObjectName(QStringLiteral("viewer.file-tree.parent-directory"));
  parentEntry_->setAutoRaise(true);
  parentEntry_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  parentEntry_->setIcon(SymbolIcons::icon("folder"));
  parentEntry_->setText(QStringLiteral("..  Parent folder"));
  parentEntry_->setAccessibleName(QStringLiteral("Parent directory"));
  parentEntry_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  parentEntry_->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 10px; }"));
  QObject::connect(parentEntry_, &QToolButton::clicked, this, [this] {
    // The target is asked at the click, so this lasting button follows the folder on show without
    // being connected again.
    if (const auto target = logic_->parentDirectoryEntryPath()) {
      model_.navigation().navigateFileBrowser(*target);
    }
  });
  column->addWidget(parentEntry_);
  auto* stack = new QGridLayout;
  list_ = makeList(page, FileTreeRowDelegate::Form::details);
  rows_ = &fileTreeRowsOf(list_);
  emptyMessage_ = makeFileTreeEmptyMessage(page);
  // List and message share one grid cell. The message is created later and so lies on top, centred
  // over the empty list.
  stack->addWidget(list_, 0, 0);
  stack->addWidget(emptyMessage_, 0, 0, Qt::AlignCenter);
  column->addLayout(stack, 1);
  return page;
}

QWidget* FileTreeSidePaneView::makeNoticeRow() {
  // The notice's symbol and caption text, then its divider.
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("viewer.file-tree.selection-notice"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* line = new QHBoxLayout();
  line->setContentsMargins(12, 5, 12, 5);
  line->setSpacing(6);
  QFont caption = font();
  // The caption is 85 percent of the pane's font: 10 points become 8.5.
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  auto* symbol = new QLabel(row);
  symbol->setPixmap(SymbolIcons::icon("line.3.horizontal.decrease.circle").pixmap(12, 12));
  notice_ = new QLabel(row);
  notice_->setFont(caption);
  notice_->setForegroundRole(QPalette::PlaceholderText);
  notice_->setWordWrap(true);
  line->addWidget(symbol, 0, Qt::AlignTop);
  line->addWidget(notice_, 1);
  column->addLayout(line);
  column->addWidget(fileTreeDivider(row));
  row->hide();
  return row;
}

QWidget* FileTreeSidePaneView::makeLanesPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("viewer.file-tree.column-browser"));
  page->setToolTip(QString());
  page->setAccessibleDescription(
      QStringLiteral("Select a folder to show its contents in the next lane. Return opens the selected folder; Space "
                     "previews the selected item."));
  lanesPage_ = page;
  auto* stack = new QGridLayout(page);
  stack->setContentsMargins(0, 0, 0, 0);
  lanesArea_ = new QScrollArea(page);
  lanesArea_->setFrameShape(QFrame::NoFrame);
  // The strip grows to fill the area when the lanes are narrower and scrolls sideways when they
  // are wider.
  lanesArea_->setWidgetResizable(true);
  lanesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lanesArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lanesStrip_ = new QWidget(lanesArea_);
  lanesLayout_ = new QHBoxLayout(lanesStrip_);
  lanesLayout_->setContentsMargins(0, 0, 0, 0);
  lanesLayout_->setSpacing(0);
  // Takes up the spare width so the lanes stay at the left. showLanes removes it along with the
  // old lanes and adds it again after the new ones.
  lanesLayout_->addStretch(1);
  lanesArea_->setWidget(lanesStrip_);
  lanesEmptyMessage_ = makeFileTreeEmptyMessage(page);
  stack->addWidget(lanesArea_, 0, 0);
  stack->addWidget(lanesEmptyMessage_, 0, 0, Qt::AlignCenter);
  return page;
}

std::vector<QListView*> FileTreeSidePaneView::laneLists() const { return lanes_; }

void FileTreeSidePaneView::scheduleRefresh() {
  // Ten changes before the event loop turns lead to one refresh. The timer is bound to the pane
  // and is dropped if the pane goes first.
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void FileTreeSidePaneView::refresh() {
  // Cleared before any work, so a change raised during this refresh can queue the next one instead
  // of being lost.
  refreshPending_ = false;
  FileTreeSidePaneInputs inputs;
  inputs.rootPath = *model_.rootPath;
  inputs.rootName = pathChainSegments(inputs.rootPath, inputs.rootPath).front().label;
  // An empty zoomed path stands for the root folder.
  inputs.parentPath = model_.navigation().sidePaneZoomedPath->empty() ? inputs.rootPath : *model_.navigation().sidePaneZoomedPath;
  // A folder the model has no node for leaves `parent` unset, while the path is still passed on.
  if (const std::optional<IndexNodeView> folder = model_.node(inputs.parentPath)) {
    inputs.parent = IndexNode(*folder);
  }
  inputs.selectedPath = *model_.navigation().selectedNodePath;
  inputs.itemSelection = *model_.navigation().itemSelection;
  if (hooks_.investigation) {
    inputs.investigation = hooks_.investigation();
  }
  inputs.snapshotVersion = *model_.snapshotIndexVersion;
  inputs.placement = placement_;
  const bool reduceMotion = hooks_.reduceMotion && hooks_.reduceMotion();
  logic_->setSettings(FileTreeListSettings::read(*services_.settings));
  // `inputs` is moved away here; everything below reads logic_->inputs() instead.
  logic_->update(std::move(inputs), PathChainAnimationSettings::read(*services_.settings, reduceMotion));
  setAccessibleName(QStringLiteral("File tree for ") + QString::fromStdString(displayedName(logic_->inputs().parentPath)));

  const auto notice = logic_->selectionScopeNotice();
  // The side placement has no style choice and counts as showing details whatever the setting
  // says. In the bottom placement the notice disappears with the lanes.
  const bool detailsShown =
      placement_ == FileTreeSidePanePlacement::side || logic_->settings().displayStyle == FileBrowserDisplayStyle::detailsList;
  noticeRow_->setVisible(notice.has_value() && detailsShown);
  notice_->setText(notice ? QString::fromStdString(*notice) : QString());
  noticeRow_->setAccessibleName(notice_->text());
  if (styles_ != nullptr) {
    // The page must be switched before the rows and lanes are drawn below: showRows and showLanes
    // read the current page to decide what to show.
    styles_->setCurrentIndex(detailsShown ? 0 : 1);
    detailsChoice_->setChecked(detailsShown);
    columnsChoice_->setChecked(!detailsShown);
    const auto parentTarget = logic_->parentDirectoryEntryPath();
    parentEntry_->setVisible(parentTarget.has_value());
    if (parentTarget) {
      parentEntry_->setToolTip(QStringLiteral("Go up to ") + QString::fromStdString(displayedName(*parentTarget)));
      parentEntry_->setAccessibleDescription(QStringLiteral("Open ") +
                                             QString::fromStdString(displayedName(*parentTarget)));
      // The button takes the height and fixed-width font of a details row, so it looks like the
      // first line of the list. Both are set again at each refresh, as the font size setting may
      // have changed.
      parentEntry_->setFixedHeight(static_cast<int>(logic_->settings().rowHeight()));
      QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      font.setPixelSize(qRound(logic_->settings().rowFontSize()));
      parentEntry_->setFont(font);
    }
    const QString listed = QString::fromStdString(displayedName(logic_->inputs().parentPath));
    list_->setAccessibleName(QStringLiteral("Files in ") + listed);
    lanesPage_->setAccessibleName(QStringLiteral("Column Browser for ") + listed);
    modelStorageBadge_->setVisible(LocalModelArtifactClassifier::providerHint(
                                       LocalModelArtifactClassifier::lowercasedPathComponents(logic_->inputs().parentPath))
                                       .has_value());
  }
  showChain(false);
  showRows();
  showLanes();
}

void FileTreeSidePaneView::showRows() {
  rows_->setRows(logic_->rows());
  const FileTreeEmptyListMessage message = logic_->emptyListMessage();
  // Without a snapshot root there is nothing to call empty yet, so the list stays blank with no
  // message.
  const bool empty = logic_->rows().empty() && model_.snapshotRoot->has_value();
  emptyMessage_->setText(fileTreeEmptyMessageText(message));
  emptyMessage_->setAccessibleName(QString::fromStdString(message.accessibilityLabel()));
  emptyMessage_->setVisible(empty && (styles_ == nullptr || styles_->currentIndex() == 0));
  // Keep the selection in view when it changed to one of the rows.
  const auto& selected = logic_->inputs().selectedPath;
  // Scrolls when the selection has changed, not at each refresh, which would pull the list back
  // while the user is scrolling. The new path is remembered even if no row has it.
  if (selected != lastSelectedPath_) {
    lastSelectedPath_ = selected;
    if (selected && rows_->rowOf(*selected) >= 0) {
      // Put off until the event loop turns, so the view can take in the new rows. The path is
      // looked up again because the rows may have been replaced meanwhile. The list is the timer's
      // context and owns the model, so the captured pointers are not used after they are gone.
      QTimer::singleShot(0, list_, [list = list_, model = rows_, path = *selected] {
        const int row = model->rowOf(path);
        if (row >= 0) {
          list->scrollTo(model->index(row), QAbstractItemView::PositionAtCenter);
        }
      });
    }
  }
}

void FileTreeSidePaneView::showLanes() {
  // In the side placement lanesLayout_ is null and so is styles_, so the order of the two tests
  // matters. Lanes off screen are not updated; the refresh that switches to them does it.
  if (lanesLayout_ == nullptr || styles_->currentIndex() != 1) {
    return;
  }
  // Each column takes one pixel of the viewport for its divider: with a viewport of 900 and three
  // columns, laneWidth is given 897.
  const auto columns = logic_->bottomBrowserColumns();
  // Each lane is followed by a one-pixel divider.
  const int width = static_cast<int>(
      logic_->settings().laneWidth(lanesArea_->viewport()->width() - static_cast<int>(columns.size()))) - 1;
  // The folders on show are read back from each list's lanePath property. If they match in number
  // and order, the widgets stay and just their widths and rows are set again; otherwise all lanes
  // are rebuilt.
  const bool samePaths = lanes_.size() == columns.size() &&
                         std::ranges::equal(lanes_, columns, {}, [](QListView* lane) { return lane->property("lanePath").toByteArray().toStdString(); },
                                            &BottomBrowserColumn::path);
  if (!samePaths) {
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // The stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = lanesLayout_->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    lanes_.clear();
    for (const BottomBrowserColumn& column : columns) {
      auto* lane = new QWidget(lanesStrip_);
      auto* stack = new QVBoxLayout(lane);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(0);
      auto* header = new QWidget(lane);
      header->setFixedHeight(44);
      header->setToolTip(QString::fromStdString(displayedName(column.path)));
      fillFileTreeStrip(header, 0.45);
      auto* headerColumn = new QVBoxLayout(header);
      headerColumn->setContentsMargins(10, 4, 10, 4);
      headerColumn->setSpacing(2);
      auto* title = new QLabel(QString::fromStdString(column.title), header);
      QFont font = title->font();
      font.setPixelSize(12);
      font.setWeight(QFont::DemiBold);
      title->setFont(font);
      headerColumn->addWidget(title);
      headerColumn->addWidget(makeColumnHeader(header, false));
      stack->addWidget(header);
      stack->addWidget(fileTreeDivider(lane));
      // True for the first column alone, since each pass ends by adding its list. The way up to
      // the parent folder thus appears once, in the leftmost lane.
      if (lanes_.empty()) {
        if (const auto target = logic_->parentDirectoryEntryPath()) {
          auto* entry = new QToolButton(lane);
          entry->setObjectName(QStringLiteral("viewer.file-tree.column-browser.parent-directory"));
          entry->setAutoRaise(true);
          entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
          entry->setIcon(SymbolIcons::icon("folder"));
          entry->setText(QStringLiteral("..  Parent folder"));
          entry->setAccessibleName(QStringLiteral("Parent directory"));
          entry->setToolTip(QStringLiteral("Go up to ") + QString::fromStdString(displayedName(*target)));
          entry->setAccessibleDescription(QStringLiteral("Open ") + QString::fromStdString(displayedName(*target)));
          entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
          entry->setFixedHeight(static_cast<int>(logic_->settings().rowHeight()));
          QObject::connect(entry, &QToolButton::clicked, this, [this, target = *target] { model_.navigation().navigateFileBrowser(target); });
          stack->addWidget(entry);
        }
      }
      QListView* list = makeList(lane, FileTreeRowDelegate::Form::lane);
      // The next call compares this with the wanted columns. It is stored as bytes so that the
      // path comes back unchanged.
      list->setProperty("lanePath", QByteArray::fromStdString(column.path));
      stack->addWidget(list, 1);
      lanesLayout_->addWidget(lane);
      lanesLayout_->addWidget(fileTreeDivider(lanesStrip_, Qt::Vertical));
      lanes_.push_back(list);
    }
    lanesLayout_->addStretch(1);
  }
  for (std::size_t index = 0; index < columns.size(); ++index) {
    // Here lanes_ and `columns` have the same length and order, whether or not the lanes were
    // rebuilt. The list's parent is the whole lane, header included, and setting its width each
    // time lets existing lanes follow a resize.
    lanes_[index]->parentWidget()->setFixedWidth(width);
    fileTreeRowsOf(lanes_[index]).setRows(columns[index].rows);
  }
  const FileTreeEmptyListMessage message = logic_->emptyListMessage();
  lanesEmptyMessage_->setText(fileTreeEmptyMessageText(message));
  lanesEmptyMessage_->setVisible(logic_->rows().empty() && model_.snapshotRoot->has_value());
}

void FileTreeSidePaneView::showChain(bool animated) {
  chain_->setSegments(logic_->chainSegments(), animated);
}

void FileTreeSidePaneView::setStyle(FileBrowserDisplayStyle style) {
  // The style is stored first because refresh reads the settings afresh and picks the page from
  // them.
  SettingsStore::setFileBrowserDisplayStyle(style, *services_.settings);
  refresh();
}

void FileTreeSidePaneView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  logic_->appear();
  // Queued rather than run within the show event, so it works with the sizes the layout has
  // settled on.
  scheduleRefresh();
}

void FileTreeSidePaneView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Pairs with appear() in showEvent, so the logic knows when the pane is off screen.
  logic_->disappear();
}

void FileTreeSidePaneView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (headerLayout_ != nullptr) {
    fitHeaderBar();
  }
  if (placement_ == FileTreeSidePanePlacement::side) {
    // The chain takes a third of the side pane in whole pixels, so 200 of a height of 601, and the
    // list gets the rest.
    chain_->setFixedHeight(height() / 3);
  }
  chain_->reanchor();
  // Lane widths come from the viewport's width, so they must be worked out again. Queuing it makes
  // a run of resize events share one refresh.
  if (styles_ != nullptr && styles_->currentIndex() == 1) {
    scheduleRefresh();
  }
}

bool FileTreeSidePaneView::isLaneList(const QObject* watched) const {
  return std::ranges::any_of(lanes_, [watched](const QListView* lane) { return lane == watched || lane->viewport() == watched; });
}

std::vector<std::string> FileTreeSidePaneView::pathsOf(QListView* list) const {
  std::vector<std::string> paths;
  // Paths in the order shown in that one list; a click in a lane is thus judged against the lane's
  // own rows.
  for (const FileTreeRow& row : fileTreeRowsOf(list).rows()) {
    paths.push_back(row.path);
  }
  return paths;
}

// Returning true consumes the event, so the list's own handling does not run; returning false lets
// the list see it as well.
bool FileTreeSidePaneView::eventFilter(QObject* watched, QEvent* event) {
  QListView* list = nullptr;
  for (QListView* candidate : lanes_) {
    if (candidate == watched || candidate->viewport() == watched) {
      list = candidate;
    }
  }
  // makeList installs this filter before list_ is assigned, so events can arrive while it is still
  // null. They then match no list and go to the base class.
  if (list_ != nullptr && (watched == list_ || watched == list_->viewport())) {
    list = list_;
  }
  if (list == nullptr) {
    return QWidget::eventFilter(watched, event);
  }
  const bool lane = isLaneList(watched);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* press = static_cast<QKeyEvent*>(event);
      const auto key = fileTreeKeyOf(press->key());
      // A held Space repeats, and passing each repeat on would ask for the preview again and
      // again. Arrow keys may repeat, so holding one keeps moving.
      if (!key || (*key == FileTreeKey::space && press->isAutoRepeat())) {
        return false;
      }
      const FileTreeModifiers modifiers = fileTreeModifiersOf(press->modifiers());
      // The logic's answer decides whether the list also gets the key.
      return lane ? logic_->handleLaneKey(*key, modifiers) : logic_->handleTableKey(*key, modifiers);
    }
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      // Other buttons leave the selection alone, so a right click opens the menu without selecting
      // the row first.
      if (press->button() != Qt::LeftButton) {
        return false;
      }
      list->setFocus(Qt::MouseFocusReason);
      const QModelIndex index = list->indexAt(press->position().toPoint());
      // Beside the rows the index is invalid and the path empty, and the condition keeps that path
      // from being used. A click there clears the selection in the side list but leaves it as it
      // is in the bottom placement.
      if (const auto path = index.data(FileTreeRowItemModel::pathRole).toByteArray().toStdString(); index.isValid()) {
        if (placement_ == FileTreeSidePanePlacement::side) {
          logic_->selectInSideList(path);
        } else {
          logic_->click(path, pathsOf(list), fileTreeModifiersOf(press->modifiers()));
        }
      } else if (placement_ == FileTreeSidePanePlacement::side) {
        logic_->selectInSideList(std::nullopt);
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      const QModelIndex index = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (index.isValid()) {
        logic_->openRow(index.data(FileTreeRowItemModel::pathRole).toByteArray().toStdString());
      }
      return true;
    }
    case QEvent::ContextMenu: {
      auto* request = static_cast<QContextMenuEvent*>(event);
      QMenu* menu = makeContextMenu(list, request->pos());
      menu->setAttribute(Qt::WA_DeleteOnClose);
      // Delete-on-close works for a menu that has been opened. An empty one never is, so it is
      // deleted by hand.
      if (menu->isEmpty()) {
        delete menu;
      } else {
        menu->popup(request->globalPos());
      }
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // The selection tint is stronger while the list has the focus, so the rows must repaint
      // after the logic has been told. The event goes on to the list, which needs it too.
      logic_->setListFocused(event->type() == QEvent::FocusIn);
      rows_->repaint();
      return false;
    default:
      return false;
  }
}

// Answers a new menu each time, never null, with the pane as parent; the caller has to open or
// delete it.
QMenu* FileTreeSidePaneView::makeContextMenu(QListView* list, const QPoint& point) {
  const QModelIndex index = list->indexAt(point);
  if (!index.isValid() && placement_ == FileTreeSidePanePlacement::bottom) {
    return new QMenu(this);  // the table and the lanes offer the menu on rows only
  }
  NodeContextMenu::Owner owner;
  // A click beside the rows gets this far in the side placement alone, and the menu is then for
  // the folder being listed.
  owner.target = index.isValid() ? index.data(FileTreeRowItemModel::pathRole).toByteArray().toStdString()
                                 : logic_->inputs().parentPath;
  // If the model has no node for the target, the kind keeps its default.
  if (const std::optional<IndexNodeView> node = model_.node(owner.target)) {
    owner.kind = node->kind();
  }
  owner.allowsRescan = true;
  owner.onRequest = hooks_.onContextMenu;
  const std::weak_ptr<ViewerViewModel> viewer = model_.weak_from_this();
  owner.onZoomToDirectory = [viewer](const std::string& folder) {
    if (const auto live = viewer.lock()) {
      live->navigation().zoom(folder);
    }
  };
  // Asked at each opening, so the menu reflects the window's state at that moment; without the
  // hook the defaults apply.
  NodeContextMenu::Environment environment = hooks_.menuEnvironment ? hooks_.menuEnvironment() : NodeContextMenu::Environment{};
  auto* menu = new NodeContextMenuView(NodeContextMenu(std::move(owner), std::move(environment)), this);
  menu->setObjectName(QStringLiteral("viewer.file-tree.menu"));
  return menu;
}

}  // namespace quorrel
