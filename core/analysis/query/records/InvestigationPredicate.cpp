/*
 * Encodes one predicate as a flat JSON object and decodes it again. The "type" name comes from the
 * index of the variant's active alternative and decides which payload keys stand beside it.
 * Encoding visits the payload, while decoding reads the type first and switches on it. The visitor
 * and the switch must agree on the keys, so a new alternative needs a place in both, besides the
 * enum, the variant and the names.
 */
#include "core/analysis/query/records/InvestigationPredicate.h"

#include <utility>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

using Predicate = InvestigationPredicate;

// A kind name that is not one of the three is damaged data with a sentence of its own.
JsonResult<NodeKind> decodeNodeKind(const nlohmann::json& json) {
  auto kind = decodeJsonRawValue<NodeKind>(json);
  // Only an unknown name is replaced by the rule error; a failure with another code goes back to
  // the caller unchanged.
  if (!kind && kind.error().code == JsonDecodeErrorCode::unknownRawValue) {
    return std::unexpected(JsonDecodeError::rule("unknown_node_kind", "Unknown node kind."));
  }
  return kind;
}

// An unset bound writes no key, which keeps it apart from a bound of zero: a minimum of 0 alone
// gives "minBytes": 0 and no "maxBytes".
template <typename T>
void writeOptional(nlohmann::json& object, const char* key, const std::optional<T>& value) {
  if (value) {
    object[key] = *value;
  }
}

// Adds the payload's keys to an object that already holds "type". It keeps a reference, so its
// const operators can write to the caller's object, which must outlive the visit.
struct EncodePredicatePayload {
  nlohmann::json& object;

  void operator()(const Predicate::Text& text) const {
    object["field"] = rawValue(text.field);
    object["match"] = rawValue(text.match);
    object["value"] = text.value;
    object["caseSensitive"] = text.caseSensitive;
  }
  void operator()(const Predicate::NodeKinds& kinds) const {
    nlohmann::json names = nlohmann::json::array();
    for (const NodeKind kind : kinds.kinds) {
      names.push_back(rawValue(kind));
    }
    object["kinds"] = std::move(names);
  }
  void operator()(const Predicate::FileExtensions& extensions) const { object["extensions"] = extensions.extensions; }
  void operator()(const Predicate::Size& size) const {
    writeOptional(object, "minBytes", size.minBytes);
    writeOptional(object, "maxBytes", size.maxBytes);
  }
  void operator()(const Predicate::ModifiedDate& date) const {
    writeOptional(object, "earliestUnixSeconds", date.earliestUnixSeconds);
    writeOptional(object, "latestUnixSeconds", date.latestUnixSeconds);
  }
  void operator()(const Predicate::ModifiedAge& age) const {
    writeOptional(object, "minSeconds", age.minSeconds);
    writeOptional(object, "maxSeconds", age.maxSeconds);
  }
};

JsonResult<std::vector<NodeKind>> decodeNodeKinds(const nlohmann::json& json) {
  return decodeJsonArray(json, decodeNodeKind);
}

// The payload of a predicate of `type`; the reader keeps the first failure.
Predicate::Payload decodePayload(Predicate::PredicateType type, JsonRecordReader& fields) {
  switch (type) {
    case Predicate::PredicateType::text:
      return Predicate::Text{
          .field = fields.required<InvestigationTextField>("field"),
          .match = fields.required<InvestigationTextMatch>("match"),
          .value = fields.required<std::string>("value"),
          .caseSensitive = fields.orDefault("caseSensitive", false),
      };
    case Predicate::PredicateType::nodeKind:
      // A list that cannot be read becomes an empty one here only to complete the payload;
      // fromJson then sees the failure and drops it. A list written as [] is left to validation.
      return Predicate::NodeKinds{fields.requiredWith("kinds", decodeNodeKinds).value_or(std::vector<NodeKind>{})};
    case Predicate::PredicateType::fileExtension:
      return Predicate::FileExtensions{fields.required<std::vector<std::string>>("extensions")};
    case Predicate::PredicateType::size:
      // Both bounds may be missing without a decoding failure; validation reports that case.
      return Predicate::Size{fields.optional<std::int64_t>("minBytes"), fields.optional<std::int64_t>("maxBytes")};
    case Predicate::PredicateType::modifiedDate:
      return Predicate::ModifiedDate{fields.optional<double>("earliestUnixSeconds"),
                                     fields.optional<double>("latestUnixSeconds")};
    case Predicate::PredicateType::modifiedAge:
      return Predicate::ModifiedAge{fields.optional<double>("minSeconds"), fields.optional<double>("maxSeconds")};
  }
  // Each of the six types returns above, and getting here is undefined behaviour. As fromJson
  // tests for failure only after this call, `type` must be a declared enumerator even when reading
  // it failed.
  std::unreachable();
}

}  // namespace

// The result points into `written` and copies nothing, so it must not outlive that text. Only the
// first dot goes: ".tar.gz" gives "tar.gz".
std::string_view InvestigationPredicate::extensionWithoutDot(std::string_view written) {
  if (written.starts_with('.')) {
    written.remove_prefix(1);
  }
  return written;
}

nlohmann::json InvestigationPredicate::toJson() const {
  nlohmann::json object{{"type", rawValue(type())}};
  std::visit(EncodePredicatePayload{object}, payload);
  return object;
}

std::expected<InvestigationPredicate, JsonDecodeError> InvestigationPredicate::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const PredicateType type = fields.required<PredicateType>("type");
  // The type has to be read before the payload, since it selects the keys. A bad type is then the
  // first failure and the one reported, whatever the payload reads add.
  InvestigationPredicate predicate{decodePayload(type, fields)};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return predicate;
}

}  // namespace quorrel
