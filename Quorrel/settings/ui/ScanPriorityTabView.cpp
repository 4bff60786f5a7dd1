/*
 * Lists the folders to scan first and turns its buttons into calls on the model, which holds the
 * order and the selection. Changes come back through the model's signal to refresh(), which
 * rebuilds the rows only if a path or its availability differs and then sets the current row and
 * the button states. List row n stands for path n in the model, and both directions of selection
 * rely on that. Adding folders goes through a replaceable chooser that answers later by callback.
 */
#include "Quorrel/settings/ui/ScanPriorityTabView.h"

#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Fixed for all rows, so the right-aligned numbers line up and the folder icons start at the same
// place.
constexpr int kPriorityNumberWidth = 22;

// A non-native, window-modal folder panel that takes several folders; links are left as chosen.
void choosePriorityDirectories(QWidget& parent, std::function<void(std::vector<std::string>)> chosen) {
  auto* dialog = new QFileDialog(&parent, QStringLiteral("Choose Directories to Scan First"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Needed for the steps below: the added hint and the search for the views work on Qt's own
  // dialog widgets, which a native panel does not have.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setOption(QFileDialog::ReadOnly);  // no new folders from here
  dialog->setOption(QFileDialog::DontResolveSymlinks);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
  // The hint goes in a new last row across all columns. If the dialog's layout is not a grid, it
  // is left out and the dialog still works.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
    grid->addWidget(
        new QLabel(QStringLiteral("Choose directories to prioritize. Their listed order controls which is scanned first."),
                   dialog),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  // The non-native panel offers several folders once its views select more than one row.
  for (const auto* name : {"listView", "treeView"}) {
    // These are the object names of the views inside Qt's dialog. A view not found under its name
    // is skipped and keeps its own selection mode.
    if (auto* view = dialog->findChild<QAbstractItemView*>(QString::fromLatin1(name))) {
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
  }
  // Only accepting leads here, so a cancelled dialog never calls chosen. With parent as the
  // context, the connection ends if the tab is destroyed first.
  QObject::connect(dialog, &QFileDialog::accepted, &parent, [dialog, chosen = std::move(chosen)] {
    std::vector<std::string> paths;
    for (const QString& path : dialog->selectedFiles()) {
      paths.push_back(QFile::encodeName(path).toStdString());  // the name's bytes, not its UTF-8 reading
    }
    chosen(std::move(paths));
  });
  dialog->open();
}

}  // namespace

ScanPriorityTabView::ScanPriorityTabView(std::shared_ptr<UserDefaults> defaults, Executor& mainQueue, QWidget* parent)
    : QWidget(parent),
      model_(ScanPriorityTabModel::make({.defaults = std::move(defaults), .mainQueue = mainQueue})),
      chooser_(&choosePriorityDirectories) {
  setObjectName(QStringLiteral("settings.scanOrder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(makeSettingsHeading("Scan Order", this));
  column->addWidget(makeSettingsCaption("Start with the directories that matter most to you.", this));
  column->addWidget(makeSettingsCaption(
      "Quorrel enumerates applicable directories from top to bottom, then scans the rest of the selected volume or "
      "directory. These are ordering hints inside the exact scan root\u2014not separate scans\u2014and they do not "
      "grant additional file access.",
      this));

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("settings.scanOrder.paths"));
  list_->setAccessibleName(QStringLiteral("Prioritized scan directories"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMinimumHeight(250);
  column->addWidget(list_);
  QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    const auto& paths = model_->paths();
    // Qt reports -1 when no row is current, which becomes no selection. The upper check keeps the
    // index inside the model's list: with two paths, rows 0 and 1 select and row 2 would not.
    model_->select(row >= 0 && static_cast<std::size_t>(row) < paths.size() ? std::optional(paths[row]) : std::nullopt);
  });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto* add = new QPushButton(SymbolIcons::icon("plus"), QStringLiteral("Add\u2026"), this);
  add->setObjectName(QStringLiteral("settings.scanOrder.add"));
  add->setToolTip(QStringLiteral("Add Priority Directories \u2014 choose folders to scan earlier"));
  add->setAccessibleDescription(QStringLiteral("Choose one or more directories to scan earlier"));
  QObject::connect(add, &QPushButton::clicked, this, [this] {
    // The answer can come long after the click, so the callback holds the model weakly and does
    // not capture the tab. If the model is gone by then, the chosen folders are dropped.
    chooser_(*this, [model = std::weak_ptr(model_)](std::vector<std::string> chosen) {
      if (const auto alive = model.lock()) {
        alive->addDirectories(chosen);
      }
    });
  });
  buttons->addWidget(add);
  remove_ = new QPushButton(SymbolIcons::icon("minus"), QStringLiteral("Remove"), this);
  remove_->setObjectName(QStringLiteral("settings.scanOrder.remove"));
  QObject::connect(remove_, &QPushButton::clicked, this, [this] { model_->removeSelected(); });
  buttons->addWidget(remove_);
  buttons->addStretch(1);
  earlier_ = new QPushButton(SymbolIcons::icon("arrow.up"), QStringLiteral("Earlier"), this);
  earlier_->setObjectName(QStringLiteral("settings.scanOrder.earlier"));
  // The argument is an offset in the list: -1 swaps towards the top, which is scanned sooner, and
  // 1 towards the bottom. refresh() asks canMove() with the same values.
  QObject::connect(earlier_, &QPushButton::clicked, this, [this] { model_->moveSelected(-1); });
  buttons->addWidget(earlier_);
  later_ = new QPushButton(SymbolIcons::icon("arrow.down"), QStringLiteral("Later"), this);
  later_->setObjectName(QStringLiteral("settings.scanOrder.later"));
  QObject::connect(later_, &QPushButton::clicked, this, [this] { model_->moveSelected(1); });
  buttons->addWidget(later_);
  column->addLayout(buttons);
  column->addWidget(makeSettingsCaption(
      "Changes apply when the next scan or recovery scan begins. Unavailable and inapplicable directories remain in "
      "your list but are skipped safely.",
      this));

  // Subscribed after the list and buttons exist, since refresh() uses them; the direct call then
  // makes the first rows.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

ScanPriorityTabView::~ScanPriorityTabView() = default;

// A folder that went away while the tab was hidden shows as such when it is shown again.
void ScanPriorityTabView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->checkAvailability();
}

void ScanPriorityTabView::refresh() {
  // Has to cover the whole function. clear() and setCurrentRow() can emit currentRowChanged, and
  // its handler would overwrite the model's selection before it is read below.
  const QSignalBlocker quiet(list_);
  std::vector<std::pair<std::string, bool>> shown;
  for (const std::string& path : model_->paths()) {
    // Availability not yet known counts as available. makeRow() applies the same rule, and the two
    // must agree or a row's label could go stale without a rebuild.
    shown.emplace_back(path, model_->isAvailable(path).value_or(true));
  }
  // Rows are made again only when they change: a selection alone keeps them.
  if (shown != shownRows_) {
    shownRows_ = std::move(shown);
    list_->clear();
    for (const ScanPriorityPathRow& row : model_->rows()) {
      auto* item = new QListWidgetItem(list_);
      QWidget* widget = makeRow(row);
      // The list does not size an item from its widget, so the height has to be copied over.
      // setItemWidget() then gives the list ownership of the widget.
      item->setSizeHint(widget->sizeHint());
      list_->setItemWidget(item, widget);
    }
  }
  const auto& paths = model_->paths();
  // With no selection, or a selected path that is no longer listed, this is end() and the current
  // row becomes -1. With paths A, B, C and C selected, it is row 2.
  const auto selected = model_->selectedPath() ? std::ranges::find(paths, *model_->selectedPath()) : paths.end();
  list_->setCurrentRow(selected != paths.end() ? static_cast<int>(selected - paths.begin()) : -1);
  remove_->setEnabled(model_->canRemove());
  remove_->setToolTip(settingsText(model_->removeHelp()));
  earlier_->setEnabled(model_->canMove(-1));
  later_->setEnabled(model_->canMove(1));
}

// Makes one row without a parent, since setItemWidget() adopts it. A row is not edited afterwards;
// a change of number, path or availability brings a new one.
QWidget* ScanPriorityTabView::makeRow(const ScanPriorityPathRow& row) {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("settings.scanOrder.row"));
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(4, 3, 6, 3);
  // The index counts from zero, so the first folder shows 1.
  const QString number = QString::number(row.index + 1);
  auto* position = makeSettingsCaption(number.toStdString(), widget);
  position->setWordWrap(false);
  QFont numberFont = position->font();
  numberFont.setPointSizeF(numberFont.pointSizeF() * 0.85);
  numberFont.setWeight(QFont::DemiBold);
  position->setFont(numberFont);
  position->setFixedWidth(kPriorityNumberWidth);
  position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(position);
  auto* folder = new QLabel(widget);
  folder->setPixmap(SymbolIcons::icon("folder").pixmap(16, 16, QIcon::Disabled));
  layout->addWidget(folder);
  // For showing only: the model is still asked with row.path, whose bytes may not be readable
  // text.
  const QString path = QString::fromStdString(displayedName(row.path));
  // Cutting in the middle keeps both the start of the path and the folder's own name visible. The
  // stretch below gives this label the spare width, which pushes "Unavailable" to the right edge.
  auto* text = new ElidedLabel(Qt::ElideMiddle, widget);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setWholeText(path);
  layout->addWidget(text, 1);
  layout->addSpacing(8);
  const bool available = model_->isAvailable(row.path).value_or(true);
  if (!available) {
    auto* unavailable = makeSettingsCaption("Unavailable", widget);
    unavailable->setWordWrap(false);
    unavailable->setObjectName(QStringLiteral("settings.scanOrder.unavailable"));
    layout->addWidget(unavailable);
  }
  widget->setAccessibleName(QStringLiteral("Priority ") + number + QStringLiteral(", ") + path);
  widget->setAccessibleDescription(available ? QStringLiteral("Available") : QStringLiteral("Unavailable"));
  return widget;
}

}  // namespace quorrel
