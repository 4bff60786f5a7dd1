/*
 * Builds one scrolling column of accounting sections and keeps it in step with the inputs handed
 * to setInputs(). That method derives a content value from the inputs, compares it with the
 * previous one and rebuilds the slot sections whose part changed, while the fixed sections are
 * simply handed the new values. Inputs and content are stored after the comparisons, which need
 * the old content, and before the inspector is updated, which reads the stored inputs. The
 * inspector is created on demand under the top-level window, so the destructor has to remove it.
 */
#include "Quorrel/storage/ui/StorageAccountingSummaryView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"
#include "Quorrel/storage/ui/LocalSnapshotSummaryView.h"
#include "Quorrel/storage/ui/OtherUsedSpaceExplanationView.h"
#include "Quorrel/storage/ui/OtherUserHomesEvidenceCard.h"
#include "Quorrel/storage/ui/StorageAccountingBar.h"
#include "Quorrel/storage/ui/StorageAccountingStatusView.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageMetricCards.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

StorageAccountingSummaryView::StorageAccountingSummaryView(std::shared_ptr<UserDefaults> defaults,
                                                           StorageDashboardEnvironment environment, Actions actions,
                                                           QWidget* parent)
    : QScrollArea(parent), environment_(std::move(environment)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("storage.summary"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(this);
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(18);
  status_ = new StorageAccountingStatusView(page);
  bannerSlot_ = makeSlot();
  bar_ = new StorageAccountingBar(std::move(defaults),
                                  [this](std::optional<std::string> selection) {
                                    // An action may be left empty, and calling an empty
                                    // std::function throws.
                                    if (actions_.selectBand) {
                                      actions_.selectBand(std::move(selection));
                                    }
                                  },
                                  page);
  barUnavailable_ = new StorageAccountingBarUnavailableView(page);
  cards_ = new StorageMetricCards(page);
  otherUserHomesSlot_ = makeSlot();
  otherUsedSpaceSlot_ = makeSlot();
  restorePointsSlot_ = makeSlot();
  auto* divider = new QFrame(page);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  evidence_ = new StorageEvidenceList(environment_.evidence, page);
  // The order here is the order on the page. The casts give the braced list a single element type,
  // without which it can't be deduced. Adding to the column also moves the slots from this view to
  // the page.
  for (QWidget* section : {static_cast<QWidget*>(status_), bannerSlot_, static_cast<QWidget*>(bar_),
                           static_cast<QWidget*>(barUnavailable_), static_cast<QWidget*>(cards_), otherUserHomesSlot_,
                           otherUsedSpaceSlot_, restorePointsSlot_, static_cast<QWidget*>(divider),
                           static_cast<QWidget*>(evidence_)}) {
    column_->addWidget(section);
  }
  column_->addStretch(1);
  setWidget(page);
  // Needs all the sections above to exist. built_ is still false here, so every slot is filled or
  // hidden even where the new content equals the default content_.
  setInputs({});
}

// The sheet's parent is the window, not this view, yet its callbacks capture this view, so it must
// not outlive it. The QPointer is null once a closed sheet is gone, and deleting null does
// nothing.
StorageAccountingSummaryView::~StorageAccountingSummaryView() { delete inspector_; }

QWidget* StorageAccountingSummaryView::makeSlot() {
  auto* slot = new QWidget(this);
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  slot->hide();
  return slot;
}

// Takes over section, which may be null. The old section goes first, so a slot holds at most one,
// and an empty slot is hidden so that the column spends no height or spacing on it.
void StorageAccountingSummaryView::fillSlot(QWidget* slot, QWidget* section) {
  // takeAt() only detaches the item, so both the widget and the item are deleted here.
  while (QLayoutItem* item = slot->layout()->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (section) {
    section->setParent(slot);
    slot->layout()->addWidget(section);
  }
  slot->setVisible(section != nullptr);
}

QWidget* StorageAccountingSummaryView::makeBanner(const StorageAccountingSummaryContent::Banner& banner) {
  // Made without a parent; fillSlot() gives it one.
  auto* frame = new StorageRoundedFrame(StorageBoxStyle::accent(0.1, std::nullopt, 10));
  frame->setObjectName(QStringLiteral("storage.treemap-selection"));
  frame->setAccessibleName(QString::fromStdString(banner.title));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);
  auto* symbol = new QLabel(frame);
  symbol->setPixmap(SymbolIcons::tinted("scope", palette().color(QPalette::Highlight)).pixmap(18, 18));
  row->addWidget(symbol, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(storageLabel(QString::fromStdString(banner.title), 1.05, QFont::DemiBold, false, frame));
  texts->addWidget(storageLabel(QString::fromStdString(banner.detail), 0.95, QFont::Normal, true, frame));
  row->addLayout(texts, 1);
  return frame;
}

void StorageAccountingSummaryView::setInputs(Inputs inputs) {
  StorageAccountingSummaryContent content =
      StorageAccountingSummaryContent::of(inputs.result, inputs.selectedBandID, inputs.localSnapshotInventory,
                                          inputs.scanCoverage, environment_.currentUserHome);
  status_->setResult(inputs.result);
  // content_ still holds the previous update here. An unchanged banner keeps its widgets; a null
  // section empties the slot.
  if (!built_ || content.banner != content_.banner) {
    fillSlot(bannerSlot_, content.banner ? makeBanner(*content.banner) : nullptr);
  }
  // Exactly one of these two is meant to show, but both get the result, so either is current when
  // its turn comes.
  bar_->setVisible(content.showsBar);
  barUnavailable_->setVisible(!content.showsBar);
  bar_->setResult(inputs.result);
  bar_->setSelectedBandID(inputs.selectedBandID);
  barUnavailable_->setResult(inputs.result);
  cards_->setResult(inputs.result);
  if (!built_ || content.otherUserHomes != content_.otherUserHomes) {
    UnreadableItemsEnvironmentActions unreadable{environment_.evidence.showUnreadableItems};
    fillSlot(otherUserHomesSlot_, content.otherUserHomes
                                      ? new OtherUserHomesEvidenceCard(*content.otherUserHomes, std::move(unreadable))
                                      : nullptr);
  }
  if (!built_ || content.otherUsedSpace != content_.otherUsedSpace) {
    // Unlike the other slots, this one is given a section on each rebuild, never null.
    fillSlot(otherUsedSpaceSlot_, new OtherUsedSpaceExplanationView(content.otherUsedSpace));
  }
  if (!built_ || content.restorePoints != content_.restorePoints) {
    fillSlot(restorePointsSlot_,
             content.restorePoints
                 ? new LocalSnapshotSummaryView(*content.restorePoints, [this] { showSnapshotInspector(); })
                 : nullptr);
  }
  evidence_->setContent(inputs.result, inputs.scanCoverage, inputs.canRescan);
  // Stored after the last comparison with content_ and before inspectorState(), which reads
  // inputs_.
  inputs_ = std::move(inputs);
  content_ = std::move(content);
  built_ = true;
  // An open sheet follows the new inputs. Once the inventory is gone it has nothing to show, and
  // closing it also deletes it.
  if (inspector_) {
    if (inputs_.localSnapshotInventory) {
      inspector_->setState(inspectorState());
    } else {
      inspector_->close();
    }
  }
}

LocalSnapshotInspectorState StorageAccountingSummaryView::inspectorState() const {
  // Both callers check for an inventory first, so they don't reach the empty fallback.
  return {.inventory = inputs_.localSnapshotInventory.value_or(LocalSnapshotInventory{}),
          .scanScope = inputs_.result.scanScope,
          .purgeState = inputs_.localSnapshotPurgeState,
          .deletingSnapshotID = inputs_.deletingSnapshotID,
          .purgeCapabilityAvailable = environment_.purgeCapabilityAvailable,
          .operatingSystemTested = operatingSystemTested_,
          .readOnlyMode = false};
}

void StorageAccountingSummaryView::showSnapshotInspector() {
  if (!inputs_.localSnapshotInventory) {
    return;
  }
  if (!inspector_) {
    // Asked once per sheet; later updates of the open sheet reuse the answer. An empty function
    // counts as not tested.
    operatingSystemTested_ = environment_.operatingSystemTested && environment_.operatingSystemTested();
    // The sheet acts on the inventory it shows, which each update replaces.
    LocalSnapshotInspectorSheet::Actions sheetActions{
        .purge =
            [this] {
              // Runs when the user acts, so the inventory is read from the sheet at that moment
              // and not captured when the sheet is made.
              if (actions_.purgeLocalRestorePoints && inspector_) {
                actions_.purgeLocalRestorePoints(inspector_->state().inventory);
              }
            },
        .deleteSnapshot =
            [this](const Uuid& id) {
              if (actions_.deleteLocalRestorePoint && inspector_) {
                actions_.deleteLocalRestorePoint(id, inspector_->state().inventory);
              }
            },
        .openHelp = environment_.openHelp};
    inspector_ = new LocalSnapshotInspectorSheet(inspectorState(), std::move(sheetActions), window());
    // Closing deletes the sheet and clears inspector_, so the next call builds a new one. A sheet
    // that is still open is just shown and raised below.
    inspector_->setAttribute(Qt::WA_DeleteOnClose);
  }
  inspector_->show();
  inspector_->raise();
}

}  // namespace quorrel
