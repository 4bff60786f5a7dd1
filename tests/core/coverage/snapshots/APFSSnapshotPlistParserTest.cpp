/*
 * Feeds property lists to the snapshot listing parser and compares whole records or exact errors.
 * The small cases are XML put together by helpers that nest a snapshot in an array under a chosen
 * key, while two stored fixtures hold one listing as XML and as binary. Field tests go through a
 * helper that adds extra keys to a valid snapshot and hands back its one record. A failure is
 * either an error of the parser's own, with the zero-based index of the snapshot where one is to
 * blame, or the property list reader's error passed on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/coverage/snapshots/APFSSnapshotPlistParser.h"
#include "tests/core/coverage/snapshots/SnapshotTestSupport.h"

namespace quorrel {
namespace {

using testing::snapshotFixture;
using testing::xmlKey;
using testing::xmlPropertyList;
using testing::xmlText;
using PlistParser = APFSSnapshotPlistParser;
using PlistError = PlistParser::ParseError;
using PlistCode = PlistParser::ParseErrorCode;
using Records = std::vector<APFSSnapshotListingRecord>;

constexpr const char* kUUID = "C3D4E5F6-0718-493A-B1C2-D3E4F5A6B7C8";

Uuid plistUuid(const char* text) { return *Uuid::fromText(text); }

// `snapshots` is raw XML placed inside the array, so it may be empty, several dictionaries or
// something that is no dictionary at all.
std::string listing(const std::string& key, const std::string& snapshots) {
  return xmlPropertyList("<dict>" + xmlKey(key, "<array>" + snapshots + "</array>") + "</dict>");
}

// A snapshot named "s" with UUID kUUID, plus `extra` keys.
std::string snapshot(const std::string& extra) {
  return "<dict>" + xmlKey("Name", xmlText("s")) + xmlKey("UUID", xmlText(kUUID)) + extra + "</dict>";
}

// The one record of a listing holding `snapshot(extra)`.
APFSSnapshotListingRecord single(const std::string& extra) {
  auto records = PlistParser::parse(listing("Snapshots", snapshot(extra)));
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns one. After a failure an empty record is handed back, so the caller goes on and front()
  // is not called on an empty list.
  EXPECT_TRUE(records.has_value()) << extra;
  EXPECT_EQ(records ? records->size() : 0, 1U) << extra;
  return records && !records->empty() ? records->front() : APFSSnapshotListingRecord{};
}

TEST(APFSSnapshotPlistParser, ReadsTheListingInOrder) {
  // An absent transaction ID or purgeable flag stays nullopt and is not turned into 0 or false;
  // the third record shows both.
  const Records expected{
      {plistUuid("A1B2C3D4-E5F6-4718-9A0B-1C2D3E4F5A6B"), 1048576, "com.apple.TimeMachine.2024-03-05-100000.local", true},
      {plistUuid("B2C3D4E5-F607-4829-A0B1-C2D3E4F5A6B7"), 42, "com.apple.os.update-8F1D0C2E7B3A", false},
      {plistUuid(kUUID), std::nullopt, "backup-tool-nightly", std::nullopt},
  };
  for (const char* name : {"snapshot-listing.xml", "snapshot-listing.bplist"}) {
    EXPECT_EQ(PlistParser::parse(snapshotFixture(name)), expected) << name;
  }
}

TEST(APFSSnapshotPlistParser, FindsTheSnapshotList) {
  const std::string one = snapshot("");
  EXPECT_EQ(PlistParser::parse(listing("APFSSnapshots", one))->size(), 1U);
  // An empty array is a valid listing with no snapshots, not an error.
  EXPECT_EQ(PlistParser::parse(listing("Snapshots", "")), Records{});
  // "Snapshots" holds text and is passed over for "APFSSnapshots". That list has the same snapshot
  // twice and yields two records, so the parser does not merge duplicates.
  const std::string notDictionaries =
      xmlPropertyList("<dict>" + xmlKey("Snapshots", "<array>" + xmlText("x") + "</array>") +
                      xmlKey("APFSSnapshots", "<array>" + one + one + "</array>") + "</dict>");
  EXPECT_EQ(PlistParser::parse(notDictionaries)->size(), 2U);
}

TEST(APFSSnapshotPlistParser, ReadsEachFieldFromTheFirstKeyThatDecides) {
  using XID = std::optional<std::uint64_t>;
  // Text is trimmed and must be a whole number in the uint64 range: "-0" gives 0, "4x" gives
  // nothing, and 18446744073709551616 is one too large. A date or a negative integer decides
  // nothing, so the next key is tried: -3 under the first key leads to the 9 under "XID". Text
  // does decide, even when blank, so two spaces under the first key give nullopt although "XID"
  // holds 9.
  const std::pair<std::string, XID> xids[] = {
      {xmlKey("XID", xmlText(" 42 ")), 42},
      {xmlKey("XID", xmlText("-1")), std::nullopt},
      {xmlKey("XID", xmlText("-0")), 0},
      {xmlKey("XID", xmlText("+5")), 5},
      {xmlKey("XID", xmlText("4x")), std::nullopt},
      {xmlKey("XID", xmlText("18446744073709551616")), std::nullopt},
      {xmlKey("XID", "<integer>18446744073709551615</integer>"), std::numeric_limits<std::uint64_t>::max()},
      {xmlKey("APFSSnapshotXID", "<date>2024-03-05T10:00:00Z</date>") + xmlKey("SnapshotXID", "<integer>7</integer>"),
       7},
      {xmlKey("APFSSnapshotXID", "<integer>-3</integer>") + xmlKey("XID", "<integer>9</integer>"), 9},
      {xmlKey("APFSSnapshotXID", xmlText("  ")) + xmlKey("XID", "<integer>9</integer>"), std::nullopt},
      {xmlKey("XID", "<true/>"), std::nullopt},
  };
  for (const auto& [keys, xid] : xids) {
    EXPECT_EQ(single(keys).xid, xid) << keys;
  }

  using Purgeable = std::optional<bool>;
  // Words are matched without regard to case or outer blanks, and any integer but 0 in these cases
  // means true; a real number is not accepted. Unlike with the transaction ID, text that means
  // nothing does not decide: "maybe" under the first key falls through to the false under
  // "Purgeable". Where two keys both hold a flag, "SnapshotPurgeable" beats "Purgeable".
  const std::pair<std::string, Purgeable> purgeables[] = {
      {xmlKey("Purgeable", xmlText("Yes")), true},
      {xmlKey("Purgeable", xmlText(" TRUE ")), true},
      {xmlKey("Purgeable", xmlText("1")), true},
      {xmlKey("Purgeable", xmlText("no")), false},
      {xmlKey("Purgeable", xmlText("maybe")), std::nullopt},
      {xmlKey("Purgeable", "<integer>0</integer>"), false},
      {xmlKey("Purgeable", "<integer>2</integer>"), true},
      {xmlKey("Purgeable", "<real>1.0</real>"), std::nullopt},
      {xmlKey("APFSSnapshotPurgeable", xmlText("maybe")) + xmlKey("Purgeable", "<false/>"), false},
      {xmlKey("SnapshotPurgeable", "<true/>") + xmlKey("Purgeable", "<false/>"), true},
  };
  for (const auto& [keys, purgeable] : purgeables) {
    EXPECT_EQ(single(keys).purgeable, purgeable) << keys;
  }

  // The integer name is skipped, the text under "Name" is used and trimmed, and "SnapshotUUID"
  // does for the UUID.
  const std::string numberedName = "<dict>" + xmlKey("APFSSnapshotName", "<integer>1</integer>") +
                                   xmlKey("Name", xmlText(" nightly ")) + xmlKey("SnapshotUUID", xmlText(kUUID)) +
                                   "</dict>";
  EXPECT_EQ(PlistParser::parse(listing("Snapshots", numberedName))->front().name, "nightly");
}

TEST(APFSSnapshotPlistParser, RefusesMalformedListings) {
  const std::string good = snapshot("");
  struct Case {
    const char* name;
    std::string data;
    PlistError error;
  };
  // One bad snapshot refuses the whole listing: the good first one does not save the second, which
  // is reported as index 1. A blank text under the first name key counts as a missing name even
  // though "Name" holds "proper". A blank UUID is missing, while " zz " is invalid and reported
  // trimmed, as "zz". A list of texts is treated like no list at all.
  const Case cases[] = {
      {"blank first name key", listing("Snapshots", "<dict>" + xmlKey("APFSSnapshotName", xmlText("  ")) +
                                                        xmlKey("Name", xmlText("proper")) +
                                                        xmlKey("UUID", xmlText(kUUID)) + "</dict>"),
       PlistError::missingName(0)},
      {"second snapshot without a name",
       listing("Snapshots", good + "<dict>" + xmlKey("UUID", xmlText(kUUID)) + "</dict>"),
       PlistError::missingName(1)},
      {"no UUID", listing("Snapshots", "<dict>" + xmlKey("Name", xmlText("s")) + "</dict>"),
       PlistError::missingUUID(0)},
      {"blank UUID",
       listing("Snapshots", "<dict>" + xmlKey("Name", xmlText("s")) + xmlKey("UUID", xmlText(" ")) + "</dict>"),
       PlistError::missingUUID(0)},
      {"UUID that is no UUID", listing("Snapshots", "<dict>" + xmlKey("Name", xmlText("s")) +
                                                        xmlKey("SnapshotUUID", xmlText(" zz ")) + "</dict>"),
       PlistError::invalidUUID(0, "zz")},
      {"top level is a list", xmlPropertyList("<array/>"), PlistError::invalidPropertyList()},
      {"no list", xmlPropertyList("<dict/>"), PlistError::missingSnapshotsArray()},
      {"a list of texts", listing("APFSSnapshots", xmlText("s")), PlistError::missingSnapshotsArray()},
  };
  for (const Case& c : cases) {
    const auto parsed = PlistParser::parse(c.data);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    // std::get throws on the wrong alternative, so the kind of failure is asserted first.
    ASSERT_TRUE(std::holds_alternative<PlistError>(parsed.error())) << c.name;
    EXPECT_EQ(std::get<PlistError>(parsed.error()), c.error) << c.name;
    EXPECT_FALSE(std::get<PlistError>(parsed.error()).message().empty());
  }
  // A binary property list keeps its trailer, which locates everything else, at the end. The first
  // 64 bytes alone therefore cannot be read, and the reader's error must come through, not one of
  // the parser's.
  const auto unreadable = PlistParser::parse(snapshotFixture("snapshot-listing.bplist").substr(0, 64));
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error(), PlistParser::Failure(PropertyListReadError{PropertyListReadErrorCode::unreadable}));
}

}  // namespace
}  // namespace quorrel
