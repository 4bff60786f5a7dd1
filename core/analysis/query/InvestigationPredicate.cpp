/*
 * Turns one filter condition into JSON and back. The "type" key names which alternative of the
 * payload variant is held, and the remaining keys of the same flat object belong to that
 * alternative. Writing visits the payload with Encode; reading decodes the type first and lets it
 * choose the decoder for the rest. Failures travel back as error values, and the first one met
 * ends the reading. The keys written and the keys read are spelled out separately, so a change to
 * one side needs the same change to the other.
 */
#include "core/analysis/query/InvestigationPredicate.h"

#include <utility>

#include "platform/json/JsonReader.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using Predicate = InvestigationPredicate;

// Decodes in two steps so that a value that is not a string reports the string decoder's error,
// while a string that names no kind reports "unknown_node_kind".
JsonResult<NodeKind> decodeNodeKind(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto kind = fromRawValue<NodeKind>(*text)) {
    return *kind;
  }
  return std::unexpected(JsonDecodeError::rule("unknown_node_kind", "Unknown node kind."));
}

// An unset bound leaves its key out instead of writing null, so an open range such as "at least 10
// bytes" carries only minBytes.
template <typename T>
void writeOptional(nlohmann::json& object, const char* key, const std::optional<T>& value) {
  if (value) {
    object[key] = *value;
  }
}

// Holds a reference to the caller's object and adds keys beside the "type" already there, so that
// object must outlive the visit. There is one overload for each payload alternative; std::visit
// does not compile if one is left without a match.
struct Encode {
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

JsonResult<Predicate::Payload> decodeText(const JsonObjectReader& object) {
  auto field = object.required("field", decodeJsonRawValue<InvestigationTextField>);
  if (!field) {
    return std::unexpected(field.error());
  }
  auto match = object.required("match", decodeJsonRawValue<InvestigationTextMatch>);
  if (!match) {
    return std::unexpected(match.error());
  }
  auto value = object.required("value", decodeJsonString);
  if (!value) {
    return std::unexpected(value.error());
  }
  // The only key of a text condition that may be left out; without it the comparison ignores case.
  auto caseSensitive = object.orDefault("caseSensitive", decodeJsonBool, false);
  if (!caseSensitive) {
    return std::unexpected(caseSensitive.error());
  }
  return Predicate::Text{*field, *match, std::move(*value), *caseSensitive};
}

JsonResult<Predicate::Payload> decodeKinds(const JsonObjectReader& object) {
  auto kinds =
      object.required("kinds", [](const nlohmann::json& json) { return decodeJsonArray(json, decodeNodeKind); });
  if (!kinds) {
    return std::unexpected(kinds.error());
  }
  return Predicate::NodeKinds{std::move(*kinds)};
}

JsonResult<Predicate::Payload> decodeExtensions(const JsonObjectReader& object) {
  auto extensions =
      object.required("extensions", [](const nlohmann::json& json) { return decodeJsonArray(json, decodeJsonString); });
  if (!extensions) {
    return std::unexpected(extensions.error());
  }
  return Predicate::FileExtensions{std::move(*extensions)};
}

// A range of two optional bounds under `lowerKey` and `upperKey`, each read with `decode`.
template <typename Range, typename Decode>
JsonResult<Predicate::Payload> decodeRange(const JsonObjectReader& object, const char* lowerKey, const char* upperKey,
                                           Decode decode) {
  auto lower = object.optional(lowerKey, decode);
  if (!lower) {
    return std::unexpected(lower.error());
  }
  auto upper = object.optional(upperKey, decode);
  if (!upper) {
    return std::unexpected(upper.error());
  }
  // Filled by position, so Range must declare its lower bound before its upper one. The two bounds
  // are not compared here: a lower bound above the upper one decodes without an error.
  return Range{*lower, *upper};
}

// Relies on type being a declared enumerator, which fromJson ensures by decoding it from its raw
// value. There is no default branch, and a new type without a case would run into
// std::unreachable, which is undefined behaviour.
JsonResult<Predicate::Payload> decodePayload(Predicate::PredicateType type, const JsonObjectReader& object) {
  switch (type) {
    case Predicate::PredicateType::text:
      return decodeText(object);
    case Predicate::PredicateType::nodeKind:
      return decodeKinds(object);
    case Predicate::PredicateType::fileExtension:
      return decodeExtensions(object);
    case Predicate::PredicateType::size:
      // Byte bounds are read as 64-bit integers, while the date and age bounds below are read as
      // general numbers.
      return decodeRange<Predicate::Size>(object, "minBytes", "maxBytes", decodeJsonInt64);
    case Predicate::PredicateType::modifiedDate:
      return decodeRange<Predicate::ModifiedDate>(object, "earliestUnixSeconds", "latestUnixSeconds", decodeJsonNumber);
    case Predicate::PredicateType::modifiedAge:
      return decodeRange<Predicate::ModifiedAge>(object, "minSeconds", "maxSeconds", decodeJsonNumber);
  }
  std::unreachable();
}

}  // namespace

// Drops at most one leading dot, then lowercases: ".TXT" and "txt" both give "txt", "tar.GZ" gives
// "tar.gz", and "..gz" keeps its second dot. A lone "." becomes empty.
std::string InvestigationPredicate::normalizedExtension(std::string_view written) {
  if (written.starts_with('.')) {
    written.remove_prefix(1);
  }
  return lowercased(written);
}

nlohmann::json InvestigationPredicate::toJson() const {
  nlohmann::json object{{"type", rawValue(type())}};
  std::visit(Encode{object}, payload);
  return object;
}

std::expected<InvestigationPredicate, JsonDecodeError> InvestigationPredicate::fromJson(const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto type = object->required("type", decodeJsonRawValue<PredicateType>);
  if (!type) {
    return std::unexpected(type.error());
  }
  // The type is not passed on to the result: the predicate is built from the payload alone, so the
  // alternative decoded here has to be the one that belongs to the type.
  auto decoded = decodePayload(*type, *object);
  if (!decoded) {
    return std::unexpected(decoded.error());
  }
  return InvestigationPredicate{std::move(*decoded)};
}

}  // namespace quorrel
