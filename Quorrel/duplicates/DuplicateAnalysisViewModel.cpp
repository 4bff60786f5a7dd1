/*
 * Turns the selected roots' job, the volume sources and the window's own choices into what a
 * duplicates window shows, and passes the user's requests to the host. Announcements from the
 * coordinator, the viewer link and the host collapse into one posted run of sourcesChanged(),
 * which compares job id and index version with those last seen before it resets the selection or
 * re-checks files. A re-check goes out through the broker and comes back on the main queue to
 * applyRecheck(), which drops outdated answers. Callbacks hold the model weakly, so a pending one
 * does not keep it alive.
 */
#include "Quorrel/duplicates/DuplicateAnalysisViewModel.h"

#include <algorithm>

#include "Quorrel/duplicates/DuplicateGroupTexts.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisCompleteness.h"
#include "platform/fs/FilePath.h"
#include "platform/text/LocalizedInteger.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::shared_ptr<DuplicateAnalysisViewModel> DuplicateAnalysisViewModel::make(
    Services services, std::string rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink) {
  std::shared_ptr<DuplicateAnalysisViewModel> model(
      new DuplicateAnalysisViewModel(std::move(services), std::move(rootPath), std::move(viewerLink)));
  // Has to wait until the shared_ptr owns the model: weak_from_this() is still empty inside the
  // constructor, and the subscriptions would then reach nothing.
  model->observe();
  return model;
}

// The parameters are moved from early, so broker_ and selectedRootPaths_ read the members
// services_ and rootPath_ instead. That relies on both being declared ahead of them in the class.
DuplicateAnalysisViewModel::DuplicateAnalysisViewModel(Services services, std::string rootPath,
                                                       std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink)
    : services_(std::move(services)),
      rootPath_(std::move(rootPath)),
      viewerLink_(std::move(viewerLink)),
      broker_(ScanIOPolicy::protectedTimeout(services_.recheckDeadlineSeconds)),
      selectedRootPaths_{rootPath_} {}

void DuplicateAnalysisViewModel::observe() {
  // The baselines are taken before subscribing, so a job or index that already exists is not
  // mistaken for a new one at the first announcement.
  lastJobID_ = currentJobID();
  if (const auto viewer = viewerLink_->viewer()) {
    lastIndexVersion_ = viewer->shownIndexVersion();
  }
  const std::weak_ptr<DuplicateAnalysisViewModel> weak = weak_from_this();
  const auto schedule = [weak] {
    if (const auto self = weak.lock()) {
      self->scheduleSourcesChanged();
    }
  };
  jobChanges_ = services_.host->duplicateAnalysisCoordinator().objectWillChange.subscribe(schedule);
  viewerChanges_ = viewerLink_->objectWillChange.subscribe(schedule);
  hostChanges_ = services_.host->observeChanges(schedule);
}

void DuplicateAnalysisViewModel::scheduleSourcesChanged() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  services_.mainQueue.post([weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      // Lowered before the pass, so an announcement made while sourcesChanged() runs posts another
      // pass instead of being swallowed.
      self->refreshPending_ = false;
      self->sourcesChanged();
    }
  });
}

void DuplicateAnalysisViewModel::sourcesChanged() {
  // The id differs when a job appears, is replaced or goes away, and also when the set of selected
  // roots changes, since the lookup goes by that set.
  if (const auto jobID = currentJobID(); jobID != lastJobID_) {
    lastJobID_ = jobID;
    // A job without groups, such as one still running, clears the selection. If it later completes
    // under the same id, this branch does not run again and selectFirstShownGroupIfNone() below
    // makes the choice.
    const auto* job = currentJob();
    selectedGroupID_ = job && job->result && !job->result->groups.empty()
                           ? std::optional(job->result->groups.front().id)
                           : std::nullopt;
    selectedPath_.reset();
    // Needed even when the selection was just cleared: without members the refresh empties the old
    // job's file states.
    refreshDisplayedFileStates();
  }
  selectFirstShownGroupIfNone();
  const auto viewer = viewerLink_->viewer();
  // A viewer that appeared or went away counts as a difference too, because no viewer compares as
  // nullopt.
  if (const auto version = viewer ? std::optional(viewer->shownIndexVersion()) : std::nullopt;
      version != lastIndexVersion_) {
    lastIndexVersion_ = version;
    refreshDisplayedFileStates();
  }
  // Emitted on each pass, even if neither comparison found a difference: job progress, volume
  // readiness and display names are looked up when asked for, so nothing here can tell whether
  // they moved.
  changed.emit();
}

const DuplicateAnalysisJobSnapshot* DuplicateAnalysisViewModel::currentJob() const {
  return services_.host->duplicateAnalysisCoordinator().lookUp(selectedRootPaths_);
}

std::optional<Uuid> DuplicateAnalysisViewModel::currentJobID() const {
  const auto* job = currentJob();
  return job ? std::optional(job->id) : std::nullopt;
}

// The order of the checks sets the precedence. An existing job outranks an unfinished scan, so
// results stay visible while the volume is scanned again. A request error outranks the job: with a
// completed job and a refused second request the window shows the error until the next
// requestAnalysis() clears it. Only the window's own root can lead to finishScanFirst; an added
// root that still needs a scan does not.
DuplicateAnalysisViewModel::Content DuplicateAnalysisViewModel::content() const {
  const auto* job = currentJob();
  const Readiness own = volumeReadiness(rootPath_);
  if (!job && (own == Readiness::needsScan || own == Readiness::scanning)) {
    return Content::finishScanFirst;
  }
  if (requestError_) {
    return Content::requestError;
  }
  if (!job) {
    return Content::introduction;
  }
  switch (job->state) {
    case DuplicateAnalysisJobState::running: return Content::running;
    case DuplicateAnalysisJobState::completed: return Content::results;
    case DuplicateAnalysisJobState::cancelled: return Content::cancelled;
    case DuplicateAnalysisJobState::failed: return Content::failed;
  }
  return Content::introduction;
}

std::optional<DuplicateAnalysisViewModel::MessageCard> DuplicateAnalysisViewModel::messageCard() const {
  switch (content()) {
    case Content::finishScanFirst:
      return MessageCard{"doc.on.doc", "Finish the scan first",
                         "Verified Duplicates needs a complete scan before it can compare file contents."};
    case Content::requestError:
      return MessageCard{"exclamationmark.triangle", "Couldn\u2019t start analysis", requestError_.value_or("")};
    case Content::cancelled:
      return MessageCard{"xmark.circle", "Analysis cancelled",
                         "No partial findings are presented as complete. Start again when ready."};
    case Content::failed: {
      const auto* job = currentJob();
      return MessageCard{"exclamationmark.triangle", "Analysis could not run",
                         job && job->failureMessage ? *job->failureMessage
                                                    : std::string("The content pass could not be completed.")};
    }
    case Content::introduction:
    case Content::running:
    case Content::results: return std::nullopt;
  }
  return std::nullopt;
}

bool DuplicateAnalysisViewModel::isAnalysisRunning() const {
  const auto* job = currentJob();
  return job && job->state == DuplicateAnalysisJobState::running;
}

bool DuplicateAnalysisViewModel::canStartAnalysis() const {
  // One ready root is enough: with one ready and one still scanning this is true, and
  // requestAnalysis() passes both to the host.
  return !isRequesting_ && std::ranges::any_of(selectedRootPaths_, [this](const std::string& path) {
    return volumeReadiness(path) == Readiness::ready;
  });
}

std::string_view DuplicateAnalysisViewModel::startTitle() const {
  const auto* job = currentJob();
  return job && job->state == DuplicateAnalysisJobState::completed ? "Run Again" : "Start Analysis";
}

std::string_view DuplicateAnalysisViewModel::startHelp() const {
  return DuplicateVolumePickerModel::startHelp(volumeReadiness(rootPath_));
}

void DuplicateAnalysisViewModel::setMinimumLogicalBytes(std::int64_t bytes) {
  if (bytes != minimumLogicalBytes_) {
    minimumLogicalBytes_ = bytes;
    changed.emit();
  }
}

DuplicateAnalysisConfiguration DuplicateAnalysisViewModel::configuration(std::int64_t minimumLogicalBytes) {
  DuplicateAnalysisConfiguration configuration;
  configuration.minimumLogicalBytes = minimumLogicalBytes;
  // phaseText() names this size as "1 MB" in a fixed string, so the two have to change together.
  configuration.sampleBytes = 1'048'576;
  // Sixteen read buffers of 262,144 bytes make up one verification block.
  configuration.verificationBlockBytes = 4'194'304;
  configuration.readBufferBytes = 262'144;
  configuration.maximumCandidateObjects = 250'000;
  configuration.maximumCandidatePathBytes = 67'108'864;
  configuration.maximumResultGroups = 1'000;
  configuration.maximumPathsPerObject = 128;
  configuration.maximumRetainedPathBytes = 67'108'864;
  configuration.cancellationCheckInterval = 128;
  configuration.progressInterval = 512;
  return configuration;
}

void DuplicateAnalysisViewModel::requestAnalysis() {
  requestError_.reset();
  // Raised before the host is called, so that a reply given at once still finds it set and lowers
  // it for good.
  isRequesting_ = true;
  changed.emit();
  services_.host->startDuplicateAnalysis(
      selectedRootPaths_, configuration(minimumLogicalBytes_), [weak = weak_from_this()](std::optional<std::string> refusal) {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        self->isRequesting_ = false;
        if (refusal) {
          self->requestError_ = std::move(refusal);
        }
        // Called directly rather than posted, so a started or reused job is picked up and a
        // refusal is shown in the same turn.
        self->sourcesChanged();
      });
}

void DuplicateAnalysisViewModel::cancelAnalysis() {
  services_.host->duplicateAnalysisCoordinator().cancelJob(DuplicateAnalysisCoordinator::rootKey(selectedRootPaths_));
}

// Compares plain strings, so rootPath has to be in the host's canonical spelling; another spelling
// of the same root would match neither a grant nor a handle. A root without a handle is treated
// like one that has not reported a scan status.
DuplicateAnalysisViewModel::Readiness DuplicateAnalysisViewModel::volumeReadiness(const std::string& rootPath) const {
  const DuplicateVolumeSources sources = services_.host->volumeSources();
  const bool needsAuthorization = sources.requiresAuthorization &&
                                  std::ranges::count(sources.authorizedRootPaths, rootPath) == 0;
  const auto handle = std::ranges::find_if(
      sources.handles, [&](const DuplicateVolumeHandleStatus& candidate) { return candidate.rootPath == rootPath; });
  return DuplicateVolumePickerModel::readiness(
      DuplicateVolumePickerModel::isAvailable(rootPath, sources.availableVolumes), needsAuthorization,
      handle == sources.handles.end() ? std::nullopt : handle->lastScanStatus);
}

std::string DuplicateAnalysisViewModel::volumeDisplayName(const std::string& rootPath) const {
  // The loop's reference to the member keeps the whole temporary returned by volumeSources() alive
  // until the loop ends.
  for (const VolumeInfo& volume : services_.host->volumeSources().availableVolumes) {
    if (services_.host->canonicalRootPath(volume.rootURL) == rootPath) {
      return displayedName(volume.name);
    }
  }
  // Reached when the volume is no longer in the list: "/Volumes/Photos" is then shown by its last
  // component, "Photos".
  return displayedName(lastPathComponent(rootPath));
}

std::vector<VolumeInfo> DuplicateAnalysisViewModel::addableVolumes() const {
  return DuplicateVolumePickerModel::addableVolumes(
      services_.host->volumeSources().availableVolumes,
      std::set<std::string>(selectedRootPaths_.begin(), selectedRootPaths_.end()));
}

void DuplicateAnalysisViewModel::addVolume(const VolumeInfo& volume) {
  // The job is looked up and cancelled by the full set of roots. Changing the set during a run
  // would leave that job going where this window could neither show nor cancel it.
  if (isAnalysisRunning()) {
    return;
  }
  // Made canonical before the duplicate check, so two spellings of one root cannot both be
  // selected.
  const std::string path = services_.host->canonicalRootPath(volume.rootURL);
  if (std::ranges::count(selectedRootPaths_, path) > 0) {
    return;
  }
  selectedRootPaths_.push_back(path);
  const DuplicateVolumeSources sources = services_.host->volumeSources();
  if (std::ranges::none_of(sources.handles,
                           [&](const DuplicateVolumeHandleStatus& handle) { return handle.rootPath == path; })) {
    services_.host->ensureVolumeActor(volume);
  }
  // The larger set has its own job or none, so this pass also replaces the selection that belonged
  // to the former set.
  sourcesChanged();
}

void DuplicateAnalysisViewModel::removeVolume(const std::string& rootPath) {
  // The window's own root cannot be removed, which keeps selectedRootPaths_ from ever becoming
  // empty.
  if (rootPath == rootPath_ || isAnalysisRunning()) {
    return;
  }
  std::erase(selectedRootPaths_, rootPath);
  sourcesChanged();
}

void DuplicateAnalysisViewModel::setGroupOrdering(DuplicateGroupOrdering ordering) {
  if (ordering != groupOrdering_) {
    groupOrdering_ = ordering;
    changed.emit();
  }
}

std::vector<const VerifiedDuplicateGroup*> DuplicateAnalysisViewModel::shownGroups(
    const DuplicateAnalysisJobSnapshot& job) const {
  if (job.state != DuplicateAnalysisJobState::completed || !job.result) {
    return {};
  }
  return sortedDuplicateGroups(job.result->groups, groupOrdering_);
}

bool DuplicateAnalysisViewModel::isDisplayedResultComplete(const DuplicateAnalysisJobSnapshot& job) const {
  return isDuplicateAnalysisComplete(job.result ? std::optional(job.result->coverage) : std::nullopt,
                                     job.sourceScanCoverage);
}

void DuplicateAnalysisViewModel::selectGroup(std::optional<std::string> groupID) {
  if (groupID == selectedGroupID_) {
    return;
  }
  selectedGroupID_ = std::move(groupID);
  // The path belonged to the group just left, so it goes before the new group's files are checked.
  selectedPath_.reset();
  refreshDisplayedFileStates();
  changed.emit();
}

// Runs with each sourcesChanged(), so a selection cleared through selectGroup(std::nullopt) lasts
// only until the next pass over a completed job that has groups.
void DuplicateAnalysisViewModel::selectFirstShownGroupIfNone() {
  if (selectedGroupID_) {
    return;
  }
  if (const auto* job = currentJob()) {
    if (const auto shown = shownGroups(*job); !shown.empty()) {
      selectGroup(shown.front()->id);
    }
  }
}

// Takes the job as a parameter so that refreshDisplayedFileStates() draws the members and the job
// id from one lookup. A selected id that the result does not contain gives an empty list.
std::vector<DuplicateMemberObjectGroup> DuplicateAnalysisViewModel::memberObjectGroups(
    const DuplicateAnalysisJobSnapshot* job) const {
  if (!selectedGroupID_ || !job || !job->result) {
    return {};
  }
  const auto& groups = job->result->groups;
  const auto selected = std::ranges::find(groups, *selectedGroupID_, &VerifiedDuplicateGroup::id);
  return selected == groups.end() ? std::vector<DuplicateMemberObjectGroup>() : DuplicateMemberObjectGroup::of(*selected);
}

std::vector<DuplicateMemberObjectGroup> DuplicateAnalysisViewModel::selectedMemberObjectGroups() const {
  return memberObjectGroups(currentJob());
}

void DuplicateAnalysisViewModel::selectPath(std::optional<std::string> path) {
  if (path == selectedPath_) {
    return;
  }
  // Stored before the viewer is told, so a call coming back with the same path ends at the check
  // above. Clearing the path is not passed on to the viewer.
  selectedPath_ = std::move(path);
  if (const auto viewer = viewerLink_->viewer(); viewer && selectedPath_) {
    viewer->selectDuplicatePath(*selectedPath_);
  }
  changed.emit();
}

DuplicateDisplayedFileState DuplicateAnalysisViewModel::displayedFileState(const std::string& path) const {
  const auto found = displayedFileStates_.find(path);
  // A path without an answer counts as live, so a newly selected group's files show no problem
  // until their re-check returns.
  return found == displayedFileStates_.end() ? DuplicateDisplayedFileState::live : found->second;
}

void DuplicateAnalysisViewModel::setObjectGroupExpanded(const std::string& memberID, bool expanded) {
  // The set holds the collapsed ids, so groups start expanded. Both branches yield true only if
  // the set changed: expanding an id that was not collapsed erases 0 entries and emits nothing.
  if (expanded ? collapsedObjectGroupIDs_.erase(memberID) > 0 : collapsedObjectGroupIDs_.insert(memberID).second) {
    changed.emit();
  }
}

std::string DuplicateAnalysisViewModel::accessRootOf(const DuplicatePathObservation& observation) const {
  return observation.accessRootPath.value_or(rootPath_);
}

// The body runs before the members are destroyed, so the stop is requested while broker_ still
// exists.
DuplicateAnalysisViewModel::~DuplicateAnalysisViewModel() { lifetime_.request_stop(); }

void DuplicateAnalysisViewModel::refreshDisplayedFileStates() {
  const auto* job = currentJob();
  const std::vector<DuplicateMemberObjectGroup> members = memberObjectGroups(job);
  const std::optional<Uuid> jobID = job ? std::optional(job->id) : std::nullopt;
  if (members.empty()) {
    // With nothing to read, the states are cleared at once. A re-check still in flight is left to
    // finish, and applyRecheck() judges its answer.
    applyRecheck(jobID, selectedGroupID_, {});
    return;
  }
  // One re-check runs at a time. Three further calls during it set the same flag and lead to a
  // single follow-up, which reads whatever is selected by then.
  if (recheckInFlight_) {
    recheckAgain_ = true;
    return;
  }
  // Copied by value because the work runs off the main queue, where the job snapshot may have
  // changed or gone.
  std::vector<std::pair<DuplicatePathObservation, std::string>> copies;
  for (const DuplicateMemberObjectGroup& member : members) {
    for (const DuplicatePathObservation& observation : member.pathObservations) {
      copies.emplace_back(observation, accessRootOf(observation));
    }
  }
  recheckInFlight_ = true;
  broker_.performThen(
      lifetime_.get_token(),
      [reader = services_.metadataReader, copies = std::move(copies)](const ScanIOControl&) {
        std::map<std::string, DuplicateDisplayedFileState> states;
        for (const auto& [observation, accessRoot] : copies) {
          const auto fresh = accessRoot.empty() ? reader->metadata(observation.path)
                                                : reader->metadataOfOpenFile(observation.path, accessRoot);
          // The qualification is needed: inside the class the member displayedFileState() hides
          // the free function. Should a path occur twice, the later observation decides.
          states.insert_or_assign(observation.path, quorrel::displayedFileState(observation, fresh));
        }
        return states;
      },
      services_.mainQueue,
      [weak = weak_from_this(), jobID, groupID = selectedGroupID_](
          ScanIOResult<std::map<std::string, DuplicateDisplayedFileState>> result) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        // Has to fall before the follow-up below, which would otherwise find a re-check in flight,
        // merely set recheckAgain_ and start nothing.
        self->recheckInFlight_ = false;
        if (result.hasValue()) {
          self->applyRecheck(jobID, groupID, std::move(result).value());
        }
        // Also honoured after a failed or late answer, so a request made in the meantime is not
        // lost with it.
        if (std::exchange(self->recheckAgain_, false)) {
          self->refreshDisplayedFileStates();
        }
      });
}

void DuplicateAnalysisViewModel::applyRecheck(const std::optional<Uuid>& jobID, const std::optional<std::string>& groupID,
                                              std::map<std::string, DuplicateDisplayedFileState> states) {
  // Example: a re-check for group A is in flight when B is selected, which sets recheckAgain_. A's
  // answer arrives, differs from the selected B and is dropped; the follow-up then reads B. Equal
  // states end here too, so an unchanged result causes no redraw.
  if (jobID != currentJobID() || groupID != selectedGroupID_ || states == displayedFileStates_) {
    return;
  }
  displayedFileStates_ = std::move(states);
  changed.emit();
}

void DuplicateAnalysisViewModel::previewSelectedFile() {
  if (selectedPath_) {
    services_.host->previewDuplicateFile(*selectedPath_);
  }
}

void DuplicateAnalysisViewModel::revealSelectedFile() {
  if (!selectedPath_) {
    return;
  }
  // Used if the selected path is not among the group's copies. Otherwise the copy's own access
  // root decides, since a copy may lie under another selected root.
  std::string accessRoot = rootPath_;
  for (const DuplicateMemberObjectGroup& member : selectedMemberObjectGroups()) {
    const auto found = std::ranges::find(member.pathObservations, *selectedPath_, &DuplicatePathObservation::path);
    if (found != member.pathObservations.end()) {
      accessRoot = accessRootOf(*found);
      break;
    }
  }
  services_.host->revealDuplicateFile(*selectedPath_, accessRoot,
                                      [weak = weak_from_this()](std::optional<std::string> failure) {
                                        const auto self = weak.lock();
                                        // Success is silent; only a failure changes what the
                                        // window shows.
                                        if (self && failure) {
                                          self->revealError_ = std::move(failure);
                                          self->changed.emit();
                                        }
                                      });
}

void DuplicateAnalysisViewModel::clearRevealError() {
  if (revealError_) {
    revealError_.reset();
    changed.emit();
  }
}

std::string_view DuplicateAnalysisViewModel::phaseText(DuplicateAnalysisPhase phase) {
  switch (phase) {
    case DuplicateAnalysisPhase::inventory: return "Finding size candidates\u2026";
    case DuplicateAnalysisPhase::partialHash: return "Comparing first and last 1 MB samples\u2026";
    case DuplicateAnalysisPhase::fullHash: return "Verifying only ranges that still match\u2026";
    case DuplicateAnalysisPhase::complete: return "Complete";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new phase lacks a text.
  return "";
}

std::string DuplicateAnalysisViewModel::visitedText(const DuplicateAnalysisProgress& progress) {
  return "Visited " + localizedInteger(progress.visitedNodeCount) + " nodes \u00B7 " +
         localizedInteger(progress.candidateObjectCount) + " candidates";
}

std::string DuplicateAnalysisViewModel::readText(const DuplicateAnalysisProgress& progress) {
  return "Read " + duplicateSizeText(progress.fullyHashedBytes) + " in staged verification \u00B7 " +
         duplicateSizeText(progress.sampledBytes) + " from edge samples";
}

std::string DuplicateAnalysisViewModel::runningAccessibilityLabel(const DuplicateAnalysisProgress& progress) {
  return std::string(phaseText(progress.phase)) + ", " + std::to_string(progress.visitedNodeCount) + " nodes visited";
}

}  // namespace quorrel
