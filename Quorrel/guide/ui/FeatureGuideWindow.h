#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/guide/OnboardingViewModel.h"
#include "platform/observation/ObservationToken.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorrel {

class FeatureGuidePage;

// The "Quorrel — Feature Guide" window: a header with the step's symbol, title and progress, the
// page of the current step (the access choice, a topic, the volume choices, the completion page)
// and Back, Later, Never and the primary button. It draws the model and forwards the buttons;
// closing it only hides it and leaves the model untouched.
class FeatureGuideWindow final : public QWidget {
 public:
  static constexpr int contentWidth = 760;
  static constexpr int contentHeight = 620;
  static constexpr int minimumWidth = 700;
  static constexpr int minimumHeight = 560;

  // `openReadOnlyHelp` opens the help page on Read-Only Mode.
  FeatureGuideWindow(std::shared_ptr<OnboardingViewModel> model, std::function<void()> openReadOnlyHelp,
                     QWidget* parent = nullptr);

  const std::shared_ptr<OnboardingViewModel>& model() const { return model_; }

 protected:
  // Return presses the step's primary button, as the default button of a dialog would.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildHeader(QVBoxLayout& column);
  void buildFooter(QVBoxLayout& column);
  void refresh();
  void showHeader();
  void showPage(const OnboardingStep& step);
  void showFooter();
  void focusFirstChoice();

  std::shared_ptr<OnboardingViewModel> model_;
  std::function<void()> openReadOnlyHelp_;
  QLabel* symbol_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* progress_ = nullptr;
  QVBoxLayout* pageSlot_ = nullptr;
  QWidget* pageHolder_ = nullptr;  // the page, or the scroll view around it
  FeatureGuidePage* page_ = nullptr;
  std::optional<OnboardingStep> shownStep_;
  QPushButton* back_ = nullptr;
  QPushButton* later_ = nullptr;
  QPushButton* never_ = nullptr;
  QPushButton* continue_ = nullptr;
  QPushButton* finish_ = nullptr;
  ObservationToken changes_;
  bool refreshPending_ = false;
};

}  // namespace quorrel
