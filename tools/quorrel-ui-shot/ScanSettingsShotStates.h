#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "Quorrel/preferences/SettingsSection.h"
#include "Quorrel/settings/ui/SettingsTabServices.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// Fills the store and the services for a state of the scanning tabs of the settings window:
//   exclusions                 the seven system rules and two patterns of the user's
//   scanOrder     two-paths    two folders, the second gone ("Unavailable"); else none
//   growth        read-only    Read-Only Mode on; else the controls usable; both with three starting scans
//   resourceUsage two-retained two closed scans ready to forget; else none
// Other sections are left to their own states; an unknown state of these four is an error. True
// when what the state shows lies at the end of the page, which the picture then scrolls to.
std::expected<bool, std::string> prepareScanSettingsShot(SettingsSection section, std::string_view state,
                                                         UserDefaults& defaults, SettingsTabServices& services);

}  // namespace quorrel
