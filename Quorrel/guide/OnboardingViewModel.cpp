/*
 * Runs the guide as a small state machine: the page, the progress label, the button title and
 * completion are all worked out from currentTopicIndex and the mode. advance() and goBack() move
 * that index, while setSelection() and the published fields gather the choices that finish() hands
 * over. finish(), later() and never() share didFinish_: the first to set it ends the run, and the
 * others, like advance() and goBack(), then do nothing.
 */
#include "Quorrel/guide/OnboardingViewModel.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace quorrel {

// Skipped volumes stay in the list, so its size says nothing here. One scanOnly or watchLive entry
// is enough, and an empty list gives false.
bool FeatureGuideCompletion::requestsVolumeWork() const {
  return std::ranges::any_of(volumeSelections,
                             [](const auto& choice) { return choice.second != VolumeSelection::skip; });
}

OnboardingAccessGuidance::OnboardingAccessGuidance(bool requiresFolderAuthorization)
    : title("Choose scan access"),
      explanation(
          requiresFolderAuthorization
              ? "Choose a folder or volume in the folder chooser to give Quorrel access. This edition scans only "
                "the locations you authorize. You can remove that access later.\n\nSome protected items may "
                "still be unreadable. Coverage shows what Quorrel could not read; authorizing a location does "
                "not guarantee access to every item inside it."
              : "You have two choices. For whole-volume scans, we recommend read permission for protected "
                "folders: it lets Quorrel read more protected locations.\n\nOr continue without it. Quorrel "
                "reads what your user account may read and marks any location it cannot read as unreadable in "
                "Coverage.\n\nThe system keeps this permission outside Quorrel. Quorrel cannot see whether it "
                "is granted or promise that every item will be readable."),
      volumeSelectionTitle(requiresFolderAuthorization ? "Choose locations to scan" : "Choose volumes to watch"),
      volumeSelectionExplanation(requiresFolderAuthorization
                                     ? std::optional<std::string>(
                                           "Select a mode for each location. You will then be asked to choose "
                                           "and authorize the folder or volume before Quorrel scans it.")
                                     : std::nullopt) {}

// objectWillChange is declared ahead of the published fields that take it, so it exists when they
// are built.
OnboardingViewModel::OnboardingViewModel(Arguments arguments)
    : currentTopicIndex(objectWillChange,
                        arguments.presentationMode == OnboardingPresentationMode::initialSetup ? -1 : 0),
      volumesSelected(objectWillChange, {}),
      hideUntilNewFeatures(objectWillChange, arguments.hideUntilNewFeatures),
      filesystemAccessMode(objectWillChange, std::nullopt),
      showAllVolumes(objectWillChange, false),
      volumes(std::move(arguments.volumes)),
      topics(std::move(arguments.topics)),
      presentationMode(arguments.presentationMode),
      allowsAutomaticPromptDismissal(arguments.allowsAutomaticPromptDismissal),
      accessGuidance(arguments.requiresFolderAuthorization),
      includesCLI(arguments.includesCLI) {
  // Reads the member, since the argument's list has been moved from. Entering each volume as
  // skipped fixes the order of volumesSelected, which later choices update in place.
  selectVolumes(volumes);
}

std::optional<FeatureGuideTopic> OnboardingViewModel::currentTopic() const {
  const int index = *currentTopicIndex;
  // The size is cast to int because comparing -1 with an unsigned size would turn it into a huge
  // number. With two topics only 0 and 1 pass; -1 and 2 give no topic, and an empty topic list
  // gives none at any index.
  if (index < 0 || index >= static_cast<int>(topics.size())) {
    return std::nullopt;
  }
  return topics[static_cast<std::size_t>(index)];
}

bool OnboardingViewModel::isChoosingAccessMode() const {
  return presentationMode == OnboardingPresentationMode::initialSetup && *currentTopicIndex < 0;
}

OnboardingStep OnboardingViewModel::step() const {
  // This test comes first: at -1 currentTopic() is empty too, so the access step would otherwise
  // be reported as done.
  if (isChoosingAccessMode()) {
    return {.kind = OnboardingStep::Kind::filesystemAccess};
  }
  if (const auto topic = currentTopic()) {
    return {.kind = OnboardingStep::Kind::topic, .topic = topic};
  }
  return {};
}

bool OnboardingViewModel::isComplete() const { return !isChoosingAccessMode() && !currentTopic(); }

bool OnboardingViewModel::canGoBack() const { return *currentTopicIndex > firstIndex(); }

bool OnboardingViewModel::canAdvance() const { return !isChoosingAccessMode() || filesystemAccessMode->has_value(); }

std::string OnboardingViewModel::progressLabel() const {
  if (isChoosingAccessMode()) {
    return "Initial safety choice";
  }
  if (!currentTopic()) {
    return "Complete";
  }
  return fmt::format("Topic {} of {}", *currentTopicIndex + 1, topics.size());
}

std::string OnboardingViewModel::primaryButtonTitle() const {
  const bool lastTopic = *currentTopicIndex + 1 == static_cast<int>(topics.size());
  return presentationMode == OnboardingPresentationMode::initialSetup && lastTopic ? "Choose What to Scan"
                                                                                   : "Continue";
}

std::vector<VolumeInfo> OnboardingViewModel::browsableVolumes() const {
  std::vector<VolumeInfo> browsable;
  std::ranges::copy_if(volumes, std::back_inserter(browsable), &VolumeInfo::isBrowsable);
  return browsable;
}

std::vector<VolumeInfo> OnboardingViewModel::additionalVolumes() const {
  std::vector<VolumeInfo> additional;
  if (*showAllVolumes) {
    std::ranges::copy_if(volumes, std::back_inserter(additional), [](const VolumeInfo& volume) {
      return !volume.isBrowsable;
    });
  }
  return additional;
}

VolumeSelection OnboardingViewModel::selection(const VolumeInfo& volume) const {
  const auto found = std::ranges::find(*volumesSelected, volume, &VolumeSelections::value_type::first);
  return found == volumesSelected->end() ? VolumeSelection::skip : found->second;
}

std::vector<std::string> OnboardingViewModel::topicPoints(FeatureGuideTopic topic) const {
  if (topic == FeatureGuideTopic::automationPrivacy) {
    return automationPrivacyDetails(includesCLI, presentationMode == OnboardingPresentationMode::featureGuide);
  }
  return featureGuideTopicDetails(topic);
}

int OnboardingViewModel::firstIndex() const {
  return presentationMode == OnboardingPresentationMode::initialSetup ? -1 : 0;
}

void OnboardingViewModel::advance() {
  if (didFinish_) {
    return;
  }
  if (isChoosingAccessMode()) {
    if (filesystemAccessMode->has_value()) {
      currentTopicIndex = 0;
    }
    return;
  }
  const auto topic = currentTopic();
  if (!topic) {
    return;
  }
  // Called before the index moves, so a listener that looks at the model still finds the reported
  // topic as the current one.
  if (onTopicSeen) {
    onTopicSeen(*topic);
  }
  currentTopicIndex = *currentTopicIndex + 1;
  // finish() refuses to run while a topic is current, so the index has to move first. With two
  // topics, index 1 becomes 2, currentTopic() is empty and the initial setup ends; the guide stays
  // on its completion page until finish() is called.
  if (presentationMode == OnboardingPresentationMode::initialSetup && !currentTopic()) {
    finish();
  }
}

void OnboardingViewModel::goBack() {
  if (!didFinish_) {
    // In the guide, index 0 gives max(-1, 0) = 0 and stays put, while the initial setup can go
    // from 0 back to -1. From the completion page this returns to the last topic.
    currentTopicIndex = std::max(*currentTopicIndex - 1, firstIndex());
  }
}

void OnboardingViewModel::finish() {
  if (isChoosingAccessMode() || currentTopic() || didFinish_) {
    return;
  }
  // Set before the callback, so a call from within it to finish(), later() or never() does
  // nothing.
  didFinish_ = true;
  if (onFinish) {
    onFinish({.volumeSelections = *volumesSelected,
              .hideUntilNewFeatures = *hideUntilNewFeatures,
              .filesystemAccessMode = presentationMode == OnboardingPresentationMode::initialSetup
                                          ? *filesystemAccessMode
                                          : std::nullopt});
  }
}

void OnboardingViewModel::later() {
  // The order of the tests matters. If dismissal is not allowed, the exchange is not reached and
  // the run stays open. Otherwise it marks the run as ended and yields the old value, so a second
  // call is silent; the run ends even when onLater is empty.
  if (allowsAutomaticPromptDismissal && !std::exchange(didFinish_, true) && onLater) {
    onLater();
  }
}

void OnboardingViewModel::never() {
  if (allowsAutomaticPromptDismissal && !std::exchange(didFinish_, true) && onNever) {
    onNever();
  }
}

void OnboardingViewModel::setSelection(VolumeSelection selection, const VolumeInfo& volume) {
  volumesSelected.modify([&](VolumeSelections& selections) {
    // A volume already listed keeps its place and a new one goes to the end, so repeated calls add
    // no duplicate.
    const auto found = std::ranges::find(selections, volume, &VolumeSelections::value_type::first);
    if (found == selections.end()) {
      selections.emplace_back(volume, selection);
    } else {
      found->second = selection;
    }
  });
}

void OnboardingViewModel::selectVolumes(const std::vector<VolumeInfo>& given) {
  for (const auto& volume : given) {
    setSelection(VolumeSelection::skip, volume);
  }
}

}  // namespace quorrel
