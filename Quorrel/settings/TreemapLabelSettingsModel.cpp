/*
 * Two steppers work over stored numbers: each call is handed the Stepper it applies to and reads
 * that key afresh from the defaults, so nothing is cached here and a step starts from whatever was
 * stored last.
 */
#include "Quorrel/settings/TreemapLabelSettingsModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

const TreemapLabelSettingsModel::Stepper TreemapLabelSettingsModel::minimumWidth{
    settings::treemapLabelMinimumWidth, settings::treemapLabelMinimumWidthRange, 5};
const TreemapLabelSettingsModel::Stepper TreemapLabelSettingsModel::fontSize{
    settings::treemapLabelFontSize, settings::treemapLabelFontSizeRange, 1};

TreemapLabelSettingsModel::TreemapLabelSettingsModel(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

double TreemapLabelSettingsModel::value(const Stepper& stepper) const {
  return SettingsStore::read(*defaults_, stepper.setting);
}

std::string TreemapLabelSettingsModel::valueText(const Stepper& stepper) const {
  const double shown = std::clamp(value(stepper), stepper.range.lower, stepper.range.upper);
  return std::to_string(static_cast<std::int64_t>(std::trunc(shown))) + " pt";
}

bool TreemapLabelSettingsModel::canStep(const Stepper& stepper, int direction) const {
  const double current = value(stepper);
  // Judged on the stored value, not the shown one, so a value above the upper end can step down
  // but not up.
  return direction > 0 ? current < stepper.range.upper : current > stepper.range.lower;
}

void TreemapLabelSettingsModel::step(const Stepper& stepper, int direction) {
  if (!canStep(stepper, direction)) {
    return;
  }
  // The clamp follows the addition: a width 2 points below the upper end moves by 2, not 5, and
  // one more than a step outside the range lands on the nearer end.
  const double next = std::clamp(value(stepper) + direction * stepper.step, stepper.range.lower, stepper.range.upper);
  SettingsStore::write(*defaults_, stepper.setting, next);
}

}  // namespace quorrel
