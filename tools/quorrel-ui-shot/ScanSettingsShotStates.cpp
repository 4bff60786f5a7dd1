/*
 * Fills the settings store and the tab services with fixed content for the four scanning sections.
 * It changes the caller's services in place, so it has to run before a settings window takes them.
 * The returned bool tells whether to scroll to the page's end; failure travels in the error text.
 */
#include "tools/quorrel-ui-shot/ScanSettingsShotStates.h"

#include <chrono>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Reached once a section's named states have been ruled out: an empty state is the plain picture
// with no scrolling, and other text is an error.
std::expected<bool, std::string> unknownScanSettingsState(SettingsSection section, std::string_view state) {
  if (state.empty()) {
    return false;
  }
  return std::unexpected("the " + std::string(rawValue(section)) + " settings have no state " + std::string(state));
}

RetainedScanSource twoRetainedScans() {
  // Access times are set back from the present, so the rows read as three hours and twenty minutes
  // old whenever the picture is taken.
  const auto now = Clock::system().now();
  std::vector<RetainedScanMemoryItem> items{
      {.id = "/media/ana/Photos Archive",
       .displayName = "Photos Archive",
       .rootPath = "/media/ana/Photos Archive",
       .lastAccessedAt = now - std::chrono::hours(3)},
      {.id = "/home/ana/Projects/render-farm/cache",
       .displayName = "cache",
       .rootPath = "/home/ana/Projects/render-farm/cache",
       .lastAccessedAt = now - std::chrono::minutes(20)},
  };
  // The list is captured by value because the callback outlives this function.
  return {.items = [items] { return items; }, .canRelease = [](const std::string&) { return false; }};
}

}  // namespace

std::expected<bool, std::string> prepareScanSettingsShot(SettingsSection section, std::string_view state,
                                                         UserDefaults& defaults, SettingsTabServices& services) {
  switch (section) {
    case SettingsSection::exclusions:
      // Stored before the state is looked at, since this section has no named states and its plain
      // picture shows both patterns.
      SettingsStore::setCustomExclusionPatterns({"~/.cache", "*.tmp"}, defaults);
      return unknownScanSettingsState(section, state);
    case SettingsSection::scanOrder:
      if (state == "two-paths") {
        SettingsStore::setScanPriorityPaths({"/usr/share", "/media/ana/Old Backup/Projects"}, defaults);
        return false;
      }
      return unknownScanSettingsState(section, state);
    case SettingsSection::growth:
      // Replaced ahead of the state test so that the plain and "read-only" pictures show the same
      // usage.
      services.growthHistory.usage = [] {
        return std::optional(BaselineStore::StorageUsage{.baselineCount = 3, .totalBytes = 412'340'224});
      };
      if (state == "read-only") {
        SettingsStore::setSafeModeEnabled(true, defaults);
        return false;
      }
      return unknownScanSettingsState(section, state);
    case SettingsSection::resourceUsage:
      if (state == "two-retained") {
        services.retainedScans = twoRetainedScans();
        return true;
      }
      return unknownScanSettingsState(section, state);
    // Returns false even for a state it does not know, because other code handles the remaining
    // sections' states.
    default: return false;
  }
}

}  // namespace quorrel
