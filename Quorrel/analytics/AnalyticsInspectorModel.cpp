/*
 * Serves the inspector's rows from the controller's snapshot, keeping only the filter and the
 * selected event's identifier itself. Each read builds the rows anew, so two reads can differ when
 * the snapshot changed in between. The setters announce a change even when the value stays the
 * same.
 */
#include "Quorrel/analytics/AnalyticsInspectorModel.h"

#include <utility>

#include "Quorrel/analytics/AnalyticsController.h"

namespace quorrel {

std::vector<AnalyticsInspectorRecord> analyticsInspectorRecords(const AnalyticsInspectionSnapshot& snapshot,
                                                                AnalyticsInspectorFilter filter) {
  using State = AnalyticsInspectorRecord::State;
  std::vector<AnalyticsInspectorRecord> records;
  // Each list is left out by testing for the other one's filter, so `all` passes both tests.
  if (filter != AnalyticsInspectorFilter::recentlySent) {
    for (const AnalyticsSpoolItem& item : snapshot.pending) {
      records.push_back({item, State::pending});
    }
  }
  if (filter != AnalyticsInspectorFilter::pending) {
    for (const AnalyticsSpoolItem& item : snapshot.recentlySent) {
      records.push_back({item, State::recentlySent});
    }
  }
  return records;
}

std::string joinedRawJSON(const std::vector<AnalyticsInspectorRecord>& records) {
  std::string text;
  for (const AnalyticsInspectorRecord& record : records) {
    text += record.rawJSON();
    text += '\n';
  }
  if (!text.empty()) {
    text.pop_back();  // no line feed after the last
  }
  return text;
}

AnalyticsInspectorModel::AnalyticsInspectorModel(std::shared_ptr<AnalyticsController> analytics)
    : analytics_(std::move(analytics)) {
  // Passes the controller's changes on to this model's observers. The callback holds `this`, so it
  // must not run once the model is gone or has moved.
  published_ = analytics_->changed.subscribe([this] { changed.emit(); });
}

void AnalyticsInspectorModel::setFilter(AnalyticsInspectorFilter filter) {
  filter_ = filter;
  changed.emit();
}

void AnalyticsInspectorModel::select(std::optional<Uuid> eventID) {
  selection_ = std::move(eventID);
  changed.emit();
}

std::vector<AnalyticsInspectorRecord> AnalyticsInspectorModel::visibleRecords() const {
  return analyticsInspectorRecords(analytics_->snapshot(), filter_);
}

std::optional<AnalyticsInspectorRecord> AnalyticsInspectorModel::selectedRecord() const {
  if (!selection_) {
    return std::nullopt;
  }
  // The vector is a temporary that lives until the loop ends and belongs to this call alone, so
  // the row found can be moved out.
  for (AnalyticsInspectorRecord& record : visibleRecords()) {
    if (record.id() == *selection_) {
      return std::move(record);
    }
  }
  return std::nullopt;
}

std::optional<std::string> AnalyticsInspectorModel::selectedRecordText() const {
  const auto record = selectedRecord();
  return record ? std::optional(record->rawJSON()) : std::nullopt;
}

void AnalyticsInspectorModel::refresh() { analytics_->refreshSnapshot(); }

}  // namespace quorrel
