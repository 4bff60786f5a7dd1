#pragma once

#include "Quorrel/guide/OnboardingViewModel.h"
#include "Quorrel/guide/ui/FeatureGuidePage.h"

namespace quorrel {

// A topic of the guide: its summary and its points, each ticked; the scan-access topic shows
// the access guidance instead of points.
class FeatureGuideTopicPage final : public FeatureGuidePage {
 public:
  FeatureGuideTopicPage(const OnboardingViewModel& model, FeatureGuideTopic topic, QWidget* parent = nullptr);
};

}  // namespace quorrel
