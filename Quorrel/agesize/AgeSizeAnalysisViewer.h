#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "core/analysis/agesize/AgeSizeAnalysisResult.h"
#include "platform/observation/Published.h"

namespace quorrel {

// What the Age & Size window reads of its viewer and asks of it. The viewer's model sits above
// this folder, so the window reaches it through this face alone; every action acts on the viewer.
class AgeSizeAnalysisViewer {
 public:
  virtual ~AgeSizeAnalysisViewer() = default;

  // Announces before every change of the viewer's state.
  virtual ObjectWillChange& viewerWillChange() = 0;

  virtual std::string rootPath() const = 0;
  // The folder the treemap is zoomed into: the analysis scope.
  virtual std::string zoomedPath() const = 0;
  virtual bool isScanComplete() const = 0;
  virtual std::uint64_t snapshotIndexVersion() const = 0;
  virtual const std::optional<AgeSizeAnalysisResult>& analysis() const = 0;
  virtual std::optional<std::string> analysisScopePath() const = 0;
  virtual bool isAnalysisLoading() const = 0;
  virtual std::optional<std::string> analysisError() const = 0;
  virtual SecondaryCompletenessStatus completenessStatus() = 0;

  virtual void requestAnalysis(const std::string& scopePath) = 0;
  virtual void showLargeOldFiles(std::int64_t minimumBytes, double notModifiedForDays) = 0;
  virtual void showRecentlyModifiedFiles(double withinDays) = 0;
  virtual void showGrowth() = 0;
  // False when nothing was applied (no bin, or the future ages).
  virtual bool showFilesInBins(const std::optional<FileAgeBinDefinition>& age,
                               const std::optional<FileSizeBinDefinition>& size) = 0;
  virtual void revealInFileBrowser(const std::string& path, bool suppressHistory) = 0;
};

// When the window asks for an analysis of the zoomed folder: on show, when the scan becomes
// complete, and whenever the snapshot version or the zoomed folder changes. The viewer leaves
// out repeats and refuses while scanning.
class AgeSizeAnalysisRequestTrigger {
 public:
  struct Inputs {
    bool scanComplete = false;
    std::uint64_t snapshotIndexVersion = 0;
    std::string zoomedPath;
    friend bool operator==(const Inputs&, const Inputs&) = default;
  };

  // Always asks.
  void shown(const Inputs& inputs) { last_ = inputs; }
  // Whether the change from what was last seen asks for an analysis.
  bool changed(const Inputs& inputs) {
    const bool asks = !last_ || (inputs.scanComplete && !last_->scanComplete) ||
                      inputs.snapshotIndexVersion != last_->snapshotIndexVersion || inputs.zoomedPath != last_->zoomedPath;
    last_ = inputs;
    return asks;
  }

 private:
  std::optional<Inputs> last_;
};

}  // namespace quorrel
