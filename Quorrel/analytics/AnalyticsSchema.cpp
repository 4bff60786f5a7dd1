/*
 * Holds the tables of what an analytics signal may carry and checks single JSON values, keys and
 * texts against them. A value enters through isValid, which looks at its JSON type and hands texts
 * to isValidText and numbers to isValidIntegral; both answer false for a kind they do not handle,
 * so a new kind is refused until a case is written for it. The eventType kind leads back to the
 * table of definitions. The bans on keys and texts work apart from these rules, and combining all
 * the results for a whole signal is left to the caller.
 */
#include "Quorrel/analytics/AnalyticsSchema.h"

#include <array>
#include <cmath>
#include <limits>

#include "Quorrel/analytics/AnalyticsEvent.h"
#include "Quorrel/analytics/AnalyticsReleaseChannel.h"
#include "platform/random/Uuid.h"
#include "platform/text/UnicodeCharacters.h"
#include "platform/text/UnicodeText.h"

namespace quorrel::AnalyticsSchema {
namespace {

using Kind = Domain::Kind;
using Event = AnalyticsEvent;

// Fragments must be lower-case ASCII letters only, because prohibitedKeyFragment drops everything
// else from a key before it searches. They match inside longer words too: a key containing
// "security" is refused for "uri". When several match, the earliest in this list is reported, not
// the leftmost in the key.
constexpr std::array<std::string_view, 18> kProhibitedFieldFragments{
    "path",       "filename",  "directoryname", "volumename", "volumeid", "username",
    "userid",     "argument",  "localizeddescription", "errordescription", "errormessage", "freespace",
    "exactbytes", "filesize",  "diskcontents",  "extension",  "uri",      "url",
};

// The longest text a signal may hold, in user-perceived characters.
constexpr std::size_t kMaximumTextCharacters = 128;
constexpr std::size_t kMaximumVersionCharacters = 32;
// A quarter of an hour. 1700000100 is 1888889 times 900 and passes; 1700000000 leaves 800 and
// fails.
constexpr std::int64_t kTimestampBucketSeconds = 900;

PropertyRule rule(std::string name, Domain domain, Sensitivity sensitivity) {
  return PropertyRule{std::move(name), std::move(domain), sensitivity};
}

// The allowed texts come from the raw values of E, so an added enumerator is accepted without a
// change here. The label only names the set; no check here reads it.
template <RawValueEnum E>
PropertyRule enumRule(std::string name, std::string label, Sensitivity sensitivity) {
  return rule(std::move(name), Domain::enumeration<E>(std::move(label)), sensitivity);
}

PropertyRule countRule(std::string name) {
  return rule(std::move(name), Domain::of(Kind::nonnegativeInteger), Sensitivity::aggregateCount);
}

// Stands in where the members of a type do not depend on each other. Every definition below names
// a function, so crossValidate is never null in the table.
bool alwaysConsistent(const nlohmann::json&) { return true; }

// The value of an integral JSON number as a 64-bit integer (5 and 5.0 alike); nothing for
// anything else, booleans included.
std::optional<std::int64_t> integralValue(const nlohmann::json& value) {
  // is_number_integer is also true for unsigned numbers, and the JSON parser stores non-negative
  // integers as unsigned, so the second test leaves those to the branch below.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    // A value of 2^63 or more would turn negative in the cast and mislead the sign checks, so it
    // counts as no integer.
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(unsignedValue);
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The upper bound is strict because 2^63 itself does not fit, while -2^63 is exactly the
    // smallest value; converting a double outside that range is undefined behaviour. NaN fails the
    // first comparison, and infinity passes it but is stopped by the range. 5.5 truncates to 5 and
    // is refused.
    if (std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

// Reads one or more Unicode decimal digits at `at`, at most `maximum` of them; false when none.
bool takeDigits(const std::u32string& text, std::size_t& at, std::size_t maximum) {
  // Digits beyond `maximum` are left unread: with a limit of 3, "1234" returns true with `at` on
  // the "4", and the caller refuses the text because its end was not reached.
  std::size_t count = 0;
  while (at < text.size() && count < maximum && isDecimalDigit(text[at])) {
    ++at;
    ++count;
  }
  return count > 0;
}

// Reads up to `maximumGroups` groups of "." and digits at `at`.
bool takeDottedGroups(const std::u32string& text, std::size_t& at, int maximumGroups, std::size_t digitsPerGroup) {
  // Having no group is fine, but a "." without a digit after it is not. After the leading 1 of
  // "1.2.3.4.5", three groups are taken and `at` stops on the "." before 5.
  for (int group = 0; group < maximumGroups && at < text.size() && text[at] == U'.'; ++group) {
    ++at;
    if (!takeDigits(text, at, digitsPerGroup)) {
      return false;
    }
  }
  return true;
}

bool isASCIIVersionSuffixCharacter(char32_t character) {
  return (character >= U'A' && character <= U'Z') || (character >= U'a' && character <= U'z') ||
         (character >= U'0' && character <= U'9') || character == U'.' || character == U'-';
}

// The whole of `text` matches ^\d+(\.\d+){0,3}([+-][A-Za-z0-9.-]+)?$. The suffix never starts
// with ".", so reading greedily decides it without backtracking.
bool matchesVersionPattern(std::string_view text) {
  const auto scalars = unicodeScalars(text);
  if (!scalars) {
    return false;
  }
  std::size_t at = 0;
  // The largest size_t means no limit on the digits of a group; isValidText bounds the whole
  // length before it calls this.
  if (!takeDigits(*scalars, at, std::numeric_limits<std::size_t>::max()) ||
      !takeDottedGroups(*scalars, at, 3, std::numeric_limits<std::size_t>::max())) {
    return false;
  }
  // "1.2.3-beta.4" reads 1, then .2 and .3, then the suffix "beta.4", and reaches the end. "1.2-"
  // has an empty suffix and fails. A second "+", as in "1.0+a+b", is no suffix character and stops
  // the reading early.
  if (at < scalars->size() && ((*scalars)[at] == U'+' || (*scalars)[at] == U'-')) {
    ++at;
    const std::size_t suffixStart = at;
    while (at < scalars->size() && isASCIIVersionSuffixCharacter((*scalars)[at])) {
      ++at;
    }
    if (at == suffixStart) {
      return false;
    }
  }
  return at == scalars->size();
}

// The whole of `text` matches ^Linux \d{1,3}(\.\d{1,3}){0,2}$.
bool matchesSystemVersionPattern(std::string_view text) {
  constexpr std::string_view kPrefix = "Linux ";
  if (!text.starts_with(kPrefix)) {
    return false;
  }
  // "Linux 6.8.12" leaves "6.8.12", one number and two groups. "Linux 6.8.0-45" stops at the "-"
  // and fails the comparison with the size, so a longer release text has to be cut down before it
  // is used.
  const auto scalars = unicodeScalars(text.substr(kPrefix.size()));
  if (!scalars) {
    return false;
  }
  std::size_t at = 0;
  return takeDigits(*scalars, at, 3) && takeDottedGroups(*scalars, at, 2, 3) && at == scalars->size();
}

bool isCanonicalUuidText(std::string_view text) {
  const auto uuid = Uuid::fromText(text);
  // The parsed value is compared with both spellings, so a text in mixed case equals neither and
  // is refused.
  return uuid && (text == uuid->text() || text == lowercaseUuidText(*uuid));
}

bool isLowerHexSha256(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool isValidText(std::string_view text, const Domain& domain) {
  switch (domain.kind) {
    case Kind::enumValues:
      return std::find(domain.allowedValues.begin(), domain.allowedValues.end(), text) != domain.allowedValues.end();
    case Kind::uuid: return isCanonicalUuidText(text);
    case Kind::sha256: return isLowerHexSha256(text);
    case Kind::version:
      // A bound of 33 is enough to tell a text of 32 characters from a longer one. The length is
      // tested before the pattern, which sets no limit of its own.
      return !text.empty() && characterCount(text, kMaximumVersionCharacters + 1) <= kMaximumVersionCharacters &&
             (text == "development" || matchesVersionPattern(text));
    case Kind::systemVersion: return matchesSystemVersionPattern(text);
    case Kind::build: return text == "development" || consistsOfNumbers(text);
    case Kind::eventType: return definition(text) != nullptr;
    default: return false;
  }
}

bool isValidIntegral(std::int64_t value, const Domain& domain) {
  switch (domain.kind) {
    case Kind::exactInteger: return value == domain.exactValue;
    case Kind::positiveInteger: return value > 0;
    case Kind::nonnegativeInteger: return value >= 0;
    // The remainder is 0 for zero and for negative multiples too, so this checks the alignment
    // only, not whether the time is plausible.
    case Kind::timestampBucket: return value % kTimestampBucketSeconds == 0;
    default: return false;
  }
}

// The same fact appears under several keys, such as "appVersion" and "Quorrel.Context.appVersion".
// Each key has its own rule and nothing here compares their values, so keeping them equal is up to
// the code that fills the payload.
std::vector<PropertyRule> makeContextRules() {
  using enum Sensitivity;
  const Domain version = Domain::of(Kind::version);
  const Domain build = Domain::of(Kind::build);
  const Domain system = Domain::of(Kind::systemVersion);
  const Domain operatingSystem = Domain::oneOf("operatingSystem", {"Linux"});
  return {
      rule("TelemetryDeck.AppInfo.version", version, productMetadata),
      rule("TelemetryDeck.AppInfo.buildNumber", build, productMetadata),
      rule("TelemetryDeck.Device.operatingSystem", operatingSystem, coarseCategory),
      rule("TelemetryDeck.Device.platform", Domain::oneOf("platform", {"Linux"}), coarseCategory),
      rule("TelemetryDeck.Device.systemMajorVersion", system, coarseCategory),
      rule("TelemetryDeck.Device.systemMajorMinorVersion", system, coarseCategory),
      rule("TelemetryDeck.Device.systemVersion", system, coarseCategory),
      rule("appVersion", version, productMetadata),
      rule("buildNumber", build, productMetadata),
      rule("majorSystemVersion", system, coarseCategory),
      rule("majorMinorSystemVersion", system, coarseCategory),
      rule("systemVersion", system, coarseCategory),
      rule("Quorrel.Context.schemaVersion", Domain::exactly(kSchemaVersion), productMetadata),
      rule("Quorrel.Context.eventID", Domain::of(Kind::uuid), pseudonymousIdentifier),
      rule("Quorrel.Context.timestampBucket", Domain::of(Kind::timestampBucket), coarseBucket),
      rule("Quorrel.Context.appVersion", version, productMetadata),
      rule("Quorrel.Context.appBuild", build, productMetadata),
      enumRule<AnalyticsReleaseChannel>("Quorrel.Context.releaseChannel", "AnalyticsReleaseChannel", coarseCategory),
      rule("Quorrel.Context.macOSMajorVersion", Domain::of(Kind::positiveInteger), coarseCategory),
      rule("Quorrel.Context.architecture",
           Domain::oneOf("architecture", {"arm64", "arm64e", "x86_64", "i386", "unknown"}), coarseCategory),
  };
}

// An empty list means that the type adds no members of its own; the context members are kept
// apart, in contextRules. Types must be unique, since definition() stops at the first match.
std::vector<EventDefinition> makeEventDefinitions() {
  using enum Sensitivity;
  return {
      {"Quorrel.App.launched", {}, alwaysConsistent},
      {"Quorrel.Scan.started",
       {
           enumRule<Event::ScanSource>("Quorrel.Scan.source", "ScanSource", coarseCategory),
           enumRule<Event::ScanTarget>("Quorrel.Scan.targetCategory", "ScanTarget", coarseCategory),
           enumRule<Event::ScanTier>("Quorrel.Scan.tier", "ScanTier", coarseCategory),
           enumRule<Event::FileSystemFamily>("Quorrel.Scan.fileSystemFamily", "FileSystemFamily", coarseCategory),
       },
       alwaysConsistent},
      {"Quorrel.Scan.finished",
       {
           enumRule<Event::ScanOutcome>("Quorrel.Scan.outcome", "ScanOutcome", coarseCategory),
           enumRule<Event::DurationBucket>("Quorrel.Scan.durationBucket", "DurationBucket", coarseBucket),
           enumRule<Event::CountBucket>("Quorrel.Scan.fileCountBucket", "CountBucket", coarseBucket),
           enumRule<Event::SizeBucket>("Quorrel.Scan.contentSizeBucket", "SizeBucket", coarseBucket),
           enumRule<Event::CountBucket>("Quorrel.Scan.unreadableCountBucket", "CountBucket", coarseBucket),
           enumRule<Event::CountBucket>("Quorrel.Scan.excludedCountBucket", "CountBucket", coarseBucket),
       },
       alwaysConsistent},
      {"Quorrel.Visualization.summary",
       {
           enumRule<Event::Visualization>("Quorrel.Visualization.name", "Visualization", coarseCategory),
           countRule("Quorrel.Visualization.openedCount"),
           countRule("Quorrel.Visualization.zoomCount"),
           countRule("Quorrel.Visualization.backCount"),
       },
       alwaysConsistent},
      {"Quorrel.Panel.summary",
       {
           enumRule<Event::Panel>("Quorrel.Panel.name", "Panel", coarseCategory),
           countRule("Quorrel.Panel.openedCount"),
           countRule("Quorrel.Panel.itemSelectionCount"),
       },
       alwaysConsistent},
      {"Quorrel.Action.outcome",
       {
           enumRule<Event::ActionCategory>("Quorrel.Action.category", "ActionCategory", coarseCategory),
           enumRule<Event::Outcome>("Quorrel.Action.outcome", "Outcome", coarseCategory),
           enumRule<Event::StableErrorCategory>("Quorrel.Action.errorCategory", "StableErrorCategory", coarseCategory),
       },
       isConsistentActionOutcome},
      {"Quorrel.Watch.summary",
       {
           enumRule<Event::UtilizationBucket>("Quorrel.Watch.utilizationBucket", "UtilizationBucket", coarseBucket),
           countRule("Quorrel.Watch.batchCount"),
           countRule("Quorrel.Watch.eventCount"),
           countRule("Quorrel.Watch.changeCount"),
       },
       alwaysConsistent},
      {"Quorrel.CLI.used", {}, alwaysConsistent},
      {"Quorrel.CLI.commandOutcome",
       {
           enumRule<Event::CLICommand>("Quorrel.CLI.command", "CLICommand", coarseCategory),
           enumRule<Event::CLIOutcome>("Quorrel.CLI.outcome", "CLIOutcome", coarseCategory),
           enumRule<Event::DurationBucket>("Quorrel.CLI.durationBucket", "DurationBucket", coarseBucket),
           countRule("Quorrel.CLI.count"),
       },
       alwaysConsistent},
      {"Quorrel.Settings.changed",
       {
           // Only switching analytics off is ever sent.
           rule("Quorrel.Settings.name", Domain::oneOf("optOutSetting", {"analyticsEnabled"}), coarseCategory),
           rule("Quorrel.Settings.valueCategory", Domain::oneOf("optOutValue", {"disabled"}), coarseCategory),
       },
       alwaysConsistent},
      {"Quorrel.Render.summary",
       {
           enumRule<Event::Visualization>("Quorrel.Render.visualization", "Visualization", coarseCategory),
           countRule("Quorrel.Render.renderCount"),
           enumRule<Event::RenderDurationBucket>("Quorrel.Render.medianDurationBucket", "RenderDurationBucket",
                                                 coarseBucket),
           enumRule<Event::RenderDurationBucket>("Quorrel.Render.slowDurationBucket", "RenderDurationBucket",
                                                 coarseBucket),
           countRule("Quorrel.Render.slowRenderCount"),
       },
       alwaysConsistent},
      {"Quorrel.Duplicates.analysis",
       {
           enumRule<Event::DuplicateAnalysisState>("Quorrel.Duplicates.state", "DuplicateAnalysisState",
                                                   coarseCategory),
           enumRule<Event::DurationBucket>("Quorrel.Duplicates.durationBucket", "DurationBucket", coarseBucket),
           enumRule<Event::CountBucket>("Quorrel.Duplicates.candidateCountBucket", "CountBucket", coarseBucket),
           enumRule<Event::CountBucket>("Quorrel.Duplicates.groupCountBucket", "CountBucket", coarseBucket),
           enumRule<Event::SizeBucket>("Quorrel.Duplicates.reclaimBucket", "SizeBucket", coarseBucket),
       },
       alwaysConsistent},
  };
}

}  // namespace

// "payload" is only required to be an object here; what it holds is governed by contextRules and
// by the definition that "type" selects. "isTestMode" takes a JSON boolean, so the text "true" is
// refused.
const std::vector<PropertyRule>& signalRules() {
  static const std::vector<PropertyRule> rules{
      rule("appID", Domain::of(Kind::uuid), Sensitivity::productMetadata),
      rule("clientUser", Domain::of(Kind::sha256), Sensitivity::pseudonymousIdentifier),
      rule("type", Domain::of(Kind::eventType), Sensitivity::coarseCategory),
      rule("isTestMode", Domain::of(Kind::boolean), Sensitivity::productMetadata),
      rule("payload", Domain::of(Kind::object), Sensitivity::structural),
  };
  return rules;
}

const std::vector<PropertyRule>& contextRules() {
  // A function-local static is built at the first call, once even when threads race for it, so the
  // table does not depend on the order in which source files initialise their globals.
  static const std::vector<PropertyRule> rules = makeContextRules();
  return rules;
}

const std::vector<EventDefinition>& eventDefinitions() {
  static const std::vector<EventDefinition> definitions = makeEventDefinitions();
  return definitions;
}

std::span<const std::string_view> prohibitedFieldFragments() { return kProhibitedFieldFragments; }

// The result points into the static table, which is never changed after it is built, so callers
// may keep the pointer but do not own it.
const EventDefinition* definition(std::string_view type) {
  for (const EventDefinition& candidate : eventDefinitions()) {
    if (candidate.type == type) {
      return &candidate;
    }
  }
  return nullptr;
}

bool isValid(const nlohmann::json* value, const Domain& domain) {
  if (value == nullptr) {
    return false;
  }
  // Kinds not named in this switch are taken as texts. A JSON null is no boolean, object, number
  // or text, so it fails under every kind, like an absent value.
  switch (domain.kind) {
    case Kind::boolean: return value->is_boolean();
    case Kind::object: return value->is_object();
    case Kind::exactInteger:
    case Kind::positiveInteger:
    case Kind::nonnegativeInteger:
    case Kind::timestampBucket: {
      const auto integral = integralValue(*value);
      return integral && isValidIntegral(*integral, domain);
    }
    default: return value->is_string() && isValidText(value->get_ref<const std::string&>(), domain);
  }
}

bool isConsistentActionOutcome(const nlohmann::json& payload) {
  const auto outcome = payload.find("Quorrel.Action.outcome");
  const auto error = payload.find("Quorrel.Action.errorCategory");
  // Both members must be present and be texts before get_ref, which throws on another type. find
  // also returns end() when the payload is not an object, so that case ends here too.
  if (outcome == payload.end() || error == payload.end() || !outcome->is_string() || !error->is_string()) {
    return false;
  }
  // Exactly one of the two comparisons may hold. "failed" with "none" makes both true, and another
  // outcome with a category other than "none" makes both false; either way the payload is refused.
  return (outcome->get_ref<const std::string&>() == "failed") != (error->get_ref<const std::string&>() == "none");
}

std::optional<std::string_view> prohibitedKeyFragment(std::string_view key) {
  // Lower-cased letters only; a letter outside ASCII stays as a mark, so that it still parts the
  // letters around it (no fragment contains one).
  const LowercasedText lower(key);
  std::string normalised;
  normalised.reserve(lower.view().size());
  const bool plainASCII =
      std::ranges::all_of(lower.view(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
  if (plainASCII) {
    for (const char byte : lower.view()) {
      // Digits, dots and underscores vanish, which joins the words around them: "Log.File_Name2"
      // becomes "logfilename" and is refused for "filename".
      if (byte >= 'a' && byte <= 'z') {
        normalised += byte;
      }
    }
  } else if (const auto scalars = unicodeScalars(lower.view())) {
    for (const char32_t character : *scalars) {
      if (character >= U'a' && character <= U'z') {
        normalised += static_cast<char>(character);
      } else if (character >= 0x80 && isLetter(character)) {
        // "fileéname" becomes "file*name" and does not match, whereas a character that is no
        // letter, such as a long dash, is dropped and lets its neighbours join.
        normalised += '*';
      }
    }
  }
  for (const std::string_view fragment : kProhibitedFieldFragments) {
    if (normalised.find(fragment) != std::string::npos) {
      return fragment;
    }
  }
  return std::nullopt;
}

std::string lowercaseUuidText(const Uuid& uuid) {
  std::string text = uuid.text();
  std::ranges::transform(text, text.begin(), [](char digit) {
    return digit >= 'A' && digit <= 'F' ? static_cast<char>(digit - 'A' + 'a') : digit;
  });
  return text;
}

std::optional<std::string_view> prohibitedTextViolation(std::string_view text) {
  static constexpr std::string_view kLocation = "filesystem location or URI";
  if (text.starts_with('/')) {
    return kLocation;
  }
  const LowercasedText lowerText(text);
  const std::string_view lower = lowerText.view();
  // The schemes count only at the start of the text, the users folder anywhere and with either
  // slash. Searching the lower-cased text makes "/Users/" match as well.
  if (lower.starts_with("file:") || lower.starts_with("http:") || lower.starts_with("https:") ||
      lower.find("/users/") != std::string_view::npos || lower.find("\\users\\") != std::string_view::npos) {
    return kLocation;
  }
  // A text never has more characters than bytes, so up to 128 bytes no counting is needed. 100
  // letters of two bytes each are 200 bytes but only 100 characters, and pass.
  if (text.size() > kMaximumTextCharacters &&
      characterCount(text, kMaximumTextCharacters + 1) > kMaximumTextCharacters) {
    return "unbounded string";
  }
  return std::nullopt;
}

}  // namespace quorrel::AnalyticsSchema
