#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The closed catalogue of what an analytics signal may hold: the five envelope members, the
// twenty context members every payload carries, twelve signal types with their own members, the
// value rule of each member and the content no signal may hold anywhere. A signal is valid only
// when built exactly from these rules: nothing missing, nothing added. The tables are built once
// and never change, so every function here may be called from any thread.
namespace AnalyticsSchema {

// The kind of information a member carries; a label only, no check reads it.
enum class Sensitivity {
  productMetadata,
  pseudonymousIdentifier,
  coarseCategory,
  coarseBucket,
  aggregateCount,
  structural,
};

// The value rule of one member.
struct Domain {
  enum class Kind {
    enumValues,          // a text among `allowedValues`; `label` names the set
    exactInteger,        // an integral number equal to `exactValue`
    uuid,                // a UUID's canonical text, all upper or all lower case
    sha256,              // 64 lower-case hexadecimal digits
    version,             // "development", or 1 to 4 dotted numbers with an optional +/- suffix; at most 32 characters
    systemVersion,       // "Linux " and 1 to 3 dotted numbers of 1 to 3 digits each
    build,               // "development", or a non-empty text of numeric characters
    positiveInteger,     // an integral number above 0
    nonnegativeInteger,  // an integral number not below 0
    timestampBucket,     // an integral number divisible by 900
    boolean,             // true or false
    object,              // any JSON object
    eventType,           // the type of one of the event definitions
  };

  Kind kind = Kind::object;
  std::string label;
  std::vector<std::string> allowedValues;
  std::int64_t exactValue = 0;

  static Domain of(Kind kind) { return Domain{kind, {}, {}, 0}; }
  static Domain exactly(std::int64_t value) { return Domain{Kind::exactInteger, {}, {}, value}; }
  static Domain oneOf(std::string label, std::vector<std::string> values) {
    return Domain{Kind::enumValues, std::move(label), std::move(values), 0};
  }
  // The set of every raw value of `E`, in ascending text order.
  template <RawValueEnum E>
  static Domain enumeration(std::string label);
};

struct PropertyRule {
  std::string name;  // the JSON key
  Domain domain;
  Sensitivity sensitivity = Sensitivity::structural;
};

// One signal type: its type text, its own payload members and a rule between them.
struct EventDefinition {
  std::string type;
  std::vector<PropertyRule> properties;
  bool (*crossValidate)(const nlohmann::json& payload) = nullptr;
};

// The version the member "Quorrel.Context.schemaVersion" carries.
inline constexpr std::int64_t kSchemaVersion = 1;

const std::vector<PropertyRule>& signalRules();
const std::vector<PropertyRule>& contextRules();
const std::vector<EventDefinition>& eventDefinitions();
std::span<const std::string_view> prohibitedFieldFragments();

// The definition whose type is exactly `type` (case-sensitive, whole text), if any.
const EventDefinition* definition(std::string_view type);

// Whether `value` satisfies `domain`; an absent value (null pointer) never does.
bool isValid(const nlohmann::json* value, const Domain& domain);

// A failed action names an error category other than "none"; any other outcome carries "none".
bool isConsistentActionOutcome(const nlohmann::json& payload);

// The first prohibited fragment contained in `key` once lower-cased and stripped of everything
// but letters ("File_Name" contains "filename"), if any.
std::optional<std::string_view> prohibitedKeyFragment(std::string_view key);

// The canonical text of `uuid` in lower case, the other form the uuid domain accepts.
std::string lowercaseUuidText(const Uuid& uuid);

// Why a text value may not appear in a signal ("filesystem location or URI", "unbounded
// string"), if it may not.
std::optional<std::string_view> prohibitedTextViolation(std::string_view text);

template <RawValueEnum E>
Domain Domain::enumeration(std::string label) {
  std::vector<std::string> values;
  for (const E value : allCases<E>()) {
    values.emplace_back(rawValue(value));
  }
  std::sort(values.begin(), values.end());
  return oneOf(std::move(label), std::move(values));
}

}  // namespace AnalyticsSchema

template <>
struct RawValueNames<AnalyticsSchema::Sensitivity> {
  static constexpr std::array<std::string_view, 6> names{"productMetadata", "pseudonymousIdentifier", "coarseCategory",
                                                         "coarseBucket",    "aggregateCount",         "structural"};
};

}  // namespace quorrel
