/*
 * Builds the picker's widgets and keeps them in step with the view model. Clicks, double-clicks,
 * the context menu and keys call the model; its changes come back through one subscription, which
 * rebuilds the volume sections if the locations differ from those shown, then syncs the selection
 * and the Start Scan button. The sections are separate list widgets, so their shared selection
 * lives in the model and is written back to them with their signals blocked. After a rebuild the
 * window grows if the wrapped texts need more height.
 */
#include "Quorrel/app/ui/ScanLocationPickerView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The item role that holds a volume's url, from which the list handlers get the id they give the
// model. It is stored as bytes rather than a QString, so that a path that is not valid UTF-8 comes
// back unchanged.
constexpr int kPickerUrlRole = Qt::UserRole + 1;

const QString kIntroduction = QStringLiteral(
    "Quorrel shows which files and folders use the most space. It needs to scan your files first: start with a "
    "folder for a quick answer, or choose a volume to see all its storage.");
const QString kAuthorizationIntroduction = kIntroduction + QStringLiteral(" You will be asked to confirm access.");
const QString kFolderTitle = QStringLiteral("Choose a Folder\u2026");
const QString kFolderDetail =
    QStringLiteral("Try a folder such as Downloads. Scan it and its subfolders for a quicker first look.");
const QString kRowHint = QStringLiteral("Selects this volume. Double-click or use Start Scan to begin.");
const QString kAuthorizedRowHint =
    QStringLiteral("Selects this volume. Start Scan asks you to confirm access before scanning.");

QLabel* pickerSecondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(colors));
  label->setPalette(colors);
  return label;
}

// The pixmap is drawn for the parent's pixel ratio, so it stays sharp on a scaled screen. The
// label is at least 28 wide and centres its symbol: sides of 12 and 24 both give a width of 28, a
// side of 36 gives 36.
QLabel* pickerSymbolLabel(const char* symbol, int side, QWidget* parent) {
  auto* label = new QLabel(parent);
  const QColor tint = ViewerWindowColors::secondaryForeground(parent->palette());
  label->setPixmap(SymbolIcons::tinted(symbol, tint).pixmap(QSize(side, side), parent->devicePixelRatioF()));
  label->setFixedWidth(std::max(side, 28));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The factor multiplies the base's point size: 10 points at 1.08 become 10.8.
QFont pickerScaledFont(const QFont& base, double factor, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * factor);
  font.setWeight(weight);
  return font;
}

// A volume's name or path, which its maker chose: through the one display helper.
QString pickerDisplayText(const std::string& text) { return QString::fromStdString(displayedName(text)); }

// The prominent folder button: an icon, the title over its detail, and a chevron.
QPushButton* makeFolderButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("scan-location-picker.choose-folder"));
  button->setAccessibleName(kFolderTitle);
  button->setAccessibleDescription(kFolderDetail);
  button->setToolTip(kFolderTitle + QStringLiteral(" \u2014 ") + kFolderDetail);
  button->setMinimumHeight(58);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  AppStyle::markAccent(*button);
  QPalette colors = button->palette();
  // Both text roles take the highlighted-text colour. The labels made below inherit this palette,
  // so the title and detail match the tint of the icon and chevron.
  colors.setColor(QPalette::ButtonText, colors.color(QPalette::HighlightedText));
  colors.setColor(QPalette::WindowText, colors.color(QPalette::HighlightedText));
  button->setPalette(colors);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(14, 8, 14, 8);
  row->setSpacing(14);
  auto* icon = new QLabel(button);
  icon->setPixmap(SymbolIcons::tinted("folder.badge.plus", colors.color(QPalette::HighlightedText))
                      .pixmap(QSize(26, 26), parent->devicePixelRatioF()));
  row->addWidget(icon);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(3);
  auto* title = new QLabel(kFolderTitle, button);
  title->setFont(pickerScaledFont(button->font(), 1.08, QFont::DemiBold));
  auto* detail = new QLabel(kFolderDetail, button);
  detail->setFont(pickerScaledFont(button->font(), 0.9, QFont::Normal));
  detail->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(detail);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  auto* chevron = new QLabel(button);
  chevron->setPixmap(SymbolIcons::tinted("chevron.right", colors.color(QPalette::HighlightedText))
                         .pixmap(QSize(12, 12), parent->devicePixelRatioF()));
  row->addWidget(chevron);
  // The labels lie over the button; transparent to the mouse, they leave hovering and clicks to
  // it.
  for (QLabel* label : {icon, title, detail, chevron}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // A push button works out its size hint from its own text and icon, which are empty here, and
  // not from a layout inside it. The contents' height therefore goes into the minimum: a row hint
  // of 72 gives 72, one of 50 stays at 58.
  button->setMinimumHeight(std::max(58, row->sizeHint().height()));
  return button;
}

// A section's card: the control background with a hairline outline.
class PickerSectionCard final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // A pen 1 wide is centred on its path, so the rectangle is drawn in by half a unit: on a card
  // 100 wide the side lines run at 0.5 and 99.5 and are not cut off at the edge.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ViewerWindowColors::faintForeground(palette()), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

QWidget* makePickerRow(const ScanLocationPickerItem& item, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 5, 6, 5);
  layout->setSpacing(12);
  // Being local is tested first, so a removable volume that is not local still gets the network
  // symbol.
  const char* symbol = !item.isLocal ? "network" : item.isRemovable ? "externaldrive" : "internaldrive";
  layout->addWidget(pickerSymbolLabel(symbol, 24, row));
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* name = new QLabel(row);
  // Plain text, so that a name with markup in it is shown as typed and not rendered.
  name->setTextFormat(Qt::PlainText);
  name->setFont(pickerScaledFont(row->font(), 1.0, QFont::DemiBold));
  // Cut in the middle to 380 wide, measured with the font set just before, so the font must come
  // first. The uncut name and path remain in the tooltip that makeSection() gives the item.
  name->setText(name->fontMetrics().elidedText(pickerDisplayText(item.name), Qt::ElideMiddle, 380));
  auto* path = pickerSecondaryLabel({}, row);
  path->setTextFormat(Qt::PlainText);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(row->font().pointSizeF() * 0.85);
  path->setFont(mono);
  path->setText(path->fontMetrics().elidedText(pickerDisplayText(item.url), Qt::ElideMiddle, 380));
  texts->addWidget(name);
  texts->addWidget(path);
  layout->addLayout(texts, 1);
  // The search goes through nested children too. With the labels transparent, mouse events reach
  // the row, which does not handle them, and go on to the list that selects, starts a scan or
  // opens the menu.
  for (QWidget* child : row->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  return row;
}

}  // namespace

ScanLocationPickerView::ScanLocationPickerView(std::shared_ptr<ScanLocationPickerViewModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("scan-location-picker.content"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(18);
  // The layout keeps the widget's minimum size up to date as sections come and go.
  column->setSizeConstraint(QLayout::SetMinimumSize);

  auto* introduction =
      pickerSecondaryLabel(model_->requiresAuthorizationConfirmation() ? kAuthorizationIntroduction : kIntroduction, this);
  introduction->setObjectName(QStringLiteral("scan-location-picker.introduction"));
  introduction->setWordWrap(true);
  column->addWidget(introduction);

  QPushButton* folder = makeFolderButton(this);
  connect(folder, &QPushButton::clicked, this, [this] { model_->chooseFolder(); });
  column->addWidget(folder);

  auto* heading = new QLabel(QStringLiteral("Or scan an entire volume"), this);
  heading->setObjectName(QStringLiteral("scan-location-picker.volume-heading"));
  heading->setFont(pickerScaledFont(font(), 1.0, QFont::DemiBold));
  const QString definition = QStringLiteral("A volume is a storage location, such as the system disk or an external drive.");
  heading->setToolTip(definition);
  heading->setAccessibleDescription(definition);
  column->addWidget(heading);

  // A layout of its own holds the place of the volumes between heading and buttons, so a rebuild
  // can swap the widget in it without touching the rest of the column.
  volumesLayout_ = new QVBoxLayout();
  volumesLayout_->setSpacing(0);
  column->addLayout(volumesLayout_);
  column->addStretch(1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  startScan_ = new QPushButton(QStringLiteral("Start Scan"), this);
  startScan_->setObjectName(QStringLiteral("scan-location-picker.start-scan"));
  startScan_->setDefault(true);
  connect(startScan_, &QPushButton::clicked, this, [this] { model_->startScan(); });
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("scan-location-picker.cancel"));
  connect(cancel, &QPushButton::clicked, this, [this] { model_->cancel(); });
  buttons->addWidget(startScan_);
  buttons->addWidget(cancel);
  column->addLayout(buttons);

  // The sections are rebuilt only when the locations differ. A change of selection alone keeps the
  // list widgets, and with them their scroll position and keyboard focus.
  modelChanges_ = model_->changed.subscribe([this] {
    if (model_->locations() != shownLocations_) {
      rebuildVolumes();
    }
    syncSelection();
    syncButtons();
  });
  // The first fill. It comes last because rebuildVolumes() needs volumesLayout_ and syncButtons()
  // needs startScan_.
  rebuildVolumes();
  syncButtons();
}

// The lists pass Return and Escape on: Return chooses the selection, Escape cancels.
void ScanLocationPickerView::keyPressEvent(QKeyEvent* event) {
  // Return and the keypad's Enter call the model directly, without asking whether the button is
  // enabled; what happens with nothing selected is up to the model.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: model_->startScan(); return;
    case Qt::Key_Escape: model_->cancel(); return;
    default: QWidget::keyPressEvent(event);
  }
}

// The row count is held between 1 and 4, then 24 is added for the space around the rows. At 60 a
// row, 0 and 1 rows give 84, 3 give 204, and 4 or 9 give 264.
int ScanLocationPickerView::listHeight(std::size_t rows) {
  return static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(rows, 1), 4)) * rowHeight + 24;
}

// Replaces the whole volumes widget. The remembered locations are set first, as the subscription
// compares the model's list with them to decide on the next rebuild.
void ScanLocationPickerView::rebuildVolumes() {
  shownLocations_ = model_->locations();
  // The list pointers do not own their widgets, which die with volumes_, so they are dropped
  // before it is deleted. Deleting a widget also takes it out of its layout; on the first call
  // volumes_ is null and the delete does nothing.
  lists_.clear();
  delete volumes_;
  volumes_ = new QWidget(this);
  auto* column = new QVBoxLayout(volumes_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  if (shownLocations_.empty()) {
    auto* empty = new QWidget(volumes_);
    empty->setObjectName(QStringLiteral("scan-location-picker.no-volumes"));
    empty->setMinimumHeight(140);
    auto* stack = new QVBoxLayout(empty);
    stack->setAlignment(Qt::AlignCenter);
    stack->addWidget(pickerSymbolLabel("externaldrive.badge.questionmark", 36, empty), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No Mounted Volumes Found"), empty);
    title->setFont(pickerScaledFont(font(), 1.25, QFont::DemiBold));
    stack->addWidget(title, 0, Qt::AlignHCenter);
    stack->addWidget(pickerSecondaryLabel(QStringLiteral("Choose a folder to start a focused scan instead."), empty), 0,
                     Qt::AlignHCenter);
    column->addWidget(empty);
  } else {
    // A section without volumes is left out altogether, so no empty card appears.
    if (auto builtIn = model_->builtInLocations(); !builtIn.empty()) {
      column->addWidget(makeSection(QStringLiteral("Built In"), "internaldrive", builtIn));
    }
    if (auto elsewhere = model_->mountedElsewhereLocations(); !elsewhere.empty()) {
      column->addWidget(makeSection(QStringLiteral("Mounted Elsewhere"), "externaldrive", elsewhere));
    }
  }
  volumesLayout_->addWidget(volumes_);
  // The new lists start with nothing selected, so the model's selection is put back. The window is
  // measured last, with the new sections in the layout.
  syncSelection();
  growWindowToFit();
}

QWidget* ScanLocationPickerView::makeSection(const QString& title, const char* symbol,
                                             const std::vector<ScanLocationPickerItem>& items) {
  auto* card = new PickerSectionCard(volumes_);
  card->setObjectName(QStringLiteral("scan-location-picker.section"));
  // The height is fixed to the card's content, so spare height in the window goes to the stretch
  // below the sections and does not pull the cards apart.
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);
  auto* heading = new QHBoxLayout();
  heading->setSpacing(4);
  heading->addWidget(pickerSymbolLabel(symbol, 12, card));
  auto* label = pickerSecondaryLabel(title, card);
  label->setFont(pickerScaledFont(font(), 0.85, QFont::DemiBold));
  label->setAccessibleName(title);
  heading->addWidget(label);
  heading->addStretch(1);
  column->addLayout(heading);

  auto* list = new QListWidget(card);
  list->setObjectName(QStringLiteral("scan-location-picker.list"));
  list->setAccessibleName(title);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFixedHeight(listHeight(items.size()));
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  const QString hint = model_->requiresAuthorizationConfirmation() ? kAuthorizedRowHint : kRowHint;
  for (const ScanLocationPickerItem& item : items) {
    auto* entry = new QListWidgetItem(list);
    entry->setData(kPickerUrlRole, QByteArray::fromStdString(item.url));
    // The height must stay rowHeight, from which listHeight() works out the list's fixed height.
    // The width of 0 keeps a row from asking for more than the list has, which would bring up a
    // horizontal scroll bar.
    entry->setSizeHint(QSize(0, rowHeight));
    const QString name = pickerDisplayText(item.name);
    const QString path = pickerDisplayText(item.url);
    entry->setToolTip(QStringLiteral("Select ") + name + QStringLiteral(" \u2014 ") + path);
    // The item itself has no text, since the row widget draws it; assistive tools get the volume's
    // name and hint from these two roles.
    entry->setData(Qt::AccessibleTextRole, QStringLiteral("Volume %1").arg(name));
    entry->setData(Qt::AccessibleDescriptionRole, hint);
    list->setItemWidget(entry, makePickerRow(item, list));
  }
  // An emptied selection is not passed on, so the model keeps the id it has. A new id replaces one
  // from the other section, whose list loses its highlight in syncSelection().
  connect(list, &QListWidget::itemSelectionChanged, this, [this, list] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
      model_->setSelection(selected.front()->data(kPickerUrlRole).toByteArray().toStdString());
    }
  });
  connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    model_->chooseLocation(item->data(kPickerUrlRole).toByteArray().toStdString());
  });
  connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
    QListWidgetItem* item = list->itemAt(at);
    // A click below the last row hits no item, and no menu opens.
    if (item == nullptr) {
      return;
    }
    QMenu menu(list);
    const std::string url = item->data(kPickerUrlRole).toByteArray().toStdString();
    menu.addAction(QStringLiteral("Start Scan"), list, [this, url] { model_->chooseLocation(url); });
    menu.exec(list->viewport()->mapToGlobal(at));
  });
  // Remembered for syncSelection(); the card owns the list.
  lists_.push_back(list);
  column->addWidget(list);
  return card;
}

// Wrapped texts make the column's height depend on its width, which a minimum size cannot say:
// the window grows to the height the column needs at the window's width.
void ScanLocationPickerView::growWindowToFit() {
  QWidget* top = window();
  // Without a parent the view is its own window and is left as it is.
  if (top == this || layout() == nullptr) {
    return;
  }
  // The window is made taller but not shorter: if 500 is needed, a height of 420 becomes 500,
  // while a height of 600 stays. The width is left alone, since the needed height was worked out
  // for it.
  const int needed = layout()->totalHeightForWidth(top->width());
  if (needed > top->height()) {
    top->resize(top->width(), needed);
  }
}

void ScanLocationPickerView::syncSelection() {
  const std::optional<std::string>& selected = model_->selectedLocationID();
  for (QListWidget* list : lists_) {
    // Without the blocker, setSelected() would emit itemSelectionChanged, and the handler would
    // send a selection back to the model in the middle of this loop.
    const QSignalBlocker quiet(list);
    for (int row = 0; row < list->count(); ++row) {
      QListWidgetItem* item = list->item(row);
      // Items that do not match are deselected, which leaves at most one section with a highlight;
      // with no selection in the model, the lists are cleared.
      item->setSelected(selected && item->data(kPickerUrlRole).toByteArray().toStdString() == *selected);
    }
  }
}

// Having no volumes and having none selected are separate cases: the first hides the button, the
// second shows it disabled. The help text is refreshed in both.
void ScanLocationPickerView::syncButtons() {
  startScan_->setVisible(!model_->locations().empty());
  startScan_->setEnabled(model_->selectedLocation().has_value());
  const QString help = QString::fromStdString(model_->startScanHelp());
  startScan_->setToolTip(help);
  startScan_->setAccessibleDescription(help);
}

}  // namespace quorrel
