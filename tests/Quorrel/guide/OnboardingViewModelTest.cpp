/*
 * Drives the guide's view model through whole runs without a window and checks what its callbacks
 * report. Most of the tests build a model, attach a Recorded to it and then move it with advance,
 * goBack, later, never and finish. The two presentation modes end differently: initial setup
 * finishes by itself after the last topic, while the feature guide waits on a completion page for
 * finish. Once a run has ended, further calls must neither report nor move anything.
 */
#include "Quorrel/guide/OnboardingViewModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

using enum FeatureGuideTopic;

// The vectors keep order and repeats, and the counters count repeats, so a callback that fires
// twice shows up as a failure.
struct Recorded {
  std::vector<FeatureGuideTopic> seen;
  std::vector<FeatureGuideCompletion> finished;
  int later = 0;
  int never = 0;
};

// The callbacks hold a reference to recorded, so it must stay alive for as long as the model may
// still call them.
void record(OnboardingViewModel& model, Recorded& recorded) {
  model.onTopicSeen = [&](FeatureGuideTopic topic) { recorded.seen.push_back(topic); };
  model.onFinish = [&](FeatureGuideCompletion completion) { recorded.finished.push_back(completion); };
  model.onLater = [&] { ++recorded.later; };
  model.onNever = [&] { ++recorded.never; };
}

// Volumes made from the same path compare equal, so the tests can build one again as a key or an
// expected value instead of keeping the first.
VolumeInfo volumeAt(std::string path) {
  return VolumeInfo::make(std::move(path), ScanRootKind::volume, std::nullopt, "Data", true, false, false, true, "ext4",
                          std::nullopt);
}

TEST(OnboardingViewModel, InitialSetupChoosesAccessThenEndsAfterItsTwoTopics) {
  OnboardingViewModel model({.topics = {scanAccess, automationPrivacy},
                             .presentationMode = OnboardingPresentationMode::initialSetup});
  Recorded recorded;
  record(model, recorded);
  EXPECT_EQ(model.progressLabel(), "Initial safety choice");
  EXPECT_FALSE(model.canAdvance());
  EXPECT_FALSE(model.canGoBack());
  // The model itself refuses to move on without a mode; it does not rely on a disabled button.
  model.advance();
  EXPECT_TRUE(model.isChoosingAccessMode()) << "no mode chosen yet";
  model.filesystemAccessMode = FilesystemAccessMode::readOnly;
  // From here the first advance leaves the access choice for topic 0, the second reaches topic 1,
  // the last, and the third ends the run.
  model.advance();
  model.advance();
  EXPECT_EQ(model.primaryButtonTitle(), "Choose What to Scan");
  EXPECT_EQ(model.progressLabel(), "Topic 2 of 2");
  model.advance();
  // A topic is reported when the run advances past it, not when it is shown.
  EXPECT_EQ(recorded.seen, (std::vector<FeatureGuideTopic>{scanAccess, automationPrivacy}));
  ASSERT_EQ(recorded.finished.size(), 1U);
  EXPECT_EQ(recorded.finished[0].filesystemAccessMode, FilesystemAccessMode::readOnly);
  model.later();
  model.goBack();
  EXPECT_EQ(recorded.later, 0) << "the run has ended";
  // With two topics, index 2 is one past the last; goBack after the end leaves it there.
  EXPECT_EQ(*model.currentTopicIndex, 2);
}

TEST(OnboardingViewModel, GuideWaitsOnItsCompletionPageAndReportsNoAccessMode) {
  OnboardingViewModel model({.volumes = {volumeAt("/"), volumeAt("/data")},
                             .topics = {welcome, volumeSelection},
                             .presentationMode = OnboardingPresentationMode::featureGuide,
                             .allowsAutomaticPromptDismissal = false});
  Recorded recorded;
  record(model, recorded);
  // The mode is set on purpose, to show that the guide still reports none when it finishes.
  model.filesystemAccessMode = FilesystemAccessMode::cleanupEnabled;
  model.setSelection(VolumeSelection::watchLive, volumeAt("/data"));
  // On the first topic of a guide there is nothing to go back to, so the index stays 0.
  model.goBack();
  EXPECT_EQ(*model.currentTopicIndex, 0);
  model.advance();
  model.advance();
  EXPECT_TRUE(model.isComplete());
  EXPECT_EQ(model.progressLabel(), "Complete");
  // Reaching the completion page reports nothing yet; the choices go out with finish.
  EXPECT_TRUE(recorded.finished.empty());
  model.later();
  model.never();
  EXPECT_EQ(recorded.later + recorded.never, 0) << "the guide on request cannot be put off";
  model.finish();
  // A second finish is ignored, hence exactly one completion below.
  model.finish();
  ASSERT_EQ(recorded.finished.size(), 1U);
  const FeatureGuideCompletion& completion = recorded.finished[0];
  EXPECT_EQ(completion.filesystemAccessMode, std::nullopt);
  EXPECT_TRUE(completion.requestsVolumeWork());
  // The untouched volume is reported too, as skip. One volume with another choice is enough for
  // requestsVolumeWork.
  EXPECT_EQ(completion.volumeSelections,
            (VolumeSelections{{volumeAt("/"), VolumeSelection::skip}, {volumeAt("/data"), VolumeSelection::watchLive}}));
}

TEST(OnboardingViewModel, LaterEndsTheRunOnceAndSelectingVolumesResetsThem) {
  OnboardingViewModel model({.topics = {welcome}, .presentationMode = OnboardingPresentationMode::featureGuide});
  Recorded recorded;
  record(model, recorded);
  model.setSelection(VolumeSelection::scanOnly, volumeAt("/data"));
  // Giving the model its volumes again drops the earlier scanOnly choice: /data is back at skip,
  // so no work is requested.
  model.selectVolumes({volumeAt("/data")});
  EXPECT_FALSE(FeatureGuideCompletion{.volumeSelections = *model.volumesSelected}.requestsVolumeWork());
  // The first call ends the run, so the three after it must have no effect. The topic was not
  // advanced past and therefore is not reported as seen.
  model.later();
  model.never();
  model.advance();
  model.finish();
  EXPECT_EQ(recorded.later, 1);
  EXPECT_EQ(recorded.never, 0);
  EXPECT_TRUE(recorded.seen.empty());
  EXPECT_TRUE(recorded.finished.empty());
}

TEST(OnboardingViewModel, EmptyGuideIsDoneAtOnceAndFinishesWithoutVolumeWork) {
  OnboardingViewModel model({.volumes = {volumeAt("/")}, .presentationMode = OnboardingPresentationMode::featureGuide});
  Recorded recorded;
  record(model, recorded);
  // Without topics there is nothing to page through, and finish works without any advance before
  // it.
  EXPECT_EQ(model.step(), OnboardingStep{});
  EXPECT_FALSE(model.canGoBack());
  model.finish();
  ASSERT_EQ(recorded.finished.size(), 1U);
  EXPECT_FALSE(recorded.finished[0].requestsVolumeWork()) << "every volume starts skipped";
}

TEST(OnboardingViewModel, SystemVolumesAreListedOnlyOnRequestAndPrivacyNamesAutomationOnlyInTheGuide) {
  VolumeInfo efi = volumeAt("/boot/efi");
  // This flag alone moves the volume out of the browsable list and into the additional ones, which
  // stay empty until showAllVolumes is set.
  efi.isBrowsable = false;
  OnboardingViewModel guide({.volumes = {volumeAt("/"), efi}, .topics = {automationPrivacy}, .includesCLI = true});
  EXPECT_EQ(guide.browsableVolumes(), std::vector<VolumeInfo>{volumeAt("/")});
  EXPECT_TRUE(guide.additionalVolumes().empty());
  guide.showAllVolumes = true;
  EXPECT_EQ(guide.additionalVolumes(), std::vector<VolumeInfo>{efi});
  EXPECT_EQ(guide.step(), (OnboardingStep{.kind = OnboardingStep::Kind::topic, .topic = automationPrivacy}));
  EXPECT_EQ(guide.topicPoints(automationPrivacy).size(), 7U);

  // Same topic and same CLI setting as above, so the two points fewer come from the presentation
  // mode. They can be read while the model is still at the access step.
  OnboardingViewModel setup({.topics = {automationPrivacy},
                             .presentationMode = OnboardingPresentationMode::initialSetup,
                             .includesCLI = true});
  EXPECT_EQ(setup.step().kind, OnboardingStep::Kind::filesystemAccess);
  EXPECT_EQ(setup.topicPoints(automationPrivacy).size(), 5U);
}

TEST(OnboardingViewModel, ChoicesAreReadBackOnlyFromTheirExactRawValues) {
  EXPECT_EQ(fromRawValue<FilesystemAccessMode>("cleanupEnabled"), FilesystemAccessMode::cleanupEnabled);
  EXPECT_EQ(fromRawValue<VolumeSelection>("scanOnly"), VolumeSelection::scanOnly);
  // No near miss is accepted: a hyphen, a different first letter or a mere prefix such as "watch"
  // gives nullopt rather than a guess.
  for (const std::string_view wrong : {"read-only", "ReadOnly", "", "watch"}) {
    EXPECT_EQ(fromRawValue<FilesystemAccessMode>(wrong), std::nullopt) << wrong;
    EXPECT_EQ(fromRawValue<VolumeSelection>(wrong), std::nullopt) << wrong;
  }
}

}  // namespace
}  // namespace quorrel
