/*
 * Presents the state of the update surface to the settings tab and passes the user's commands on
 * to it. Texts and choices are worked out from the latest snapshot on each call, and changes of
 * the snapshot or the selected channel both arrive as the one changed signal. The status may be
 * absent, and the methods that read it have an answer for that case.
 */
#include "Quorrel/settings/SoftwareUpdatesTabModel.h"

#include <utility>

namespace quorrel {

std::string_view softwareUpdatePhaseTitle(SoftwareUpdatePhase phase) {
  switch (phase) {
    case SoftwareUpdatePhase::unavailable: return "Unavailable";
    case SoftwareUpdatePhase::idle: return "Ready";
    case SoftwareUpdatePhase::checking: return "Checking";
    case SoftwareUpdatePhase::staged: return "Ready to Relaunch";
  }
  // Reached only by a value outside the enumerators. Without a default label, compilers can warn
  // when a new phase has no case.
  return "Unavailable";
}

std::string_view softwareUpdateChannelTitle(SoftwareUpdateChannel channel) {
  switch (channel) {
    case SoftwareUpdateChannel::production: return "Stable";
    case SoftwareUpdateChannel::beta: return "Beta";
    case SoftwareUpdateChannel::staging: return "Staging";
  }
  return "Stable";
}

SoftwareUpdatesTabModel::SoftwareUpdatesTabModel(std::shared_ptr<SoftwareUpdateSurface> surface)
    : surface_(std::move(surface)) {
  published_.push_back(surface_->snapshot.subscribe([this](const auto&) { changed.emit(); }));
  published_.push_back(surface_->selectedChannel.subscribe([this](const auto&) { changed.emit(); }));
}

const std::optional<SoftwareUpdateStatusSnapshot>& SoftwareUpdatesTabModel::status() const {
  return surface_->snapshot.get().status;
}

std::string SoftwareUpdatesTabModel::currentVersionText() const {
  // Version 1.4 with build 210 reads "1.4 (210)"; without a status the text is empty.
  return status() ? status()->currentVersion + " (" + status()->currentBuild + ")" : std::string();
}

SoftwareUpdatesTabModel::ChannelRow SoftwareUpdatesTabModel::channelRow() const {
  if (!status() || !status()->channel) {
    return ChannelRow::none;
  }
  // Staging gets a row of its own; production and beta share the picker.
  return *status()->channel == SoftwareUpdateChannel::staging ? ChannelRow::staging : ChannelRow::picker;
}

void SoftwareUpdatesTabModel::chooseChannel(SoftwareUpdateChannel channel) {
  surface_->selectChannel(channel);
  // A refusal publishes nothing; the picker still has to go back to the selected channel.
  changed.emit();
}

bool SoftwareUpdatesTabModel::canCheckNow() const { return status() && status()->canCheckNow; }

std::string SoftwareUpdatesTabModel::checkHelp() const {
  if (canCheckNow()) {
    return "Check the Direct update feed now";
  }
  // When a check isn't possible, the status summary stands in as the explanation.
  return status() ? status()->summary : std::string();
}

void SoftwareUpdatesTabModel::checkForUpdates() { surface_->checkForUpdates(); }

}  // namespace quorrel
