/*
 * Lets the user set how closed scans are kept and forget single scans, over a
 * ResourceUsageSettingsModel that holds the state. Edits go straight to the model's setters, and
 * its changed notification runs refresh(), which updates the controls and rebuilds the scan rows
 * only if the list differs from the one on show. Forgetting takes two steps: a row's button makes
 * its scan the pending release, then a message box either confirms or cancels it. The pending scan
 * lives in the model, so the request has to come before the box is opened.
 */
#include "Quorrel/settings/ui/ResourceUsageSettingsView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

ResourceUsageSettingsView::ResourceUsageSettingsView(std::shared_ptr<UserDefaults> defaults, RetainedScanSource source,
                                                     std::int64_t installedMemoryBytes, QWidget* parent)
    : QWidget(parent),
      model_(
          std::make_unique<ResourceUsageSettingsModel>(std::move(defaults), std::move(source), installedMemoryBytes)) {
  setObjectName(QStringLiteral("settings.resourceUsage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(makeSettingsHeading("Resource Usage", this));
  column->addWidget(
      makeSettingsCaption("Control how long completed scans stay ready to reopen and let Quorrel free "
                          "older scan data when memory becomes tight.",
                          this));
  column->addWidget(makeCompletedScansGroup());
  column->addWidget(makeWatchGroup());

  auto* forgettable = new QGroupBox(QStringLiteral("Scans ready to forget"), this);
  auto* forgettableColumn = new QVBoxLayout(forgettable);
  forgettableColumn->setSpacing(10);
  forgettableColumn->addWidget(makeSettingsCaption(
      "Forgetting a scan only drops its in-memory results. Your files, Growth starting scans, and Memory Timeline "
      "history are untouched. Viewing that location again requires a new scan.",
      forgettable));
  rows_ = new QVBoxLayout;
  rows_->setSpacing(10);
  // Nesting rows_ here gives it a parent widget, which rebuildRows() later asks for through
  // parentWidget(). It has to happen before the first refresh().
  forgettableColumn->addLayout(rows_);
  column->addWidget(forgettable);
  column->addStretch(1);

  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

ResourceUsageSettingsView::~ResourceUsageSettingsView() = default;

// Called once from the constructor, after model_ is set, because the relief caption is read from
// it here. The controls get their values later, from refresh().
QWidget* ResourceUsageSettingsView::makeCompletedScansGroup() {
  auto* group = new QGroupBox(QStringLiteral("Completed scans"), this);
  auto* column = new QVBoxLayout(group);
  column->setSpacing(12);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(QStringLiteral("Keep closed scans ready"), group), 1);
  retained_ = new QSpinBox(group);
  retained_->setObjectName(QStringLiteral("settings.resourceUsage.retained"));
  retained_->setRange(static_cast<int>(ResourceUsageSettingsModel::maximumRetainedLow),
                      static_cast<int>(ResourceUsageSettingsModel::maximumRetainedHigh));
  retained_->setAccessibleName(QStringLiteral("Number of closed completed scans to keep ready"));
  retained_->setKeyboardTracking(false);
  countRow->addWidget(retained_);
  column->addLayout(countRow);
  QObject::connect(retained_, &QSpinBox::valueChanged, this,
                   [this](int count) { model_->setMaximumRetainedClosedScans(count); });
  // Starts empty; refresh() writes the text, which follows the model.
  retainedCountCaption_ = makeSettingsCaption("", group);
  column->addWidget(retainedCountCaption_);
  automaticRelease_ =
      new QCheckBox(QStringLiteral("Automatically forget closed completed scans under memory pressure"), group);
  automaticRelease_->setObjectName(QStringLiteral("settings.resourceUsage.automatic-release"));
  column->addWidget(automaticRelease_);
  QObject::connect(automaticRelease_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setAutomaticReleaseEnabled(on); });
  // Asked once: the machine's memory does not change while the tab is shown.
  column->addWidget(makeSettingsCaption(model_->reliefCaption(), group));
  return group;
}

QWidget* ResourceUsageSettingsView::makeWatchGroup() {
  auto* group = new QGroupBox(QStringLiteral("Watch"), this);
  auto* column = new QVBoxLayout(group);
  column->setSpacing(10);
  watchWarning_ = new QCheckBox(QStringLiteral("Warn me when Watch has been busy for hours"), group);
  watchWarning_->setObjectName(QStringLiteral("settings.resourceUsage.watch-warning"));
  column->addWidget(watchWarning_);
  QObject::connect(watchWarning_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setWatchFatigueWarningEnabled(on); });
  column->addWidget(makeSettingsCaption(
      "If Watch has re-checked a volume a lot in one session and Quorrel has been open for a while, a one-time pop-up "
      "suggests turning Watch off. This only controls the pop-up \u2014 a small indicator on that volume in the "
      "sidebar always shows when Watch has been busy.",
      group));
  return group;
}

QWidget* ResourceUsageSettingsView::makeRow(const RetainedScanMemoryItem& item, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("settings.resourceUsage.scan"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* text = new QVBoxLayout;
  text->setSpacing(3);
  const QString name = QString::fromStdString(displayedName(item.displayName));
  auto* title = new QLabel(name, row);
  QFont medium = title->font();
  medium.setWeight(QFont::Medium);
  title->setFont(medium);
  text->addWidget(title);
  auto* path = new ElidedLabel(Qt::ElideMiddle, row);
  path->setWholeText(QString::fromStdString(displayedName(item.rootPath)));
  QFont caption = path->font();
  // Scales the label's own font, so a 10 point font becomes 8.5 points and larger system fonts
  // stay in proportion.
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  path->setFont(caption);
  QPalette secondary = path->palette();
  secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
  path->setPalette(secondary);
  text->addWidget(path);
  layout->addLayout(text, 1);
  layout->addSpacing(12);
  auto* forget = new QPushButton(QStringLiteral("Forget\u2026"), row);
  forget->setObjectName(QStringLiteral("settings.resourceUsage.forget"));
  forget->setAccessibleName(QStringLiteral("Forget completed scan for ") + name);
  // The item is captured by value. The parameter refers to an element of shownItems_, which
  // refresh() replaces when the list changes, while a handler can outlast that until its row is
  // deleted.
  QObject::connect(forget, &QPushButton::clicked, this, [this, item] {
    model_->requestRelease(item);
    showConfirmation();
  });
  layout->addWidget(forget);
  return row;
}

void ResourceUsageSettingsView::refresh() {
  {
    // The inner scope limits the blocking to the three writes below. Unblocked, they would emit
    // valueChanged or toggled and send the model's own values back to its setters.
    const QSignalBlocker quietCount(retained_);
    const QSignalBlocker quietRelease(automaticRelease_);
    const QSignalBlocker quietWatch(watchWarning_);
    retained_->setValue(static_cast<int>(model_->maximumRetainedClosedScans()));
    automaticRelease_->setChecked(model_->automaticReleaseEnabled());
    watchWarning_->setChecked(model_->watchFatigueWarningEnabled());
  }
  retained_->setAccessibleDescription(QString::number(model_->maximumRetainedClosedScans()));
  retainedCountCaption_->setText(settingsText(model_->retainedCountCaption()));
  // rowsShown_ matters on the first pass: shownItems_ starts empty, so an empty list would compare
  // equal and the "none" row would not be built. Later, a change that leaves the list alone, such
  // as a new retention count, keeps the existing rows and their keyboard focus.
  if (const auto items = model_->retainedScans(); items != shownItems_ || !rowsShown_) {
    shownItems_ = items;
    rebuildRows();
  }
}

void ResourceUsageSettingsView::rebuildRows() {
  // takeAt() returns null once the layout is empty, which ends the loop. It hands over the layout
  // item, so that is deleted here; deleting it does not delete the widget it holds.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Hidden at once because deleteLater() waits for the event loop, and old rows would
      // otherwise show among the new ones. Deletion is deferred because a rebuild can start inside
      // the click handler of a button in one of these rows.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  rowsShown_ = true;
  QWidget* group = rows_->parentWidget();
  // The placeholder goes into rows_ like any row, so the next rebuild clears it the same way.
  if (shownItems_.empty()) {
    auto* none = new QWidget(group);
    none->setObjectName(QStringLiteral("settings.resourceUsage.none"));
    auto* layout = new QHBoxLayout(none);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(none);
    icon->setPixmap(SymbolIcons::icon("checkmark.circle").pixmap(14, 14, QIcon::Disabled));
    layout->addWidget(icon);
    auto* label = makeSettingsCaption("No closed completed scans can be forgotten right now.", none);
    layout->addWidget(label, 1);
    rows_->addWidget(none);
    return;
  }
  // A divider goes before each row, the first included: two scans add four widgets, in the order
  // divider, row, divider, row.
  for (const RetainedScanMemoryItem& item : shownItems_) {
    rows_->addWidget(makeSettingsDivider(group));
    rows_->addWidget(makeRow(item, group));
  }
}

// Window-modal; closing it by any means drops the pending scan.
void ResourceUsageSettingsView::showConfirmation() {
  const auto& pending = model_->pendingRelease();
  // With nothing pending there is nothing to ask, and a box already open is not doubled.
  // confirmation_ is a QPointer, so it turns null when the box is deleted and the next request can
  // open a new one.
  if (!pending || confirmation_) {
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Forget completed scan?"),
                              QString::fromStdString(ResourceUsageSettingsModel::confirmationMessage(*pending)),
                              QMessageBox::NoButton, this);
  // Closing deletes the box, which is what clears confirmation_.
  box->setAttribute(Qt::WA_DeleteOnClose);
  auto* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  auto* forget = box->addButton(QStringLiteral("Forget Scan"), QMessageBox::DestructiveRole);
  // Enter picks Cancel, so a stray key press does not forget a scan.
  box->setDefaultButton(cancel);
  // buttonClicked is emitted before finished, so confirmRelease() has run by the time the handler
  // below looks at the pending release. With the opposite order, that handler would cancel the
  // scan the user had just agreed to forget.
  QObject::connect(box, &QMessageBox::buttonClicked, this, [this, forget](QAbstractButton* clicked) {
    if (clicked == forget) {
      model_->confirmRelease();
    }
  });
  // finished also covers Escape and the window's close button. The check skips cancelRelease()
  // when nothing is pending any more.
  QObject::connect(box, &QDialog::finished, this, [this] {
    if (model_->pendingRelease()) {
      model_->cancelRelease();
    }
  });
  confirmation_ = box;
  box->open();
}

}  // namespace quorrel
