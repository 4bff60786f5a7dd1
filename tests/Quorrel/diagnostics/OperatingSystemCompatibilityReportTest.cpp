/*
 * Checks how the list of tested operating systems is read from a bundle and matched with a running
 * system. The fixture writes a manifest into a temporary directory, presents that directory as a
 * bundle of release 1.2.0, build 41, and loads the report from it. A load that fails gives a
 * problem text and no records, so the system counts as untested. Matching needs the version, the
 * system build and the app's own release to agree.
 */
#include "Quorrel/diagnostics/OperatingSystemCompatibilityReport.h"

#include <gtest/gtest.h>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

const OperatingSystemIdentity kDebian = OperatingSystemIdentity::fromUname("6.1.0-28-amd64", "x86_64");

// The defaults describe a record that matches kDebian and the fixture's bundle, so a test changes
// just the field it is about. The arguments go into the JSON unescaped and must not contain quotes
// or backslashes.
std::string testedRecordJson(const std::string& version, const std::string& build = "6.1.0-28-amd64",
                             const std::string& testedAt = "2026-12-01", const std::string& appBuild = "41") {
  return R"({"name": "Linux", "version": ")" + version + R"(", "build": ")" + build +
         R"(", "architecture": "x86_64", "testedAt": ")" + testedAt +
         R"(", "quorrelVersion": "1.2.0", "quorrelBuild": ")" + appBuild + R"(", "note": "extra keys are ignored"})";
}

class OperatingSystemCompatibilityReportTest : public ::testing::Test {
 protected:
  OperatingSystemCompatibilityReport loadManifest(const std::optional<std::string>& manifest,
                                                  const OperatingSystemIdentity& system = kDebian) {
    // Without a manifest nothing is written, but a file from an earlier call in the same test
    // stays in the directory.
    if (manifest) {
      directory_.writeFile("TestedOperatingSystems.json", *manifest);
    }
    const BundleInfo bundle({{"CFBundleShortVersionString", "1.2.0"}, {"CFBundleVersion", "41"}}, directory_.path());
    return OperatingSystemCompatibilityReport::load(bundle, system);
  }

  static std::string manifestOf(const std::string& records, int schema = 1) {
    return "{\"schemaVersion\": " + std::to_string(schema) + ", \"testedOperatingSystems\": [" + records + "]}";
  }

  testing::TemporaryDirectory directory_;
};

TEST_F(OperatingSystemCompatibilityReportTest, EveryManifestProblemLeavesTheSystemUntested) {
  struct Case {
    std::optional<std::string> manifest;
    std::string problem;
  };
  // The case without a manifest has to come first, since the later ones leave their file in the
  // shared directory. A record lacking required keys makes the whole manifest invalid, while one
  // with an empty test date is merely dropped, which leaves no valid records.
  const Case cases[] = {
      {std::nullopt, "The tested-operating-system record is unavailable."},
      {"{\"schemaVersion\": 1", "The tested-operating-system record is invalid."},
      {"{\"schemaVersion\": \"1\", \"testedOperatingSystems\": []}", "The tested-operating-system record is invalid."},
      {manifestOf(R"({"name": "Linux"})"), "The tested-operating-system record is invalid."},
      {manifestOf(testedRecordJson("6.1.0"), 2), "The tested-operating-system record uses an unsupported format."},
      {manifestOf(""), "No valid tested-operating-system records are available."},
      {manifestOf(testedRecordJson("6.1.0", "6.1.0-28-amd64", "")),
       "No valid tested-operating-system records are available."},
  };
  for (const Case& problemCase : cases) {
    const auto report = loadManifest(problemCase.manifest);
    EXPECT_EQ(report.manifestProblem, problemCase.problem) << problemCase.manifest.value_or("(none)");
    EXPECT_TRUE(report.testedOperatingSystems.empty());
    EXPECT_FALSE(report.isCurrentSystemTested());
  }
}

TEST_F(OperatingSystemCompatibilityReportTest, UnreadableManifestIsReportedSo) {
  // A directory of that name exists but cannot be read as a file, which separates "could not be
  // read" from "unavailable".
  testing::makeDirectory(directory_ / "TestedOperatingSystems.json");  // there, but no file to read
  EXPECT_EQ(loadManifest(std::nullopt).manifestProblem, "The tested-operating-system record could not be read.");
}

TEST_F(OperatingSystemCompatibilityReportTest, MatchesOnlyTheExactSystemAndRelease) {
  // The second record names app build 40 and does not match; it must not spoil the match of the
  // first.
  const auto report = loadManifest(
      manifestOf(testedRecordJson("6.1.0") + "," + testedRecordJson("6.1.0", "6.1.0-28-amd64", "x", "40")));
  EXPECT_EQ(report.manifestProblem, std::nullopt);
  EXPECT_TRUE(report.isCurrentSystemTested());

  // The system is the same, but the record was made with build 40 and the bundle is build 41.
  EXPECT_FALSE(
      loadManifest(manifestOf(testedRecordJson("6.1.0", "6.1.0-28-amd64", "x", "40"))).isCurrentSystemTested());
  EXPECT_FALSE(loadManifest(manifestOf(testedRecordJson("6.1.0", "6.1.0-27-amd64"))).isCurrentSystemTested());
  // "6.1" is never the running 6.1.0.
  EXPECT_FALSE(
      loadManifest(manifestOf(testedRecordJson("6.1", "6.1")), OperatingSystemIdentity::fromUname("6.1", "x86_64"))
          .isCurrentSystemTested());
  OperatingSystemIdentity noBuild = kDebian;
  // An unknown build matches no record, even when name, version and architecture agree.
  noBuild.build = std::nullopt;
  EXPECT_FALSE(loadManifest(manifestOf(testedRecordJson("6.1.0")), noBuild).isCurrentSystemTested());
}

TEST_F(OperatingSystemCompatibilityReportTest, ListsNewestVersionsFirstComparingNumbers) {
  // Compared as text, 14.9.0 would come before 14.10.0 and build 9 before 41 and 10. Comparing
  // numbers gives 14.10.0 first and, within it, 41, 10, 9.
  const auto report = loadManifest(manifestOf(testedRecordJson("14.9.0") + "," + testedRecordJson("14.10.0") + "," +
                                              testedRecordJson("14.10.0", "b", "x", "9") + "," +
                                              testedRecordJson("14.10.0", "c", "x", "10")));
  std::vector<std::string> order;
  for (const TestedOperatingSystem& record : report.testedOperatingSystems) {
    order.push_back(record.version + "/" + record.quorrelBuild);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"14.10.0/41", "14.10.0/10", "14.10.0/9", "14.9.0/41"}));
}

TEST(OperatingSystemIdentity, TakesTheKernelReleasesFirstThreeNumbers) {
  EXPECT_EQ(OperatingSystemIdentity::fromUname("6.1.0-28-amd64", "x86_64"),
            (OperatingSystemIdentity{"Linux", "6.1.0", "6.1.0-28-amd64", "x86_64"}));
  // Missing numbers are filled with zero; below, a fourth number and a suffix such as "+rt" are
  // cut off.
  EXPECT_EQ(OperatingSystemIdentity::fromUname("6.8", "aarch64").version, "6.8.0");
  EXPECT_EQ(OperatingSystemIdentity::fromUname("5.15.0.1-generic", "x86_64").version, "5.15.0");
  EXPECT_EQ(OperatingSystemIdentity::fromUname("6.10.12+rt", "x86_64").version, "6.10.12");
  EXPECT_EQ(OperatingSystemIdentity::current().name, "Linux");
}

TEST(OperatingSystemCompatibilityReport, TheInstalledListTestsNothing) {
  const auto report = OperatingSystemCompatibilityReport::load(BundleInfo::main());
  // This problem text, unlike "unavailable" or "invalid", means that the installed manifest was
  // found and understood but holds no usable record.
  EXPECT_EQ(report.manifestProblem, "No valid tested-operating-system records are available.");
  EXPECT_FALSE(report.isCurrentSystemTested());
}

}  // namespace
}  // namespace quorrel
