/*
 * Forwards what the duplicates windows ask to the app coordinator and translates its results into
 * plain paths and optional error texts. Each call that needs the coordinator locks the weak
 * pointer for its own duration; once the coordinator is gone, the call falls back to an empty
 * result, the unchanged input, a failure text or no action.
 */
#include "Quorrel/coordinator/CoordinatorDuplicateAnalysisHost.h"

namespace quorrel {

// `coordinator` must not be null, and its duplicate jobs must already be owned by a shared
// pointer, because `shared_from_this` joins that ownership.
CoordinatorDuplicateAnalysisHost::CoordinatorDuplicateAnalysisHost(const std::shared_ptr<AppCoordinator>& coordinator,
                                                                   FileAction preview, FileAction reveal)
    : coordinator_(coordinator),
      jobs_(coordinator->duplicateAnalysisCoordinator().shared_from_this()),
      preview_(std::move(preview)),
      reveal_(std::move(reveal)) {}

// Granted roots and handles both go through `canonicalRootPath`, so their paths can be compared as
// strings. The statuses are the last ones stored in the handles; no actor is asked.
DuplicateVolumeSources CoordinatorDuplicateAnalysisHost::volumeSources() const {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return {};
  }
  DuplicateVolumeSources sources;
  sources.availableVolumes = coordinator->availableVolumes();
  sources.requiresAuthorization = coordinator->requiresAuthorizedRoots();
  for (const AuthorizedRoot& root : coordinator->grants().roots()) {
    sources.authorizedRootPaths.push_back(coordinator->canonicalRootPath(root.url));
  }
  for (const auto& [rootURL, handle] : coordinator->handles()) {
    sources.handles.push_back({coordinator->canonicalRootPath(handle.info.rootURL), handle.lastScanStatus});
  }
  return sources;
}

std::string CoordinatorDuplicateAnalysisHost::canonicalRootPath(const std::string& rootURL) const {
  const auto coordinator = coordinator_.lock();
  return coordinator ? coordinator->canonicalRootPath(rootURL) : rootURL;
}

// Joins two subscriptions in one token. `changed` is copied into both, so an event that alters
// sources and handles can call it twice.
ObservationToken CoordinatorDuplicateAnalysisHost::observeChanges(std::function<void()> changed) {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return {};
  }
  auto sources = coordinator->scanSourcesChanged().subscribe([changed] { changed(); });
  auto statuses = coordinator->handlesChanged().subscribe([changed] { changed(); });
  // The shared pointers let this closure, which is not `mutable`, still overwrite both tokens with
  // empty ones and so release the subscriptions.
  return ObservationToken([sources = std::make_shared<ObservationToken>(std::move(sources)),
                           statuses = std::make_shared<ObservationToken>(std::move(statuses))] {
    *sources = ObservationToken();
    *statuses = ObservationToken();
  });
}

// An empty reply means the analysis started; a string is the refusal to show.
void CoordinatorDuplicateAnalysisHost::startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                                                              const DuplicateAnalysisConfiguration& configuration,
                                                              std::function<void(std::optional<std::string>)> reply) {
  const auto coordinator = coordinator_.lock();
  // This reply runs before the method returns, so callers must not count on a later turn.
  if (!coordinator) {
    reply(DuplicateAnalysisRequestFailure::locationsChanged().message);
    return;
  }
  coordinator->startDuplicateAnalysis(rootPaths, configuration,
                                      [reply = std::move(reply)](AppCoordinator::DuplicateStart start) {
                                        reply(start ? std::nullopt : std::optional(start.error().message));
                                      });
}

void CoordinatorDuplicateAnalysisHost::revealDuplicateFile(const std::string& path, const std::string& accessRootPath,
                                                           std::function<void(std::optional<std::string>)> reply) {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    reply(ActionError::of(ActionErrorCode::operationAccessUnavailable).errorDescription());
    return;
  }
  // The reveal action is passed along, not called here, so the coordinator decides with
  // `accessRootPath` whether and when it runs.
  coordinator->performDuplicateFileAction(
      path, accessRootPath, reveal_, [reply = std::move(reply)](std::expected<ActionOutcome, ActionError> outcome) {
        reply(outcome ? std::nullopt : std::optional(outcome.error().errorDescription()));
      });
}

void CoordinatorDuplicateAnalysisHost::previewDuplicateFile(const std::string& path) {
  // Calling an empty `std::function` would throw. Preview needs no coordinator, so it still works
  // after that one is gone.
  if (preview_) {
    preview_(path);
  }
}

// Where roots need authorization, a volume without a matching grant is left alone, with no report
// to the caller. Elsewhere the grant stays empty and the request goes ahead.
void CoordinatorDuplicateAnalysisHost::ensureVolumeActor(const VolumeInfo& volume) {
  const auto coordinator = coordinator_.lock();
  if (!coordinator) {
    return;
  }
  std::optional<AuthorizedRoot> grant;
  if (coordinator->requiresAuthorizedRoots()) {
    const std::string path = coordinator->canonicalRootPath(volume.rootURL);
    for (const AuthorizedRoot& root : coordinator->grants().roots()) {
      // The `!grant` test keeps the first match if several grants resolve to the same path.
      if (!grant && coordinator->canonicalRootPath(root.url) == path) {
        grant = root;
      }
    }
    if (!grant) {
      return;
    }
  }
  // Not admitted beforehand: the crash-loop check decides.
  coordinator->ensureVolumeActor(volume, AppCoordinator::ScanSource::menu, grant, false,
                                 [](std::shared_ptr<CoordinatedVolumeActor>) {});
}

}  // namespace quorrel
