#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeRow.h"
#include "Quorrel/viewer/model/LatestBackgroundPipeline.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// What one row list is built from.
struct FileTreeRowRequest {
  IndexNode parent;
  std::string parentPath;
  InvestigationPresentationState investigation;
  std::shared_ptr<const InvestigationPathSet> aggregatedPaths = std::make_shared<const InvestigationPathSet>();
};

// The rows of the file list, built off the main queue: a request whose key differs from the
// last one starts a build on `background` (a running one is told to stop), and only the build
// of the newest key is adopted, on `mainQueue`. The last rows stay until a newer build replaces
// them; neither a request nor reset() clears them. Main queue only.
class FileTreeRowModel : public std::enable_shared_from_this<FileTreeRowModel> {
 public:
  static std::shared_ptr<FileTreeRowModel> make(Executor& background, Executor& mainQueue);

  // Nothing happens for the key of the last request.
  void requestRows(FileTreeRowRequestKey key, FileTreeRowRequest request);
  // Forgets the last key and stops its build, so the same key builds again.
  void reset();

  const std::vector<FileTreeRow>& rows() const { return rows_; }
  const std::optional<FileTreeRowRequestKey>& requestedKey() const { return pipeline_.requestedKey(); }
  // Called on the main queue after new rows were adopted.
  void setOnRowsChanged(std::function<void()> handler) { onRowsChanged_ = std::move(handler); }

 private:
  FileTreeRowModel(Executor& background, Executor& mainQueue) : background_(background), mainQueue_(mainQueue) {}
  void start(const FileTreeRowRequestKey& key, FileTreeRowRequest request);
  void adopt(const FileTreeRowRequestKey& key, std::vector<FileTreeRow> rows);

  Executor& background_;
  Executor& mainQueue_;
  LatestBackgroundPipeline<FileTreeRowRequestKey, FileTreeRowRequest> pipeline_;
  std::vector<FileTreeRow> rows_;
  std::function<void()> onRowsChanged_;
};

}  // namespace quorrel
