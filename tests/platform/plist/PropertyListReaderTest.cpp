/*
 * Checks that XML and binary property lists are read into the same values and that other input is
 * refused with a fitting code. Stored samples cover the kinds of value in both formats, while
 * small XML texts are built on the spot for nesting and lookup. The nesting limit is tested from
 * both sides, at the limit and one level beyond it.
 */
#include "platform/plist/PropertyListReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/format/DateText.h"
#include "tests/TestDataDirectory.h"

namespace quorrel {
namespace {

std::string fixture(const std::string& name) {
  // Binary mode keeps the bytes of the binary list unchanged. If the file cannot be opened the
  // result is an empty string, which then shows up as a failed read in the test.
  std::ifstream file(std::string(QUORREL_TEST_DATA_DIR) + "/platform/plist/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string xmlList(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

// A depth of 2 gives <array><array></array></array>, and a depth of 0 gives an empty string.
std::string nestedArrays(std::size_t depth) {
  std::string open;
  std::string close;
  for (std::size_t level = 0; level < depth; ++level) {
    open += "<array>";
    close += "</array>";
  }
  return open + close;
}

// Sign and magnitude are kept apart so that one type can hold both the largest unsigned and the
// smallest signed 64-bit number.
PropertyListValue integer(bool negative, std::uint64_t magnitude) {
  return PropertyListValue{PropertyListInteger{negative, magnitude}};
}

TEST(PropertyListReader, ReadsEveryKindFromXmlAndBinaryAlike) {
  PropertyListDictionary nested;
  nested.emplace("Nested", PropertyListValue{true});
  PropertyListDictionary expected;
  // The two bytes C3 A9 are the UTF-8 form of one accented letter, so the text must come through
  // as UTF-8 from either format.
  expected.emplace("Array", PropertyListValue{PropertyListArray{PropertyListValue{std::string("caf\xC3\xA9")},
                                                                PropertyListValue{nested}}});
  expected.emplace("Data", PropertyListValue{PropertyListData{0x00, 0x01, 0x02, 0xFF}});
  expected.emplace("Date", PropertyListValue{*parseDate("2024-03-05T10:00:00Z")});
  expected.emplace("False", PropertyListValue{false});
  // 2^64 - 1 does not fit a signed 64-bit integer, so reading it through one would lose the value.
  expected.emplace("Largest", integer(false, std::numeric_limits<std::uint64_t>::max()));
  expected.emplace("Negative", integer(true, 1));
  expected.emplace("Positive", integer(false, 42));
  expected.emplace("Real", PropertyListValue{1.5});
  // A magnitude of 2^63 with a minus sign is the lowest signed 64-bit value; its positive
  // counterpart would not fit that type.
  expected.emplace("Smallest", integer(true, std::uint64_t{1} << 63));

  for (const char* name : {"every-kind.xml", "every-kind.bplist"}) {
    auto value = readPropertyList(fixture(name));
    ASSERT_TRUE(value.has_value()) << name;
    EXPECT_EQ(*value, PropertyListValue{expected}) << name;
  }
}

TEST(PropertyListReader, ReadsNestingUpToItsLimit) {
  EXPECT_TRUE(readPropertyList(xmlList(nestedArrays(kPropertyListMaximumDepth))).has_value());
}

TEST(PropertyListReader, FindsKeysAndListsOfDictionaries) {
  auto value = readPropertyList(xmlList(
      "<dict><key>Mixed</key><array><dict/><string>x</string></array><key>Dicts</key><array><dict/></array>"
      "<key>Empty</key><array/></dict>"));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->find("Missing"), nullptr);
  const PropertyListValue* mixed = value->find("Mixed");
  const PropertyListValue* dictionaries = value->find("Dicts");
  const PropertyListValue* empty = value->find("Empty");
  ASSERT_TRUE(mixed != nullptr && dictionaries != nullptr && empty != nullptr);
  // One string among the dictionaries is enough to refuse the whole array; the reader does not
  // return just the matching part.
  EXPECT_EQ(mixed->arrayOfDictionaries(), nullptr);
  const PropertyListArray* list = dictionaries->arrayOfDictionaries();
  // The check for null keeps a failed lookup from being dereferenced: it counts as size 0 and
  // fails the comparison.
  EXPECT_EQ(list != nullptr ? list->size() : 0, 1U);
  // An empty array contains nothing that is not a dictionary, so it is accepted and differs from
  // the refusal above.
  EXPECT_NE(empty->arrayOfDictionaries(), nullptr);
  EXPECT_EQ(dictionaries->find("x"), nullptr);  // not a dictionary
}

TEST(PropertyListReader, RefusesWhatIsNoPropertyList) {
  // A binary list ends with a trailer that locates its objects. The half kept below still starts
  // with the right magic but has lost that trailer.
  const std::string binary = fixture("every-kind.bplist");
  struct Case {
    const char* name;
    std::string bytes;
    PropertyListReadErrorCode code;
  };
  const Case cases[] = {
      {"empty", "", PropertyListReadErrorCode::unreadable},
      {"text", "Snapshots for disk /:", PropertyListReadErrorCode::unreadable},
      {"JSON", R"({"Containers": []})", PropertyListReadErrorCode::unreadable},
      {"unclosed XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
       PropertyListReadErrorCode::unreadable},
      {"truncated binary", binary.substr(0, binary.size() / 2), PropertyListReadErrorCode::unreadable},
      {"binary magic alone", "bplist00", PropertyListReadErrorCode::unreadable},
      {"nested too deeply", xmlList(nestedArrays(kPropertyListMaximumDepth + 1)),
       PropertyListReadErrorCode::nestedTooDeeply},
  };
  for (const Case& c : cases) {
    auto value = readPropertyList(c.bytes);
    // Stops the test if a value was read, because error() may be used only when there is none.
    ASSERT_FALSE(value.has_value()) << c.name;
    EXPECT_EQ(value.error().code, c.code) << c.name;
    EXPECT_FALSE(value.error().message().empty());
  }
}

}  // namespace
}  // namespace quorrel
