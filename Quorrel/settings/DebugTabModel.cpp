/*
 * Loads two switches from the store into working copies and writes each back when it changes.
 * Setters compare with the copy, not the store, so a value changed elsewhere goes unnoticed by
 * this object.
 */
#include "Quorrel/settings/DebugTabModel.h"

#include <utility>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

DebugTabModel::DebugTabModel(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)),
      debugDiagnosticsEnabled_(SettingsStore::debugDiagnosticsEnabled(*defaults_)),
      showVisualizationRedrawTiming_(SettingsStore::showVisualizationRedrawTiming(*defaults_)) {}

void DebugTabModel::setDebugDiagnosticsEnabled(bool enabled) {
  if (enabled != debugDiagnosticsEnabled_) {
    // Set before the write, so code reacting to the write already reads the new value here.
    debugDiagnosticsEnabled_ = enabled;
    SettingsStore::setDebugDiagnosticsEnabled(enabled, *defaults_);
  }
}

void DebugTabModel::setShowVisualizationRedrawTiming(bool show) {
  if (show != showVisualizationRedrawTiming_) {
    showVisualizationRedrawTiming_ = show;
    SettingsStore::setShowVisualizationRedrawTiming(show, *defaults_);
  }
}

}  // namespace quorrel
