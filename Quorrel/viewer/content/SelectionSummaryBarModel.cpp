/*
 * Measures the selected items off the main queue and words the result. update records the wanted
 * request and stops the previous measurement, measure runs the new one in the background, and its
 * result returns to the main queue together with the request it answers. The texts compare that
 * completed request with the wanted one to tell a current size from an outdated one.
 */
#include "Quorrel/viewer/content/SelectionSummaryBarModel.h"

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {

SelectionSummaryBarModel::SelectionSummaryBarModel(Executor& mainQueue, Executor& background,
                                                   std::function<void()> changed)
    : mainQueue_(mainQueue), background_(background), changed_(std::move(changed)) {
  // A stopped source doubles as the idle mark that update tests; a fresh one would read as a
  // measurement under way.
  running_.request_stop();  // nothing runs yet
}

SelectionSummaryBarModel::~SelectionSummaryBarModel() { running_.request_stop(); }

void SelectionSummaryBarModel::update(const SelectionPathSet& paths,
                                      const std::optional<IndexNode>& snapshot, const std::string& rootPath,
                                      std::uint64_t snapshotVersion, bool isScanning) {
  isScanning_ = isScanning;
  Request request{paths, snapshotVersion};
  // The same request is skipped if it is already measured or still being measured. Only
  // isScanning_, set above, can then alter the text.
  if (request == request_ && (completedRequest_ == request_ || !running_.stop_requested())) {
    return;
  }
  request_ = std::move(request);
  running_.request_stop();
  // An empty selection completes at once, without a background task or a call to changed_.
  if (request_.paths.empty()) {
    summary_ = std::nullopt;
    completedRequest_ = request_;
    return;
  }
  measure(snapshot, rootPath);
}

void SelectionSummaryBarModel::measure(const std::optional<IndexNode>& snapshot, const std::string& rootPath) {
  // A stop cannot be withdrawn, so each measurement gets a new source.
  running_ = std::stop_source();
  // The task works on its own copies, and the weak pointer is locked on the main queue, not here.
  background_.post([stop = running_.get_token(), request = request_, snapshot, rootPath, &mainQueue = mainQueue_,
                    weak = std::weak_ptr(self_)]() mutable {
    SelectionSizeSummary summary =
        SelectionSizeSummary::measure(request.paths, snapshot ? &*snapshot : nullptr, rootPath, stop);
    if (stop.stop_requested()) {
      return;
    }
    mainQueue.post([stop, weak, request = std::move(request), summary = std::move(summary)]() mutable {
      const auto alive = weak.lock();
      // A measurement superseded on its way back changes nothing.
      if (!alive || stop.stop_requested()) {
        return;
      }
      SelectionSummaryBarModel& bar = **alive;
      bar.summary_ = std::move(summary);
      bar.completedRequest_ = std::move(request);
      // Marks the bar idle again. The results are stored before changed_ runs, so a callback that
      // asks for sizeText gets the new size.
      bar.running_.request_stop();
      if (bar.changed_) {
        bar.changed_();
      }
    });
  });
}

std::string SelectionSummaryBarModel::countText(const GroupedCount& groupedCount) const {
  const std::size_t count = request_.paths.size();
  if (count == 0) {
    return "Select items to see their disk usage";
  }
  if (count == 1) {
    return "1 item selected";
  }
  return groupedCount(static_cast<std::int64_t>(count)) + " items selected";
}

std::optional<std::string> SelectionSummaryBarModel::sizeText() const {
  if (request_.paths.empty()) {
    return std::nullopt;
  }
  // Tested before summary_, which may still hold the previous request's size.
  if (completedRequest_ != request_) {
    return "Calculating size\u2026";
  }
  if (!summary_ || !summary_->allocatedBytes) {
    return "Size unavailable";
  }
  return formatFileByteCount(*summary_->allocatedBytes) + (isScanning_ ? " on disk so far" : " on disk");
}

}  // namespace quorrel
