/*
 * Turns an event and its context into one canonical JSON signal, and checks signals against the
 * schema. encode() merges the context members with those of the event, wraps them in the envelope,
 * writes the text and then passes it through validateCanonicalSignal(), the check a caller can
 * also run on text it already has. Both public validators go through readValidSignal(), which
 * parses the bytes and leaves the rules to checkSignal(). Failures come back as
 * AnalyticsEncodingError values. The members written here and the rules in AnalyticsSchema must
 * change together, since a member missing on either side makes encoding fail.
 */
#include "Quorrel/analytics/AnalyticsEncoder.h"

#include <fmt/format.h>

#include <array>
#include <chrono>

#include "Quorrel/analytics/AnalyticsSchema.h"
#include "Quorrel/analytics/CanonicalJson.h"

namespace quorrel {

namespace AnalyticsEncoder {
namespace {

using Event = AnalyticsEvent;
using Properties = nlohmann::json;

// Signals carry the creation time only to this 15-minute step.
constexpr std::int64_t kTimestampBucketSeconds = 900;

// Indexed by the event's case, in the order of AnalyticsEvent::Payload.
constexpr std::array<std::string_view, std::variant_size_v<AnalyticsEvent::Payload>> kSignalTypes{
    "Quorrel.Scan.started",       "Quorrel.Scan.finished",  "Quorrel.Visualization.summary",
    "Quorrel.Panel.summary",      "Quorrel.Action.outcome", "Quorrel.Watch.summary",
    "Quorrel.CLI.commandOutcome", "Quorrel.Settings.changed", "Quorrel.Render.summary",
    "Quorrel.Duplicates.analysis", "Quorrel.App.launched",  "Quorrel.CLI.used",
};

// Enum values go out as their raw names, so changing a raw name changes the text that is sent.
template <RawValueEnum E>
std::string text(E value) {
  return std::string(rawValue(value));
}

// One overload for each payload type, chosen by std::visit in encode(); a new payload type does
// not compile until it has one. The names here must match the properties in the schema's
// definition of that event exactly.
Properties eventProperties(const Event::ScanStarted& event) {
  return {{"Quorrel.Scan.source", text(event.source)},
          {"Quorrel.Scan.targetCategory", text(event.target)},
          {"Quorrel.Scan.tier", text(event.tier)},
          {"Quorrel.Scan.fileSystemFamily", text(event.fileSystem)}};
}

Properties eventProperties(const Event::ScanFinished& event) {
  return {{"Quorrel.Scan.outcome", text(event.outcome)},
          {"Quorrel.Scan.durationBucket", text(event.duration)},
          {"Quorrel.Scan.fileCountBucket", text(event.fileCount)},
          {"Quorrel.Scan.contentSizeBucket", text(event.contentSize)},
          {"Quorrel.Scan.unreadableCountBucket", text(event.unreadableItems)},
          {"Quorrel.Scan.excludedCountBucket", text(event.excludedItems)}};
}

// The counts go out as plain numbers, unlike the bucketed values, which go out as text. No range
// is checked here; that is left to the schema's rules when encode() validates the result.
Properties eventProperties(const Event::VisualizationSummary& event) {
  return {{"Quorrel.Visualization.name", text(event.visualization)},
          {"Quorrel.Visualization.openedCount", event.openedCount},
          {"Quorrel.Visualization.zoomCount", event.zoomCount},
          {"Quorrel.Visualization.backCount", event.backCount}};
}

Properties eventProperties(const Event::PanelSummary& event) {
  return {{"Quorrel.Panel.name", text(event.panel)},
          {"Quorrel.Panel.openedCount", event.openedCount},
          {"Quorrel.Panel.itemSelectionCount", event.itemSelectionCount}};
}

Properties eventProperties(const Event::ActionOutcome& event) {
  return {{"Quorrel.Action.category", text(event.action)},
          {"Quorrel.Action.outcome", text(event.outcome)},
          {"Quorrel.Action.errorCategory", text(event.error)}};
}

Properties eventProperties(const Event::WatchSummary& event) {
  return {{"Quorrel.Watch.utilizationBucket", text(event.utilization)},
          {"Quorrel.Watch.batchCount", event.batchCount},
          {"Quorrel.Watch.eventCount", event.eventCount},
          {"Quorrel.Watch.changeCount", event.changeCount}};
}

Properties eventProperties(const Event::CLICommandOutcome& event) {
  return {{"Quorrel.CLI.command", text(event.command)},
          {"Quorrel.CLI.outcome", text(event.outcome)},
          {"Quorrel.CLI.durationBucket", text(event.duration)},
          {"Quorrel.CLI.count", event.count}};
}

Properties eventProperties(const Event::SettingChanged& event) {
  return {{"Quorrel.Settings.name", text(event.setting)}, {"Quorrel.Settings.valueCategory", text(event.value)}};
}

Properties eventProperties(const Event::RenderSummary& event) {
  return {{"Quorrel.Render.visualization", text(event.visualization)},
          {"Quorrel.Render.renderCount", event.renderCount},
          {"Quorrel.Render.medianDurationBucket", text(event.medianDuration)},
          {"Quorrel.Render.slowDurationBucket", text(event.slowDuration)},
          {"Quorrel.Render.slowRenderCount", event.slowRenderCount}};
}

Properties eventProperties(const Event::DuplicateAnalysis& event) {
  return {{"Quorrel.Duplicates.state", text(event.state)},
          {"Quorrel.Duplicates.durationBucket", text(event.duration)},
          {"Quorrel.Duplicates.candidateCountBucket", text(event.candidateObjects)},
          {"Quorrel.Duplicates.groupCountBucket", text(event.verifiedGroups)},
          {"Quorrel.Duplicates.reclaimBucket", text(event.reclaimEstimate)}};
}

// An explicit empty object is needed: an empty pair of braces would give a JSON null, and update()
// in encode() throws on anything but an object.
Properties eventProperties(const Event::AppLaunched&) { return Properties::object(); }
Properties eventProperties(const Event::CLIUsed&) { return Properties::object(); }

// The start of the 15-minute interval holding `createdAt`, in seconds since 1970, truncated
// toward zero (so a time before 1970 rounds up toward it).
std::int64_t timestampBucket(Timestamp createdAt) {
  // Both the cast and the division below drop the remainder toward zero: 1000 seconds gives 1000 /
  // 900 = 1 and so 900, while -1000 gives -900. Bucket 0 therefore spans both sides of 1970, from
  // -899 to 899.
  const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(createdAt.time_since_epoch()).count();
  return seconds / kTimestampBucketSeconds * kTimestampBucketSeconds;
}

// The version texts build on one another: kernel 6.1.0 gives "Linux 6", "Linux 6.1" and "Linux
// 6.1.0". The same values are repeated under several keys, and a change to one must reach its
// copies. These 20 members go into every payload, whatever the event.
Properties contextProperties(const AnalyticsContext& context, const Uuid& eventID, Timestamp createdAt) {
  const std::string major = fmt::format("Linux {}", context.systemMajorVersion);
  const std::string majorMinor = fmt::format("{}.{}", major, context.systemMinorVersion);
  const std::string full = fmt::format("{}.{}", majorMinor, context.systemPatchVersion);
  return {
      {"TelemetryDeck.AppInfo.version", context.appVersion},
      {"TelemetryDeck.AppInfo.buildNumber", context.appBuild},
      {"TelemetryDeck.Device.operatingSystem", "Linux"},
      {"TelemetryDeck.Device.platform", "Linux"},
      {"TelemetryDeck.Device.systemMajorVersion", major},
      {"TelemetryDeck.Device.systemMajorMinorVersion", majorMinor},
      {"TelemetryDeck.Device.systemVersion", full},
      {"appVersion", context.appVersion},
      {"buildNumber", context.appBuild},
      {"majorSystemVersion", major},
      {"majorMinorSystemVersion", majorMinor},
      {"systemVersion", full},
      {"Quorrel.Context.schemaVersion", AnalyticsSchema::kSchemaVersion},
      {"Quorrel.Context.eventID", AnalyticsSchema::lowercaseUuidText(eventID)},
      {"Quorrel.Context.timestampBucket", timestampBucket(createdAt)},
      {"Quorrel.Context.appVersion", context.appVersion},
      {"Quorrel.Context.appBuild", context.appBuild},
      {"Quorrel.Context.releaseChannel", text(context.releaseChannel)},
      // The wire key is the service's contract; on Linux it carries the kernel's major version.
      {"Quorrel.Context.macOSMajorVersion", context.systemMajorVersion},
      {"Quorrel.Context.architecture", context.architecture},
  };
}

bool hasExactlyKeys(const nlohmann::json& object, const std::vector<AnalyticsSchema::PropertyRule>& first,
                    const std::vector<AnalyticsSchema::PropertyRule>& second) {
  // Equal size plus the presence of every name proves that there is no extra member, provided no
  // name occurs twice across the two lists. A started scan has 20 context members and 4 of its
  // own, so its payload must hold exactly 24.
  if (object.size() != first.size() + second.size()) {
    return false;
  }
  for (const auto* rules : {&first, &second}) {
    for (const auto& rule : *rules) {
      if (!object.contains(rule.name)) {
        return false;
      }
    }
  }
  return true;
}

bool satisfiesRules(const nlohmann::json& object, const std::vector<AnalyticsSchema::PropertyRule>& rules) {
  for (const auto& rule : rules) {
    // A missing member reaches isValid() as a null pointer. In checkSignal() the exact key check
    // comes first, so there every member looked up is present.
    const auto member = object.find(rule.name);
    if (!AnalyticsSchema::isValid(member == object.end() ? nullptr : &*member, rule.domain)) {
      return false;
    }
  }
  return true;
}

std::expected<void, AnalyticsEncodingError> checkSignal(const nlohmann::json& signal) {
  if (!signal.is_object()) {
    return std::unexpected(AnalyticsEncodingError::unexpectedFields());
  }
  // Runs before the member checks, so a signal with both prohibited content and wrong members is
  // reported for the content.
  if (auto prohibited = rejectProhibitedContent(signal)) {
    return std::unexpected(std::move(*prohibited));
  }
  static const std::vector<AnalyticsSchema::PropertyRule> noRules;
  const auto& envelope = AnalyticsSchema::signalRules();
  if (!hasExactlyKeys(signal, envelope, noRules)) {
    return std::unexpected(AnalyticsEncodingError::unexpectedFields());
  }
  // at() throws on a missing key. The exact key check above rules that out as long as the envelope
  // rules name both "type" and "payload".
  const nlohmann::json& type = signal.at("type");
  const AnalyticsSchema::EventDefinition* definition =
      type.is_string() ? AnalyticsSchema::definition(type.get_ref<const std::string&>()) : nullptr;
  const nlohmann::json& payload = signal.at("payload");
  // Faults in the envelope, an unknown type among them, are reported as unexpected fields; faults
  // inside the payload are reported below as an invalid payload.
  if (definition == nullptr || !payload.is_object() || !satisfiesRules(signal, envelope)) {
    return std::unexpected(AnalyticsEncodingError::unexpectedFields());
  }
  const auto& context = AnalyticsSchema::contextRules();
  // The order matters: crossValidate() sees only a payload that has exactly the expected members,
  // each of which has passed its own rule.
  if (!hasExactlyKeys(payload, context, definition->properties) || !satisfiesRules(payload, context) ||
      !satisfiesRules(payload, definition->properties) || !definition->crossValidate(payload)) {
    return std::unexpected(AnalyticsEncodingError::invalidPayload());
  }
  return {};
}

// Reads and checks `bytes`, keeping the parsed signal for a caller that goes on with it.
std::expected<nlohmann::json, AnalyticsEncodingError> readValidSignal(std::string_view bytes) {
  auto parsed = readAnalyticsJson(bytes);
  if (!parsed) {
    return std::unexpected(AnalyticsEncodingError::unreadableJson(std::move(parsed.error())));
  }
  if (auto checked = checkSignal(*parsed); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return std::move(*parsed);
}

}  // namespace

// The name is found by the position of the payload's alternative, so reordering the variant
// without the table would send events under each other's names. An alternative added without a
// name still compiles and gets an empty one.
std::string_view typeName(const AnalyticsEvent& event) { return kSignalTypes[event.payload.index()]; }

// Walks the value depth first and returns the first violation found. A key is tested before the
// value under it, and array elements are visited in order. Numbers, booleans and null hold no text
// and pass.
std::optional<AnalyticsEncodingError> rejectProhibitedContent(const nlohmann::json& value) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (const auto fragment = AnalyticsSchema::prohibitedKeyFragment(key)) {
        return AnalyticsEncodingError::prohibitedField(*fragment);
      }
      if (auto inner = rejectProhibitedContent(member)) {
        return inner;
      }
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& element : value) {
      if (auto inner = rejectProhibitedContent(element)) {
        return inner;
      }
    }
  } else if (value.is_string()) {
    if (const auto violation = AnalyticsSchema::prohibitedTextViolation(value.get_ref<const std::string&>())) {
      return AnalyticsEncodingError::prohibitedValue(*violation);
    }
  }
  return std::nullopt;
}

std::expected<EncodedAnalyticsEvent, AnalyticsEncodingError> encode(const AnalyticsEvent& event,
                                                                    const AnalyticsContext& context,
                                                                    const Uuid& eventID, Timestamp createdAt) {
  nlohmann::json payload = contextProperties(context, eventID, createdAt);
  // Were an event member named like a context member, the event's value would win.
  payload.update(std::visit([](const auto& fields) { return eventProperties(fields); }, event.payload));
  // The order of the members in this list has no effect, because the JSON object keeps its keys
  // sorted.
  const nlohmann::json signal{
      {"appID", context.appID},
      {"clientUser", context.installationIDHash},
      {"isTestMode", context.isTest},
      {"payload", std::move(payload)},
      {"type", typeName(event)},
  };
  std::string canonical = canonicalJsonText(signal);
  // Checked as any stored signal is: read back, so what is returned is what a reader accepts.
  if (auto checked = validateCanonicalSignal(canonical); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // The exact creation time is returned beside the text, which itself holds only the 15-minute
  // bucket.
  return EncodedAnalyticsEvent{eventID, createdAt, std::move(canonical)};
}

// Checks content alone: the layout of the text is not compared, so a signal that passes here can
// still fail validateCanonicalSignal().
std::expected<void, AnalyticsEncodingError> validateSignal(std::string_view bytes) {
  auto signal = readValidSignal(bytes);
  if (!signal) {
    return std::unexpected(std::move(signal.error()));
  }
  return {};
}

std::expected<void, AnalyticsEncodingError> validateCanonicalSignal(std::string_view bytes) {
  auto signal = readValidSignal(bytes);
  if (!signal) {
    return std::unexpected(std::move(signal.error()));
  }
  // Writing the parsed signal again must give the same bytes. A difference of a single byte is
  // refused, even when the content satisfies every rule.
  if (canonicalJsonText(*signal) != bytes) {
    return std::unexpected(AnalyticsEncodingError::nonCanonicalPayload());
  }
  return {};
}

}  // namespace AnalyticsEncoder
}  // namespace quorrel
