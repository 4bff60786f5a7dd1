/*
 * Checks how Time Machine local snapshot names are recognised, first one name at a time and then
 * within a whole listing. The name test holds parse, creationDate and classify to the same verdict
 * for each name, so a change to one that the others do not follow shows up here. The list tests
 * pass fixture files and inline texts to the list parser, which gives back either a set of names
 * or an error made of a code and a line.
 */
#include <gtest/gtest.h>

#include "core/coverage/snapshots/LocalSnapshotNameParser.h"
#include "core/coverage/snapshots/TimeMachineLocalSnapshotListParser.h"
#include "platform/format/DateText.h"
#include "tests/core/coverage/snapshots/SnapshotTestSupport.h"

namespace quorrel {
namespace {

using testing::snapshotFixture;
using ListParser = TimeMachineLocalSnapshotListParser;
using ListError = ListParser::ParseError;
using ListCode = ListParser::ParseErrorCode;
using Names = std::set<std::string>;

TEST(LocalSnapshotNameParser, RecognisesAndDatesTimeMachineNames) {
  struct Case {
    std::string name;
    const char* date;  // null: not a Time Machine local snapshot name
  };
  // The accepted rows sit on edges: a leap day with the last second of its day, and the first
  // second of 1970. Among the refused ones, 2300 is a real calendar year but out of range here,
  // and a blank after ".local" is not trimmed, unlike blanks around a name in a listing.
  const Case cases[] = {
      {"com.apple.TimeMachine.2024-03-05-100000.local", "2024-03-05T10:00:00Z"},
      {"com.apple.TimeMachine.2024-02-29-235959.local", "2024-02-29T23:59:59Z"},
      {"com.apple.TimeMachine.1970-01-01-000000.local", "1970-01-01T00:00:00Z"},
      {"com.apple.TimeMachine.2024-13-01-000000.local", nullptr},  // month 13
      {"com.apple.TimeMachine.2024-02-30-101010.local", nullptr},  // 30 February
      {"com.apple.TimeMachine.2023-02-29-101010.local", nullptr},  // not a leap year
      {"com.apple.TimeMachine.2024-03-00-101010.local", nullptr},
      {"com.apple.TimeMachine.2024-03-05-240000.local", nullptr},
      {"com.apple.TimeMachine.2024-03-05-236000.local", nullptr},
      {"com.apple.TimeMachine.2024-03-05-235960.local", nullptr},
      {"com.apple.TimeMachine.0000-01-01-000000.local", nullptr},  // the Gregorian calendar has no year 0
      {"com.apple.TimeMachine.2300-01-01-000000.local", nullptr},  // beyond what a date can hold here
      {"com.apple.TimeMachine.2024-3-05-100000.local", nullptr},
      {"com.apple.TimeMachine.2024-03-05T100000.local", nullptr},
      {"com.apple.TimeMachine.2024-03-05-100000", nullptr},
      {"com.apple.TimeMachine.2024-03-05-100000.local ", nullptr},
      {"com.apple.TimeMachine.\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-03-05-100000.local", nullptr},  // Arabic digits
      {"com.apple.TimeMachine..local", nullptr},
      {"com.apple.TimeMachine.local", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    if (c.date == nullptr) {
      EXPECT_EQ(LocalSnapshotNameParser::parse(c.name), std::nullopt) << c.name;
      EXPECT_EQ(LocalSnapshotNameParser::creationDate(c.name), std::nullopt) << c.name;
      EXPECT_FALSE(LocalSnapshotNameParser::classify(c.name)) << c.name;
      // Has to skip the checks below: substr(22, 17) throws std::out_of_range for the empty name.
      continue;
    }
    // The prefix "com.apple.TimeMachine." takes 22 characters and the stamp 17, so the first row
    // must yield "2024-03-05-100000".
    EXPECT_EQ(LocalSnapshotNameParser::parse(c.name), c.name.substr(22, 17)) << c.name;
    EXPECT_EQ(LocalSnapshotNameParser::creationDate(c.name), parseDate(c.date)) << c.name;
    EXPECT_TRUE(LocalSnapshotNameParser::classify(c.name)) << c.name;
  }
}

TEST(TimeMachineLocalSnapshotListParser, ReadsTheListedNames) {
  // An expected that holds an error never equals a set, so a failed parse fails this check too.
  EXPECT_EQ(ListParser::parse(snapshotFixture("local-snapshot-list.txt")),
            (Names{"com.apple.TimeMachine.2024-02-29-235959.local", "com.apple.TimeMachine.2024-03-05-100000.local",
                   "com.apple.TimeMachine.2024-03-06-113015.local"}));
  const std::string name = "com.apple.TimeMachine.2024-03-05-100000.local";
  struct Case {
    const char* how;
    std::string text;
    Names names;
  };
  // A header without names is a valid empty list, not an error. The names form a set, so the row
  // that lists one name twice expects it once.
  const Case cases[] = {
      {"header alone", "Snapshots for disk /:\n", {}},
      {"carriage returns", "\r\nSnapshots for disk /:\r\n" + name + "\r\n", {name}},
      {"line and paragraph separators", "Snapshots for disk /:\xE2\x80\xA8" + name + "\xE2\x80\xA9", {name}},
      {"next line, vertical tab, form feed", "Snapshots for disk /:\xC2\x85" + name + "\v\f" + name, {name}},
      {"blanks around a name", "Snapshots for disk /:\n\t" + name + "\xC2\xA0\n", {name}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListParser::parse(c.text), c.names) << c.how;
  }
}

TEST(TimeMachineLocalSnapshotListParser, RefusesListsItCannotTrust) {
  const std::string name = "com.apple.TimeMachine.2024-03-05-100000.local";
  struct Case {
    const char* how;
    std::string text;
    ListError error;
  };
  // An invalidLine error carries the whole line, control character included, while missingHeader
  // carries an empty string. The header must come before any name, and a text of blank lines fails
  // in the same way as an empty one.
  const Case cases[] = {
      {"impossible date", snapshotFixture("local-snapshot-list-impossible-date.txt"),
       {ListCode::invalidLine, "com.apple.TimeMachine.2024-02-30-101010.local"}},
      {"no .local suffix", "Snapshots for disk /:\ncom.apple.TimeMachine.2024-03-05-100000\n",
       {ListCode::invalidLine, "com.apple.TimeMachine.2024-03-05-100000"}},
      {"control character inside", "Snapshots for disk /:\n" + name.substr(0, 10) + "\x01" + name.substr(10),
       {ListCode::invalidLine, name.substr(0, 10) + "\x01" + name.substr(10)}},
      {"another snapshot's name", "Snapshots for disk /:\ncom.apple.os.update-8F1D0C2E7B3A\n",
       {ListCode::invalidLine, "com.apple.os.update-8F1D0C2E7B3A"}},
      {"empty", "", {ListCode::missingHeader, ""}},
      {"blank lines only", "\n \r\n\t", {ListCode::missingHeader, ""}},
      {"header without the trailing space", "Snapshots for disk \n" + name, {ListCode::missingHeader, ""}},
      {"a name before the header", name + "\nSnapshots for disk /:\n", {ListCode::missingHeader, ""}},
      {"another tool's output", "No snapshots found\n", {ListCode::missingHeader, ""}},
  };
  for (const Case& c : cases) {
    const auto parsed = ListParser::parse(c.text);
    // Ends the test on a parsed list, since error() may be read only when no value is held.
    ASSERT_FALSE(parsed.has_value()) << c.how;
    EXPECT_EQ(parsed.error(), c.error) << c.how;
    EXPECT_FALSE(parsed.error().message().empty());
  }
}

}  // namespace
}  // namespace quorrel
