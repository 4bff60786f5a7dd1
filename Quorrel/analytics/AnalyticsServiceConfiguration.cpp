/*
 * Reads a build's analytics settings from its bundle and derives from them whether and where
 * uploads can go. `fromBundle` fills the plain fields; the const methods work out the validated
 * app ID, the endpoint and the state from those fields at each call and cache nothing. Malformed
 * input raises no error here: it turns into an absent value or a default, and `configurationState`
 * then tells which part is lacking.
 */
#include "Quorrel/analytics/AnalyticsServiceConfiguration.h"

#include "platform/bundle/BundleInfo.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

constexpr std::string_view kAnalyticsNoAppID = "00000000-0000-0000-0000-000000000000";

// Text made only of white space counts as absent, so callers need not tell a missing key from a
// blank one. For " \tabc\n" the first kept index is 2 and the last is 4, which gives a length of 4
// - 2 + 1 = 3.
std::optional<std::string> trimmedBundleText(const BundleInfo& bundle, std::string_view key) {
  const auto text = bundle.stringValue(key);
  if (!text) {
    return std::nullopt;
  }
  constexpr std::string_view whiteSpace = " \t\n\r\v\f";
  const std::size_t first = text->find_first_not_of(whiteSpace);
  if (first == std::string::npos) {
    return std::nullopt;
  }
  return text->substr(first, text->find_last_not_of(whiteSpace) - first + 1);
}

// Changes ASCII letters only and so does not depend on the locale.
std::string lowerCasedAnalyticsText(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

AnalyticsServiceConfiguration AnalyticsServiceConfiguration::fromBundle(const BundleInfo& bundle, bool isTestProcess,
                                                                        AnalyticsSystem system) {
  AnalyticsServiceConfiguration configuration;
  const auto environmentText = trimmedBundleText(bundle, "QuorrelAnalyticsEnvironment");
  // A name that matches no raw value falls back to unconfigured, which also keeps the namespace
  // and app ID below from being read.
  configuration.deploymentEnvironment = environmentText ? fromRawValue<AnalyticsDeploymentEnvironment>(*environmentText)
                                                              .value_or(AnalyticsDeploymentEnvironment::unconfigured)
                                                        : AnalyticsDeploymentEnvironment::unconfigured;
  // The environment must be settled first, because the channel depends on it.
  const auto choice = analyticsChannelChoice(isTestProcess, configuration.deploymentEnvironment,
                                             bundle.stringValue("QuorrelDistributionMode"));
  configuration.releaseChannel = choice.channel;
  configuration.isTest = choice.isTest;
  configuration.system = std::move(system);
  const auto version = AnalyticsAppVersion::of(bundle);
  configuration.appVersion = version.version;
  configuration.appBuild = version.build;
  if (configuration.deploymentEnvironment != AnalyticsDeploymentEnvironment::unconfigured) {
    configuration.ns = trimmedBundleText(bundle, "QuorrelTelemetryDeckNamespace");
    configuration.appID = trimmedBundleText(bundle, "QuorrelTelemetryDeckAppID");
  }
  configuration.ingestHost = trimmedBundleText(bundle, "QuorrelAnalyticsIngestHost").value_or("");
  return configuration;
}

std::optional<std::string> AnalyticsServiceConfiguration::validatedAppID() const {
  const auto uuid = appID ? Uuid::fromText(*appID) : std::nullopt;
  // Comparing with the parsed UUID's own text admits only the canonical spelling, in either letter
  // case; any other form the parser might take is refused.
  if (!uuid || lowerCasedAnalyticsText(*appID) != lowerCasedAnalyticsText(uuid->text())) {
    return std::nullopt;
  }
  return uuid->text();
}

std::optional<AnalyticsIngestEndpoint> AnalyticsServiceConfiguration::transportConfiguration() const {
  if (!ns) {
    return std::nullopt;
  }
  auto endpoint = AnalyticsIngestEndpoint::make(*ns, ingestHost);
  return endpoint ? std::optional(std::move(*endpoint)) : std::nullopt;
}

AnalyticsConfigurationState AnalyticsServiceConfiguration::configurationState() const {
  const bool hasAppID = validatedAppID().has_value();
  const bool hasDestination = transportConfiguration().has_value();
  if (hasAppID && hasDestination) {
    return AnalyticsConfigurationState::configured;
  }
  // A lacking ingest host also leaves no destination, so it is reported as a missing namespace
  // even when the namespace itself is fine.
  if (hasDestination) {
    return AnalyticsConfigurationState::missingAppID;
  }
  return hasAppID ? AnalyticsConfigurationState::missingNamespace
                  : AnalyticsConfigurationState::missingAppIDAndNamespace;
}

AnalyticsContext AnalyticsServiceConfiguration::analyticsContext(std::string installationIDHash) const {
  AnalyticsContext context;
  // The fallback lets a context be built for a build that has no valid app ID.
  context.appID = validatedAppID().value_or(std::string(kAnalyticsNoAppID));
  context.installationIDHash = std::move(installationIDHash);
  context.appVersion = appVersion;
  context.appBuild = appBuild;
  context.releaseChannel = releaseChannel;
  context.systemMajorVersion = system.majorVersion;
  context.systemMinorVersion = system.minorVersion;
  context.systemPatchVersion = system.patchVersion;
  context.architecture = system.architecture;
  context.isTest = isTest;
  return context;
}

}  // namespace quorrel
