#pragma once

#include <memory>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/analytics/AnalyticsEventRecorder.h"

namespace quorrel {

// The app's analytics as a new viewer records them: the scan it shows and where its events and
// activity go.
struct AnalyticsAttachment {
  std::weak_ptr<AnalyticsEventRecorder> controller;
  std::shared_ptr<AnalyticsActivityRecorder> activity;
  AnalyticsEvent::ScanTier tier = AnalyticsEvent::ScanTier::liveLocal;
  AnalyticsEvent::FileSystemFamily fileSystem = AnalyticsEvent::FileSystemFamily::other;
  AnalyticsEvent::ScanTarget target = AnalyticsEvent::ScanTarget::selectedFolder;
};

}  // namespace quorrel
