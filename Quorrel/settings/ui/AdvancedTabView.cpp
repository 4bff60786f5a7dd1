/*
 * Shows the list of advanced settings or one diagnostics page in its place, and opens a sheet for
 * each of the two resets. The controls only call the model; its change notice runs refresh(),
 * which swaps the page when the destination has changed, copies the model's values into the list's
 * controls and ends in presentSheet(). Pages are built anew at each swap, so a control pointer is
 * valid only while its page is the one shown. The object names tie the parts together: after a
 * swap the focus target is looked up by name.
 */
#include "Quorrel/settings/ui/AdvancedTabView.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/ClearAllSavedDataSheet.h"
#include "Quorrel/settings/ui/DiagnosticsPages.h"
#include "Quorrel/settings/ui/RestoreDefaultsSheet.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QLabel* makeAdvancedTitle(std::string_view text, QWidget* parent) {
  auto* title = new QLabel(settingsText(text), parent);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  return title;
}

// The name ends in the enum's number, so the value 1 gives "settings.advanced.destination.1".
// refresh() builds the same name to find the row again, so both must go through this function.
QString destinationRowName(AdvancedSettingsDestination destination) {
  return QStringLiteral("settings.advanced.destination.") + QString::number(static_cast<int>(destination));
}

QPushButton* makeAdvancedDestinationRow(AdvancedSettingsDestination destination, QWidget* parent) {
  const QString title = settingsText(rawValue(destination));
  // The button has no text of its own, as its labels do the drawing; the accessible name set below
  // is what a screen reader has to go by.
  auto* row = new QPushButton(parent);
  row->setObjectName(destinationRowName(destination));
  row->setToolTip(QStringLiteral("Open %1 settings").arg(title));
  row->setAccessibleName(title);
  row->setAccessibleDescription(QStringLiteral("Opens the %1 settings pane.").arg(title));
  row->setFlat(true);
  row->setMinimumHeight(34);
  row->setStyleSheet(QStringLiteral("QPushButton { background: palette(base); border-radius: 8px; text-align: left; "
                                    "padding: 6px 10px; }"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 4, 10, 4);
  auto* label = new QLabel(title, row);
  // Without this the label would take the mouse events over it and the row would not react there;
  // the chevron needs the same.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(label);
  layout->addStretch(1);
  auto* chevron = new QLabel(row);
  chevron->setPixmap(SymbolIcons::icon("chevron.right").pixmap(14, 14));
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(chevron);
  return row;
}

}  // namespace

// `services` goes to the model without a move because `defaults_` is set from it afterwards.
AdvancedTabView::AdvancedTabView(AdvancedTabServices services, PrivacyDiagnosticsModel::Services privacy,
                                 QWidget* parent)
    : QWidget(parent), model_(services), privacy_(std::move(privacy)), defaults_(services.defaults) {
  setObjectName(QStringLiteral("settings.advanced"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The list comes first because refresh() needs a page to replace, and it matches
  // `shownDestination_`, which starts empty.
  page_ = makeList();
  column->addWidget(page_);
  // The callback uses the model and the widget pointers. The token is the last member, so it is
  // destroyed before them.
  modelChanged_ = model_.changed.subscribe([this] { refresh(); });
  refresh();
}

AdvancedTabView::~AdvancedTabView() = default;

QWidget* AdvancedTabView::makeList() {
  auto* list = new QWidget(this);
  list->setObjectName(QStringLiteral("settings.advanced.list"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(makeSettingsHeading("Advanced", list));
  column->addWidget(makeSettingsCaption("Privacy controls and optional diagnostics.", list));
  alwaysShow_ = new QCheckBox(QStringLiteral("Always show Feature Guide in the tray menu"), list);
  alwaysShow_->setObjectName(QStringLiteral("settings.advanced.always-show-feature-guide"));
  alwaysShow_->setToolTip(QStringLiteral("Keep the Feature Guide command visible in the tray menu."));
  alwaysShow_->setAccessibleDescription(
      QStringLiteral("Keeps the Feature Guide menu item visible even when all topics are current."));
  QObject::connect(alwaysShow_, &QCheckBox::toggled, this, [this](bool on) { model_.setAlwaysShowFeatureGuide(on); });
  column->addWidget(alwaysShow_);
  column->addWidget(makeSettingsCaption("When off, the shortcut stays hidden while you are up to date and returns "
                                        "automatically for new or revised topics.",
                                        list));
  forget_ = new QPushButton(QStringLiteral("Forget \"Never\" for Feature Guide Prompts"), list);
  forget_->setObjectName(QStringLiteral("settings.advanced.forget-feature-guide-never"));
  const QString forgetHelp = QStringLiteral(
      "Clears the choice that stops Quorrel from showing the intro or What's New automatically. Pending topics can "
      "appear again the next time Quorrel starts.");
  forget_->setToolTip(forgetHelp);
  forget_->setAccessibleDescription(forgetHelp);
  QObject::connect(forget_, &QPushButton::clicked, this, [this] { model_.forgetNeverForPrompts(); });
  auto* forgetRow = new QHBoxLayout;
  forgetRow->addWidget(forget_);
  forgetRow->addStretch(1);
  column->addLayout(forgetRow);
  // The lambda copies `destination`, since the loop variable is gone by the time a row is clicked.
  for (const AdvancedSettingsDestination destination : allCases<AdvancedSettingsDestination>()) {
    QPushButton* row = makeAdvancedDestinationRow(destination, list);
    QObject::connect(row, &QPushButton::clicked, this, [this, destination] { model_.open(destination); });
    column->addWidget(row);
  }
  column->addWidget(makeSettingsDivider(list));
  column->addWidget(makeAdvancedTitle("Reset", list));
  auto* restore = new QPushButton(QStringLiteral("Restore Default Settings\u2026"), list);
  restore->setObjectName(QStringLiteral("settings.advanced.restore-defaults"));
  restore->setToolTip(QStringLiteral("Restores every Quorrel setting to its default. Does not touch your files, "
                                     "scans, first-run setup, or granted folder access."));
  QObject::connect(restore, &QPushButton::clicked, this, [this] { model_.requestRestoreDefaults(); });
  auto* restoreRow = new QHBoxLayout;
  restoreRow->addWidget(restore);
  restoreRow->addStretch(1);
  column->addLayout(restoreRow);
  column->addWidget(makeSettingsCaption("Shows exactly what resets before anything changes.", list));
  auto* clear = new QPushButton(QStringLiteral("Clear All Saved Data\u2026"), list);
  clear->setObjectName(QStringLiteral("settings.advanced.clear-saved-data"));
  clear->setToolTip(QStringLiteral("Permanently erases all Quorrel saved data and settings, then quits. Never "
                                   "changes files on your computer."));
  QObject::connect(clear, &QPushButton::clicked, this, [this] { model_.requestClearSavedData(); });
  auto* clearRow = new QHBoxLayout;
  clearRow->addWidget(clear);
  clearRow->addStretch(1);
  column->addLayout(clearRow);
  column->addWidget(makeSettingsCaption("Erases Growth history, cached data, granted folders, and all settings.", list));
  column->addStretch(1);
  return list;
}

// Call this only while the model has a destination, as it is dereferenced unchecked. The list's
// control pointers are emptied first: the list is about to be deleted, and refresh() takes a null
// `alwaysShow_` to mean that no list is shown.
QWidget* AdvancedTabView::makePage() {
  alwaysShow_ = nullptr;
  forget_ = nullptr;
  QWidget* page = nullptr;
  QPushButton* back = nullptr;
  switch (*model_.destination()) {
    case AdvancedSettingsDestination::privacyDiagnostics: {
      auto* privacy = new PrivacyDiagnosticsPage(privacy_, this);
      back = privacy->backButton();
      page = privacy;
      break;
    }
    case AdvancedSettingsDestination::scanDiagnostics: {
      auto* scan = new ScanDiagnosticsPage(this);
      back = scan->backButton();
      page = scan;
      break;
    }
    case AdvancedSettingsDestination::developerDiagnostics: {
      auto* debug = new DebugTabView(defaults_, this);
      back = debug->backButton();
      page = debug;
      break;
    }
  }
  // Each case must set both `page` and `back`, because this one connection serves whichever page
  // was made.
  QObject::connect(back, &QPushButton::clicked, this, [this] { model_.back(); });
  return page;
}

void AdvancedTabView::refresh() {
  // Two empty values compare equal, so an ordinary change while the list is up keeps its widgets.
  if (model_.destination() != shownDestination_) {
    // The new destination is recorded before the page is built, and `left` keeps the old one for
    // the focus step below.
    const auto left = std::exchange(shownDestination_, model_.destination());
    // This has to be read before the swap, since hiding the old page takes the focus away from it.
    // With nothing focused the result is false.
    const bool hadFocus = page_->isAncestorOf(QApplication::focusWidget());
    QWidget* fresh = shownDestination_ ? makePage() : makeList();
    delete layout()->replaceWidget(page_, fresh);  // the layout hands back the old page's item
    page_->hide();
    page_->deleteLater();  // its button may be the sender
    page_ = fresh;
    // The clicked control went with its page: the focus goes to the back button, or back to the
    // row of the page left, not on to the settings sidebar.
    if (hadFocus) {
      // `left` is only read when the list returns. The two destinations differ, so with the new
      // one empty the old one must hold a value.
      const QString target = shownDestination_ ? QStringLiteral("settings.advanced.back")
                                               : destinationRowName(*left);
      // The search starts at the new page, not at this view: the old page is still a child until
      // its deferred deletion, and a diagnostics page has a back button of the same name.
      if (auto* button = fresh->findChild<QPushButton*>(target)) {
        button->setFocus(Qt::OtherFocusReason);
      }
    }
  }
  if (alwaysShow_ != nullptr) {
    // setChecked() would otherwise emit toggled and send the model's own value back to it as if
    // the user had clicked.
    const QSignalBlocker quiet(alwaysShow_);
    alwaysShow_->setChecked(model_.alwaysShowFeatureGuide());
    forget_->setEnabled(model_.canForgetNeverForPrompts());
  }
  presentSheet();
}

// Brings the open sheet in line with the model, or opens one that the model asks for. It runs at
// the end of every refresh(), so it must do no harm when nothing about the sheets has changed.
void AdvancedTabView::presentSheet() {
  // The cast gives null both for no sheet and for the restore sheet, so only the clear sheet gets
  // progress, errors and closing from here.
  if (auto* clearing = dynamic_cast<ClearAllSavedDataSheet*>(sheet_.data())) {
    if (!model_.showsClearSavedDataSheet()) {
      clearing->accept();  // cleared: the quit is on its way
      return;
    }
    clearing->showState(model_.isClearingSavedData(), model_.clearErrorMessage());
  }
  // One sheet at a time: while one is open, later changes stop here instead of stacking a second.
  if (sheet_ || !(model_.showsRestoreDefaultsSheet() || model_.showsClearSavedDataSheet())) {
    return;
  }
  QDialog* sheet = nullptr;
  // If the model asks for both, the restore sheet wins.
  if (model_.showsRestoreDefaultsSheet()) {
    sheet = new RestoreDefaultSettingsSheet([this] { model_.restoreDefaults(); }, this);
  } else {
    sheet = new ClearAllSavedDataSheet([this] { model_.clearSavedData(); }, this);
  }
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(Qt::WindowModal);
  // Cancelling empties `sheet_` before telling the model, so a change notice sent from
  // dismissSheet() would find no clear sheet here to accept while it is being rejected.
  QObject::connect(sheet, &QDialog::rejected, this, [this] {
    sheet_ = nullptr;
    model_.dismissSheet();
  });
  // Accepting does not call dismissSheet(). The pointer is emptied at once because deletion on
  // close is deferred, and until then it would still block a new sheet.
  QObject::connect(sheet, &QDialog::accepted, this, [this] { sheet_ = nullptr; });
  // Stored before open(), so a refresh() that runs from here on sees the sheet and does not make
  // another.
  sheet_ = sheet;
  sheet->open();
}

}  // namespace quorrel
