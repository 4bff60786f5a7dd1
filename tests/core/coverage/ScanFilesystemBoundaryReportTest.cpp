/*
 * Checks how the boundary report limits its list of paths and how it travels through JSON. The
 * factory clamps the counts, picks the paths to list and works out how many were left out. The
 * decoder does none of this and keeps the numbers it reads, so the two are tested apart.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"
#include "core/coverage/ScanFilesystemBoundaryReport.h"

namespace quorrel {
namespace {

using Observation = ScanFilesystemBoundaryObservation;
using BoundaryReason = ScanCoverageBoundaryReason;

Observation mount(std::string path) { return {std::move(path), BoundaryReason::mountBoundary}; }
Observation identity(std::string path) { return {std::move(path), BoundaryReason::filesystemIdentityUnavailable}; }

TEST(ScanFilesystemBoundaryReportTest, BoundsListsByCountsPathsAndLimit) {
  struct Case {
    const char* name;
    std::vector<Observation> given;
    std::int64_t mounts, identities;
    std::vector<Observation> listed;
    std::int64_t storedMounts, storedIdentities, omitted;
  };
  // Omitted is the sum of the stored counts less the listed paths: with 2 mounts, 5 identities and
  // 2 paths listed it is 5. A reason lists no more paths than its own count, and a path is listed
  // once, under the reason that came first.
  const Case cases[] = {
      {"counts only", {}, 3, 2, {}, 3, 2, 5},
      {"negative count clamps", {identity("/a")}, -4, 1, {identity("/a")}, 0, 1, 0},
      {"path seen with the other reason", {mount("/a"), identity("/a")}, 1, 1, {mount("/a")}, 1, 1, 1},
      {"reason full", {mount("/a"), mount("/b"), mount("/c")}, 2, 5, {mount("/a"), mount("/b")}, 2, 5, 5},
      // A path skipped because its reason was full still counts as seen.
      {"skipped path stays seen", {mount("/a"), mount("/b"), identity("/b")}, 1, 1, {mount("/a")}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const auto report = ScanFilesystemBoundaryReport::make(c.given, c.mounts, c.identities);
    EXPECT_EQ(report, (ScanFilesystemBoundaryReport{c.listed, c.storedMounts, c.storedIdentities, c.omitted}))
        << c.name;
  }

  // The counts would allow all 600 paths, so the fixed limit of 500 decides. The earliest paths
  // are kept, and the last one listed is number 499.
  std::vector<Observation> many;
  for (int index = 0; index < 600; ++index) {
    many.push_back(mount("/mnt/" + std::to_string(index)));
  }
  const auto report = ScanFilesystemBoundaryReport::make(many, 600, 0);
  ASSERT_EQ(report.observations.size(), 500U);
  EXPECT_EQ(report.observations.back().path, "/mnt/499");
  EXPECT_EQ(report.omittedObservationCount, 100);

  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  // Adding the two counts would overflow a signed 64-bit integer, so the total has to stop at the
  // maximum.
  EXPECT_EQ(ScanFilesystemBoundaryReport::make({}, max, max).omittedObservationCount, max);
}

TEST(ScanFilesystemBoundaryReportTest, JsonKeepsDecodedValuesAsWritten) {
  constexpr std::string_view text =
      R"({"observations":[{"path":"/System/Volumes/Data","reason":"mount_boundary"}],"mountBoundaryCount":2,)"
      R"("identityUnavailableCount":0,"omittedObservationCount":7})";
  auto decoded = ScanFilesystemBoundaryReport::fromJson(*parseJson(text));
  ASSERT_TRUE(decoded.has_value());
  // The factory would give 1 here, from 2 mounts and 1 listed path.
  EXPECT_EQ(decoded->omittedObservationCount, 7);  // inconsistent, kept
  EXPECT_EQ(jsonText(decoded->toJson()), text);

  auto unknownReason = ScanFilesystemBoundaryReport::fromJson(*parseJson(
      R"({"observations":[{"path":"/x","reason":"mount"}],"mountBoundaryCount":1,"identityUnavailableCount":0,)"
      R"("omittedObservationCount":0})"));
  ASSERT_FALSE(unknownReason.has_value());
  EXPECT_EQ(unknownReason.error().code, JsonDecodeErrorCode::unknownRawValue);
  EXPECT_EQ(unknownReason.error().keyPath, "observations[0].reason");

  // The omitted count is required even though it could be worked out from the other two counts and
  // the list.
  auto missing = ScanFilesystemBoundaryReport::fromJson(
      *parseJson(R"({"observations":[],"mountBoundaryCount":1,"identityUnavailableCount":0})"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().keyPath, "omittedObservationCount");
}

}  // namespace
}  // namespace quorrel
