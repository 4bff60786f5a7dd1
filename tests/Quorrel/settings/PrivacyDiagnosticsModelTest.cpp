/*
 * Pins the wording and the switches of the privacy diagnostics settings, from the smallest piece
 * up. Two text functions turn an analytics state into a phrase, and privacyStatusRows joins such
 * phrases with counts, sizes and a date into six rows. The model then decides which update and
 * history controls can be used. The text checks need just a state or a snapshot built in place,
 * while the model needs an analytics controller and an update surface, here made without a service
 * behind them.
 */
#include "Quorrel/settings/PrivacyDiagnosticsModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"

namespace quorrel {
namespace {

using Configuration = AnalyticsConfigurationState;
using Environment = AnalyticsDeploymentEnvironment;
using Upload = AnalyticsUploadState;

TEST(PrivacyDiagnosticsTextTest, ConfigurationAndUploadReadAsTheUserIsTold) {
  // In the configured state the text follows the environment, and an unconfigured environment
  // turns it into "Not configured". A missing value wins over the environment: missingAppID with
  // production still reads "App ID required".
  const struct {
    Configuration state;
    Environment environment;
    std::string_view text;
  } configurations[] = {
      {Configuration::configured, Environment::unconfigured, "Not configured"},
      {Configuration::configured, Environment::development, "Configured \u2014 Development"},
      {Configuration::configured, Environment::testflight, "Configured \u2014 TestFlight"},
      {Configuration::configured, Environment::test, "Configured \u2014 Test"},
      {Configuration::configured, Environment::production, "Configured \u2014 Production"},
      {Configuration::missingAppID, Environment::production, "App ID required"},
      {Configuration::missingNamespace, Environment::development, "Namespace required"},
      {Configuration::missingAppIDAndNamespace, Environment::unconfigured, "App ID and namespace required"},
  };
  for (const auto& c : configurations) {
    EXPECT_EQ(analyticsConfigurationText(c.state, c.environment), c.text);
  }

  // The failure count travels inside the state, so a scheduled retry needs a singular and a plural
  // row: 1 gives "attempt", 2 gives "attempts". The second argument, 30 or 60, stays out of the
  // text.
  const struct {
    Upload state;
    std::string_view text;
  } uploads[] = {
      {Upload::configurationMissing(Configuration::missingAppID), "Waiting for configuration"},
      {Upload::retryScheduled(1, 30), "Retry scheduled after 1 failed attempt"},
      {Upload::retryScheduled(2, 60), "Retry scheduled after 2 failed attempts"},
      {Upload::retryExhausted(1), "Paused after 1 failed attempts"},
      {Upload::of(Upload::Kind::disabled), "Disabled"},
      {Upload::of(Upload::Kind::idle), "Up to date"},
      {Upload::of(Upload::Kind::scheduled), "Upload scheduled"},
      {Upload::of(Upload::Kind::uploading), "Uploading"},
      {Upload::of(Upload::Kind::permanentFailure), "Upload rejected"},
      {Upload::of(Upload::Kind::storageFailure), "Local storage error"},
  };
  for (const auto& c : uploads) {
    EXPECT_EQ(analyticsUploadText(c.state), c.text);
  }
}

TEST(PrivacyDiagnosticsTextTest, TheRowsOfAPlaceholderAndOfAConfiguredStore) {
  // Gives one fixed string whatever the time, so the rows do not depend on the locale or time zone
  // of the machine.
  const auto date = [](Timestamp) { return std::string("12/16/26, 9:41 AM"); };
  const auto placeholder = privacyStatusRows(AnalyticsInspectionSnapshot::placeholder(true), date);
  // The order is checked as well as the text, since the checks further down pick rows by index: 3
  // for sent records, 4 for the last accepted time, 5 for the provider.
  EXPECT_EQ(placeholder, (std::vector<PrivacyStatusRow>{{"Configuration", "App ID and namespace required"},
                                                        {"Upload", "Waiting for configuration"},
                                                        {"Pending", "0 \u00B7 Zero KB"},
                                                        {"Recently sent", "0 \u00B7 Zero KB"},
                                                        {"Last accepted", "Never"},
                                                        {"Provider", "Not configured"}}));
  EXPECT_FALSE(hasLocalAnalyticsRecords(AnalyticsInspectionSnapshot::placeholder(true)));

  AnalyticsInspectionSnapshot stored;
  stored.configurationState = Configuration::configured;
  stored.deploymentEnvironment = Environment::production;
  stored.recentlySent = {AnalyticsSpoolItem{}};
  // Set by hand next to a default-made item: the row pairs the number of items, 1, with this
  // total.
  stored.recentlySentBytes = 300;
  // Even a default timestamp counts once it is set, so row 4 shows the formatted date and not
  // "Never".
  stored.lastAcceptedAt = Timestamp{};
  const auto rows = privacyStatusRows(stored, date);
  EXPECT_EQ(rows[3].value, "1 \u00B7 300 bytes");
  EXPECT_EQ(rows[4].value, "12/16/26, 9:41 AM");
  EXPECT_EQ(rows[5].value, "TelemetryDeck");
  EXPECT_TRUE(hasLocalAnalyticsRecords(stored)) << "one sent record is enough to clear";
}

TEST(PrivacyDiagnosticsModelTest, TheUpdateSwitchNeedsAHandlerAndTheStoreBuildHasNone) {
  // The gate and the defaults are declared ahead of the models, so they are destroyed after them;
  // the lambda below captures both by reference.
  UpdateInstallSafetyGate gate;
  const auto defaults = UserDefaults::open("privacy-diagnostics-test", {});
  const auto make = [&](DistributionMode mode) {
    return PrivacyDiagnosticsModel({.analytics = AnalyticsController::withoutService(false),
                                    .softwareUpdates = SoftwareUpdateSurface::make(mode, BundleInfo(nlohmann::json::object()),
                                                                                   defaults, gate, false),
                                    .showAnalyticsInspector = [] {},
                                    .formatDate = [](Timestamp) { return std::string(); }});
  };
  EXPECT_FALSE(make(DistributionMode::appStore).showsAutomaticUpdateSwitch());
  auto direct = make(DistributionMode::direct);
  EXPECT_TRUE(direct.showsAutomaticUpdateSwitch());
  EXPECT_FALSE(direct.canChangeAutomaticUpdateChecks()) << "no update service, no handler";
  // Asking for false while the control is locked must leave the value at true, or the tab would
  // show a choice that was not stored.
  direct.setAutomaticallyChecksForUpdates(false);
  EXPECT_TRUE(direct.automaticallyChecksForUpdates()) << "nothing is set without a handler";
  EXPECT_FALSE(direct.canClearLocalHistory());
}

}  // namespace
}  // namespace quorrel
