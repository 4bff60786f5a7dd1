#pragma once

#include "Quorrel/menubar/OnboardingViewModel.h"
#include "Quorrel/menubar/ui/FeatureGuidePage.h"

namespace quorrel {

// A topic of the guide: its summary and its points, each ticked; the scan-access topic shows
// the access guidance instead of points.
class FeatureGuideTopicPage final : public FeatureGuidePage {
 public:
  FeatureGuideTopicPage(const OnboardingViewModel& model, FeatureGuideTopic topic, QWidget* parent = nullptr);
};

}  // namespace quorrel
