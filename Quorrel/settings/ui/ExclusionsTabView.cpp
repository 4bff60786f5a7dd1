/*
 * Builds the exclusions tab as a view over ExclusionsTabModel, which holds the rules, patterns,
 * selection and draft. User actions call the model, and the model's change callback runs refresh,
 * which copies its state back into the widgets. Rule rows are rebuilt only when their number
 * changes, and pattern rows only when the patterns differ from those last shown. Since refresh
 * writes to the widgets that report to the model, it must not let those writes pass for user
 * actions.
 */
#include "Quorrel/settings/ui/ExclusionsTabView.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"
#include "platform/format/DisplayText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// The rule list scrolls inside this fixed height, so the tab does not grow with the number of
// rules.
constexpr int kExclusionRulesHeight = 120;

QFont exclusionPatternFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

// An icon-only button; its title shows only where the icon theme has no picture for the symbol.
QToolButton* makeExclusionIconButton(std::string_view symbol, const QString& title, QWidget* parent) {
  auto* button = new QToolButton(parent);
  const QIcon icon = SymbolIcons::icon(symbol);
  if (icon.isNull()) {
    button->setText(title);
  } else {
    button->setIcon(icon);
  }
  return button;
}

}  // namespace

ExclusionsTabView::ExclusionsTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent,
                                     const ExclusionsTabModel::RuleApplies& ruleApplies)
    : QWidget(parent), model_(std::make_unique<ExclusionsTabModel>(std::move(defaults), ruleApplies)) {
  setObjectName(QStringLiteral("settings.exclusions"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(makeSettingsHeading("Excluded Paths", this));
  auto* description = makeSettingsCaption("", this);
  // The text carries code tags, so its format is stated outright.
  description->setTextFormat(Qt::RichText);
  description->setText(QStringLiteral(
      "Quorrel skips these paths during scans. You can remove a system rule or add your own pattern; changes apply to "
      "the next scan. Patterns may be exact paths (<code>/tmp/junk</code>), suffix globs (<code>*.tmp</code>), or "
      "trailing-wildcard prefixes (<code>/mnt/backup/*</code>). <code>~/</code> expands to your home folder."));
  column->addWidget(description);
  column->addWidget(makeSystemRules());
  column->addWidget(makeCustomPatterns());
  column->addWidget(makeSettingsCaption("Rule changes apply when you refresh or start the next scan.", this));

  auto* coverage = new QGroupBox(QStringLiteral("Coverage display"), this);
  auto* coverageColumn = new QVBoxLayout(coverage);
  includeExpected_ = new QCheckBox(QStringLiteral("Include likely system-protected paths"), coverage);
  includeExpected_->setObjectName(QStringLiteral("settings.exclusions.include-expected-unreadable"));
  includeExpected_->setToolTip(QStringLiteral("Show likely system-protected entries in unreadable-path lists"));
  includeExpected_->setAccessibleName(includeExpected_->text());
  includeExpected_->setAccessibleDescription(
      QStringLiteral("Changes only displayed unreadable rows; all paths remain in coverage totals"));
  coverageColumn->addWidget(includeExpected_);
  coverageColumn->addWidget(makeSettingsCaption(
      "This filters unreadable-path lists only. It does not change scanning, exclusions, access, or coverage totals.",
      coverage));
  column->addWidget(coverage);
  column->addStretch(1);
  // toggled also fires for setChecked, not just for clicks, which is why refresh blocks this box's
  // signals before setting it.
  QObject::connect(includeExpected_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setIncludeExpectedSystemUnreadablePaths(on); });

  // Subscribing and the first refresh come after the widgets are built, because refresh uses the
  // rule layout, the pattern list, the buttons and the checkbox without null checks.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

ExclusionsTabView::~ExclusionsTabView() = default;

QWidget* ExclusionsTabView::makeSystemRules() {
  auto* group = new QGroupBox(QStringLiteral("System rules"), this);
  auto* column = new QVBoxLayout(group);
  auto* scroll = new QScrollArea(group);
  scroll->setFixedHeight(kExclusionRulesHeight);
  // Rows are added after the list is handed to the scroll area. This setting lets the area resize
  // the list as they come and go; without it the list would keep the size it had while empty.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget(scroll);
  rules_ = new QVBoxLayout(list);
  rules_->setContentsMargins(6, 4, 6, 4);
  rules_->setSpacing(2);
  // This stretch must stay the last item. It pushes a short list to the top, and rebuildRules
  // counts on it when it clears down to one item and inserts rows in front.
  rules_->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll);

  auto* footer = new QHBoxLayout;
  resetDefaults_ = new QPushButton(QStringLiteral("Reset Defaults"), group);
  resetDefaults_->setObjectName(QStringLiteral("settings.exclusions.reset-defaults"));
  resetDefaults_->setToolTip(QStringLiteral("Restore every shipped system rule"));
  QObject::connect(resetDefaults_, &QPushButton::clicked, this, [this] { model_->resetDefaults(); });
  footer->addWidget(resetDefaults_);
  footer->addStretch(1);
  auto* note = makeSettingsCaption("System rules can be restored at any time.", group);
  note->setWordWrap(false);
  footer->addWidget(note);
  column->addLayout(footer);
  return group;
}

QWidget* ExclusionsTabView::makeRuleRow(const SettingsStore::BuiltInExclusionRule& rule, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("settings.exclusions.rule.") + settingsText(rule.code));
  row->setToolTip(QStringLiteral("System rule. Remove it only if you want future scans to include this location."));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* shield = new QLabel(row);
  shield->setPixmap(SymbolIcons::icon("shield").pixmap(14, 14, QIcon::Disabled));
  layout->addWidget(shield);
  auto* pattern = new QLabel(settingsText(rule.pattern), row);
  pattern->setFont(exclusionPatternFont());
  layout->addWidget(pattern, 1);
  auto* remove = makeExclusionIconButton("trash", QStringLiteral("Remove"), row);
  remove->setAutoRaise(true);
  remove->setObjectName(QStringLiteral("settings.exclusions.remove-rule"));
  remove->setAccessibleName(QStringLiteral("Remove ") + settingsText(rule.pattern));
  remove->setToolTip(QStringLiteral("Remove this system rule for future scans"));
  remove->setAccessibleDescription(QStringLiteral("Removes this system rule for future scans"));
  // The code is captured by value because rule refers into a list local to rebuildRules, which is
  // gone by the time anyone clicks.
  QObject::connect(remove, &QToolButton::clicked, this, [this, code = rule.code] { model_->removeRule(code); });
  layout->addWidget(remove);
  return row;
}

QWidget* ExclusionsTabView::makeCustomPatterns() {
  auto* group = new QGroupBox(QStringLiteral("Your patterns"), this);
  auto* column = new QVBoxLayout(group);
  patterns_ = new QListWidget(group);
  patterns_->setObjectName(QStringLiteral("settings.exclusions.patterns"));
  patterns_->setAccessibleName(QStringLiteral("Custom exclusion patterns"));
  patterns_->setAlternatingRowColors(true);
  patterns_->setSelectionMode(QAbstractItemView::SingleSelection);
  patterns_->setFont(exclusionPatternFont());
  patterns_->setMinimumHeight(80);
  patterns_->setMaximumHeight(100);
  column->addWidget(patterns_);
  // The row stands for the stored pattern's exact bytes; its text is only how it reads.
  QObject::connect(patterns_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row n stands for customPatterns()[n], so the list must keep the model's order with one row
    // per pattern. With three patterns, row 2 selects the third, while -1 (no current row) or 3
    // clears the selection.
    const auto& patterns = model_->customPatterns();
    model_->selectPattern(row < 0 || static_cast<std::size_t>(row) >= patterns.size()
                              ? std::nullopt
                              : std::optional(patterns[static_cast<std::size_t>(row)]));
  });

  auto* entry = new QHBoxLayout;
  entry->setSpacing(6);
  draft_ = new QLineEdit(group);
  draft_->setObjectName(QStringLiteral("settings.exclusions.new-pattern"));
  draft_->setPlaceholderText(QStringLiteral("e.g. ~/.cache"));
  draft_->setAccessibleName(QStringLiteral("New exclusion pattern"));
  draft_->setAccessibleDescription(QStringLiteral("Enter an exact path, suffix glob, or trailing-wildcard prefix."));
  draft_->setToolTip(QStringLiteral("Enter a path or pattern to exclude from future scans."));
  // textEdited fires for the user's edits but not for setText, so refresh can write the draft into
  // the field without a signal blocker.
  QObject::connect(draft_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { model_->setNewPatternDraft(text.toStdString()); });
  // Enter reaches the model even while the plus button is disabled, so what happens to an unusable
  // draft is up to addPattern.
  QObject::connect(draft_, &QLineEdit::returnPressed, this, [this] { model_->addPattern(); });
  entry->addWidget(draft_, 1);
  add_ = makeExclusionIconButton("plus", QStringLiteral("Add"), group);
  add_->setObjectName(QStringLiteral("settings.exclusions.add"));
  add_->setAccessibleName(QStringLiteral("Add pattern"));
  add_->setAccessibleDescription(QStringLiteral("Adds the entered path or pattern to custom exclusions"));
  QObject::connect(add_, &QToolButton::clicked, this, [this] { model_->addPattern(); });
  entry->addWidget(add_);
  remove_ = makeExclusionIconButton("minus", QStringLiteral("Remove"), group);
  remove_->setObjectName(QStringLiteral("settings.exclusions.remove"));
  remove_->setAccessibleName(QStringLiteral("Remove selected pattern"));
  remove_->setAccessibleDescription(QStringLiteral("Removes the selected custom exclusion pattern"));
  QObject::connect(remove_, &QToolButton::clicked, this, [this] { model_->removeSelectedPattern(); });
  entry->addWidget(remove_);
  column->addLayout(entry);
  return group;
}

void ExclusionsTabView::refresh() {
  // shownRuleCount_ starts empty, and an empty optional differs from any size, so the first call
  // builds the list even when there are no rules. After that the count alone decides, which relies
  // on a change to the rules also changing how many there are.
  if (model_->activeRules().size() != shownRuleCount_) {
    rebuildRules();
  }
  resetDefaults_->setEnabled(model_->canResetDefaults());

  const auto& patterns = model_->customPatterns();
  {
    // Both clear() and setCurrentRow can emit currentRowChanged, whose handler writes the row back
    // to the model as the user's choice. Without the blocker, the -1 from clear() would drop the
    // selection before it is read below.
    const QSignalBlocker quiet(patterns_);
    // The stored strings are compared, not their display text, and unchanged rows are left alone
    // so that a refresh for some other reason does not rebuild the list.
    if (shownPatterns_ != patterns) {
      shownPatterns_ = patterns;
      patterns_->clear();
      for (const std::string& pattern : patterns) {
        patterns_->addItem(QString::fromStdString(displayedName(pattern)));
      }
    }
    const auto& selected = model_->selectedPattern();
    // The selection is kept by content and turned back into a row here. With patterns a, b and c,
    // a selected b gives row 1; no selection, or one that is no longer in the list, gives -1.
    const auto row = selected ? std::ranges::find(patterns, *selected) : patterns.end();
    patterns_->setCurrentRow(row == patterns.end() ? -1 : static_cast<int>(row - patterns.begin()));
  }
  // Each keystroke goes to the model and can come back through refresh. Writing only on a
  // difference matters because setText moves the cursor to the end, which would disturb typing in
  // the middle of the text.
  if (draft_->text().toStdString() != model_->newPatternDraft()) {
    draft_->setText(QString::fromStdString(model_->newPatternDraft()));
  }
  add_->setEnabled(model_->canAddPattern());
  add_->setToolTip(settingsText(model_->addPatternHelp()));
  remove_->setEnabled(model_->canRemovePattern());
  remove_->setToolTip(settingsText(model_->removePatternHelp()));
  // Holds until the function returns, so that setChecked does not send the model's own value back
  // to its setter.
  const QSignalBlocker quiet(includeExpected_);
  includeExpected_->setChecked(model_->includeExpectedSystemUnreadablePaths());
}

void ExclusionsTabView::rebuildRules() {
  // Stops at one item to leave the trailing stretch in place. The caption for an empty list is an
  // ordinary item and is removed here too.
  while (rules_->count() > 1) {
    QLayoutItem* item = rules_->takeAt(0);
    if (QWidget* widget = item->widget()) {
      // Out of the layout but still a child, the widget would stay visible at its old place until
      // it is deleted.
      widget->hide();
      // The rebuild can be started by a row's own trash button, through removeRule and the change
      // callback. Deleting that button at once would destroy it while its click is still being
      // delivered, so deletion waits for the event loop.
      widget->deleteLater();
    }
    // takeAt hands over the layout item but not the widget it wraps, so the two are freed
    // separately.
    delete item;
  }
  const auto active = model_->activeRules();
  int at = 0;
  for (const auto& rule : active) {
    // Counting up from 0 keeps the rules in order ahead of the stretch: three rules take places 0,
    // 1 and 2, and the stretch moves to 3.
    rules_->insertWidget(at++, makeRuleRow(rule, rules_->parentWidget()));
  }
  if (active.empty()) {
    auto* none = makeSettingsCaption("No system rule names a folder on this computer.", rules_->parentWidget());
    none->setObjectName(QStringLiteral("settings.exclusions.no-rules"));
    rules_->insertWidget(0, none);
  }
  shownRuleCount_ = active.size();
}

}  // namespace quorrel
