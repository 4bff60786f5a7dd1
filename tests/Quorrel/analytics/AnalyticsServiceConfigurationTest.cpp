/*
 * Checks how bundle settings turn into an analytics configuration, and how the installation
 * identity is kept on disk. The configuration tests start from one complete set of settings,
 * change or erase keys in a copy and look at the state, channel, address and context that result.
 * The identity test works on real files in a temporary directory, and its steps depend on order
 * because each one starts from the file the previous one left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsIdentityStore.h"
#include "Quorrel/analytics/AnalyticsServiceConfiguration.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/fs/AtomicFileWrite.h"
#include "platform/fs/WholeFileRead.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using enum AnalyticsConfigurationState;

// Written in lower case so that the upper-case form reported by the context proves a conversion.
constexpr const char* kAppID = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";

// The kernel release and machine name are fixed strings, which keeps the results independent of
// the computer running the tests.
AnalyticsServiceConfiguration configurationOf(nlohmann::json info, bool isTestProcess = false) {
  return AnalyticsServiceConfiguration::fromBundle(BundleInfo(std::move(info)), isTestProcess,
                                                   AnalyticsSystem::fromKernel("6.1.0", "x86_64"));
}

// Changing a single key of this complete set shows the effect of that key alone.
nlohmann::json configuredInfo() {
  return {{"QuorrelAnalyticsEnvironment", "production"},
          {"QuorrelTelemetryDeckNamespace", "quorrel"},
          {"QuorrelTelemetryDeckAppID", kAppID},
          {"QuorrelAnalyticsIngestHost", "ingest.example"},
          {"QuorrelDistributionMode", "direct"}};
}

TEST(AnalyticsServiceConfigurationTest, DecidesTheStateFromAppIDNamespaceAndDestination) {
  // Spaces around the app ID or the environment are tolerated, but braces, missing hyphens or a
  // different case of the environment are not. A missing ingest host is reported as a missing
  // namespace even though the namespace is present. Without a recognised environment, both the app
  // ID and the namespace count as missing, whatever the other keys hold.
  const struct {
    const char* name;
    nlohmann::json changes;
    AnalyticsConfigurationState state;
  } cases[] = {
      {"complete", nlohmann::json::object(), configured},
      {"app ID with spaces around", {{"QuorrelTelemetryDeckAppID", std::string("  ") + kAppID + "\n"}}, configured},
      {"app ID in braces", {{"QuorrelTelemetryDeckAppID", std::string("{") + kAppID + "}"}}, missingAppID},
      {"app ID without hyphens", {{"QuorrelTelemetryDeckAppID", "e621e1f8c36c495a93fc0c247a3e6e5f"}}, missingAppID},
      {"app ID with text around", {{"QuorrelTelemetryDeckAppID", std::string("id ") + kAppID}}, missingAppID},
      {"namespace of spaces", {{"QuorrelTelemetryDeckNamespace", "   "}}, missingNamespace},
      {"namespace with a slash", {{"QuorrelTelemetryDeckNamespace", "a/b"}}, missingNamespace},
      {"no ingest host", {{"QuorrelAnalyticsIngestHost", ""}}, missingNamespace},
      {"neither", {{"QuorrelTelemetryDeckNamespace", " "}, {"QuorrelTelemetryDeckAppID", 7}}, missingAppIDAndNamespace},
      {"no environment", {{"QuorrelAnalyticsEnvironment", nullptr}}, missingAppIDAndNamespace},
      {"environment in another case", {{"QuorrelAnalyticsEnvironment", "Production"}}, missingAppIDAndNamespace},
      {"environment with spaces", {{"QuorrelAnalyticsEnvironment", " production "}}, configured},
  };
  for (const auto& entry : cases) {
    // A fresh copy for each row keeps the changes of one row out of the next.
    nlohmann::json info = configuredInfo();
    for (const auto& [key, value] : entry.changes.items()) {
      // A null in the table is an instruction to remove the key, not a value to store.
      if (value.is_null()) {
        info.erase(key);
      } else {
        info[key] = value;
      }
    }
    EXPECT_EQ(configurationOf(info).configurationState(), entry.state) << entry.name;
  }
}

TEST(AnalyticsServiceConfigurationTest, ReportsTheAppIDInUpperCaseAndZerosWithoutOne) {
  // This local variable hides the enumerator of the same name within the test.
  const auto configured = configurationOf(configuredInfo());
  EXPECT_EQ(configured.analyticsContext("h").appID, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(configured.releaseChannel, AnalyticsReleaseChannel::direct);
  EXPECT_FALSE(configured.isTest);
  EXPECT_EQ(configured.transportConfiguration()->url, "https://ingest.example/v2/namespace/quorrel/");

  nlohmann::json unconfigured = configuredInfo();
  // The app ID and namespace are still in the settings, but without an environment neither is
  // taken over. The context still has to carry an app ID.
  unconfigured.erase("QuorrelAnalyticsEnvironment");
  const auto local = configurationOf(unconfigured);
  EXPECT_EQ(local.ns, std::nullopt);
  EXPECT_EQ(local.appID, std::nullopt);
  EXPECT_EQ(local.analyticsContext("h").appID, "00000000-0000-0000-0000-000000000000");

  nlohmann::json testflight = configuredInfo();
  // The environment wins over the distribution mode here: the mode is still "direct", yet the
  // channel becomes test.
  testflight["QuorrelAnalyticsEnvironment"] = "testflight";
  EXPECT_EQ(configurationOf(testflight).releaseChannel, AnalyticsReleaseChannel::test);
  EXPECT_TRUE(configurationOf(testflight).isTest);
  // The process flag is enough by itself to mark the context as a test, even with the production
  // environment.
  EXPECT_TRUE(configurationOf(configuredInfo(), true).analyticsContext("h").isTest);
}

TEST(AnalyticsIdentityStoreTest, KeepsAValidIdentityAndReplacesAnythingElse) {
  testing::TemporaryDirectory directory;
  // The test does not create this folder, so the store has to do so.
  const std::string folder = directory.path() + "/production";
  AnalyticsIdentityStore store(folder);
  const auto first = store.loadOrCreate();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 64U);
  EXPECT_EQ(store.loadOrCreate(), first);
  struct stat status {};
  ASSERT_EQ(::stat((folder + "/installation-id.sha256").c_str(), &status), 0);
  // st_mode also holds the file type, so the mask leaves just the permission bits to compare.
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);

  std::string upper = *first;
  // The cast to unsigned char is needed because toupper() is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Two near misses of a valid identity: the right text with a newline, 65 characters long, and
  // the right length in the wrong case. Neither is repaired; a new identity replaces it and is
  // written back without a newline.
  for (const std::string& content : {*first + "\n", upper}) {
    ASSERT_TRUE(writeFileAtomically(folder + "/installation-id.sha256", content));
    const auto replaced = store.loadOrCreate();
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, *first);
    EXPECT_EQ(readWholeFile(folder + "/installation-id.sha256"), *replaced);
  }

  const auto before = store.loadOrCreate();
  store.remove();
  store.remove();  // a missing file is no error
  EXPECT_NE(store.loadOrCreate(), before);
  // Stores in different folders do not share an identity, so production and development stay
  // apart.
  EXPECT_NE(AnalyticsIdentityStore(directory.path() + "/development").loadOrCreate(), store.loadOrCreate());
}

}  // namespace
}  // namespace quorrel
