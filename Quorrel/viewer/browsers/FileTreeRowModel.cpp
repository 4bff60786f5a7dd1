/*
 * Builds rows away from the main queue and brings them back: requestRows hands the work to the
 * pipeline, start posts the build, and adopt stores the rows and calls the handler.
 */
#include "Quorrel/viewer/browsers/FileTreeRowModel.h"

#include <utility>
#include <variant>

namespace quorrel {

std::shared_ptr<FileTreeRowModel> FileTreeRowModel::make(Executor& background, Executor& mainQueue) {
  return std::shared_ptr<FileTreeRowModel>(new FileTreeRowModel(background, mainQueue));
}

void FileTreeRowModel::requestRows(FileTreeRowRequestKey key, FileTreeRowRequest request) {
  auto submission = pipeline_.submit(std::move(key), std::move(request), /*replaceActive=*/true);
  if (auto* start = std::get_if<decltype(pipeline_)::Start>(&submission)) {
    this->start(start->entry.key, std::move(start->entry.request));
  }
}

void FileTreeRowModel::reset() { pipeline_.cancel(); }

void FileTreeRowModel::start(const FileTreeRowRequestKey& key, FileTreeRowRequest request) {
  std::stop_source stop;
  pipeline_.attachTask(ViewerTask(stop, DelayedTask()), key);
  // The build holds the model weakly, so it does not keep it alive, but uses mainQueue by
  // reference, so that executor must outlive it.
  background_.post([weak = weak_from_this(), &mainQueue = mainQueue_, key, request = std::move(request),
                    token = stop.get_token()] {
    // A stop is noticed only here; a build already begun runs on, and adopt drops its rows when
    // the key is no longer active.
    if (token.stop_requested()) {
      return;
    }
    auto rows = makeFileTreeRows(request.parent, request.parentPath, request.investigation, *request.aggregatedPaths);
    mainQueue.post([weak, key, rows = std::move(rows)]() mutable {
      if (const auto model = weak.lock()) {
        model->adopt(key, std::move(rows));
      }
    });
  });
}

void FileTreeRowModel::adopt(const FileTreeRowRequestKey& key, std::vector<FileTreeRow> rows) {
  if (!pipeline_.isActive(key)) {
    return;
  }
  // Rows and pipeline are settled before the handler runs, so it can read rows() or request again.
  rows_ = std::move(rows);
  pipeline_.recordCompletion(key);
  pipeline_.complete(key, true);
  if (onRowsChanged_) {
    onRowsChanged_();
  }
}

}  // namespace quorrel
