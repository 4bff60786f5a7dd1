#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Quorrel/guide/OnboardingViewModel.h"
#include "Quorrel/guide/ui/FeatureGuidePage.h"

class QButtonGroup;
class QCheckBox;
class QVBoxLayout;

namespace quorrel {

// The last topic of the guide: for each mounted volume, Watch Live, Scan Only or Skip (no Watch
// Live where changes cannot be followed), and on request the system volumes, dimmed. The page
// starts nothing; the model hands the choices on when the guide finishes.
class FeatureGuideVolumePage final : public FeatureGuidePage {
 public:
  explicit FeatureGuideVolumePage(std::shared_ptr<OnboardingViewModel> model, QWidget* parent = nullptr);

  void refresh() override;

 private:
  void rebuildRows();
  void addRow(const VolumeInfo& volume, bool dimmed);

  std::shared_ptr<OnboardingViewModel> model_;
  QVBoxLayout* rows_ = nullptr;
  QCheckBox* showAll_ = nullptr;
  std::vector<std::pair<VolumeInfo, QButtonGroup*>> choices_;
  bool rowsShowAll_ = false;
};

}  // namespace quorrel
