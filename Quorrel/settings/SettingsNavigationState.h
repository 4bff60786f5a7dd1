#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Quorrel/coordinator/DistributionMode.h"
#include "Quorrel/preferences/SettingsSection.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

std::string_view sectionTitle(SettingsSection section);
// The name of the symbol a sidebar row shows beside the title.
std::string_view sectionSymbolName(SettingsSection section);

// The sidebar's rows: every section in declaration order, without Software Updates in the
// store build (the store updates it).
std::vector<SettingsSection> visibleSettingsSections(DistributionMode mode);

// The section a settings window shows, shared by its sidebar and content area. Closing the window
// keeps it, so the next open without a section shows the same tab.
class SettingsNavigationState {
 public:
  enum class Step { up, down };

  explicit SettingsNavigationState(SettingsSection initial, DistributionMode mode = DistributionMode::development)
      : selectedSection_(initial), visibleSections_(visibleSettingsSections(mode)) {}

  SettingsSection selectedSection() const { return selectedSection_; }
  const std::vector<SettingsSection>& visibleSections() const { return visibleSections_; }

  // Tells `selectionChanged` only when the section differs.
  void select(SettingsSection section);

  // An arrow key on the row of `from`: selects the neighbouring row and answers it, or answers
  // nothing (the key unhandled) at either end, without wrapping round.
  std::optional<SettingsSection> step(SettingsSection from, Step step);

  ObservationSignal<> selectionChanged;

 private:
  SettingsSection selectedSection_;
  std::vector<SettingsSection> visibleSections_;
};

}  // namespace quorrel
