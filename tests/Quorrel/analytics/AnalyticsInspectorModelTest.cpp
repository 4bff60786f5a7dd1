/*
 * Checks how stored analytics signals are presented for inspection: their names, accessibility
 * identifiers, raw and formatted JSON, filtering and selection. Records are built by hand from an
 * identifier and a JSON text, so malformed content can be tried without a spool or a service.
 * Filtering works on a plain snapshot value; only the last test goes through the model, on top of
 * a controller that has no service and therefore shows no records.
 */
#include "Quorrel/analytics/AnalyticsInspectorModel.h"

#include <gtest/gtest.h>

#include "Quorrel/analytics/AnalyticsController.h"

namespace quorrel {
namespace {

using State = AnalyticsInspectorRecord::State;

Uuid eventID(std::uint8_t byte) {
  Uuid id;
  id.bytes.fill(byte);
  return id;
}

// Fills in just the identifier and the text; a test that needs another field, such as the
// acceptance time, sets it afterwards.
AnalyticsSpoolItem signal(std::uint8_t id, std::string json) {
  AnalyticsSpoolItem item;
  item.eventID = eventID(id);
  item.canonicalJSON = std::move(json);
  return item;
}

TEST(AnalyticsInspectorRecordTest, NamesIdentifiesAndShowsEachSignal) {
  const struct {
    std::string json;
    State state;
    std::string_view name;
    std::string_view identifier;
  } cases[] = {
      {R"({"type":"Quorrel.App.launched"})", State::pending, "Quorrel.App.launched",
       "analytics-inspector.record.Pending.Quorrel-App-launched"},
      {R"({"type":"Quorrel.App.launched"})", State::recentlySent, "Quorrel.App.launched",
       "analytics-inspector.record.Recently-Sent.Quorrel-App-launched"},
      {"{not json", State::pending, "Unknown event", "analytics-inspector.record.Pending.Unknown-event"},
      {R"([{"type":"a"}])", State::pending, "Unknown event", "analytics-inspector.record.Pending.Unknown-event"},
      {R"({"type":7})", State::pending, "Unknown event", "analytics-inspector.record.Pending.Unknown-event"},
      {R"({"type":"*/ #"})", State::pending, "*/ #", "analytics-inspector.record.Pending.record"},
      {R"({"type":"a..b_"})", State::pending, "a..b_", "analytics-inspector.record.Pending.a--b"},
      {"{\"type\":\"\xFF\"}", State::pending, "Unknown event", "analytics-inspector.record.Pending.Unknown-event"},
  };
  for (const auto& c : cases) {
    const AnalyticsInspectorRecord record{signal(1, c.json), c.state};
    EXPECT_EQ(record.eventName(), c.name) << c.json;
    EXPECT_EQ(record.accessibilityIdentifier(), c.identifier) << c.json;
  }

  // The lone byte FF is not valid UTF-8, so it is shown as the replacement character U+FFFD, while
  // the rest of the text is kept.
  const AnalyticsInspectorRecord invalid{signal(1, "{\"type\":\"\xFF\"}"), State::pending};
  EXPECT_EQ(invalid.rawJSON(), "{\"type\":\"\uFFFD\"}");
  EXPECT_EQ(invalid.prettyJSON(), invalid.rawJSON()) << "what does not parse shows as stored";
  const AnalyticsInspectorRecord good{signal(1, R"({"z":"a/b","type":"t"})"), State::pending};
  EXPECT_EQ(good.prettyJSON(), "{\n  \"type\": \"t\",\n  \"z\": \"a/b\"\n}") << "sorted, slashes kept";
}

TEST(AnalyticsInspectorRecordTest, FiltersKeepTheSnapshotsOrderAndCopyTheRawTexts) {
  AnalyticsInspectionSnapshot snapshot;
  snapshot.pending = {signal(1, R"({"type":"p1"})"), signal(2, R"({"type":"p2"})")};
  snapshot.recentlySent = {signal(3, R"({"type":"s1"})")};
  // Gives the sent record a time of its own, so the check of its display date below can tell it
  // apart from a default.
  snapshot.recentlySent[0].acceptedAt = Timestamp{} + std::chrono::seconds(5);

  const auto names = [&](AnalyticsInspectorFilter filter) {
    std::vector<std::string> shown;
    for (const auto& record : analyticsInspectorRecords(snapshot, filter)) {
      shown.push_back(record.eventName());
    }
    return shown;
  };
  EXPECT_EQ(names(AnalyticsInspectorFilter::pending), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(names(AnalyticsInspectorFilter::recentlySent), std::vector<std::string>{"s1"});
  EXPECT_EQ(names(AnalyticsInspectorFilter::all), (std::vector<std::string>{"p1", "p2", "s1"}));
  EXPECT_EQ(analyticsInspectorRecords(snapshot, AnalyticsInspectorFilter::recentlySent)[0].displayDate(),
            *snapshot.recentlySent[0].acceptedAt);

  EXPECT_EQ(joinedRawJSON(analyticsInspectorRecords(snapshot, AnalyticsInspectorFilter::pending)),
            "{\"type\":\"p1\"}\n{\"type\":\"p2\"}");
  // The newline goes between records only: none follows the last, and an empty list gives an empty
  // text.
  EXPECT_EQ(joinedRawJSON({}), "");
  // The raw values of this filter are the capitalised display words, so the lower-case name of the
  // enumerator matches nothing.
  EXPECT_EQ(fromRawValue<AnalyticsInspectorFilter>("Recently Sent"), AnalyticsInspectorFilter::recentlySent);
  EXPECT_FALSE(fromRawValue<AnalyticsInspectorFilter>("pending"));
}

TEST(AnalyticsInspectorModelTest, TheSelectionOutlivesARecordThatLeftTheList) {
  AnalyticsInspectorModel model(AnalyticsController::withoutService(false));
  EXPECT_EQ(model.filter(), AnalyticsInspectorFilter::pending);
  EXPECT_EQ(model.visibleRecordsText(), "");
  // Selects an identifier that no record has, which leaves the model in the same state as when a
  // selected record has gone from the list.
  model.select(eventID(9));
  model.setFilter(AnalyticsInspectorFilter::all);
  EXPECT_FALSE(model.selectedRecord()) << "nothing visible has that identifier";
  EXPECT_FALSE(model.selectedRecordText());
  EXPECT_EQ(model.selection(), eventID(9)) << "kept for when it comes back";
}

}  // namespace
}  // namespace quorrel
