// The application delegate's Feature Guide: its three presentations, what each ending writes and
// opens next, and the volume choices it turns into scans and watches.

#include <algorithm>
#include <utility>

#include "Quorrel/app/AppDelegate.h"
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/content/FirstScanLesson.h"

namespace quorrel {
namespace {

// Stands in for a pending list when the user asks for the guide, so topics already seen are shown
// again.
std::vector<FeatureGuideTopic> everyFeatureGuideTopic() {
  const auto topics = allCases<FeatureGuideTopic>();
  return {topics.begin(), topics.end()};
}

}  // namespace

// Sets what the three presentations share; the caller supplies topics, mode and volumes, and
// afterwards its own ending callbacks. The hide flag and the two capability flags are overwritten
// here, so a caller's values for them would be lost.
std::shared_ptr<OnboardingViewModel> AppDelegate::makeFeatureGuide(OnboardingViewModel::Arguments arguments) {
  // Without a defaults store the hide choice starts switched on; with one it starts as the stored
  // setting.
  arguments.hideUntilNewFeatures =
      !environment_.defaults ||
      SettingsStore::read(*environment_.defaults, settings::featureGuideHideUntilNewFeatures);
  const auto capabilities = DistributionCapabilities::of(environment_.distributionMode);
  arguments.requiresFolderAuthorization = capabilities.requiresAuthorizedRoots;
  arguments.includesCLI = capabilities.includesCLI;
  auto model = std::make_shared<OnboardingViewModel>(std::move(arguments));
  // Each callback holds the delegate weakly: a delegate gone makes it nothing.
  model->onTopicSeen = [weakSelf = weak_from_this()](FeatureGuideTopic topic) {
    if (const auto self = weakSelf.lock()) {
      self->featureGuideTopicSeen(topic);
    }
  };
  return model;
}

void AppDelegate::showFeatureGuide(std::shared_ptr<OnboardingViewModel> model) {
  // Kept before the harness check, so featureGuide() gives a test the model to drive although no
  // window opens.
  featureGuide_ = std::move(model);
  if (!environment_.isUnderTestHarness) {
    presenter_->showFeatureGuide(featureGuide_);
  }
}

// The ending handlers run inside one of the model's own callbacks, and this drops the delegate's
// reference to that model. Code after it must not rely on featureGuide_ or on the model still
// being there.
void AppDelegate::closeFeatureGuide() {
  presenter_->closeFeatureGuide();
  featureGuide_.reset();
}

// Needs no volume list, so the guide is shown at once, unlike the other two presentations, which
// wait for listVolumes to answer.
void AppDelegate::presentInitialSetup() {
  auto model = makeFeatureGuide({.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                 .presentationMode = OnboardingPresentationMode::initialSetup,
                                 .allowsAutomaticPromptDismissal = true});
  // The delegate owns the model through featureGuide_, and the model owns these callbacks. A
  // strong capture would close that ring and keep both alive until the guide is closed.
  const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
  // The completion is taken by value because finishInitialSetup lets go of the model halfway and
  // still reads the completion after that.
  model->onFinish = [weakSelf](FeatureGuideCompletion completion) {
    if (const auto self = weakSelf.lock()) {
      self->finishInitialSetup(completion);
    }
  };
  model->onLater = [weakSelf] {
    if (const auto self = weakSelf.lock()) {
      self->postponeFeatureGuide();
    }
  };
  model->onNever = [weakSelf] {
    if (const auto self = weakSelf.lock()) {
      self->declineAutomaticFeatureGuide();
    }
  };
  showFeatureGuide(std::move(model));
}

// Does nothing without a volume lister. Otherwise the guide appears only when the list arrives,
// and by then the delegate may be gone or a saved scan may have been asked for.
void AppDelegate::presentFeatureGuide(std::vector<FeatureGuideTopic> topics) {
  if (!environment_.listVolumes) {
    return;
  }
  // Read before the listing starts, to be compared when it answers. If it was 4 here and is 5
  // then, a request came in between and the guide is dropped.
  const std::uint64_t revision = savedScanOpenRequests().requestRevision();
  environment_.listVolumes([weakSelf = weak_from_this(), revision,
                            topics = std::move(topics)](std::vector<VolumeInfo> volumes) mutable {
    const auto self = weakSelf.lock();
    // A saved scan asked for while the volumes were listed wins.
    if (!self || self->savedScanOpenRequests().requestRevision() != revision || self->savedScansComeFirst()) {
      return;
    }
    auto model = self->makeFeatureGuide({.volumes = std::move(volumes),
                                         .topics = std::move(topics),
                                         .presentationMode = OnboardingPresentationMode::featureGuide,
                                         .allowsAutomaticPromptDismissal = true});
    model->onFinish = [weakSelf](FeatureGuideCompletion completion) {
      if (const auto alive = weakSelf.lock()) {
        alive->finishNewFeaturesGuide(completion.hideUntilNewFeatures);
      }
    };
    model->onLater = [weakSelf] {
      if (const auto alive = weakSelf.lock()) {
        alive->postponeFeatureGuide();
      }
    };
    model->onNever = [weakSelf] {
      if (const auto alive = weakSelf.lock()) {
        alive->declineAutomaticFeatureGuide();
      }
    };
    self->showFeatureGuide(std::move(model));
  });
}

// Sets only onFinish, as this presentation does not allow dismissing the automatic prompt. It also
// makes no check for saved scans, so the guide opens whatever was requested during the listing.
void AppDelegate::reopenFeatureGuide() {
  if (!environment_.listVolumes) {
    return;
  }
  environment_.listVolumes([weakSelf = weak_from_this()](std::vector<VolumeInfo> volumes) {
    const auto self = weakSelf.lock();
    if (!self) {
      return;
    }
    auto model = self->makeFeatureGuide({.volumes = std::move(volumes),
                                         .topics = everyFeatureGuideTopic(),
                                         .presentationMode = OnboardingPresentationMode::featureGuide,
                                         .allowsAutomaticPromptDismissal = false});
    model->onFinish = [weakSelf](FeatureGuideCompletion completion) {
      if (const auto alive = weakSelf.lock()) {
        alive->finishReopenedFeatureGuide(completion);
      }
    };
    self->showFeatureGuide(std::move(model));
  });
}

// Runs for each topic the model reports, in all three presentations. A failed progress write is
// only logged, and the disclosure step below does not depend on it.
void AppDelegate::featureGuideTopicSeen(FeatureGuideTopic topic) {
  if (environment_.featureGuideProgress) {
    if (auto marked = environment_.featureGuideProgress->markSeen(topic); !marked) {
      DiagnosticsEventLog::record(DiagnosticsEvent::featureGuideProgressWriteFailed,
                                  DiagnosticsError::of(marked.error()));
    }
  }
  if (topic == FeatureGuideTopic::automationPrivacy) {
    acknowledgeAnalyticsDisclosureIfNeeded();
  }
}

// The order matters: choices are stored first, then the guide closes, then the service graph is
// built, so the services start with the settings already in place. Failed writes are logged and do
// not hold up the setup.
void AppDelegate::finishInitialSetup(const FeatureGuideCompletion& completion) {
  if (completion.filesystemAccessMode && environment_.defaults) {
    SettingsStore::chooseFirstRunAccessMode(*completion.filesystemAccessMode, *environment_.defaults);
  }
  // Has to be read before writeFirstRunMarker below; afterwards a first run would look like a
  // later one to FirstScanLesson::arm.
  const bool markerExists = environment_.firstRunMarkerExists && environment_.firstRunMarkerExists();
  if (environment_.defaults) {
    FirstScanLesson::arm(*environment_.defaults, markerExists);
  }
  if (environment_.featureGuideProgress) {
    if (auto recorded = environment_.featureGuideProgress->recordOptionalInitialRevisions(); !recorded) {
      DiagnosticsEventLog::record(DiagnosticsEvent::featureGuideProgressWriteFailed,
                                  DiagnosticsError::of(recorded.error()));
    }
  }
  if (environment_.writeFirstRunMarker) {
    if (auto written = environment_.writeFirstRunMarker(); !written) {
      DiagnosticsEventLog::record(DiagnosticsEvent::firstRunMarkerWriteFailed, DiagnosticsError::of(written.error()));
    }
  }
  closeFeatureGuide();
  storeHideUntilNewFeatures(completion.hideUntilNewFeatures);
  if (!coordinator_) {
    buildServiceGraph();
  }
  // Passes false, so a skipped volume is left as it is. Without volume work the user gets the
  // picker instead, and so is not left without a next step.
  if (completion.requestsVolumeWork()) {
    applyVolumeSelections(completion.volumeSelections, false);
  } else {
    showScanLocationPicker(true);
  }
}

// Takes only the hide flag: volume choices made in this presentation are not applied, and the
// picker follows.
void AppDelegate::finishNewFeaturesGuide(bool hideUntilNewFeatures) {
  storeHideUntilNewFeatures(hideUntilNewFeatures);
  closeFeatureGuide();
  showScanLocationPicker(true);
}

void AppDelegate::finishReopenedFeatureGuide(const FeatureGuideCompletion& completion) {
  closeFeatureGuide();
  storeHideUntilNewFeatures(completion.hideUntilNewFeatures);
  // Without a coordinator there is nothing to scan or watch with, so the choices are dropped; the
  // service graph is not built here.
  if (coordinator_) {
    applyMountedVolumeSelections(completion.volumeSelections);
  }
}

// Passes true on both paths, so skipping a volume in the reopened guide ends its watch.
void AppDelegate::applyMountedVolumeSelections(VolumeSelections selections) {
  if (selections.empty() || !environment_.listVolumes) {
    applyVolumeSelections(std::move(selections), true);
    return;
  }
  // Lists again because the guide's own list may be old by now. With choices for A and B and only
  // B still mounted, just B's choice is applied.
  environment_.listVolumes([weakSelf = weak_from_this(), selections = std::move(selections)](
                               std::vector<VolumeInfo> mounted) mutable {
    // A volume unmounted while the guide was open takes its choice with it.
    std::erase_if(selections, [&](const auto& choice) { return std::ranges::find(mounted, choice.first) == mounted.end(); });
    if (const auto self = weakSelf.lock()) {
      self->applyVolumeSelections(std::move(selections), true);
    }
  });
}

// The common ending of Later and Never. It stores nothing itself and does not write the first-run
// marker, but it still builds the service graph if needed, so the app is usable behind the picker.
void AppDelegate::postponeFeatureGuide() {
  closeFeatureGuide();
  if (!coordinator_) {
    buildServiceGraph();
  }
  showScanLocationPicker(true);
}

void AppDelegate::declineAutomaticFeatureGuide() {
  if (environment_.defaults) {
    environment_.defaults->set(settings::featureGuideSuppressAutomaticPrompts.key, true);
    if (environment_.notifications) {
      environment_.notifications->post(std::string(settings_notifications::featureGuideSettingsChanged));
    }
    // This handler also serves the guide for new topics, where the marker normally exists and the
    // access mode must stay untouched. Read-only is chosen only when both the marker and an
    // earlier choice are missing.
    const bool markerExists = environment_.firstRunMarkerExists && environment_.firstRunMarkerExists();
    // Who declines the setup starts in Read-Only Mode.
    if (!markerExists && !SettingsStore::firstRunAccessModeChosen(*environment_.defaults)) {
      SettingsStore::chooseFirstRunAccessMode(FilesystemAccessMode::readOnly, *environment_.defaults);
    }
  }
  postponeFeatureGuide();
}

// Posts after the write, so an observer that reads the setting on the notification finds the new
// value.
void AppDelegate::storeHideUntilNewFeatures(bool hide) {
  if (environment_.defaults) {
    environment_.defaults->set(settings::featureGuideHideUntilNewFeatures.key, hide);
  }
  if (environment_.notifications) {
    environment_.notifications->post(std::string(settings_notifications::featureGuideSettingsChanged));
  }
}

void AppDelegate::acknowledgeAnalyticsDisclosureIfNeeded() {
  auto* defaults = environment_.defaults.get();
  if (defaults == nullptr || SettingsStore::read(*defaults, settings::analyticsDisclosureAcknowledged)) {
    return;
  }
  // Stored before the checks below, so the disclosure counts as acknowledged even if collection
  // stays off or there is no controller. The raw value is read next because an unset switch
  // differs from an explicit false: unset goes on to enable collection, false does not.
  defaults->set(settings::analyticsDisclosureAcknowledged.key, true);
  // A user who switched collection off before seeing what is collected keeps it off.
  if (defaults->boolValue(settings::analyticsCollectionEnabled.key) == std::optional<bool>(false)) {
    return;
  }
  if (!analyticsController_ || !analytics_) {
    return;
  }
  // The launch event is recorded from the completion, not directly after the call, so that it
  // follows the switch to collecting. The captured pointer keeps the controller alive until then.
  analyticsController_->setCollectionEnabled(true, [controller = analyticsController_] {
    controller->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, {});
  });
}

// Handles the first choice and passes the rest to itself through `next`. For A scanOnly and B
// watchLive, A's viewer opens, `next` carries only B, and the call after B finds an empty list and
// ends.
void AppDelegate::applyVolumeSelections(VolumeSelections selections, bool stopWatchingSkipped) {
  if (selections.empty() || !coordinator_) {
    return;
  }
  auto [volume, selection] = std::move(selections.front());
  selections.erase(selections.begin());
  // One volume at a time: the next once this one's question, if any, was answered.
  auto next = [weakSelf = weak_from_this(), selections = std::move(selections), stopWatchingSkipped]() mutable {
    if (const auto self = weakSelf.lock()) {
      self->applyVolumeSelections(std::move(selections), stopWatchingSkipped);
    }
  };
  // The store build would ask to authorise each location first; it has no desktop counterpart.
  if (environment_.distributionMode == DistributionMode::appStore && selection != VolumeSelection::skip) {
    // Skip choices do not come this way, so a skipped volume can still have its watch stopped
    // below.
    next();
    return;
  }
  switch (selection) {
    case VolumeSelection::skip:
      if (stopWatchingSkipped) {
        coordinator_->stopWatching(volume);
      }
      break;
    case VolumeSelection::scanOnly:
      coordinator_->openViewer(volume);
      break;
    case VolumeSelection::watchLive:
      // Already scanned or watched, or changes cannot be followed there (a network volume).
      if (coordinator_->hasHandle(volume.rootURL) || !volume.supportsLiveUpdates()) {
        break;
      }
      // A single folder is watched without asking; the question is for whole volumes. Under the
      // test harness it is left out too.
      if (volume.rootKind == ScanRootKind::directory || environment_.isUnderTestHarness) {
        coordinator_->startWatching(volume);
        break;
      }
      presenter_->confirmWholeVolumeWatch(
          [weakSelf = weak_from_this(), volume, next = std::move(next)](bool confirmed) mutable {
            const auto self = weakSelf.lock();
            // The answer may come much later, so the coordinator is checked again. A refusal only
            // leaves out this volume; `next` runs either way.
            if (self && confirmed && self->coordinator_) {
              self->coordinator_->startWatching(volume);
            }
            next();
          });
      // Must not fall through to the `next()` below: `next` was moved into the answer callback,
      // and the following volume has to wait for that answer.
      return;
  }
  next();
}

}  // namespace quorrel
