/*
 * Serves duplicate analysis and command-line snapshot requests as chains of callbacks: make the
 * root path canonical, find the actor whose scan has exactly that root, then read its published
 * snapshot. An analysis also needs a ready scan and an access lease, and hands both snapshot and
 * lease to duplicateAnalysis_. Analysis requests remember duplicateAuthorizationGeneration_ from
 * their start and give up once it has changed. The callbacks hold the coordinator weakly; when it
 * has gone, the chain ends there and the reply is not called.
 */
#include <utility>

#include "Quorrel/actions/ActionService.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/CoordinatorVolumeRules.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

// One search for the actor that scans an exact root: the candidates in order, asked one at a
// time, each at most once.
struct AppCoordinator::ActorSearch {
  std::string exactRootPath;
  std::vector<std::shared_ptr<CoordinatedVolumeActor>> candidates;
  // Index of the candidate to ask next; when it equals the number of candidates, the search has
  // found nothing.
  std::size_t next = 0;
  Reply<std::optional<std::pair<std::shared_ptr<CoordinatedVolumeActor>, VolumeActorScanStatus>>> reply;
};

// The reply can run before this returns: a root that is already known, a relative path or a
// missing resolver is answered at once with the trimmed path. Otherwise the resolver answers later
// through the main queue.
void AppCoordinator::cliCanonicalRootPath(const std::string& rootPath, Reply<std::string> reply) {
  std::string trimmed(trimmingTrailingSlashes(rootPath));
  // A relative path names nothing the app may look up for the caller.
  if (volumeInfoForCanonicalRootPath(trimmed) || !rootPath.starts_with('/') || !services_.pathResolver) {
    reply(std::move(trimmed));
    return;
  }
  services_.pathResolver->resolve(rootPath, {}, mainQueue(),
                                  [reply = std::move(reply)](CoordinatorFilesystemPathResolution resolution) mutable {
                                    reply(resolution.path());
                                  });
}

void AppCoordinator::findScanActor(
    const std::string& exactRootPath,
    Reply<std::optional<std::pair<std::shared_ptr<CoordinatedVolumeActor>, VolumeActorScanStatus>>> reply) {
  // The search is shared because it outlives this call: each status callback holds it until the
  // next candidate is asked or the reply is made.
  auto search = std::make_shared<ActorSearch>();
  search->exactRootPath = exactRootPath;
  search->reply = std::move(reply);
  const auto add = [&](const std::shared_ptr<CoordinatedVolumeActor>& actor) {
    // One actor can be reached through both a handle and a viewer. It keeps its first place, so
    // actors from handles are asked before those that only viewers have.
    if (actor && std::ranges::find(search->candidates, actor) == search->candidates.end()) {
      search->candidates.push_back(actor);
    }
  };
  for (const auto& [rootURL, handle] : handles_) {
    add(handle.actor);
  }
  for (const auto& [rootURL, viewer] : viewerWindows_.viewers()) {
    add(viewer->volumeActor());
  }
  // A static function of a local type can name itself, which lets the status callback ask again
  // for the next candidate.
  struct Step {
    static void ask(const std::weak_ptr<AppCoordinator>& weak, const std::shared_ptr<ActorSearch>& search) {
      const auto self = weak.lock();
      if (!self) {
        return;
      }
      if (search->next == search->candidates.size()) {
        search->reply(std::nullopt);
        return;
      }
      // The index moves on before the request goes out, so a mismatch simply asks again. With
      // three candidates and a match on the second, next goes from 0 to 1 to 2 and the third is
      // not asked.
      const std::shared_ptr<CoordinatedVolumeActor> actor = search->candidates[search->next++];
      actor->scanStatus(self->mainQueue(), [weak, search, actor](VolumeActorScanStatus status) {
        const auto current = weak.lock();
        if (!current) {
          return;
        }
        if (trimmingTrailingSlashes(status.rootPath) != search->exactRootPath) {
          ask(weak, search);
          return;
        }
        // Only the matching actor has its access time noted; candidates that were merely asked are
        // left as they were.
        current->noteScanAccessed(actor, current->services_.clock->now());
        search->reply(std::pair(actor, std::move(status)));
      });
    }
  };
  Step::ask(weak_from_this(), search);
}

void AppCoordinator::cliInvestigationSnapshot(const std::string& rootPath,
                                              Reply<std::optional<CLIInvestigationSnapshot>> reply) {
  cliCanonicalRootPath(rootPath, [weak = weak_from_this(), reply = std::move(reply)](std::string exactRootPath) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    self->findScanActor(exactRootPath, [reply = std::move(reply)](auto found) mutable {
      // An actor can be found and still have no published snapshot; both cases give the caller an
      // empty answer.
      std::optional<PublishedIndexSnapshot> published = found ? found->first->publishedIndexSnapshot() : std::nullopt;
      if (!published) {
        reply(std::nullopt);
        return;
      }
      // The path in the answer is the one the actor reports for its scan, not the spelling the
      // caller used.
      reply(CLIInvestigationSnapshot{found->second.rootPath, std::move(published->storage), published->version});
    });
  });
}

void AppCoordinator::prepareDuplicateAnalysis(const std::string& rootPath,
                                              const DuplicateAnalysisConfiguration& configuration,
                                              Reply<DuplicateStart> reply) {
  // Read before the first asynchronous step, so that a change of authorisation during path
  // resolution or the actor search shows up as a difference below.
  const std::uint64_t generation = duplicateAuthorizationGeneration_;
  cliCanonicalRootPath(rootPath, [weak = weak_from_this(), generation, configuration,
                                  reply = std::move(reply)](std::string exactRootPath) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    self->findScanActor(exactRootPath, [weak, generation, exactRootPath, configuration,
                                        reply = std::move(reply)](auto found) mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      if (!found) {
        reply(std::unexpected(DuplicateAnalysisRequestFailure::scanNotFound()));
        return;
      }
      const auto& [actor, status] = *found;
      // Readiness is judged before the generation, so a scan that is not ready reports its own
      // issue even if the locations changed meanwhile.
      if (const auto issue = duplicateAnalysisReadinessIssue(status)) {
        reply(std::unexpected(DuplicateAnalysisRequestFailure{issue->code, issue->message, issue->remediation}));
        return;
      }
      // No asynchronous step follows in this method, so the snapshot, the lease and the start all
      // belong to the generation checked here.
      if (current->isShuttingDown_ || current->duplicateAuthorizationGeneration_ != generation) {
        reply(std::unexpected(DuplicateAnalysisRequestFailure::locationsChanged()));
        return;
      }
      // The snapshot is read before the lease is taken, so this failure has no lease to give back.
      std::optional<PublishedIndexSnapshot> published = actor->publishedIndexSnapshot();
      if (!published) {
        reply(std::unexpected(DuplicateAnalysisRequestFailure::scanNotFound()));
        return;
      }
      std::unique_ptr<SecurityScopeAccessLease> lease = current->operationAccessContext(exactRootPath)->acquireLease();
      if (!lease) {
        reply(std::unexpected(DuplicateAnalysisRequestFailure::accessUnavailable()));
        return;
      }
      // The lease moves into the analysis, which owns it from here on.
      reply(current->duplicateAnalysis_->startAnalysis(std::move(published->storage), status.rootPath,
                                                       published->version, status.coverage, configuration,
                                                       std::move(lease)));
    });
  });
}

// A single root takes the path that reports exactly why it failed. With several roots, one that
// cannot be prepared is skipped, and the request fails only if none is left or if the locations
// change on the way.
void AppCoordinator::startDuplicateAnalysis(const std::vector<std::string>& rootPaths,
                                            const DuplicateAnalysisConfiguration& configuration,
                                            Reply<DuplicateStart> reply) {
  if (rootPaths.empty()) {
    reply(std::unexpected(DuplicateAnalysisRequestFailure::noRoots()));
    return;
  }
  if (rootPaths.size() == 1) {
    prepareDuplicateAnalysis(rootPaths.front(), configuration, std::move(reply));
    return;
  }
  // The roots are prepared one after another; a failed request lets go of every lease it took.
  struct Preparation {
    std::vector<std::string> rootPaths;
    DuplicateAnalysisConfiguration configuration;
    std::uint64_t generation = 0;
    std::size_t next = 0;
    std::vector<DuplicateAnalysisRootSnapshot> roots;
    // Grows in step with roots: each prepared root adds one snapshot and one lease.
    DuplicateAnalysisCoordinator::Leases leases;
    Reply<DuplicateStart> reply;

    // Releases the leases before replying, so the caller hears of the failure when this request no
    // longer holds access.
    void fail(DuplicateAnalysisRequestFailure failure) {
      for (const auto& lease : leases) {
        lease->release();
      }
      leases.clear();
      reply(std::unexpected(std::move(failure)));
    }
    static void step(const std::weak_ptr<AppCoordinator>& weak, const std::shared_ptr<Preparation>& preparation) {
      const auto self = weak.lock();
      if (!self) {
        return;
      }
      // Every root has been tried. The start receives the whole requested list next to the
      // prepared snapshots: if the second of three roots was not ready, it gets three paths, two
      // snapshots and two leases.
      if (preparation->next == preparation->rootPaths.size()) {
        if (preparation->roots.empty()) {
          preparation->fail(DuplicateAnalysisRequestFailure::noRootsReady());
          return;
        }
        preparation->reply(self->duplicateAnalysis_->startAnalysis(std::move(preparation->roots),
                                                                   preparation->rootPaths, preparation->configuration,
                                                                   std::move(preparation->leases)));
        return;
      }
      // The reference stays valid during the call because the callback's captured pointer also
      // keeps the preparation and its path list alive.
      const std::string& rootPath = preparation->rootPaths[preparation->next++];
      self->prepareDuplicateRoot(rootPath, preparation->generation, [weak, preparation](auto prepared) mutable {
        const auto current = weak.lock();
        if (!current) {
          return;
        }
        if (prepared) {
          preparation->roots.push_back(std::move(prepared->first));
          preparation->leases.push_back(std::move(prepared->second));
        }
        // Checked after the new lease is stored, so that fail releases that one together with the
        // earlier ones. Moving the check up would leave the newest lease out of the explicit
        // release.
        if (current->isShuttingDown_ || current->duplicateAuthorizationGeneration_ != preparation->generation) {
          preparation->fail(DuplicateAnalysisRequestFailure::locationsChanged());
          return;
        }
        step(weak, preparation);
      });
    }
  };
  auto preparation = std::make_shared<Preparation>();
  preparation->rootPaths = rootPaths;
  preparation->configuration = configuration;
  preparation->generation = duplicateAuthorizationGeneration_;
  preparation->reply = std::move(reply);
  Preparation::step(weak_from_this(), preparation);
}

// Goes through the same chain as prepareDuplicateAnalysis, but turns every failure into an empty
// reply, which the caller treats as a root to skip. On success the snapshot and its lease are
// handed over as a pair.
void AppCoordinator::prepareDuplicateRoot(
    const std::string& rootPath, std::uint64_t generation,
    Reply<std::optional<std::pair<DuplicateAnalysisRootSnapshot, std::unique_ptr<SecurityScopeAccessLease>>>> reply) {
  cliCanonicalRootPath(rootPath, [weak = weak_from_this(), generation, reply = std::move(reply)](std::string exactRootPath) mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    self->findScanActor(exactRootPath, [weak, generation, exactRootPath, reply = std::move(reply)](auto found) mutable {
      const auto current = weak.lock();
      if (!current) {
        return;
      }
      if (!found || duplicateAnalysisReadinessIssue(found->second) || current->isShuttingDown_ ||
          current->duplicateAuthorizationGeneration_ != generation) {
        reply(std::nullopt);
        return;
      }
      std::optional<PublishedIndexSnapshot> published = found->first->publishedIndexSnapshot();
      // Without a snapshot no lease is requested, so the single null test below covers both
      // failures.
      std::unique_ptr<SecurityScopeAccessLease> lease =
          published ? current->operationAccessContext(exactRootPath)->acquireLease() : nullptr;
      if (!lease) {
        reply(std::nullopt);
        return;
      }
      reply(std::pair(DuplicateAnalysisRootSnapshot{found->second.rootPath, std::move(published->storage)},
                      std::move(lease)));
    });
  });
}

// Looks for an access context already kept for this root and makes one only if there is none. The
// result is never a null pointer made here: a missing grant gives an invalidated context, since
// callers go on to acquireLease without a test.
std::shared_ptr<OperationAccessContext> AppCoordinator::operationAccessContext(const std::string& rootPath) {
  const std::string trimmed(trimmingTrailingSlashes(rootPath));
  const std::optional<AuthorizedRoot> root = requiresAuthorizedRoots() ? authorizedRoot(trimmed) : std::nullopt;
  if (root) {
    // Noted before the search for a kept context, so the path is recorded under its grant even
    // when an existing context is returned.
    duplicateAuthorizedRootPaths_[root->id].insert(trimmed);
  }
  for (const auto& [rootURL, context] : viewerRecords_.accessContexts()) {
    if (canonicalRootPath(rootURL) == trimmed) {
      return context;
    }
  }
  if (requiresAuthorizedRoots()) {
    if (!root || !services_.securityScopeAccess) {
      return OperationAccessContext::invalidated(FilesystemAccessError::authorizationRequired);
    }
    auto context = std::make_shared<OperationAccessContext>(
        OperationAccessContext::SecurityScoped{services_.securityScopeAccess, *root});
    // Kept under the grant's own URL, whose canonical path is the one asked for, so the loop above
    // can match it on a later call.
    viewerRecords_.keepAccessContext(root->url, context);
    return context;
  }
  auto context = std::make_shared<OperationAccessContext>();
  // Where no grant is needed, the context is kept only if a handle is open on this root; otherwise
  // it belongs to the caller alone.
  for (const auto& [rootURL, handle] : handles_) {
    if (canonicalRootPath(rootURL) == trimmed) {
      viewerRecords_.keepAccessContext(rootURL, context);
      break;
    }
  }
  return context;
}

void AppCoordinator::cancelDuplicateAnalysis(const std::string& rootPath) {
  duplicateAnalysis_->cancelJob(DuplicateAnalysisCoordinator::normalizedRootPath(rootPath));
}

void AppCoordinator::performDuplicateFileAction(const std::string& memberPath, const std::string& rootPath,
                                                std::function<void(const std::string& path)> reveal,
                                                Reply<std::expected<ActionOutcome, ActionError>> reply) {
  const std::string trimmed(trimmingTrailingSlashes(rootPath));
  std::optional<std::string> root;
  // A root matches by its own spelling or by its canonical path, so the caller may pass either
  // form.
  const auto matches = [&](const std::string& rootURL) {
    return trimmingTrailingSlashes(rootURL) == trimmed || canonicalRootPath(rootURL) == trimmed;
  };
  for (const auto& [rootURL, handle] : handles_) {
    if (!root && matches(rootURL)) {
      root = rootURL;
    }
  }
  // Access contexts are a second choice: the test of root keeps the first match, and handles were
  // searched before.
  for (const auto& [rootURL, context] : viewerRecords_.accessContexts()) {
    if (!root && matches(rootURL)) {
      root = rootURL;
    }
  }
  if (isShuttingDown_ || !root) {
    reply(std::unexpected(ActionError::of(ActionErrorCode::operationAccessUnavailable)));
    return;
  }
  const std::string volumeRootPath = canonicalRootPath(*root);
  ActionService::Providers providers;
  providers.reveal = std::move(reveal);
  // The service lives for this one request.
  auto service = ActionService::make(std::move(providers), volumeRootPath, operationAccessContext(volumeRootPath));
  ActionRequest request;
  request.kind = ActionRequestKind::reveal;
  request.target = memberPath;
  // Capturing the service keeps it alive until the result arrives, after this function's own
  // pointer has gone.
  service->perform(std::move(request), mainQueue(),
                   [service, reply = std::move(reply)](ActionService::Result result) mutable { reply(std::move(result)); });
}

}  // namespace quorrel
