#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/menubar/OnboardingViewModel.h"
#include "platform/observation/ObservationToken.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorrel {

// The "Quorrel — Feature Guide" window: one step of a guide run at a time (the access choice, a
// topic, the volume choices, the completion page) with Back, Later, Never and the primary
// button. It draws the model and forwards the buttons; closing it leaves the model untouched.
class FeatureGuideWindow final : public QWidget {
 public:
  static constexpr int contentWidth = 760;
  static constexpr int contentHeight = 620;

  explicit FeatureGuideWindow(std::shared_ptr<OnboardingViewModel> model, QWidget* parent = nullptr);

  const std::shared_ptr<OnboardingViewModel>& model() const { return model_; }

 private:
  void rebuild();
  void fillAccessPage();
  void fillTopicPage(FeatureGuideTopic topic);
  void fillVolumePage();
  void fillCompletionPage();
  void fillFooter();

  std::shared_ptr<OnboardingViewModel> model_;
  QLabel* title_ = nullptr;
  QLabel* progress_ = nullptr;
  QVBoxLayout* page_ = nullptr;
  QBoxLayout* footer_ = nullptr;
  ObservationToken changes_;
  bool rebuildPending_ = false;
};

}  // namespace quorrel
