#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "Quorrel/analytics/AnalyticsInspectorRecord.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class AnalyticsController;

// Pending first, then recently sent, each in the snapshot's order, as `filter` lets through.
std::vector<AnalyticsInspectorRecord> analyticsInspectorRecords(const AnalyticsInspectionSnapshot& snapshot,
                                                                AnalyticsInspectorFilter filter);
// The records' raw texts, one per line, without a final line feed.
std::string joinedRawJSON(const std::vector<AnalyticsInspectorRecord>& records);

// The Analytics Data window: the pending and recently sent signals of the controller's snapshot,
// filtered, with one selected. It changes nothing but asking for a fresh snapshot. The selection
// is kept by event identifier, so a signal selected again shows again when it comes back into
// the visible list. Main queue only.
class AnalyticsInspectorModel {
 public:
  explicit AnalyticsInspectorModel(std::shared_ptr<AnalyticsController> analytics);

  AnalyticsInspectorFilter filter() const { return filter_; }
  void setFilter(AnalyticsInspectorFilter filter);
  const std::optional<Uuid>& selection() const { return selection_; }
  void select(std::optional<Uuid> eventID);

  std::vector<AnalyticsInspectorRecord> visibleRecords() const;
  std::optional<AnalyticsInspectorRecord> selectedRecord() const;

  std::string visibleRecordsText() const { return joinedRawJSON(visibleRecords()); }
  // The selected signal's raw text; none without a visible selection.
  std::optional<std::string> selectedRecordText() const;
  void refresh();

  ObservationSignal<> changed;

 private:
  std::shared_ptr<AnalyticsController> analytics_;
  AnalyticsInspectorFilter filter_ = AnalyticsInspectorFilter::pending;
  std::optional<Uuid> selection_;
  ObservationToken published_;
};

}  // namespace quorrel
