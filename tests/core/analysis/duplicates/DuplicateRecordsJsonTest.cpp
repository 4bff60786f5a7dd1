/*
 * Pins the JSON form of the duplicate records: exact field names, exact text and the errors for
 * bad input. Two templates carry the positive cases, one for whole records and one for
 * enumerations written as strings, and both go out to JSON and back. The negative cases feed text
 * with one defect each and look at the error code and key path that come back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/analysis/duplicates/records/DuplicateAnalysisIssueCode.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisProgress.h"
#include "core/analysis/duplicates/records/DuplicateFileResidency.h"
#include "core/analysis/duplicates/records/DuplicateFileTimestamp.h"
#include "core/analysis/duplicates/records/DuplicatePhysicalIdentity.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

template <typename Record>
void expectRoundTrip(const Record& record, const char* text) {
  // Each direction is checked against the literal text, not against the other's output, so a field
  // name misspelt alike in toJson and fromJson still fails. The keys in the text must be in
  // alphabetical order, the order in which nlohmann::json keeps them.
  const nlohmann::json json = record.toJson();
  EXPECT_EQ(jsonText(json), text);
  const auto decoded = Record::fromJson(nlohmann::json::parse(text));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, record);
}

TEST(DuplicateRecordsJson, RecordsRoundTripUnderTheirFieldNames) {
  // The largest 64-bit value would be lost in a signed integer and rounded in a double, so it
  // shows that device numbers stay unsigned and exact.
  expectRoundTrip(DuplicatePhysicalIdentity{std::numeric_limits<std::uint64_t>::max(), 42},
                  R"({"deviceID":18446744073709551615,"inode":42})");
  expectRoundTrip(DuplicateFileTimestamp{-5, 999'999'999}, R"({"nanoseconds":999999999,"seconds":-5})");
  // The six counts are all different, so two swapped fields cannot go unnoticed.
  expectRoundTrip(DuplicateAnalysisProgress{DuplicateAnalysisPhase::fullHash, 1, 2, 3, 4, 5, 6},
                  R"({"candidateObjectCount":3,"fullyHashedBytes":5,"observedFileCount":2,"phase":"fullHash",)"
                  R"("sampledBytes":4,"verifiedGroupCount":6,"visitedNodeCount":1})");
}

template <RawValueEnum E>
void expectRawValuesRoundTrip(std::initializer_list<std::string_view> expected) {
  std::vector<std::string_view> names;
  // Walks the cases the enumeration itself lists, so a case that is added, dropped or moved makes
  // names differ from expected, even when each value on its own still round-trips.
  for (const E value : allCases<E>()) {
    names.push_back(rawValue(value));
    const auto decoded = JsonDecoder<E>::decode(nlohmann::json(rawValue(value)));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, value);
  }
  EXPECT_EQ(names, std::vector<std::string_view>(expected));
}

TEST(DuplicateRecordsJson, EnumerationsAreTheirRawStrings) {
  expectRawValuesRoundTrip<DuplicateFileResidency>({"resident", "offline", "unknown"});
  expectRawValuesRoundTrip<DuplicateAnalysisPhase>({"inventory", "partialHash", "fullHash", "complete"});
  expectRawValuesRoundTrip<DuplicateAnalysisIssueCode>(
      {"metadataUnreadable", "notRegularFile", "offlinePlaceholder", "unknownResidency", "partialReadFailed",
       "fullReadFailed", "changedDuringRead", "candidateLimitReached", "candidatePathMemoryLimitReached",
       "resultLimitReached", "pathLimitReached", "resultPathMemoryLimitReached", "filesystemBoundarySkipped",
       "rootFilesystemUnavailable", "arithmeticOverflow"});
}

TEST(DuplicateRecordsJson, RefusesUnknownRawValuesMissingKeysAndWrongTypes) {
  // Each text is a complete progress record but for one defect: "fullhash" differs from "fullHash"
  // only in case, the last count is left out, or a count is the string "1", which must not be
  // converted to a number.
  const struct {
    const char* text;
    JsonDecodeErrorCode code;
    const char* keyPath;
  } cases[] = {
      {R"({"phase":"fullhash","visitedNodeCount":0,"observedFileCount":0,"candidateObjectCount":0,)"
       R"("sampledBytes":0,"fullyHashedBytes":0,"verifiedGroupCount":0})",
       JsonDecodeErrorCode::unknownRawValue, "phase"},
      {R"({"phase":"complete","visitedNodeCount":0,"observedFileCount":0,"candidateObjectCount":0,)"
       R"("sampledBytes":0,"fullyHashedBytes":0})",
       JsonDecodeErrorCode::missingKey, "verifiedGroupCount"},
      {R"({"phase":"complete","visitedNodeCount":"1","observedFileCount":0,"candidateObjectCount":0,)"
       R"("sampledBytes":0,"fullyHashedBytes":0,"verifiedGroupCount":0})",
       JsonDecodeErrorCode::wrongType, "visitedNodeCount"},
  };
  for (const auto& test : cases) {
    const auto decoded = DuplicateAnalysisProgress::fromJson(nlohmann::json::parse(test.text));
    ASSERT_FALSE(decoded.has_value()) << test.text;
    EXPECT_EQ(decoded.error().code, test.code);
    EXPECT_EQ(decoded.error().keyPath, test.keyPath);
  }
  // A negative number does not fit the unsigned deviceID, a timestamp needs its nanoseconds, and
  // raw strings are compared with their case.
  EXPECT_FALSE(DuplicatePhysicalIdentity::fromJson(nlohmann::json::parse(R"({"deviceID":-1,"inode":1})")));
  EXPECT_FALSE(DuplicateFileTimestamp::fromJson(nlohmann::json::parse(R"({"seconds":1})")));
  EXPECT_FALSE(JsonDecoder<DuplicateFileResidency>::decode(nlohmann::json("Resident")));
}

}  // namespace
}  // namespace quorrel
