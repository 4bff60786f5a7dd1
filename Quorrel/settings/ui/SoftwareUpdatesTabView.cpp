/*
 * Draws the update surface's state as one box that is thrown away and rebuilt on every change. The
 * model wraps the surface: its `changed` event runs refresh(), which reads the status, channel and
 * button state again, while the picker and the button send their actions back to the model. No
 * widget in the box is updated in place, so the view keeps nothing between rebuilds but the model,
 * the subscription and the current box.
 */
#include "Quorrel/settings/ui/SoftwareUpdatesTabView.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {

SoftwareUpdatesTabView::SoftwareUpdatesTabView(std::shared_ptr<SoftwareUpdateSurface> surface, QWidget* parent)
    : QWidget(parent), model_(std::move(surface)) {
  setObjectName(QStringLiteral("settings.softwareUpdates"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(makeSettingsHeading("Software Updates", this));
  // An empty placeholder: refresh() swaps box_ for a new widget, so one must already sit in the
  // column.
  box_ = new QWidget(this);
  column->addWidget(box_);
  column->addStretch(1);
  modelChanged_ = model_.changed.subscribe([this] { refresh(); });
  refresh();
}

SoftwareUpdatesTabView::~SoftwareUpdatesTabView() = default;

// The box is built afresh from each publication; the picker may be the sender, so the old box
// goes later.
void SoftwareUpdatesTabView::refresh() {
  // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
  auto* column = static_cast<QVBoxLayout*>(layout());
  auto* fresh = new QWidget(this);
  delete column->replaceWidget(box_, fresh);  // the layout hands back the old box's item
  // deleteLater() waits for the event loop, so until then the old box would still be drawn at its
  // old place.
  box_->hide();
  box_->deleteLater();
  box_ = fresh;
  const auto& status = model_.status();
  // With no status the tab keeps its heading over an empty box.
  if (!status) {
    return;
  }
  auto* outer = new QVBoxLayout(box_);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* group = new QGroupBox(QStringLiteral("Direct Updates"), box_);
  outer->addWidget(group);
  auto* inner = new QVBoxLayout(group);
  auto* rows = new QFormLayout;
  rows->addRow(QStringLiteral("Current Version"), new QLabel(QString::fromStdString(model_.currentVersionText())));
  rows->addRow(QStringLiteral("State"), new QLabel(settingsText(softwareUpdatePhaseTitle(status->phase))));
  switch (model_.channelRow()) {
    case SoftwareUpdatesTabModel::ChannelRow::picker: {
      auto* picker = new QComboBox;
      picker->setObjectName(QStringLiteral("settings.software-updates.channel"));
      for (const SoftwareUpdateChannel channel : {SoftwareUpdateChannel::production, SoftwareUpdateChannel::beta}) {
        // The channel travels as item data, so the handler below does not depend on the order of
        // the items; the index set after the loop does: production is 0, beta 1.
        picker->addItem(settingsText(softwareUpdateChannelTitle(channel)), static_cast<int>(channel));
      }
      picker->setCurrentIndex(model_.selectedChannel() == SoftwareUpdateChannel::beta ? 1 : 0);
      picker->setEnabled(model_.canChangeChannel());
      // activated fires only for a choice by the user, so setting the index above does not call
      // chooseChannel().
      QObject::connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        model_.chooseChannel(static_cast<SoftwareUpdateChannel>(picker->itemData(index).toInt()));
      });
      rows->addRow(QStringLiteral("Update Channel"), picker);
      break;
    }
    case SoftwareUpdatesTabModel::ChannelRow::staging:
      rows->addRow(QStringLiteral("Channel"), new QLabel(settingsText(softwareUpdateChannelTitle(SoftwareUpdateChannel::staging))));
      break;
    case SoftwareUpdatesTabModel::ChannelRow::none: break;
  }
  // The labels and the picker were made without a parent; adding the rows to the group's layout
  // gives them one.
  inner->addLayout(rows);
  if (model_.channelRow() == SoftwareUpdatesTabModel::ChannelRow::picker) {
    inner->addWidget(makeSettingsCaption("Beta updates may include unfinished changes. Switching back to Stable waits "
                                         "for a newer stable build; updates do not downgrade.",
                                         group));
  }
  if (status->feedHostname) {
    // Below the channel's caption, so its own rows.
    auto* feed = new QFormLayout;
    feed->addRow(QStringLiteral("Feed Host"), new QLabel(QString::fromStdString(*status->feedHostname)));
    inner->addLayout(feed);
  }
  inner->addWidget(makeSettingsCaption(status->summary, group));
  if (status->detail) {
    inner->addWidget(makeSettingsCaption(*status->detail, group));
  }
  auto* check = new QPushButton(QStringLiteral("Check for Updates\u2026"), group);
  check->setObjectName(QStringLiteral("settings.software-updates.check"));
  check->setEnabled(model_.canCheckNow());
  check->setToolTip(QString::fromStdString(model_.checkHelp()));
  QObject::connect(check, &QPushButton::clicked, this, [this] { model_.checkForUpdates(); });
  auto* checkRow = new QHBoxLayout;
  checkRow->addWidget(check);
  checkRow->addStretch(1);
  inner->addLayout(checkRow);
}

}  // namespace quorrel
