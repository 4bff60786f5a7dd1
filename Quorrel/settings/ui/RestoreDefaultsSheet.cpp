/*
 * Asks the user to confirm a restore of all settings, listing what is reset and what is kept in a
 * scrolling summary. The dialog changes no setting itself: the restore button calls the onRestore
 * callback and then accepts, while Cancel only rejects. The two lists are plain display text,
 * turned into bulleted rows by one shared helper.
 */
#include "Quorrel/settings/ui/RestoreDefaultsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {
namespace {

// Each element is one bullet. Neighbouring literals join into one string and only a comma ends an
// element, so a lost comma merges two bullets without an error. The wording is fixed text that
// does not follow the real defaults: if the closed-scan retention default stops being 2, the
// sentence here has to be edited too.
constexpr std::string_view kResets[] = {
    "Visualization: color theme, spatial color mode, color-legend visibility, free-space display, Treemap vertical "
    "ordering, path-chain animation and its per-hop delay, file-list font size, file-browser style and width, "
    "largest-files count and row style, experimental visualizations, and the active visualization tab",
    "Growth: automatic capture returns to off; the retention, age, and storage limits return to their defaults "
    "without deleting existing comparison history",
    "Resource Usage: closed completed-scan retention returns to 2 and automatic memory-pressure relief returns to "
    "on. Excess closed scans may be released; files and the separate in-memory Memory Timeline stay untouched, but "
    "reopening requires a rescan",
    "Scan Order: your prioritized directory list is cleared",
    "Exclusions: custom exclusion patterns are cleared, and the Coverage popover's \"include protected paths\" "
    "display option",
    "Change Log: refresh interval and history size",
    "Live Watch: post-scan redraw cadence",
    "First-run choices and guidance: the access choice, analytics disclosure, Feature Guide preferences, and "
    "one-time notices return to their first-launch state",
    "App appearance: window positions and sizes, custom volume icons, taskbar/tray presentation, "
    "one-window-per-volume, the volume rail's expanded/collapsed state, and the UI refresh rate",
    "Safety & privacy: Read-Only Mode, automatic software update checks, and anonymous analytics preferences",
    "Debug: diagnostics collection and the redraw-timing display",
};
// Bullets for the second section, under the same comma rule.
constexpr std::string_view kKeeps[] = {
    "Folders and volumes you've granted Quorrel access to",
    "Saved filters, Feature Guide / What's New reading history, Growth comparison history, scan crash-recovery "
    "data, and cached analytics records \u2014 use Clear All Saved Data to erase these",
};

// The span takes arrays of different lengths, here eleven resets and two keeps, without a separate
// count. The widgets are parented to the given widget, while the layout only places them.
void addRestoreSection(QVBoxLayout* column, std::string_view symbol, std::string_view title,
                       std::span<const std::string_view> items, QWidget* parent) {
  column->addWidget(makeSettingsSymbolHeading(symbol, title, parent));
  // The bullet stands apart, so a wrapped item's lines hang beside it.
  for (const std::string_view item : items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(makeSettingsCaption("\u2022", parent), 0, Qt::AlignTop);
    // The stretch of 1 gives the text all the width the bullet leaves.
    row->addWidget(makeSettingsCaption(item, parent), 1);
    column->addLayout(row);
  }
}

}  // namespace

RestoreDefaultSettingsSheet::RestoreDefaultSettingsSheet(std::function<void()> onRestore, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("settings.advanced.restore-defaults.sheet"));
  setAccessibleName(QStringLiteral("Restore Default Settings confirmation"));
  setWindowTitle(QStringLiteral("Restore Default Settings"));
  // The width is fixed so that the wrapped text has one known height, which the minimum height
  // further down is worked out from.
  setFixedWidth(460);
  auto* column = new QVBoxLayout(this);
  column->addWidget(makeSettingsHeading("Restore Default Settings?", this));
  column->addWidget(makeSettingsCaption("This restores every Quorrel setting to its default immediately, in every "
                                        "open window. It does not delete saved scans, Growth history, or folder "
                                        "access.",
                                        this));
  auto* summary = new QScrollArea(this);
  summary->setObjectName(QStringLiteral("settings.advanced.restore-defaults.summary"));
  // Makes the list follow the viewport's width, so its captions wrap. With the horizontal bar off,
  // a wider list would be cut off at the side.
  summary->setWidgetResizable(true);
  // A bar that is always there keeps the viewport's width constant and hints that the list goes on
  // below.
  summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  summary->setMinimumHeight(240);
  summary->setMaximumHeight(340);
  auto* list = new QWidget(summary);
  auto* listColumn = new QVBoxLayout(list);
  addRestoreSection(listColumn, "arrow.counterclockwise", "This resets", kResets, list);
  addRestoreSection(listColumn, "checkmark.shield", "This keeps", kKeeps, list);
  // The list gets its layout and rows before this call, as QScrollArea requires for a widget's
  // layout. The scroll area owns the list from here on.
  summary->setWidget(list);
  column->addWidget(summary);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("settings.advanced.restore-defaults.cancel"));
  cancel->setToolTip(QStringLiteral("Close without changing anything"));
  cancel->setDefault(true);
  auto* restore = new QPushButton(QStringLiteral("Restore Default Settings"), this);
  restore->setObjectName(QStringLiteral("settings.advanced.restore-defaults.confirm"));
  restore->setToolTip(QStringLiteral("Removes every listed setting so it reads back as its default, and notifies "
                                     "open windows immediately \u2014 no relaunch needed."));
  // Push buttons in a dialog are auto-default, so tabbing to this one would make Enter trigger the
  // restore. With that off, Enter stays with Cancel.
  restore->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(restore);
  column->addLayout(buttons);
  // Wrapped text needs its height worked out at the sheet's one width.
  setMinimumHeight(column->heightForWidth(460));
  QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The callback is moved into the handler and lives as long as the connection. It has to hold a
  // target: calling an empty std::function throws std::bad_function_call.
  QObject::connect(restore, &QPushButton::clicked, this, [this, onRestore = std::move(onRestore)] {
    // Runs before accept(), so whoever waits for the dialog to be accepted finds the callback
    // already done.
    onRestore();
    accept();
  });
}

}  // namespace quorrel
