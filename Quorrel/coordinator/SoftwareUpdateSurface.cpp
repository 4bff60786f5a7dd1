#include "Quorrel/coordinator/SoftwareUpdateSurface.h"

namespace quorrel {

SoftwareUpdateSurface::SoftwareUpdateSurface(DistributionMode mode, const BundleInfo& bundle, bool isRecoverySession)
    : isRecoverySession_(isRecoverySession) {
  // The store build would be updated by its store, which has no counterpart here.
  snapshot_.visibility = mode == DistributionMode::appStore ? SoftwareUpdateSnapshot::Visibility::omitted
                                                            : SoftwareUpdateSnapshot::Visibility::visible;
  snapshot_.summary = std::string(unconfiguredSummary);
  snapshot_.currentVersion = bundle.stringValue("CFBundleShortVersionString").value_or("");
  snapshot_.currentBuild = bundle.stringValue("CFBundleVersion").value_or(snapshot_.currentVersion);
}

}  // namespace quorrel
