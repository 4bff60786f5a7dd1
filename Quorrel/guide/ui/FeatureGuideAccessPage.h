#pragma once

#include <array>
#include <functional>
#include <memory>

#include "Quorrel/guide/OnboardingViewModel.h"
#include "Quorrel/guide/ui/FeatureGuidePage.h"

class QAbstractButton;

namespace quorrel {

// The access-mode step: whether Quorrel runs in Read-Only Mode or may act on files after
// confirmation, as two cards of which neither is chosen at first, and a help button.
class FeatureGuideAccessPage final : public FeatureGuidePage {
 public:
  // `openHelp` opens the help page on Read-Only Mode.
  FeatureGuideAccessPage(std::shared_ptr<OnboardingViewModel> model, std::function<void()> openHelp,
                         QWidget* parent = nullptr);

  void refresh() override;

 private:
  std::shared_ptr<OnboardingViewModel> model_;
  std::array<QAbstractButton*, 2> cards_{};
};

}  // namespace quorrel
