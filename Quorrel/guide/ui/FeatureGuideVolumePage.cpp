/*
 * Lists the volumes as rows of exclusive buttons and writes each click straight into the shared
 * model. Once the page is built, a refresh rebuilds the rows if the show-all flag differs from the
 * one they were made for; otherwise it just checks the buttons that match the model. choices_
 * pairs each volume with its button group and has to describe the rows now in the layout, since
 * both the refresh and the Tab order walk it.
 */
#include "Quorrel/guide/ui/FeatureGuideVolumePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Watch Live only where changes can be followed (not on network or user-space file systems).
std::vector<std::pair<VolumeSelection, QString>> volumeChoices(const VolumeInfo& volume) {
  // The order here is the order of the buttons from left to right; a volume without live updates
  // gets two instead of three.
  std::vector<std::pair<VolumeSelection, QString>> choices;
  if (volume.supportsLiveUpdates()) {
    choices.emplace_back(VolumeSelection::watchLive, QStringLiteral("Watch Live"));
  }
  choices.emplace_back(VolumeSelection::scanOnly, QStringLiteral("Scan Only"));
  choices.emplace_back(VolumeSelection::skip, QStringLiteral("Skip"));
  return choices;
}

// The chosen segment in the accent colour, so that the choice reads at a glance in light and dark.
void markVolumeSegment(QPushButton& segment, bool chosen) {
  // Starts from the parent's palette rather than the button's own, so that a segment losing the
  // choice also loses the highlight colours set on it earlier.
  QPalette palette = segment.parentWidget()->palette();
  if (chosen) {
    palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
  }
  segment.setPalette(palette);
}

QWidget* volumeNames(const VolumeInfo& volume, QWidget* parent) {
  auto* names = new QWidget(parent);
  auto* column = new QVBoxLayout(names);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(featureGuideLabel(displayedName(volume.name), FeatureGuideFont::headline, names));
  QLabel* path = featureGuideLabel(displayedName(volume.rootURL), FeatureGuideFont::caption, names);
  makeFeatureGuideSecondary(*path);
  column->addWidget(path);
  if (!volume.supportsLiveUpdates()) {
    QLabel* note = featureGuideLabel("Live watching not available (scan-only).", FeatureGuideFont::caption, names);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    makeFeatureGuideSecondary(*note);
    column->addWidget(note);
  }
  return names;
}

}  // namespace

FeatureGuideVolumePage::FeatureGuideVolumePage(std::shared_ptr<OnboardingViewModel> model, QWidget* parent)
    : FeatureGuidePage(parent), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QLabel* summary =
      featureGuideLabel(featureGuideTopicText(FeatureGuideTopic::volumeSelection).summary, FeatureGuideFont::callout, this);
  makeFeatureGuideSecondary(*summary);
  column->addWidget(summary);
  if (const auto& explanation = model_->accessGuidance.volumeSelectionExplanation) {
    QLabel* label = featureGuideLabel(*explanation, FeatureGuideFont::callout, this);
    makeFeatureGuideSecondary(*label);
    column->addWidget(label);
  }
  auto* list = new QScrollArea(this);
  list->setObjectName(QStringLiteral("feature-guide.volume-list"));
  list->setWidgetResizable(true);
  auto* listContent = new QWidget(list);
  rows_ = new QVBoxLayout(listContent);
  rows_->setContentsMargins(12, 8, 12, 8);
  rows_->setSpacing(10);
  list->setWidget(listContent);
  column->addWidget(list, 1);
  showAll_ = new QCheckBox(QStringLiteral("Show all mounted volumes"), this);
  showAll_->setObjectName(QStringLiteral("feature-guide.show-all-volumes"));
  showAll_->setToolTip(
      QStringLiteral("Includes boot, EFI, and other system mounts; most users can leave this off"));
  // Set before the connection below, so that the initial state neither writes to the model nor
  // triggers a refresh before the rows exist.
  showAll_->setChecked(*model_->showAllVolumes);
  connect(showAll_, &QCheckBox::toggled, this, [this](bool on) {
    // The model has to change first: refresh reads the flag back from it to decide whether to
    // rebuild.
    model_->showAllVolumes = on;
    refresh();
  });
  column->addWidget(showAll_);
  rowsShowAll_ = *model_->showAllVolumes;
  rebuildRows();
}

void FeatureGuideVolumePage::refresh() {
  {
    // Without the blocker, a changed check state would emit toggled, whose handler writes the
    // model and enters refresh again.
    const QSignalBlocker quiet(showAll_);
    showAll_->setChecked(*model_->showAllVolumes);
  }
  // Ticking the switch makes the model true while rowsShowAll_ is still false, so the rows are
  // rebuilt; the next refresh finds both true and keeps them. A rebuild already takes the
  // selections from the model, so nothing is left to sync after it.
  if (rowsShowAll_ != *model_->showAllVolumes) {
    rowsShowAll_ = *model_->showAllVolumes;
    rebuildRows();
    return;
  }
  for (const auto& [volume, group] : choices_) {
    // The id is the numeric value of the selection, as addRow assigned it. A selection that has no
    // button in this row, such as watchLive without live updates, gives null and leaves the row as
    // it is.
    if (QAbstractButton* chosen = group->button(static_cast<int>(model_->selection(volume)))) {
      chosen->setChecked(true);
    }
  }
}

void FeatureGuideVolumePage::rebuildRows() {
  // Cleared along with the rows, because the groups belong to the pickers inside them and the
  // stored pointers would dangle once those are deleted.
  choices_.clear();
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater keeps the widget alive as a child of the list until the event loop gets to it,
      // so it is hidden now to avoid showing over the new rows.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt passes the layout item to the caller, who must delete it. The closing stretch is an
    // item without a widget.
    delete item;
  }
  for (const VolumeInfo& volume : model_->browsableVolumes()) {
    addRow(volume, false);
  }
  const std::vector<VolumeInfo> additional = model_->additionalVolumes();
  if (!additional.empty()) {
    QLabel* header = featureGuideLabel("System volumes", FeatureGuideFont::headline, rows_->parentWidget());
    header->setObjectName(QStringLiteral("feature-guide.system-volumes"));
    makeFeatureGuideSecondary(*header);
    rows_->addWidget(header);
    for (const VolumeInfo& volume : additional) {
      addRow(volume, true);
    }
  }
  rows_->addStretch(1);
  // Rows are made after the switch, which would come first in the Tab order: it follows them.
  QWidget* previous = nullptr;
  // Links each segment to the one before it, across rows. A row of three buttons followed by one
  // of two gives a chain of five, then the switch; without rows the order stays untouched.
  for (const auto& [volume, group] : choices_) {
    for (QAbstractButton* segment : group->buttons()) {
      if (previous != nullptr) {
        setTabOrder(previous, segment);
      }
      previous = segment;
    }
  }
  if (previous != nullptr) {
    setTabOrder(previous, showAll_);
  }
}

void FeatureGuideVolumePage::addRow(const VolumeInfo& volume, bool dimmed) {
  QWidget* parent = rows_->parentWidget();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("feature-guide.volume:") + QString::fromStdString(volume.rootURL));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(volumeNames(volume, row), 1);
  auto* picker = new QWidget(row);
  picker->setFixedWidth(280);
  picker->setAccessibleName(QStringLiteral("Watch mode for ") + QString::fromStdString(displayedName(volume.name)));
  auto* segments = new QHBoxLayout(picker);
  segments->setContentsMargins(0, 0, 0, 0);
  segments->setSpacing(0);
  // A button group is exclusive by default, so checking one segment unchecks the others. The
  // picker owns it, which ties its life to the row.
  auto* group = new QButtonGroup(picker);
  for (const auto& [selection, label] : volumeChoices(volume)) {
    auto* segment = new QPushButton(label, picker);
    segment->setCheckable(true);
    segment->setAutoDefault(false);
    // Connected before the setChecked below, so that the initially chosen segment is coloured by
    // the same handler as later changes.
    connect(segment, &QPushButton::toggled, segment, [segment](bool chosen) { markVolumeSegment(*segment, chosen); });
    segment->setChecked(model_->selection(volume) == selection);
    group->addButton(segment, static_cast<int>(selection));
    segments->addWidget(segment);
  }
  // idClicked comes from clicks and not from setChecked, so refresh can move the check without
  // writing back to the model. The volume is captured by value because the lambda outlives this
  // call and its reference parameter.
  connect(group, &QButtonGroup::idClicked, this, [this, volume](int selection) {
    model_->setSelection(static_cast<VolumeSelection>(selection), volume);
  });
  line->addWidget(picker, 0, Qt::AlignVCenter);
  if (dimmed) {
    auto* dim = new QGraphicsOpacityEffect(row);
    dim->setOpacity(0.75);
    row->setGraphicsEffect(dim);
  }
  choices_.emplace_back(volume, group);
  rows_->addWidget(row);
}

}  // namespace quorrel
