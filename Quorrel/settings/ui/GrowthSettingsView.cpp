/*
 * Builds the Growth settings as a view over GrowthSettingsModel: one group for how starting scans
 * are kept, one for storage use and deletion. Controls pass changes to the model, and its change
 * callback runs refresh, which sets values, tooltips, enabled states and the error row from the
 * model. Refresh blocks the signals of the four setting controls while it fills them, so that
 * showing a value is not taken for choosing it. Deleting all history goes through a confirmation
 * box first.
 */
#include "Quorrel/settings/ui/GrowthSettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

constexpr std::string_view kAutomaticBaselineHelp = "Save completed scans as starting scans for Growth automatically.";
constexpr std::string_view kRetentionHelp = "Choose how many starting scans Quorrel keeps for each location.";
constexpr std::string_view kBudgetHelp =
    "Set the maximum total disk space Growth history may use across every scan location.";
constexpr std::string_view kMaximumAgeHelp = "Automatically remove starting scans older than this.";

}  // namespace

GrowthSettingsView::GrowthSettingsView(GrowthSettingsModel::Services services, QWidget* parent)
    : QWidget(parent), model_(GrowthSettingsModel::make(std::move(services))) {
  setObjectName(QStringLiteral("settings.growth"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(makeSettingsHeading("Growth", this));
  column->addWidget(makeSettingsCaption(
      "Choose when Quorrel saves starting scans for Growth comparisons and how much history it keeps.", this));
  // The text is taken from the model once, here; refresh only shows or hides the label.
  blockedCaption_ = makeSettingsCaption(model_->blockedText(), this);
  blockedCaption_->setObjectName(QStringLiteral("settings.growth.blocked"));
  column->addWidget(blockedCaption_);
  column->addWidget(makeHistoryGroup());
  column->addWidget(makeStorageGroup());
  column->addStretch(1);

  // Both groups must be built before this point, because refresh uses their widgets without null
  // checks.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

GrowthSettingsView::~GrowthSettingsView() = default;

QWidget* GrowthSettingsView::makeHistoryGroup() {
  auto* group = new QGroupBox(QStringLiteral("Starting scan history"), this);
  auto* grid = new QGridLayout(group);
  automaticBaseline_ = new QCheckBox(QStringLiteral("Save a starting scan after each completed scan"), group);
  automaticBaseline_->setObjectName(QStringLiteral("settings.growth.automatic-baseline"));
  automaticBaseline_->setAccessibleDescription(QStringLiteral(
      "Finished scans only; scans still running or stopped early are excluded. Coverage limits remain visible."));
  grid->addWidget(automaticBaseline_, 0, 0, 1, 2);
  QObject::connect(automaticBaseline_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setAutomaticBaseline(on); });

  grid->addWidget(new QLabel(QStringLiteral("Keep newest starting scans"), group), 1, 0);
  retention_ = new QSpinBox(group);
  retention_->setObjectName(QStringLiteral("settings.growth.retention"));
  // The range is set before valueChanged is connected. A new spin box holds 0, so a minimum of 1
  // moves it to 1, and an earlier connection would send that 1 to the model as the user's choice.
  retention_->setRange(1, 50);
  retention_->setAccessibleName(QStringLiteral("Number of starting scans to keep"));
  retention_->setAccessibleDescription(QStringLiteral("Older starting scans are removed after a successful save."));
  // Reports a typed number when editing ends, not at each key. Otherwise typing 25 would first
  // hand the model a count of 2.
  retention_->setKeyboardTracking(false);
  grid->addWidget(retention_, 1, 1, Qt::AlignRight);
  QObject::connect(retention_, &QSpinBox::valueChanged, this, [this](int count) { model_->setRetentionCount(count); });

  grid->addWidget(new QLabel(QStringLiteral("Maximum storage across all locations"), group), 2, 0);
  budget_ = new QSpinBox(group);
  budget_->setObjectName(QStringLiteral("settings.growth.storage-budget"));
  // Set before the connection for the same reason as the retention range: the value moves from 0
  // to 1 here.
  budget_->setRange(1, 100);
  budget_->setSuffix(QStringLiteral(" GB"));
  budget_->setAccessibleName(QStringLiteral("Maximum Growth history storage"));
  budget_->setKeyboardTracking(false);
  grid->addWidget(budget_, 2, 1, Qt::AlignRight);
  QObject::connect(budget_, &QSpinBox::valueChanged, this,
                   [this](int gibibytes) { model_->setStorageBudgetGiB(gibibytes); });

  grid->addWidget(new QLabel(QStringLiteral("Remove starting scans older than"), group), 3, 0);
  maximumAge_ = new QComboBox(group);
  maximumAge_->setObjectName(QStringLiteral("settings.growth.maximum-age"));
  maximumAge_->setAccessibleName(QStringLiteral("Remove starting scans older than"));
  for (const std::int64_t days : SettingsStore::baselineMaximumAgeDayOptions) {
    // Each item carries its number of days as qlonglong. The handler reads it back from the item,
    // and refresh searches with the same type, so the labels can change freely without affecting
    // either.
    maximumAge_->addItem(QString::fromStdString(GrowthSettingsModel::maximumAgeLabel(days)),
                         QVariant::fromValue(static_cast<qlonglong>(days)));
  }
  grid->addWidget(maximumAge_, 3, 1, Qt::AlignRight);
  // activated fires for the user's choice but not when code changes the index. It also reports
  // picking the entry that is already current, so the model can receive the same value again.
  QObject::connect(maximumAge_, &QComboBox::activated, this,
                   [this](int index) { model_->setMaximumAgeDays(maximumAge_->itemData(index).toLongLong()); });

  automaticCaption_ = makeSettingsCaption("", group);
  grid->addWidget(automaticCaption_, 4, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  return group;
}

QWidget* GrowthSettingsView::makeStorageGroup() {
  auto* group = new QGroupBox(QStringLiteral("Storage use"), this);
  auto* column = new QVBoxLayout(group);
  auto* usageRow = new QHBoxLayout;
  auto* usageText = new QVBoxLayout;
  usage_ = new QLabel(group);
  usage_->setObjectName(QStringLiteral("settings.growth.usage"));
  usageText->addWidget(usage_);
  usageText->addWidget(makeSettingsCaption("Growth history is comparison data, not a backup of your files.", group));
  usageRow->addLayout(usageText, 1);
  progress_ = new QProgressBar(group);
  // A range of 0 to 0 turns the bar into a busy indicator with no percentage; refresh shows it
  // just while a storage operation runs.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(60);
  progress_->setAccessibleName(QStringLiteral("Updating Growth history storage"));
  usageRow->addWidget(progress_, 0, Qt::AlignVCenter);
  column->addLayout(usageRow);

  // The icon and message share one container, so refresh can hide both at once and the layout
  // closes the gap.
  errorRow_ = new QWidget(group);
  auto* errorLayout = new QHBoxLayout(errorRow_);
  errorLayout->setContentsMargins(0, 0, 0, 0);
  const QColor orange(0xE6, 0x7E, 0x22);
  auto* warningIcon = new QLabel(errorRow_);
  warningIcon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", orange).pixmap(14, 14));
  errorLayout->addWidget(warningIcon, 0, Qt::AlignTop);
  error_ = new QLabel(errorRow_);
  error_->setObjectName(QStringLiteral("settings.growth.error"));
  error_->setWordWrap(true);
  // Starts from a copy of the label's own palette so that only the text colour changes.
  QPalette warning = error_->palette();
  warning.setColor(QPalette::WindowText, orange);
  error_->setPalette(warning);
  QFont caption = error_->font();
  // Scales the label's own font, so the message follows the font in use: 10 points become 9.
  caption.setPointSizeF(caption.pointSizeF() * 0.9);
  error_->setFont(caption);
  errorLayout->addWidget(error_, 1);
  column->addWidget(errorRow_);

  auto* buttons = new QHBoxLayout;
  cleanUp_ = new QPushButton(QStringLiteral("Clean Up Now"), group);
  cleanUp_->setObjectName(QStringLiteral("settings.growth.clean-up"));
  QObject::connect(cleanUp_, &QPushButton::clicked, this, [this] { model_->cleanUpNow(); });
  buttons->addWidget(cleanUp_);
  deleteAll_ = new QPushButton(QStringLiteral("Delete All Growth History\u2026"), group);
  deleteAll_->setObjectName(QStringLiteral("settings.growth.delete-all"));
  QObject::connect(deleteAll_, &QPushButton::clicked, this, [this] { confirmDeleteAll(); });
  buttons->addWidget(deleteAll_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  return group;
}

// Window-modal, so the rest of the app stays usable; cancelling changes nothing.
void GrowthSettingsView::confirmDeleteAll() {
  // One box at a time: a further request while confirmation_ is set does nothing. It must
  // therefore read as null once the box has deleted itself, or the dialog could not be opened
  // again.
  if (confirmation_) {
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete all Growth history?"),
                              QStringLiteral("This permanently deletes Quorrel\u2019s saved Growth comparison data "
                                             "for every scan location. It does not delete or change any of your "
                                             "files."),
                              QMessageBox::NoButton, this);
  // open() returns before the user answers, so the box is on the heap and outlives this call. This
  // attribute deletes it when it closes.
  box->setAttribute(Qt::WA_DeleteOnClose);
  auto* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  auto* confirm = box->addButton(QStringLiteral("Delete All History"), QMessageBox::DestructiveRole);
  // Enter lands on Cancel, so deleting takes a deliberate choice of the other button.
  box->setDefaultButton(cancel);
  // The answer arrives here after confirmDeleteAll has returned. Comparing with the confirm button
  // means that no other way out of the box reaches deleteAllHistory.
  QObject::connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
    if (clicked == confirm) {
      model_->deleteAllHistory();
    }
  });
  confirmation_ = box;
  box->open();
}

void GrowthSettingsView::refresh() {
  const bool blocked = model_->isBlocked();
  blockedCaption_->setVisible(blocked);
  {
    // setChecked and setValue emit the signals connected to the model's setters. Without these
    // blockers, filling the controls would write the model's values back to it and could set off
    // another refresh from inside this one.
    const QSignalBlocker quietToggle(automaticBaseline_);
    const QSignalBlocker quietRetention(retention_);
    const QSignalBlocker quietBudget(budget_);
    const QSignalBlocker quietAge(maximumAge_);
    automaticBaseline_->setChecked(model_->automaticBaseline());
    // The spin box clamps to its range of 1 to 50. With its signals blocked, a clamped number is
    // only displayed: a stored 80 would show as 50 and stay 80 in the model.
    retention_->setValue(static_cast<int>(model_->retentionCount()));
    budget_->setValue(static_cast<int>(model_->storageBudgetGiB()));
    // findData gives -1 for an age that is not among the options, and the box then shows no
    // selection instead of a wrong one.
    maximumAge_->setCurrentIndex(
        maximumAge_->findData(QVariant::fromValue(static_cast<qlonglong>(model_->maximumAgeDays()))));
  }
  budget_->setAccessibleDescription(QString::number(model_->storageBudgetGiB()) + QStringLiteral(" gigabytes"));
  automaticBaseline_->setToolTip(settingsText(model_->help(kAutomaticBaselineHelp)));
  retention_->setToolTip(settingsText(model_->help(kRetentionHelp)));
  budget_->setToolTip(settingsText(model_->help(kBudgetHelp)));
  maximumAge_->setToolTip(settingsText(model_->help(kMaximumAgeHelp)));
  // The casts give the braced list a single element type, since the controls are of three
  // different classes. The two storage buttons are left out because the model decides on them
  // separately, further down.
  for (QWidget* control : {static_cast<QWidget*>(automaticBaseline_), static_cast<QWidget*>(retention_),
                           static_cast<QWidget*>(budget_), static_cast<QWidget*>(maximumAge_)}) {
    control->setEnabled(!blocked);
  }
  automaticCaption_->setText(settingsText(model_->automaticBaselineCaption()));

  usage_->setText(QString::fromStdString(model_->storageUsageText()));
  progress_->setVisible(model_->storageOperationInProgress());
  // With no message the row is hidden and the label keeps its old text, which is replaced before
  // the row is next shown with a message.
  const auto& message = model_->storageErrorMessage();
  errorRow_->setVisible(message.has_value());
  if (message) {
    error_->setText(QString::fromStdString(*message));
  }
  // Each button's state and tooltip are read from the model in the same pass, so the explanation
  // matches whether the button can be used.
  cleanUp_->setEnabled(model_->canCleanUp());
  cleanUp_->setToolTip(settingsText(model_->cleanUpHelp()));
  deleteAll_->setEnabled(model_->canDeleteAll());
  deleteAll_->setToolTip(settingsText(model_->deleteAllHelp()));
}

}  // namespace quorrel
