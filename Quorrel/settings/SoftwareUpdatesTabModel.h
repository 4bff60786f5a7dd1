#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

std::string_view softwareUpdatePhaseTitle(SoftwareUpdatePhase phase);  // "Ready", "Checking", …
std::string_view softwareUpdateChannelTitle(SoftwareUpdateChannel channel);  // "Stable", "Beta", "Staging"

// The Software Updates tab: the update surface's state in words, the channel choice and the
// check. It holds nothing of its own and changes nothing but through the surface, whose
// publications it follows. Main queue only.
class SoftwareUpdatesTabModel {
 public:
  // How the channel shows: a Stable/Beta picker, the read-only "Staging", or nothing.
  enum class ChannelRow { picker, staging, none };

  explicit SoftwareUpdatesTabModel(std::shared_ptr<SoftwareUpdateSurface> surface);

  // None in a build without updates: the tab shows its heading alone.
  const std::optional<SoftwareUpdateStatusSnapshot>& status() const;
  std::string currentVersionText() const;  // "2.4 (311)"
  ChannelRow channelRow() const;
  SoftwareUpdateChannel selectedChannel() const { return surface_->selectedChannel.get(); }
  bool canChangeChannel() const { return surface_->canChangeChannel(); }
  // The surface decides; a refused choice leaves the selected channel as it was.
  void chooseChannel(SoftwareUpdateChannel channel);
  bool canCheckNow() const;
  // Why the check is disabled, or what it does.
  std::string checkHelp() const;
  void checkForUpdates();

  ObservationSignal<> changed;

 private:
  std::shared_ptr<SoftwareUpdateSurface> surface_;
  std::vector<ObservationToken> published_;
};

}  // namespace quorrel
