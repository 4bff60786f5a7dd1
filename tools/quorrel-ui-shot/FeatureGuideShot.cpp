#include "tools/quorrel-ui-shot/FeatureGuideShot.h"

#include <QApplication>

#include <memory>

#include "Quorrel/menubar/ui/FeatureGuideWindow.h"
#include "tools/quorrel-ui-shot/ScanLocationShots.h"

namespace quorrel {
namespace {

QImage drawnGuide(const std::shared_ptr<OnboardingViewModel>& model) {
  FeatureGuideWindow window(model);
  window.show();
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
  }
  return window.grab().toImage();
}

}  // namespace

std::expected<QImage, std::string> renderInitialSetupShot(const ShotRequest& request) {
  if (!request.state.empty() && request.state != "access" && request.state != "topic") {
    return std::unexpected("the initial setup's --state is access or topic, not " + request.state);
  }
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                     .presentationMode = OnboardingPresentationMode::initialSetup});
  if (request.state == "topic") {
    model->filesystemAccessMode = FilesystemAccessMode::readOnly;
    model->advance();
  }
  return drawnGuide(model);
}

std::expected<QImage, std::string> renderFeatureGuideShot(const ShotRequest& request) {
  auto volumes = shotVolumes(request.volumesFile);
  if (!volumes) {
    return std::unexpected(volumes.error());
  }
  const auto topics = allCases<FeatureGuideTopic>();
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.volumes = std::move(*volumes),
                                     .topics = {topics.begin(), topics.end()},
                                     .presentationMode = OnboardingPresentationMode::featureGuide,
                                     .allowsAutomaticPromptDismissal = false});
  if (request.state == "volumes" || request.state == "done") {
    model->currentTopicIndex = static_cast<int>(topics.size()) - (request.state == "done" ? 0 : 1);
  } else if (!request.state.empty() && request.state != "first") {
    return std::unexpected("the Feature Guide's --state is first, volumes or done, not " + request.state);
  }
  return drawnGuide(model);
}

}  // namespace quorrel
