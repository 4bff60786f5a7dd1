/*
 * Draws the read-only switch and the paused scan locations from the model and sends clicks back to
 * it. The view decides nothing itself: a control calls the model, the model's change signal runs
 * refresh(), and refresh() rewrites the checkbox, the captions, the location rows and, when one is
 * wanted, the confirmation box. The containers made in the constructor last as long as the view
 * while their contents are replaced, so they must exist before the first refresh().
 */
#include "Quorrel/settings/ui/SafetyTabView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// Label and value are both escaped because the text is shown as rich text: a path holding "<b>"
// would otherwise turn into markup. The two-argument arg() fills both places in one pass, so a
// "%2" inside the label is not replaced by the value.
QLabel* makeSafetyLabelledValue(std::string_view label, const std::string& value, QWidget* parent) {
  auto* text = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(settingsText(label).toHtmlEscaped(),
                                                                QString::fromStdString(value).toHtmlEscaped()),
                          parent);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return text;
}

// Gives back two things: the group box for the outer layout and, through column, the layout its
// rows go into. The box owns that layout, so the pointer lasts no longer than the box.
QGroupBox* makeSafetySection(const char* title, QWidget* parent, QVBoxLayout*& column) {
  auto* section = new QGroupBox(QString::fromUtf8(title), parent);
  column = new QVBoxLayout(section);
  column->setSpacing(8);
  return section;
}

// Swaps the one caption a status row holds.
void replaceSymbolCaption(QVBoxLayout* row, QWidget* caption) {
  // takeAt() returns null once the row is empty, so the first call, with nothing to remove, goes
  // straight to adding. Deleting a layout item leaves its widget alive, hence the two deletes.
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  row->addWidget(caption);
}

}  // namespace

SafetyTabView::SafetyTabView(std::unique_ptr<SafetyTabModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("settings.safety"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(makeSettingsHeading("Safety", this));

  QVBoxLayout* actions = nullptr;
  column->addWidget(makeSafetySection("Filesystem actions", this, actions));
  readOnly_ = new QCheckBox(QStringLiteral("Read-Only Mode"), this);
  readOnly_->setObjectName(QStringLiteral("settings.safety.read-only-mode"));
  readOnly_->setToolTip(QStringLiteral("Prevent Quorrel from changing scanned files."));
  readOnly_->setAccessibleName(QStringLiteral("Read-Only Mode"));
  readOnly_->setAccessibleDescription(QStringLiteral(
      "When enabled, Trash, permanent delete, compress, restore, and cleanup actions are unavailable."));
  // toggled also fires when code changes the box, not just on a click, which is why refresh()
  // blocks signals around setChecked().
  QObject::connect(readOnly_, &QCheckBox::toggled, this, [this](bool on) { model_->setSafeModeEnabled(on); });
  actions->addWidget(readOnly_);
  actions->addWidget(makeSettingsCaption(
      "When enabled, Quorrel can still scan, watch, navigate, preview, and reveal items, but it cannot move items to "
      "Trash, permanently delete them, compress them, restore them from Trash, or run future cleanup actions.",
      this));
  // Asked once, while the tab is built; refresh() does not add or remove this note later.
  if (model_->showsRecoveryNote()) {
    actions->addWidget(makeSettingsSymbolCaption("control", "Recovery Mode keeps Read-Only Mode on for this launch.", this));
  }
  readOnlyStatus_ = new QWidget(this);
  readOnlyStatusRow_ = new QVBoxLayout(readOnlyStatus_);
  readOnlyStatusRow_->setContentsMargins(0, 0, 0, 0);
  actions->addWidget(readOnlyStatus_);

  QVBoxLayout* exits = nullptr;
  column->addWidget(makeSafetySection("Repeated scan exits", this, exits));
  exits->addWidget(makeSettingsCaption(
      "If Quorrel ends unexpectedly in two separate sessions while the same location is being scanned within seven "
      "days, Quorrel pauses that location before scanning it again. This is a safeguard, not proof that the location "
      "or last-observed item caused either exit.",
      this));
  issue_ = new QWidget(this);
  issueRow_ = new QVBoxLayout(issue_);
  issueRow_->setContentsMargins(0, 0, 0, 0);
  exits->addWidget(issue_);
  locations_ = new QWidget(this);
  locationsColumn_ = new QVBoxLayout(locations_);
  locationsColumn_->setContentsMargins(0, 0, 0, 0);
  exits->addWidget(locations_);
  exits->addWidget(makeSettingsCaption("This evidence stays on this computer. It is not included in analytics. A "
                                       "successful full scan clears the warning for that location.",
                                       this));
  column->addStretch(1);

  // Comes last because refresh() uses the containers made above. The direct call fills them for
  // the first time; after that the model's signal does it.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

// Members are destroyed in reverse order of declaration, so the subscription token goes before the
// model it came from. Keep modelChanged_ declared after model_.
SafetyTabView::~SafetyTabView() = default;

// Qt sends this each time the widget is shown, so the model hears of it again whenever the user
// comes back to a hidden tab.
void SafetyTabView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->appeared();
}

void SafetyTabView::refresh() {
  {
    // Without the blocker setChecked() would emit toggled and hand the model its own value back as
    // if the user had clicked. The inner braces end the blocking before the rest of the refresh.
    const QSignalBlocker quiet(readOnly_);
    readOnly_->setChecked(model_->safeModeEnabled());
  }
  readOnly_->setEnabled(model_->canChangeSafeMode());
  replaceSymbolCaption(readOnlyStatusRow_,
                       model_->safeModeEnabled()
                           ? makeSettingsSymbolCaption("lock.shield.fill", model_->safeModeStatusText(), readOnlyStatus_,
                                                       palette().color(QPalette::Highlight))
                           : makeSettingsSymbolCaption("lock.open", model_->safeModeStatusText(), readOnlyStatus_));
  const auto issue = model_->availabilityIssueText();
  // With no issue the container is only hidden and may still hold the previous caption; that one
  // is replaced when the next issue arrives.
  issue_->setVisible(issue.has_value());
  if (issue) {
    QWidget* warning =
        makeSettingsSymbolCaption("exclamationmark.triangle.fill", *issue, issue_, QColor(0xD9, 0x82, 0x2B));
    warning->setObjectName(QStringLiteral("settings.safety.scan-protection-issue"));
    replaceSymbolCaption(issueRow_, warning);
  }
  rebuildLocations();
  showConfirmation();
}

void SafetyTabView::rebuildLocations() {
  // Later, not now: the button being clicked may be among them.
  while (QLayoutItem* item = locationsColumn_->takeAt(0)) {
    // A widget taken out of the layout is still a child of locations_ and would stay visible at
    // its old place until the event loop deletes it, so it is hidden first. item->widget() is used
    // unchecked, so add only widgets to this column, not spacers or nested layouts.
    item->widget()->hide();
    item->widget()->deleteLater();
    delete item;
  }
  const std::vector<SafetyPausedLocationRow> rows = model_->rows();
  // An empty list shows the one caption and returns early, so the button that clears all history
  // is not offered.
  if (rows.empty()) {
    QWidget* none = makeSettingsSymbolCaption("checkmark.shield", "No scan locations are paused.", locations_);
    none->setObjectName(QStringLiteral("settings.safety.no-paused-scans"));
    locationsColumn_->addWidget(none);
    return;
  }
  // Each row has a divider above it and one more closes the list: two locations give divider, row,
  // divider, row, divider, button line.
  for (const SafetyPausedLocationRow& row : rows) {
    locationsColumn_->addWidget(makeSettingsDivider(locations_));
    locationsColumn_->addWidget(makeLocationRow(row));
  }
  locationsColumn_->addWidget(makeSettingsDivider(locations_));
  auto* clearAllRow = new QWidget(locations_);
  auto* clearAllLine = new QHBoxLayout(clearAllRow);
  clearAllLine->setContentsMargins(0, 0, 0, 0);
  auto* clearAll = new QPushButton(QStringLiteral("Clear All Safety History\u2026"), clearAllRow);
  clearAll->setObjectName(QStringLiteral("settings.safety.clear-all-scan-history"));
  clearAll->setToolTip(QStringLiteral("Allow every paused scan location again."));
  // The click only asks the model. The question appears once the model reports a confirmation and
  // refresh() reaches showConfirmation().
  QObject::connect(clearAll, &QPushButton::clicked, this, [this] { model_->requestClearAllHistory(); });
  clearAllLine->addWidget(clearAll);
  clearAllLine->addStretch(1);
  locationsColumn_->addWidget(clearAllRow);
}

// Builds one location's box from a snapshot. Nothing in it is updated in place: a model change
// throws the box away and makes a new one. The stable key ends the object names, so the same
// button can be told apart between locations.
QWidget* SafetyTabView::makeLocationRow(const SafetyPausedLocationRow& row) {
  auto* box = new QWidget(locations_);
  box->setObjectName(QStringLiteral("settings.safety.paused-scan.") + QString::fromStdString(row.stableKey));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QString::fromStdString(row.label), box);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  auto* pause = new QLabel(box);
  // Measured after the title has its heavier font, so the square icon is as tall as the title's
  // line.
  const int side = title->fontMetrics().height();
  pause->setPixmap(SymbolIcons::tinted("pause.circle.fill", palette().color(QPalette::WindowText)).pixmap(side, side));
  header->addWidget(pause);
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(makeSettingsCaption(row.exitCountText, box));
  column->addLayout(header);
  column->addWidget(makeSafetyLabelledValue("Scan location", row.scanLocation, box));
  column->addWidget(makeSafetyLabelledValue("Last observed item", row.lastObservedItem, box));
  column->addWidget(makeSafetyLabelledValue("Latest recorded error", row.latestError, box));
  column->addWidget(makeSettingsCaption("The item and error above are the last evidence Quorrel saved before the "
                                        "unexpected exit. They are not identified as its cause.",
                                        box));
  if (row.concurrentScansText) {
    column->addWidget(makeSettingsSymbolCaption("questionmark.diamond", *row.concurrentScansText, box));
  }
  if (row.isNextAttemptAllowed) {
    column->addWidget(makeSettingsSymbolCaption("checkmark.circle", "The next scan attempt is allowed once.", box));
  }
  auto* buttons = new QHBoxLayout;
  auto* allow = new QPushButton(settingsText(row.allowTitle), box);
  allow->setObjectName(QStringLiteral("settings.safety.allow-next-scan.") + QString::fromStdString(row.stableKey));
  allow->setToolTip(QStringLiteral("Allow one scan attempt without clearing the saved warning."));
  // Goes with the caption above: once the next attempt is allowed, the caption says so and the
  // button is disabled, so it cannot be granted twice from here.
  allow->setEnabled(!row.isNextAttemptAllowed);
  auto* exclude = new QPushButton(QStringLiteral("Exclude Last-Observed Item and Clear\u2026"), box);
  exclude->setObjectName(QStringLiteral("settings.safety.exclude-last-observed.") +
                         QString::fromStdString(row.stableKey));
  exclude->setEnabled(row.canExclude);
  exclude->setToolTip(settingsText(row.excludeHelp));
  auto* clear = new QPushButton(QStringLiteral("Clear Warning\u2026"), box);
  clear->setObjectName(QStringLiteral("settings.safety.clear-warning.") + QString::fromStdString(row.stableKey));
  clear->setToolTip(QStringLiteral("Clear this location's scan-safety history without adding an exclusion."));
  // The lambdas need their own copy of the key. row refers to an element of a vector local to
  // rebuildLocations(), which is gone by the time a button is clicked.
  const std::string key = row.stableKey;
  QObject::connect(allow, &QPushButton::clicked, this, [this, key] { model_->allowNextAttempt(key); });
  QObject::connect(exclude, &QPushButton::clicked, this, [this, key] { model_->requestExclusion(key); });
  QObject::connect(clear, &QPushButton::clicked, this, [this, key] { model_->requestHistoryClear(key); });
  buttons->addWidget(allow);
  buttons->addWidget(exclude);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  column->addLayout(buttons);
  return box;
}

void SafetyTabView::showConfirmation() {
  const auto wanted = model_->confirmation();
  // refresh() calls this on every model change, so an open box must stop a second from being
  // stacked on it. The open box keeps the text it was made with.
  if (!wanted || confirmation_) {
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(wanted->title),
                              QString::fromStdString(wanted->title), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("settings.safety.confirmation"));
  box->setInformativeText(QString::fromStdString(wanted->message));
  QPushButton* confirm = box->addButton(QString::fromStdString(wanted->confirmTitle), QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton(QMessageBox::Cancel);
  // Cancel takes both Enter and Escape, so the destructive action needs a deliberate choice of its
  // button.
  box->setDefaultButton(cancel);
  box->setEscapeButton(cancel);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  // Any way out but the destructive button changes nothing.
  QObject::connect(box, &QMessageBox::finished, this, [this, box, confirm] {
    // Cleared before the model is called: confirm() or dismissConfirmation() may signal a change,
    // and the refresh that follows could not open another box while this pointer was still set.
    confirmation_ = nullptr;
    if (box->clickedButton() == confirm) {
      model_->confirm();
    } else {
      model_->dismissConfirmation();
    }
  });
  confirmation_ = box;
  // open() returns at once, without waiting for an answer; the handler above carries on when the
  // box finishes, and the box then deletes itself.
  box->open();
}

}  // namespace quorrel
