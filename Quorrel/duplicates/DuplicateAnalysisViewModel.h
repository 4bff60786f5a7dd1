#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/duplicates/DuplicateAnalysisHost.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "Quorrel/duplicates/DuplicateDisplayedFileState.h"
#include "Quorrel/duplicates/DuplicateGroupOrdering.h"
#include "Quorrel/duplicates/DuplicateMemberObjectGroup.h"
#include "Quorrel/duplicates/DuplicateVolumePickerModel.h"
#include "core/analysis/duplicates/DuplicateFileMetadataReading.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// The state and rules of one Verified Duplicates window: which roots the next search covers and
// from what size, which state the content shows, the results' order and selection, the copies
// of the selected group and what a re-check found of them. It keeps no copy of a job: every
// question looks the selected roots' job up in the coordinator. Main queue only.
//
// The re-check reads file metadata through a broker, off the main queue and under a deadline; its
// answer is applied only while the job and the selected group are still those it read for, and
// an answer that does not come in time leaves the badges as they were.
class DuplicateAnalysisViewModel : public std::enable_shared_from_this<DuplicateAnalysisViewModel> {
 public:
  using Readiness = DuplicateVolumePickerModel::Readiness;
  enum class Content { finishScanFirst, requestError, introduction, running, results, cancelled, failed };

  struct MessageCard {
    std::string_view symbol;
    std::string title;
    std::string message;
  };

  struct Services {
    Executor& mainQueue;
    std::shared_ptr<DuplicateAnalysisHost> host;
    std::shared_ptr<const DuplicateFileMetadataReading> metadataReader;
    double recheckDeadlineSeconds = 5;
  };

  static constexpr std::int64_t defaultMinimumLogicalBytes = 1'048'576;
  struct SizeOption {
    std::string_view label;
    std::int64_t bytes;
  };
  // The labels say MB and GB; the values are multiples of 2^20 bytes.
  static constexpr std::array<SizeOption, 4> minimumSizeOptions{{{"1 MB", 1'048'576},
                                                                 {"10 MB", 10'485'760},
                                                                 {"100 MB", 104'857'600},
                                                                 {"1 GB", 1'073'741'824}}};

  ~DuplicateAnalysisViewModel();
  static std::shared_ptr<DuplicateAnalysisViewModel> make(Services services, std::string rootPath,
                                                          std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink);
  DuplicateAnalysisViewModel(const DuplicateAnalysisViewModel&) = delete;
  DuplicateAnalysisViewModel& operator=(const DuplicateAnalysisViewModel&) = delete;

  // After every change of what the window shows, its own state's or the job's.
  ObservationSignal<> changed;

  const std::string& rootPath() const { return rootPath_; }
  const std::shared_ptr<DuplicateAnalysisViewerLink>& viewerLink() const { return viewerLink_; }

  // The job of the selected roots, its last access stamped; valid until the jobs next change.
  const DuplicateAnalysisJobSnapshot* currentJob() const;
  Content content() const;
  // The card of the message states; none for the others.
  std::optional<MessageCard> messageCard() const;
  bool isAnalysisRunning() const;
  bool canStartAnalysis() const;
  std::string_view startTitle() const;  // "Run Again" after a completed job, else "Start Analysis"
  std::string_view startHelp() const;   // by the readiness of the window's own root

  // The next search: minimum size, roots, request.
  std::int64_t minimumLogicalBytes() const { return minimumLogicalBytes_; }
  void setMinimumLogicalBytes(std::int64_t bytes);
  const std::vector<std::string>& selectedRootPaths() const { return selectedRootPaths_; }
  bool isRequesting() const { return isRequesting_; }
  const std::optional<std::string>& requestError() const { return requestError_; }
  // The configuration the window asks for, with the minimum size given.
  static DuplicateAnalysisConfiguration configuration(std::int64_t minimumLogicalBytes);
  void requestAnalysis();
  void cancelAnalysis();

  // The volume picker.
  Readiness volumeReadiness(const std::string& rootPath) const;
  std::string volumeDisplayName(const std::string& rootPath) const;
  std::vector<VolumeInfo> addableVolumes() const;
  void addVolume(const VolumeInfo& volume);
  void removeVolume(const std::string& rootPath);

  // The results.
  DuplicateGroupOrdering groupOrdering() const { return groupOrdering_; }
  void setGroupOrdering(DuplicateGroupOrdering ordering);
  // The completed job's groups in the list's order; empty otherwise.
  std::vector<const VerifiedDuplicateGroup*> shownGroups(const DuplicateAnalysisJobSnapshot& job) const;
  bool isDisplayedResultComplete(const DuplicateAnalysisJobSnapshot& job) const;
  const std::optional<std::string>& selectedGroupID() const { return selectedGroupID_; }
  void selectGroup(std::optional<std::string> groupID);
  // A completed list without a selection selects its first shown group.
  void selectFirstShownGroupIfNone();

  // The selected group's copies.
  std::vector<DuplicateMemberObjectGroup> selectedMemberObjectGroups() const;
  const std::optional<std::string>& selectedPath() const { return selectedPath_; }
  void selectPath(std::optional<std::string> path);
  DuplicateDisplayedFileState displayedFileState(const std::string& path) const;
  const std::map<std::string, DuplicateDisplayedFileState>& displayedFileStates() const { return displayedFileStates_; }
  bool isObjectGroupExpanded(const std::string& memberID) const { return !collapsedObjectGroupIDs_.contains(memberID); }
  void setObjectGroupExpanded(const std::string& memberID, bool expanded);
  void refreshDisplayedFileStates();
  void previewSelectedFile();
  void revealSelectedFile();
  const std::optional<std::string>& revealError() const { return revealError_; }
  void clearRevealError();

  // The running status' lines.
  static std::string_view phaseText(DuplicateAnalysisPhase phase);
  static std::string visitedText(const DuplicateAnalysisProgress& progress);
  static std::string readText(const DuplicateAnalysisProgress& progress);
  static std::string runningAccessibilityLabel(const DuplicateAnalysisProgress& progress);

 private:
  DuplicateAnalysisViewModel(Services services, std::string rootPath,
                             std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink);
  void observe();
  // The sources announce before they change: look again on the next turn.
  void scheduleSourcesChanged();
  void sourcesChanged();
  std::optional<Uuid> currentJobID() const;
  std::vector<DuplicateMemberObjectGroup> memberObjectGroups(const DuplicateAnalysisJobSnapshot* job) const;
  std::string accessRootOf(const DuplicatePathObservation& observation) const;
  void applyRecheck(const std::optional<Uuid>& jobID, const std::optional<std::string>& groupID,
                    std::map<std::string, DuplicateDisplayedFileState> states);

  Services services_;
  const std::string rootPath_;
  const std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink_;
  ScanIOBroker broker_;
  // Stopped when the model goes: a re-check's answer is then delivered or dropped, never later.
  std::stop_source lifetime_;

  std::int64_t minimumLogicalBytes_ = defaultMinimumLogicalBytes;
  std::vector<std::string> selectedRootPaths_;
  std::optional<std::string> selectedGroupID_;
  std::optional<std::string> selectedPath_;
  std::optional<std::string> requestError_;
  std::optional<std::string> revealError_;
  bool isRequesting_ = false;
  DuplicateGroupOrdering groupOrdering_ = DuplicateGroupOrdering::reclaimBytes;
  std::map<std::string, DuplicateDisplayedFileState> displayedFileStates_;
  std::set<std::string> collapsedObjectGroupIDs_;

  // What the reactions compare against.
  std::optional<Uuid> lastJobID_;
  std::optional<std::uint64_t> lastIndexVersion_;
  bool refreshPending_ = false;
  bool recheckInFlight_ = false;
  bool recheckAgain_ = false;

  ObservationToken jobChanges_;
  ObservationToken viewerChanges_;
  ObservationToken hostChanges_;
};

}  // namespace quorrel
