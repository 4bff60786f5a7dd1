/*
 * Tests the path from an analytics event to the JSON bytes that represent it, and the checks those
 * bytes must pass. Encoding combines an event with a context, an event ID and a time, and gives
 * either canonical JSON or an error. Two validators are then tried on finished bytes: one looks at
 * content, the other also demands the exact canonical form. The tests mostly start from a valid
 * signal or context and spoil one thing, so that each refusal can be tied to its cause.
 */
#include "Quorrel/analytics/AnalyticsEncoder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsSchema.h"
#include "Quorrel/analytics/CanonicalJson.h"
#include "tests/Quorrel/analytics/AnalyticsTestSignals.h"

namespace quorrel {
namespace {

using Event = AnalyticsEvent;
using Error = AnalyticsEncodingError;
using testing::encodedSignal;
using testing::timestampAtSeconds;
using testing::validAnalyticsContext;

// Written in upper case so that the lower-casing of the event ID in the payload becomes visible.
const Uuid kEventID = *Uuid::fromText("A1B2C3D4-0000-4000-8000-00000000ABCD");

// `at` throws when the payload is missing, so a malformed signal fails the test instead of
// comparing as null.
nlohmann::json payloadOf(const EncodedAnalyticsEvent& encoded) {
  return nlohmann::json::parse(encoded.canonicalJSON).at("payload");
}

// Returns the expected value unopened, which lets a test look at the error of a refused event or
// context.
std::expected<EncodedAnalyticsEvent, Error> encodeWith(const Event& event, const AnalyticsContext& context) {
  return AnalyticsEncoder::encode(event, context, kEventID, timestampAtSeconds(0));
}

// One event of every case, with values the schema accepts.
std::vector<Event> oneEventOfEachCase() {
  // Some values depend on each other: the failed action carries a real error category and the
  // analytics setting is reported as disabled, because the pairings of failed with none and of
  // that setting with enabled are refused further down.
  return {
      Event{Event::ScanStarted{Event::ScanSource::commandLine, Event::ScanTarget::selectedFolder,
                               Event::ScanTier::snapshot, Event::FileSystemFamily::network}},
      Event{Event::ScanFinished{Event::ScanOutcome::completed, Event::DurationBucket::underOneMinute,
                                Event::CountBucket::thousands, Event::SizeBucket::underOneGigabyte,
                                Event::CountBucket::zero, Event::CountBucket::oneToTen}},
      Event{Event::VisualizationSummary{Event::Visualization::sunburst, 3, 2, 1}},
      Event{Event::PanelSummary{Event::Panel::changeLog, 1, 7}},
      Event{Event::ActionOutcome{Event::ActionCategory::moveToTrash, Event::Outcome::failed,
                                 Event::StableErrorCategory::permissionDenied}},
      Event{Event::WatchSummary{Event::UtilizationBucket::underFivePercent, 4, 90, 12}},
      Event{Event::CLICommandOutcome{Event::CLICommand::scanStart, Event::CLIOutcome::usageError,
                                     Event::DurationBucket::underOneSecond, 2}},
      Event{Event::SettingChanged{Event::SafeSetting::analyticsEnabled, Event::SettingValueCategory::disabled}},
      Event{Event::RenderSummary{Event::Visualization::treemap, 60, Event::RenderDurationBucket::underEightMilliseconds,
                                 Event::RenderDurationBucket::underOneHundredMilliseconds, 1}},
      Event{Event::DuplicateAnalysis{Event::DuplicateAnalysisState::completed, Event::DurationBucket::underTenSeconds,
                                     Event::CountBucket::hundreds, Event::CountBucket::oneToTen,
                                     Event::SizeBucket::underTenGigabytes}},
      Event{Event::AppLaunched{}},
      Event{Event::CLIUsed{}},
  };
}

TEST(AnalyticsEncoderTest, EveryCaseEncodesToACanonicalSignalOfItsTypeWithNoProhibitedKey) {
  for (const Event& event : oneEventOfEachCase()) {
    const EncodedAnalyticsEvent encoded = encodedSignal(event, kEventID);
    const nlohmann::json signal = nlohmann::json::parse(encoded.canonicalJSON);
    EXPECT_EQ(signal.at("type"), AnalyticsEncoder::typeName(event));
    // Looking the definition up by the encoder's own type name ties encoder and schema together: a
    // case added to one without the other fails here.
    const auto* definition = AnalyticsSchema::definition(AnalyticsEncoder::typeName(event));
    ASSERT_NE(definition, nullptr) << AnalyticsEncoder::typeName(event);
    // 20 context members are common to all types, and the rest must match the type's definition
    // exactly. An event type with two properties of its own therefore has 22.
    EXPECT_EQ(signal.at("payload").size(), 20 + definition->properties.size());
    for (const auto& [key, value] : signal.at("payload").items()) {
      EXPECT_EQ(AnalyticsSchema::prohibitedKeyFragment(key), std::nullopt) << key;
    }
    EXPECT_TRUE(AnalyticsEncoder::validateCanonicalSignal(encoded.canonicalJSON));
  }
}

TEST(AnalyticsEncoderTest, ContextMembersCarryTheLinuxSystemAndTheLowerCaseEventID) {
  const EncodedAnalyticsEvent launched = encodedSignal(Event{Event::AppLaunched{}}, kEventID);
  const EncodedAnalyticsEvent used = encodedSignal(Event{Event::CLIUsed{}}, kEventID);
  // An event without members of its own leaves the context alone in the payload, so it can be
  // checked in isolation.
  const nlohmann::json payload = payloadOf(launched);
  EXPECT_EQ(payload, payloadOf(used)) << "the two member-less types differ only in their type";
  EXPECT_EQ(payload.size(), 20u);
  EXPECT_EQ(payload.at("TelemetryDeck.Device.operatingSystem"), "Linux");
  EXPECT_EQ(payload.at("TelemetryDeck.Device.platform"), "Linux");
  EXPECT_EQ(payload.at("TelemetryDeck.Device.systemMajorVersion"), "Linux 6");
  EXPECT_EQ(payload.at("majorMinorSystemVersion"), "Linux 6.1");
  EXPECT_EQ(payload.at("systemVersion"), "Linux 6.1.0");
  // The key says macOS, but the value is the major number of the Linux kernel version, here 6 from
  // 6.1.0.
  EXPECT_EQ(payload.at("Quorrel.Context.macOSMajorVersion"), 6);
  EXPECT_EQ(payload.at("Quorrel.Context.schemaVersion"), 1);
  EXPECT_EQ(payload.at("Quorrel.Context.releaseChannel"), "direct");
  EXPECT_EQ(payload.at("Quorrel.Context.eventID"), "a1b2c3d4-0000-4000-8000-00000000abcd");
  // Members are in sorted order, so `appID` opens the text and `clientUser` follows, with no
  // spaces between them.
  EXPECT_TRUE(launched.canonicalJSON.starts_with(R"({"appID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","clientUser":")"));
}

TEST(AnalyticsEncoderTest, TimestampBucketTruncatesTowardZeroAndCreationTimeStaysExact) {
  // Buckets are 900 seconds wide. 1'765'800'000 is a multiple of 900, so the extra 123.4 seconds
  // vanish. For -1000, truncation gives -900 where rounding down would give -1800, and -899.9
  // lands on 0 together with 899.9.
  const std::pair<double, std::int64_t> cases[] = {
      {1'765'800'000 + 123.4, 1'765'800'000}, {899.9, 0}, {0, 0}, {-1000, -900}, {-899.9, 0},
  };
  for (const auto& [seconds, bucket] : cases) {
    const EncodedAnalyticsEvent encoded = encodedSignal(Event{Event::CLIUsed{}}, kEventID, seconds);
    EXPECT_EQ(payloadOf(encoded).at("Quorrel.Context.timestampBucket"), bucket) << seconds;
    // The coarse time goes into the payload, while the returned object keeps the exact one for its
    // holder.
    EXPECT_EQ(encoded.createdAt, timestampAtSeconds(seconds));
  }
}

TEST(AnalyticsEncoderTest, EventsAndContextsTheSchemaRefusesEncodeToNothingButTheError) {
  const Event launched{Event::AppLaunched{}};
  AnalyticsContext badAppID = validAnalyticsContext();
  badAppID.appID = "not-a-uuid";
  AnalyticsContext upperIdentity = validAnalyticsContext();
  // Digits stay as they are and letters become capitals, so the value is still the same hash but
  // no longer in the accepted lower-case form. The cast to unsigned char is needed because
  // `std::toupper` is undefined for negative values.
  for (char& digit : upperIdentity.installationIDHash) {
    digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
  }
  AnalyticsContext longVersion = validAnalyticsContext();
  longVersion.appVersion = std::string(33, '1');
  AnalyticsContext pathVersion = validAnalyticsContext();
  // This text is short enough to pass as a version by length, so it is refused for looking like a
  // path and gets its own error.
  pathVersion.appVersion = "/home/ada/1.0";
  AnalyticsContext kernelZero = validAnalyticsContext();
  kernelZero.systemMajorVersion = 0;

  // A bad app ID or installation hash is reported as unexpected fields, while bad versions and bad
  // event values count as an invalid payload. Among the events, a count of -1, a refresh rate
  // described as fast, analytics reported as enabled and a failure without a category are each
  // refused.
  const struct {
    Event event;
    AnalyticsContext context;
    Error error;
  } cases[] = {
      {launched, badAppID, Error::unexpectedFields()},
      {launched, upperIdentity, Error::unexpectedFields()},
      {launched, longVersion, Error::invalidPayload()},
      {launched, pathVersion, Error::prohibitedValue("filesystem location or URI")},
      {launched, kernelZero, Error::invalidPayload()},
      {Event{Event::VisualizationSummary{Event::Visualization::treemap, -1, 0, 0}}, validAnalyticsContext(),
       Error::invalidPayload()},
      {Event{Event::SettingChanged{Event::SafeSetting::refreshRate, Event::SettingValueCategory::fast}},
       validAnalyticsContext(), Error::invalidPayload()},
      {Event{Event::SettingChanged{Event::SafeSetting::analyticsEnabled, Event::SettingValueCategory::enabled}},
       validAnalyticsContext(), Error::invalidPayload()},
      {Event{Event::ActionOutcome{Event::ActionCategory::compress, Event::Outcome::failed,
                                  Event::StableErrorCategory::none}},
       validAnalyticsContext(), Error::invalidPayload()},
  };
  for (const auto& testCase : cases) {
    const auto encoded = encodeWith(testCase.event, testCase.context);
    // Must stop the test on failure, since reading `error()` from a result that holds a value is
    // undefined.
    ASSERT_FALSE(encoded) << AnalyticsEncoder::typeName(testCase.event);
    EXPECT_EQ(encoded.error(), testCase.error) << encoded.error().message();
  }
}

TEST(AnalyticsEncoderTest, SignalCheckNamesTheFirstRuleBroken) {
  const std::string valid = encodedSignal(Event{Event::CLIUsed{}}, kEventID).canonicalJSON;
  nlohmann::json signal = nlohmann::json::parse(valid);
  // Works on a copy, so changes do not pile up from row to row, and writes it back in canonical
  // form, so the spoiled member is the sole departure from the valid signal.
  const auto variant = [&](auto change) {
    nlohmann::json copy = signal;
    change(copy);
    return canonicalJsonText(copy);
  };

  // Several rows break two rules at once and fix which is reported. The nested `userName` is also
  // an extra payload member and the `file_size` row also has an extra envelope member, yet both
  // give the prohibited field. Key fragments are compared without case or underscores, so
  // "file_size" is reported as "filesize". Likewise the 200-character type is refused for its
  // length before being refused as unknown.
  const struct {
    std::string name;
    std::string bytes;
    Error error;
  } cases[] = {
      {"an array", "[]", Error::unexpectedFields()},
      {"a sixth envelope member", variant([](auto& s) { s["extra"] = 1; }), Error::unexpectedFields()},
      {"a missing envelope member", variant([](auto& s) { s.erase("isTestMode"); }), Error::unexpectedFields()},
      {"a type no definition names", variant([](auto& s) { s["type"] = "Quorrel.cli.used"; }),
       Error::unexpectedFields()},
      {"a payload that is not an object", variant([](auto& s) { s["payload"] = nlohmann::json::array(); }),
       Error::unexpectedFields()},
      {"a test flag that is not a boolean", variant([](auto& s) { s["isTestMode"] = 0; }), Error::unexpectedFields()},
      {"an extra payload member", variant([](auto& s) { s["payload"]["Quorrel.CLI.count"] = 1; }),
       Error::invalidPayload()},
      {"a nested private key", variant([](auto& s) { s["payload"]["nested"] = {{"userName", 1}}; }),
       Error::prohibitedField("username")},
      {"a private key in an array", variant([](auto& s) { s["extra"] = {1, {{"file_size", 2}}}; }),
       Error::prohibitedField("filesize")},
      {"a 200-character type", variant([](auto& s) { s["type"] = std::string(200, 'Q'); }),
       Error::prohibitedValue("unbounded string")},
  };
  // The unchanged signal has to pass first; otherwise the refusals below would prove nothing about
  // the changes.
  EXPECT_TRUE(AnalyticsEncoder::validateSignal(valid));
  for (const auto& testCase : cases) {
    const auto checked = AnalyticsEncoder::validateSignal(testCase.bytes);
    ASSERT_FALSE(checked) << testCase.name;
    EXPECT_EQ(checked.error(), testCase.error) << testCase.name << ": " << checked.error().message();
  }
  // "42" is well-formed JSON but has no array or object at the top, so it is treated as
  // unreadable, unlike "[]" above, which is read and then refused for its fields.
  for (const std::string_view unreadable : {"not json", "42", ""}) {
    const auto checked = AnalyticsEncoder::validateSignal(unreadable);
    ASSERT_FALSE(checked) << unreadable;
    // Compares the code alone, because the error also carries what the reader reported.
    EXPECT_EQ(checked.error().code, AnalyticsEncodingErrorCode::unreadableJson) << unreadable;
    EXPECT_TRUE(checked.error().readerError) << unreadable;
  }
}

TEST(AnalyticsEncoderTest, CanonicalCheckRefusesOtherBytesOfAValidSignalButReportsAnInvalidOneAsInvalid) {
  const std::string valid = encodedSignal(Event{Event::CLIUsed{}}, kEventID).canonicalJSON;
  EXPECT_TRUE(AnalyticsEncoder::validateCanonicalSignal(valid));

  std::string spaced = valid;
  // Adds a space behind each comma. The search resumes two places on, past the comma and the new
  // space.
  for (std::size_t at = spaced.find(','); at != std::string::npos; at = spaced.find(',', at + 2)) {
    spaced.insert(at + 1, " ");
  }
  const std::string swapped = [&] {
    // Move "type" in front of "appID": same members, another order.
    const std::size_t typeAt = valid.rfind(",\"type\":");
    // For {"a":1,"type":"b"} the comma before "type" is at index 6 and the size is 18. The first
    // piece takes 10 characters from index 7, stopping before the closing brace, and the second
    // takes 5 from index 1, giving {"type":"b","a":1}.
    return "{" + valid.substr(typeAt + 1, valid.size() - typeAt - 2) + "," + valid.substr(1, typeAt - 1) + "}";
  }();
  for (const std::string& bytes : {spaced, swapped, valid + "\n"}) {
    // The content check must accept all three, so that the refusal on the next line can come from
    // the byte form alone.
    EXPECT_TRUE(AnalyticsEncoder::validateSignal(bytes)) << bytes;
    EXPECT_EQ(AnalyticsEncoder::validateCanonicalSignal(bytes).error(), Error::nonCanonicalPayload()) << bytes;
  }

  // Replaces the opening brace with one followed by an extra member and spaces, which makes the
  // text both invalid and non-canonical. The content error has to win, so a caller is not told
  // that mere formatting is the problem.
  const std::string invalidAndSpaced = "{ \"extra\": 1, " + valid.substr(1);
  EXPECT_EQ(AnalyticsEncoder::validateCanonicalSignal(invalidAndSpaced).error(), Error::unexpectedFields());
}

}  // namespace
}  // namespace quorrel
