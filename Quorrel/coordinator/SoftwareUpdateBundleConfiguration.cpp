/*
 * Reads the update metadata from a bundle and decides whether it is complete enough to offer
 * updates. Reading never fails: missing or malformed entries become defaults or empty optionals,
 * and isConfigured later turns those into a refusal. The feed address is split just far enough to
 * judge its scheme and host.
 */
#include "Quorrel/coordinator/SoftwareUpdateBundleConfiguration.h"

#include <algorithm>
#include <cctype>

namespace quorrel {

namespace {

std::string lowercased(std::string text) {
  // The unsigned parameter matters, since std::tolower is undefined for negative char values.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isWhitespaceOrLineBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool isBlank(const std::string& text) { return std::ranges::all_of(text, isWhitespaceOrLineBreak); }

bool permitsStaging(const BundleInfo& bundle) {
  // A value readable as a boolean decides alone; the text forms are tried only when there is none.
  // Any other text, such as "on", counts as no.
  if (const auto flag = bundle.boolValue(SoftwareUpdateBundleConfiguration::stagingAllowedKey)) {
    return *flag;
  }
  const auto text = bundle.stringValue(SoftwareUpdateBundleConfiguration::stagingAllowedKey);
  if (!text) {
    return false;
  }
  const std::string value = lowercased(*text);
  return value == "1" || value == "true" || value == "yes";
}

}  // namespace

std::optional<SoftwareUpdateFeedURL> SoftwareUpdateFeedURL::parse(const std::string& text) {
  const std::size_t colon = text.find(':');
  // The colon tests come first, so text[0] is read only when the text has at least one character
  // before the colon.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return std::nullopt;
  }
  const auto schemeCharacter = [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; };
  if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), schemeCharacter) ||
      std::ranges::any_of(text, [](unsigned char c) { return c <= ' ' || c == 0x7f; })) {
    return std::nullopt;
  }
  SoftwareUpdateFeedURL url{text.substr(0, colon), std::nullopt};
  const std::string_view rest = std::string_view(text).substr(colon + 1);
  if (!rest.starts_with("//")) {
    return url;
  }
  // Without a path, query or fragment the search yields npos, and substr clamps the huge count to
  // the end of the text. An authority of u@h:80 loses "u@" and then ":80", leaving h.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.starts_with('[')) {
    // A bracketed IPv6 literal contains colons itself, so it is cut at the bracket and not at the
    // first colon: [::1]:80 gives ::1.
    authority = authority.substr(1, authority.find(']') - 1);
  } else if (const std::size_t port = authority.find(':'); port != std::string_view::npos) {
    authority = authority.substr(0, port);
  }
  // An empty authority, as in a file address with three slashes, leaves the host unset, which
  // isConfigured rejects.
  if (!authority.empty()) {
    url.host = std::string(authority);
  }
  return url;
}

SoftwareUpdateBundleConfiguration SoftwareUpdateBundleConfiguration::read(DistributionMode mode,
                                                                          const BundleInfo& bundle) {
  SoftwareUpdateBundleConfiguration configuration;
  configuration.distributionMode = mode;
  configuration.currentVersion = bundle.stringValue("CFBundleShortVersionString").value_or("development");
  configuration.currentBuild = bundle.stringValue("CFBundleVersion").value_or("development");
  if (const auto feed = bundle.stringValue(feedURLKey)) {
    configuration.feedURL = SoftwareUpdateFeedURL::parse(*feed);
  }
  configuration.publicKey = bundle.stringValue(publicKeyKey);
  configuration.permitsDevelopmentStaging = permitsStaging(bundle);
  return configuration;
}

bool SoftwareUpdateBundleConfiguration::isConfigured() const {
  if (distributionMode == DistributionMode::appStore) {
    return false;
  }
  // The parser keeps the scheme as written, so it is lowercased here to accept "HTTPS" too.
  if (!feedURL || lowercased(feedURL->scheme) != "https" || !feedURL->host) {
    return false;
  }
  const std::string& host = *feedURL->host;
  // The top-level name "invalid" is reserved and never resolves, so such a feed counts as a
  // placeholder.
  if (host == "invalid" || host.ends_with(".invalid")) {
    return false;
  }
  if (!publicKey || isBlank(*publicKey) || *publicKey == unprovisionedPublicKey) {
    return false;
  }
  // The staging flag has no effect on a direct build; it matters only for the remaining mode.
  return distributionMode == DistributionMode::direct || permitsDevelopmentStaging;
}

}  // namespace quorrel
