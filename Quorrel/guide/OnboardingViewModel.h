#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"
#include "Quorrel/guide/FeatureGuideTopic.h"
#include "Quorrel/preferences/FilesystemAccessMode.h"
#include "platform/format/RawValueEnum.h"
#include "platform/observation/Published.h"

namespace quorrel {

enum class OnboardingPresentationMode { initialSetup, featureGuide };
enum class VolumeSelection { watchLive, scanOnly, skip };

// Which page the window shows: the access choice, a topic, or the end of the run.
struct OnboardingStep {
  enum class Kind { filesystemAccess, topic, done };

  Kind kind = Kind::done;
  std::optional<FeatureGuideTopic> topic = {};  // only for `topic`

  friend bool operator==(const OnboardingStep&, const OnboardingStep&) = default;
};

template <>
struct RawValueNames<VolumeSelection> {
  static constexpr std::array<std::string_view, 3> names{"watchLive", "scanOnly", "skip"};
};

// The choice made for each offered volume, in the order the volumes were offered.
using VolumeSelections = std::vector<std::pair<VolumeInfo, VolumeSelection>>;

// What a finished run of the guide reports.
struct FeatureGuideCompletion {
  VolumeSelections volumeSelections = {};
  bool hideUntilNewFeatures = true;
  std::optional<FilesystemAccessMode> filesystemAccessMode = {};  // only from the initial setup

  // At least one volume is to be scanned or watched.
  bool requestsVolumeWork() const;
};

// The texts of the access step: the desktop build reads what its user may read; the store build
// scans only the locations the user authorised.
struct OnboardingAccessGuidance {
  std::string title;
  std::string explanation;
  std::string volumeSelectionTitle;
  std::optional<std::string> volumeSelectionExplanation;

  explicit OnboardingAccessGuidance(bool requiresFolderAuthorization);
  friend bool operator==(const OnboardingAccessGuidance&, const OnboardingAccessGuidance&) = default;
};

// One run of the Feature Guide window: the initial setup (an access-mode choice, then its two
// topics) or the guide (topics paged one by one, then a completion page). It reports the end of
// the run once, through exactly one of `onFinish`, `onLater` and `onNever`. Main queue only.
class OnboardingViewModel {
 public:
  struct Arguments {
    std::vector<VolumeInfo> volumes = {};
    std::vector<FeatureGuideTopic> topics = {};
    OnboardingPresentationMode presentationMode = OnboardingPresentationMode::featureGuide;
    bool allowsAutomaticPromptDismissal = true;
    bool hideUntilNewFeatures = true;
    // The two capabilities of the build that the pages read.
    bool requiresFolderAuthorization = false;
    bool includesCLI = false;
  };

  explicit OnboardingViewModel(Arguments arguments);

  ObjectWillChange objectWillChange;
  // −1: the access-mode step of the initial setup; the number of topics: past the last topic.
  Published<int> currentTopicIndex;
  Published<VolumeSelections> volumesSelected;
  Published<bool> hideUntilNewFeatures;
  Published<std::optional<FilesystemAccessMode>> filesystemAccessMode;
  // The volume page also lists the volumes the app does not offer (boot partitions and the like).
  Published<bool> showAllVolumes;

  const std::vector<VolumeInfo> volumes;
  const std::vector<FeatureGuideTopic> topics;
  const OnboardingPresentationMode presentationMode;
  const bool allowsAutomaticPromptDismissal;
  const OnboardingAccessGuidance accessGuidance;
  const bool includesCLI;

  std::function<void(FeatureGuideTopic)> onTopicSeen;
  std::function<void(FeatureGuideCompletion)> onFinish;
  std::function<void()> onLater;
  std::function<void()> onNever;

  std::optional<FeatureGuideTopic> currentTopic() const;
  bool isChoosingAccessMode() const;
  OnboardingStep step() const;
  bool isComplete() const;
  bool canGoBack() const;
  bool canAdvance() const;
  std::string progressLabel() const;
  std::string primaryButtonTitle() const;
  bool hasFinished() const { return didFinish_; }
  std::vector<VolumeInfo> browsableVolumes() const;
  // The volumes the app does not offer, while `showAllVolumes` is on.
  std::vector<VolumeInfo> additionalVolumes() const;
  // A volume without a choice counts as skipped.
  VolumeSelection selection(const VolumeInfo& volume) const;
  // The points of the current topic's page: the privacy topic names automation only in the guide.
  std::vector<std::string> topicPoints(FeatureGuideTopic topic) const;

  // The primary button: reports the topic shown as seen and moves on; the initial setup
  // finishes past its last topic.
  void advance();
  void goBack();
  // The completion page's Finish.
  void finish();
  void later();
  void never();
  void setSelection(VolumeSelection selection, const VolumeInfo& volume);
  // Each volume given starts over as skipped.
  void selectVolumes(const std::vector<VolumeInfo>& given);

 private:
  int firstIndex() const;

  bool didFinish_ = false;
};

}  // namespace quorrel
