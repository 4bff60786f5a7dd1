#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The topics of the Feature Guide, in the order the guide shows them. The raw value is the
// topic's stable identifier, the key of its stored progress.
enum class FeatureGuideTopic {
  welcome,
  scanAccess,
  scanTargets,
  exploreStorage,
  findWhatMatters,
  understandChanges,
  investigateThoroughly,
  cleanUpSafely,
  customize,
  automationPrivacy,
  volumeSelection,
};

template <>
struct RawValueNames<FeatureGuideTopic> {
  static constexpr std::array<std::string_view, 11> names{
      "getting-started",        "scan-access",     "scan-targets", "explore-storage",    "find-what-matters",
      "understand-changes",     "investigate-thoroughly", "clean-up-safely", "customize", "automation-privacy",
      "volume-selection",
  };
};

// What the guide shows of a topic. A build that raises `revision` announces the topic as new again.
struct FeatureGuideTopicText {
  int revision;
  std::string_view title;
  std::string_view summary;
};

constexpr FeatureGuideTopicText featureGuideTopicText(FeatureGuideTopic topic) noexcept {
  constexpr std::array<FeatureGuideTopicText, 11> texts{{
      {3, "Welcome to Quorrel",
       "Quorrel turns disk usage into an interactive map and keeps the interface responsive while it scans."},
      {3, "Choose scan access", "Choose where Quorrel can look. Coverage shows any items it could not read."},
      {1, "Choose what to scan",
       "Scan an exact folder for a quick answer, or an entire volume for a broader view."},
      {3, "Explore your storage",
       "Use the visualization that best answers your question, then drill into the same selection everywhere."},
      {2, "Find what matters",
       "Narrow the map without losing context and recognize large categories\u2014including local AI models."},
      {5, "Understand changes over time",
       "Watch supported volumes live, inspect recent changes, and compare complete scans over time."},
      {3, "Investigate thoroughly",
       "Turn an interesting region into evidence about capacity, access gaps, age, size, and duplicates."},
      {2, "Clean up safely",
       "Preview and review candidates before reclaiming space; destructive work is deliberately guarded."},
      {2, "Make Quorrel yours",
       "Tune appearance, scan order, exclusions, and update cadence without making scanning fight the UI."},
      {5, "Privacy and usage sharing", "Your scans stay on this computer. You control anonymous usage sharing."},
      {2, "Choose volumes to start",
       "Optionally start a scan or live Watch now. You can always choose a folder or volume later."},
  }};
  return texts[static_cast<std::size_t>(topic)];
}

// The topic's symbol, from the app's symbol map.
std::string_view featureGuideTopicSymbolName(FeatureGuideTopic topic) noexcept;
// The topic's bullet points, in order; none for the two topics whose pages show a list instead.
std::vector<std::string> featureGuideTopicDetails(FeatureGuideTopic topic);
// The privacy topic's points: five, or seven with the automation notes (the sixth on the command
// line when the distribution has one, else on the in-app support summary).
std::vector<std::string> automationPrivacyDetails(bool includesCLI, bool includesAutomationNotes);

// The two topics of the first-run initial setup, in order.
inline constexpr std::array<FeatureGuideTopic, 2> initialSetupTopics{FeatureGuideTopic::scanAccess,
                                                                     FeatureGuideTopic::automationPrivacy};
// The topics a user who has only the older onboarded marker has seen: the first guide's.
inline constexpr std::array<FeatureGuideTopic, 3> legacyOnboardedTopics{
    FeatureGuideTopic::welcome, FeatureGuideTopic::scanAccess, FeatureGuideTopic::volumeSelection};

}  // namespace quorrel
