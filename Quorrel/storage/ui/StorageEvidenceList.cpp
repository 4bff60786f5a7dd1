/*
 * Lists the evidence behind an accounting result, one row per item, with a symbol for its level,
 * its texts and, for some codes, a section of details or buttons. setContent() stores copies of
 * the result and the scan coverage, and rebuild() throws the old list away and builds a new one
 * from them. The helpers above the class make the shared pieces: the level symbol, the collapsible
 * section, the rows of boundary paths and the buttons that are disabled without an action. Detail
 * sections take their facts from the coverage, not from the evidence item, whose code merely
 * selects the section.
 */
#include "Quorrel/storage/ui/StorageEvidenceList.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/StorageEvidenceDetails.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Each level has to set symbol, because it is dereferenced after the switch. A new level therefore
// needs its own case here.
QLabel* levelSymbol(StorageAccountingEvidenceLevel level, QWidget* parent) {
  QLabel* symbol = nullptr;
  switch (level) {
    case StorageAccountingEvidenceLevel::information:
      symbol = storageSymbolLabel("info.circle.fill", QColor(0, 122, 255), parent);
      break;
    case StorageAccountingEvidenceLevel::caution:
      symbol = storageSymbolLabel("exclamationmark.triangle.fill", QColor(255, 149, 0), parent);
      break;
    case StorageAccountingEvidenceLevel::problem:
      symbol = storageSymbolLabel("xmark.octagon.fill", QColor(255, 59, 48), parent);
      break;
  }
  symbol->setFixedWidth(16);  // the symbol centred in a 16-point column, so every row's text lines up
  return symbol;
}

// A disclosure: a flat button that shows and hides the content under it, collapsed at first.
QWidget* disclosureSection(const char* identifier, const QString& title, std::string_view hint, QWidget* content,
                           QWidget* parent) {
  auto* section = new QWidget(parent);
  section->setObjectName(QString::fromLatin1(identifier));
  section->setWhatsThis(storageText(hint));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(4);
  QToolButton* toggle = storageDisclosureToggle(title, QFont::Medium, section);
  toggle->setWhatsThis(storageText(hint));
  layout->addWidget(toggle);
  // content arrives with another parent. The layout moves it under section, so the two are shown
  // and deleted together.
  layout->addWidget(content);
  // Hidden to match the collapsed toggle. From here on visibility follows the toggle's signal,
  // which is emitted on a change and not for the starting state.
  content->hide();
  QObject::connect(toggle, &QToolButton::toggled, content, &QWidget::setVisible);
  return section;
}

// One row per retained boundary: its path over `detail`, read out as one `rowLabel`.
QWidget* boundaryRows(const std::vector<ScanFilesystemBoundaryObservation>& locations, std::string_view emptyMessage,
                      std::string_view detail, std::string (*rowLabel)(std::string_view),
                      const std::optional<std::string>& omittedLine, QWidget* parent) {
  // Can return a widget with no location rows: the empty message then takes their place, so an
  // opened section still says something.
  auto* rows = new QWidget(parent);
  auto* layout = new QVBoxLayout(rows);
  layout->setContentsMargins(18, 0, 0, 0);
  for (const ScanFilesystemBoundaryObservation& location : locations) {
    const std::string shown = displayedName(location.path);
    auto* row = new QWidget(rows);
    // The same shown form of the path goes into the spoken label and the visible text, so the two
    // agree.
    row->setAccessibleName(QString::fromStdString(rowLabel(shown)));
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(1);
    auto* path = storageSelectableLabel(QString::fromStdString(shown), 0.88, QFont::Normal, false, row);
    // A new font replaces the label's scaled one, so the point size is carried over and only the
    // family changes.
    path->setFont(QFont(QStringLiteral("monospace"), path->font().pointSize()));
    rowLayout->addWidget(path);
    rowLayout->addWidget(storageSelectableLabel(storageText(detail), 0.8, QFont::Normal, true, row));
    layout->addWidget(row);
  }
  if (locations.empty()) {
    layout->addWidget(storageSelectableLabel(storageText(emptyMessage), 0.9, QFont::Normal, true, rows));
  }
  // Independent of the check above, so this line can follow the rows or the empty message.
  if (omittedLine) {
    layout->addWidget(storageSelectableLabel(QString::fromStdString(*omittedLine), 0.88, QFont::Normal, true, rows));
  }
  return rows;
}

// An empty action is allowed: the button is still shown, with its help and hint, but disabled and
// not connected. Callers choose the help text to suit.
QPushButton* evidenceButton(const QString& title, std::string_view symbol, const std::function<void()>& action,
                            std::string_view help, std::string_view hint, const char* identifier, QWidget* parent) {
  auto* button = new QPushButton(SymbolIcons::icon(symbol), title, parent);
  button->setObjectName(QString::fromLatin1(identifier));
  button->setEnabled(static_cast<bool>(action));
  button->setToolTip(storageText(help));
  button->setWhatsThis(storageText(hint));
  if (action) {
    // The connection keeps its own copy of the action, so the caller's function may go out of
    // scope. It ends with the button.
    QObject::connect(button, &QPushButton::clicked, button, action);
  }
  return button;
}

}  // namespace

StorageEvidenceList::StorageEvidenceList(StorageEvidenceActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("storage.evidence"));
  // Must be installed before rebuild(), which adds the list through layout(). With the default
  // result that first list is expected to hold little more than its heading.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// Rebuilds on each call without comparing old and new. Sections the user had opened come back
// collapsed, because the widgets are new.
void StorageEvidenceList::setContent(const StorageAccountingResult& result,
                                     const std::optional<ScanCoverageSnapshot>& coverage, bool canRescan) {
  result_ = result;
  coverage_ = coverage;
  canRescan_ = canRescan;
  rebuild();
}

void StorageEvidenceList::rebuild() {
  // Deleting the old list also deletes its rows, buttons and connections and takes it out of the
  // layout, leaving room for one new list.
  delete content_;
  auto* list = new QWidget(this);
  content_ = list;
  layout()->addWidget(list);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(storageSelectableLabel(QStringLiteral("Evidence and limitations"), 1.1, QFont::DemiBold, false, list));
  for (const StorageAccountingEvidence& evidence : result_.evidence) {
    // One element for a screen reader; a row with a detail section keeps its controls reachable.
    auto* rowWidget = new QWidget(list);
    rowWidget->setObjectName(QStringLiteral("storage.evidence.row"));
    rowWidget->setAccessibleName(QString::fromStdString(evidence.title));
    // Joins the detail and the amount with a space, so that the row is read out as a whole.
    // Without an amount nothing is appended, not even the space.
    rowWidget->setAccessibleDescription(QString::fromStdString(
        evidence.detail + (evidence.amountBytes ? " " + formatFileByteCount(*evidence.amountBytes) : "")));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(levelSymbol(evidence.level, list), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(storageSelectableLabel(QString::fromStdString(evidence.title), 1, QFont::Medium, false, list));
    texts->addWidget(storageSelectableLabel(QString::fromStdString(evidence.detail), 0.95, QFont::Normal, true, list));
    // Tests whether an amount is present, not its value, so an amount of 0 still gets its line.
    if (evidence.amountBytes) {
      texts->addWidget(
          storageSelectableLabel(QString::fromStdString(formatFileByteCount(*evidence.amountBytes)), 0.88, QFont::Normal, true, list));
    }
    // A row gets at most one section, chosen by the evidence code. The level affects only the
    // symbol.
    switch (storageEvidenceSection(evidence.code)) {
      case StorageEvidenceSection::mountBoundary: {
        using Boundaries = StorageBoundaryDetailsPresentation;
        // coverage_ may be none and is passed on as it is; the presentation supplies the label and
        // the messages for that case too.
        const auto details = Boundaries::mountBoundaries(coverage_);
        QWidget* section = disclosureSection(
            "storage.mount-boundary-details", QString::fromStdString(details.mountLabel()), Boundaries::mountHint,
            boundaryRows(details.locations, details.mountEmptyMessage(), Boundaries::mountDetail,
                         &Boundaries::mountRowAccessibilityLabel, details.mountOmittedLine(), list),
            list);
        // disclosureSection() returns the section and not its toggle, so the toggle is looked up.
        // Only direct children count, and the toggle is the one QToolButton among them; the
        // content is a plain QWidget.
        auto* toggle = section->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        const auto describe = [toggle](bool expanded) {
          toggle->setAccessibleDescription(storageText(Boundaries::mountToggleHint(expanded)));
        };
        // Describes the collapsed state by hand, since toggled is not emitted until the user first
        // opens the section.
        describe(false);
        QObject::connect(toggle, &QToolButton::toggled, toggle, describe);
        texts->addWidget(section);
        break;
      }
      case StorageEvidenceSection::identityBoundary: {
        using Boundaries = StorageBoundaryDetailsPresentation;
        // Same layout as the mount boundaries with its own wording. Its hint doesn't change with
        // the toggle, so no lookup is needed.
        const auto details = Boundaries::identityBoundaries(coverage_);
        texts->addWidget(
            disclosureSection("storage.identity-boundary-details", QString::fromStdString(details.identityLabel()),
                              Boundaries::identityHint,
                              boundaryRows(details.locations, details.identityEmptyMessage(), Boundaries::identityDetail,
                                           &Boundaries::identityRowAccessibilityLabel, details.omittedLine(), list),
                              list));
        break;
      }
      case StorageEvidenceSection::unreadable: {
        // The items are not listed here, so there is no disclosure: a button hands the snapshot to
        // the action from outside.
        const auto details = StorageUnreadableDetailsPresentation::of(coverage_);
        auto* section = new QWidget(list);
        section->setObjectName(QStringLiteral("storage.unreadable-details"));
        section->setWhatsThis(storageText(StorageUnreadableDetailsPresentation::hint));
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 2, 0, 0);
        std::function<void()> show;
        // The wrapper is made only around a real action. A lambda around an empty function would
        // itself count as non-empty, and evidenceButton() would enable a button whose click
        // throws.
        if (actions_.showUnreadableItems) {
          // Action and snapshot are copied into the lambda because details is a local that is gone
          // by the time of a click.
          show = [action = actions_.showUnreadableItems, snapshot = details.snapshot] { action(snapshot); };
        }
        auto* button = evidenceButton(QString::fromStdString(details.buttonTitle()), "macwindow", show,
                                      StorageUnreadableDetailsPresentation::buttonHelp(
                                          static_cast<bool>(actions_.showUnreadableItems)),
                                      StorageUnreadableDetailsPresentation::hint, "storage.unreadable-details.show",
                                      section);
        sectionLayout->addWidget(button, 0, Qt::AlignLeft);
        sectionLayout->addWidget(
            storageSelectableLabel(storageText(StorageUnreadableDetailsPresentation::caption), 0.88, QFont::Normal, true, section));
        texts->addWidget(section);
        break;
      }
      case StorageEvidenceSection::exclusion: {
        // canRescan_ goes into the presentation so that the help and hint of the rescan button can
        // match its state.
        const auto details = StorageExclusionDetailsPresentation::of(coverage_, canRescan_);
        auto* content = new QWidget(list);
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(18, 0, 0, 0);
        contentLayout->addWidget(storageSelectableLabel(QString::fromStdString(details.matchedLine()), 0.88, QFont::Normal, true, content));
        // Two labels per rule: the pattern, then where the rule comes from in smaller, secondary
        // text.
        for (const ScanExclusionDescriptor& descriptor : details.descriptors) {
          contentLayout->addWidget(storageSelectableLabel(QString::fromStdString(descriptor.displayPattern), 0.88, QFont::Normal,
                                               false, content));
          contentLayout->addWidget(storageSelectableLabel(
              storageText(StorageExclusionDetailsPresentation::originText(descriptor.origin)), 0.8, QFont::Normal, true,
              content));
        }
        // This line and the next are optional and checked separately; the presentation decides
        // whether either is present.
        if (const auto undescribed = details.undescribedLine()) {
          contentLayout->addWidget(storageSelectableLabel(QString::fromStdString(*undescribed), 0.88, QFont::Normal, true, content));
        }
        if (const auto none = details.noDescriptionsLine()) {
          contentLayout->addWidget(storageSelectableLabel(storageText(*none), 0.88, QFont::Normal, true, content));
        }
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        contentLayout->addWidget(divider);
        contentLayout->addWidget(
            storageSelectableLabel(storageText(StorageExclusionDetailsPresentation::footnote), 0.88, QFont::Normal, true, content));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(evidenceButton(
            QStringLiteral("Manage Active Rules\u2026"), "gearshape", actions_.openExclusionSettings,
            StorageExclusionDetailsPresentation::manageHelp(static_cast<bool>(actions_.openExclusionSettings)),
            StorageExclusionDetailsPresentation::manageHint, "storage.exclusion-details.edit-in-settings", content));
        auto* rescan =
            evidenceButton(QStringLiteral("Refresh Snapshot"), "arrow.clockwise", actions_.rescan, details.rescanHelp(),
                           details.rescanHint(), "storage.exclusion-details.rescan", content);
        // evidenceButton() looks only at the action, so the state is set again with the second
        // condition. With an action but canRescan false, the button is enabled there and disabled
        // here.
        rescan->setEnabled(details.canRescan && static_cast<bool>(actions_.rescan));
        buttons->addWidget(rescan);
        buttons->addStretch();
        contentLayout->addLayout(buttons);
        // content was created under the list and moves into the section here, where it starts out
        // hidden.
        texts->addWidget(disclosureSection("storage.exclusion-details", QString::fromStdString(details.label()),
                                           StorageExclusionDetailsPresentation::hint, content, list));
        break;
      }
      case StorageEvidenceSection::none: break;
    }
    // texts has no parent widget until now. Adding it to the row moves the labels and the section
    // made under list into rowWidget, which groups them as one row.
    row->addLayout(texts, 1);
    column->addWidget(rowWidget);
  }
}

}  // namespace quorrel
