#pragma once

#include <memory>

#include "Quorrel/guide/OnboardingViewModel.h"
#include "Quorrel/guide/ui/FeatureGuidePage.h"

class QCheckBox;
class QLabel;

namespace quorrel {

// The end of a guide run: thanks, the hide-until-new-features switch and the note on what it
// does, which follows the switch at once.
class FeatureGuideCompletionPage final : public FeatureGuidePage {
 public:
  explicit FeatureGuideCompletionPage(std::shared_ptr<OnboardingViewModel> model, QWidget* parent = nullptr);

  void refresh() override;

 private:
  std::shared_ptr<OnboardingViewModel> model_;
  QCheckBox* hide_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace quorrel
