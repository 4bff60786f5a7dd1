/*
 * Supplies the labels and rows of the settings sidebar and moves the selection between them.
 * Titles and symbols come from one table indexed by the section's enum value, while step() walks
 * the filtered rows and so passes over a hidden section.
 */
#include "Quorrel/settings/SettingsNavigationState.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorrel {
namespace {

struct SectionLabel {
  std::string_view title;
  std::string_view symbol;
};

// The order must match the declaration order of SettingsSection, because the lookups index it
// without a bounds check. A new section needs its entry at the same position and a larger array
// size.
constexpr std::array<SectionLabel, 13> kSectionLabels{{
    {"General", "gearshape"},
    {"Visuals", "square.grid.2x2"},
    {"Growth", "chart.line.uptrend.xyaxis"},
    {"Resource Usage", "memorychip"},
    {"Refresh Rate", "metronome"},
    {"Software Updates", "arrow.trianglehead.2.clockwise"},
    {"Change Log", "list.bullet.rectangle"},
    {"Volumes", "externaldrive"},
    {"Scan Order", "arrow.up.arrow.down.square"},
    {"Exclusions", "minus.circle"},
    {"Safety", "lock.shield"},
    {"Advanced", "gearshape.2"},
    {"About", "info.circle"},
}};

}  // namespace

std::string_view sectionTitle(SettingsSection section) {
  return kSectionLabels[static_cast<std::size_t>(section)].title;
}

std::string_view sectionSymbolName(SettingsSection section) {
  return kSectionLabels[static_cast<std::size_t>(section)].symbol;
}

std::vector<SettingsSection> visibleSettingsSections(DistributionMode mode) {
  std::vector<SettingsSection> sections;
  for (const SettingsSection section : allCases<SettingsSection>()) {
    if (section != SettingsSection::softwareUpdates || mode != DistributionMode::appStore) {
      sections.push_back(section);
    }
  }
  return sections;
}

void SettingsNavigationState::select(SettingsSection section) {
  if (section == selectedSection_) {
    return;
  }
  selectedSection_ = section;
  selectionChanged.emit();
}

std::optional<SettingsSection> SettingsNavigationState::step(SettingsSection from, Step step) {
  const auto row = std::ranges::find(visibleSections_, from);
  if (row == visibleSections_.end()) {
    return std::nullopt;
  }
  // Tested before the neighbour is read, since stepping past either end would leave the list. Up
  // from the first row answers nothing.
  const bool atEnd = step == Step::up ? row == visibleSections_.begin() : row + 1 == visibleSections_.end();
  if (atEnd) {
    return std::nullopt;
  }
  const SettingsSection next = step == Step::up ? *(row - 1) : *(row + 1);
  // The neighbour is answered even if it was already selected; select() then emits nothing.
  select(next);
  return next;
}

}  // namespace quorrel
