/*
 * Draws the onboarding window on one chosen page, for the first setup or for the guide. Each
 * render function checks the page name and turns it into values of a view model; drawnGuide then
 * shows a window on that model and grabs it. The model is complete before the window is made, so
 * no page change has to be waited for.
 */
#include "tools/quorrel-ui-shot/FeatureGuideShot.h"

#include <QApplication>

#include <memory>

#include "Quorrel/guide/ui/FeatureGuideWindow.h"
#include "tools/quorrel-ui-shot/ScanLocationShots.h"

namespace quorrel {
namespace {

// `--size` draws the window at another size, down to its minimum.
QImage drawnGuide(const std::shared_ptr<OnboardingViewModel>& model, const ShotRequest& request) {
  FeatureGuideWindow window(model, {});
  if (const auto size = request.configuration.viewerWindowSize) {
    window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  window.show();
  // Handling events can post new ones, such as a repaint after a layout, so one round may not be
  // enough.
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
  }
  return window.grab().toImage();
}

}  // namespace

std::expected<QImage, std::string> renderInitialSetupShot(const ShotRequest& request) {
  const std::string& page = request.state;
  if (!page.empty() && page != "access" && page != "chosen" && page != "topic" && page != "privacy") {
    return std::unexpected("the initial setup's --page is access, chosen, topic or privacy, not " + page);
  }
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                     .presentationMode = OnboardingPresentationMode::initialSetup});
  // The pages after "access" come once a mode has been picked. "chosen" differs from the first
  // page by this value alone.
  if (!page.empty() && page != "access") {
    model->filesystemAccessMode = FilesystemAccessMode::readOnly;
  }
  if (page == "topic" || page == "privacy") {
    // Positions in initialSetupTopics: a change of order there changes which page these names
    // draw.
    model->currentTopicIndex = page == "privacy" ? 1 : 0;
  }
  return drawnGuide(model, request);
}

std::expected<QImage, std::string> renderFeatureGuideShot(const ShotRequest& request) {
  auto volumes = shotVolumes(request.volumesFile, true);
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
    // Uses the enum's value as a position in `topics`, which needs the values to count up from 0
    // in the order of allCases.
    model->currentTopicIndex = static_cast<int>(*topic);
  } else if (page == "volumes" || page == "volumes-all") {
    model->currentTopicIndex = static_cast<int>(FeatureGuideTopic::volumeSelection);
    model->showAllVolumes = page == "volumes-all";
  } else if (page == "complete") {
    // One past the last topic: with five topics, at 0 to 4, this is 5.
    model->currentTopicIndex = static_cast<int>(topics.size());
  } else if (!page.empty() && page != "first") {
    return std::unexpected("the Feature Guide's --page is a topic's identifier, volumes, volumes-all or complete, not " +
                           page);
  }
  return drawnGuide(model, request);
}

}  // namespace quorrel
