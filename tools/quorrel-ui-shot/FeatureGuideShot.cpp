#include "tools/quorrel-ui-shot/FeatureGuideShot.h"

#include <QApplication>

#include <memory>

#include "Quorrel/menubar/ui/FeatureGuideWindow.h"
#include "tools/quorrel-ui-shot/ScanLocationShots.h"

namespace quorrel {
namespace {

QImage drawnGuide(const std::shared_ptr<OnboardingViewModel>& model) {
  FeatureGuideWindow window(model, {});
  window.show();
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
  }
  return window.grab().toImage();
}

}  // namespace

std::expected<QImage, std::string> renderInitialSetupShot(const ShotRequest& request) {
  if (!request.state.empty() && request.state != "access" && request.state != "topic" &&
      request.state != "privacy") {
    return std::unexpected("the initial setup's --page is access, topic or privacy, not " + request.state);
  }
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                     .presentationMode = OnboardingPresentationMode::initialSetup});
  if (!request.state.empty() && request.state != "access") {
    model->filesystemAccessMode = FilesystemAccessMode::readOnly;
    model->currentTopicIndex = request.state == "privacy" ? 1 : 0;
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
                                     .allowsAutomaticPromptDismissal = false,
                                     .includesCLI = true});
  const std::string& page = request.state;
  if (const auto topic = fromRawValue<FeatureGuideTopic>(page)) {
    model->currentTopicIndex = static_cast<int>(*topic);
  } else if (page == "volumes" || page == "volumes-all") {
    model->currentTopicIndex = static_cast<int>(FeatureGuideTopic::volumeSelection);
    model->showAllVolumes = page == "volumes-all";
  } else if (page == "complete") {
    model->currentTopicIndex = static_cast<int>(topics.size());
  } else if (!page.empty() && page != "first") {
    return std::unexpected("the Feature Guide's --page is a topic's identifier, volumes, volumes-all or complete, not " +
                           page);
  }
  return drawnGuide(model);
}

}  // namespace quorrel
