/*
 * Runs the guide as one index over a list of topics: -1 is the access choice of the initial setup,
 * 0 and up are topics, and one past the last means complete. The constructor starts the given
 * volumes at skip; advance() and goBack() then move the index, and a topic is reported as seen
 * when it is paged past. A run ends through finish(), later() or never(), which share didFinish_,
 * so at most one of their callbacks fires and advance() and goBack() do nothing afterwards.
 */
#include "Quorrel/menubar/OnboardingViewModel.h"

#include <algorithm>

#include <fmt/format.h>

namespace quorrel {

// One volume set to anything but skip is enough; an empty list gives false.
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
              : "Quorrel reads what your user account may read. For whole-volume scans, some protected folders "
                "need read permission for protected folders, which the system grants outside Quorrel.\n\n"
                "Items Quorrel cannot read are marked as unreadable in Coverage, so you always see what a scan "
                "left out."),
      volumeSelectionTitle(requiresFolderAuthorization ? "Choose locations to scan" : "Choose volumes to watch"),
      volumeSelectionExplanation(requiresFolderAuthorization
                                     ? std::optional<std::string>(
                                           "Select a mode for each location. You will then be asked to choose "
                                           "and authorize the folder or volume before Quorrel scans it.")
                                     : std::nullopt) {}

OnboardingViewModel::OnboardingViewModel(Arguments arguments)
    : currentTopicIndex(objectWillChange,
                        arguments.presentationMode == OnboardingPresentationMode::initialSetup ? -1 : 0),
      volumesSelected(objectWillChange, {}),
      hideUntilNewFeatures(objectWillChange, arguments.hideUntilNewFeatures),
      filesystemAccessMode(objectWillChange, std::nullopt),
      volumes(std::move(arguments.volumes)),
      topics(std::move(arguments.topics)),
      presentationMode(arguments.presentationMode),
      allowsAutomaticPromptDismissal(arguments.allowsAutomaticPromptDismissal),
      accessGuidance(arguments.requiresFolderAuthorization) {
  // Reads the member, since arguments.volumes has been moved from.
  selectVolumes(volumes);
}

std::optional<FeatureGuideTopic> OnboardingViewModel::currentTopic() const {
  const int index = *currentTopicIndex;
  // Catches both ends: -1 on the access choice and topics.size() once complete. The size is cast
  // to int because -1 compared as unsigned would turn into a huge number.
  if (index < 0 || index >= static_cast<int>(topics.size())) {
    return std::nullopt;
  }
  return topics[static_cast<std::size_t>(index)];
}

bool OnboardingViewModel::isChoosingAccessMode() const {
  return presentationMode == OnboardingPresentationMode::initialSetup && *currentTopicIndex < 0;
}

// Without the first test the access choice would count as complete, as it has no current topic
// either.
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
  // With 5 topics this holds at index 4, where the next advance() ends the initial setup.
  const bool lastTopic = *currentTopicIndex + 1 == static_cast<int>(topics.size());
  return presentationMode == OnboardingPresentationMode::initialSetup && lastTopic ? "Choose What to Scan"
                                                                                   : "Continue";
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
      // Leaving the access choice reports no topic as seen; until a mode is chosen the call
      // changes nothing.
      currentTopicIndex = 0;
    }
    return;
  }
  const auto topic = currentTopic();
  if (!topic) {
    return;
  }
  // Paging back and forward again reports the same topic again, so the receiver must accept
  // repeats.
  if (onTopicSeen) {
    onTopicSeen(*topic);
  }
  currentTopicIndex = *currentTopicIndex + 1;
  // The initial setup finishes straight after its last topic; otherwise the guide rests on its
  // completion page until finish() is called.
  if (presentationMode == OnboardingPresentationMode::initialSetup && !currentTopic()) {
    finish();
  }
}

void OnboardingViewModel::goBack() {
  if (!didFinish_) {
    currentTopicIndex = std::max(*currentTopicIndex - 1, firstIndex());
  }
}

void OnboardingViewModel::finish() {
  if (isChoosingAccessMode() || currentTopic() || didFinish_) {
    return;
  }
  // Set before the callback, so that a call to finish(), later() or never() from inside it does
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
  // The order of the tests matters: a dismissal that is not allowed leaves didFinish_ untouched,
  // while an allowed one ends the run even when onLater is empty.
  if (allowsAutomaticPromptDismissal && !std::exchange(didFinish_, true) && onLater) {
    onLater();
  }
}

void OnboardingViewModel::never() {
  if (allowsAutomaticPromptDismissal && !std::exchange(didFinish_, true) && onNever) {
    onNever();
  }
}

// Replaces the entry of an equal volume in place, so the list keeps its order and gains no second
// entry for it.
void OnboardingViewModel::setSelection(VolumeSelection selection, const VolumeInfo& volume) {
  volumesSelected.modify([&](VolumeSelections& selections) {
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
