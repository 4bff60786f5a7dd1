/*
 * Derives an inspector row's texts from the stored signal, parsing it again on each call.
 * eventName() and prettyJSON() share one parse and have their own fallback when it gives nothing,
 * so a damaged signal can still be listed and shown. The identifier is built from the state and
 * that event name.
 */
#include "Quorrel/analytics/AnalyticsInspectorRecord.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/format/LossyUTF8.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// Only an object or an array may stand at the top level, as the uploaded signals are objects.
std::optional<nlohmann::json> parsedSignal(const std::string& text) {
  // `false` turns exceptions off: a syntax error gives a discarded value, tested next.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !(json.is_object() || json.is_array())) {
    return std::nullopt;
  }
  return json;
}

}  // namespace

std::string AnalyticsInspectorRecord::eventName() const {
  const auto json = parsedSignal(item.canonicalJSON);
  if (json && json->is_object()) {
    const auto type = json->find("type");
    if (type != json->end() && type->is_string()) {
      return type->get<std::string>();
    }
  }
  return "Unknown event";
}

std::string AnalyticsInspectorRecord::rawJSON() const { return lossyUTF8(item.canonicalJSON); }

std::string AnalyticsInspectorRecord::prettyJSON() const {
  const auto json = parsedSignal(item.canonicalJSON);
  // Indents by two spaces and leaves non-ASCII characters unescaped; with `replace`, ill-formed
  // UTF-8 would not make dump() throw.
  return json ? json->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) : rawJSON();
}

std::string AnalyticsInspectorRecord::accessibilityIdentifier() const {
  return "analytics-inspector.record." + analyticsInspectorIdentifierComponent(rawValue(state)) + "." +
         analyticsInspectorIdentifierComponent(eventName());
}

std::string analyticsInspectorIdentifierComponent(std::string_view text) {
  const std::string replaced = replacingNonAlphanumerics(text, "-_", '-');
  const std::size_t first = replaced.find_first_not_of("-_");
  if (first == std::string::npos) {
    return "record";
  }
  // "--Nav-open_" has its first kept character at 2 and its last at 9, giving the 8 characters
  // "Nav-open".
  const std::size_t last = replaced.find_last_not_of("-_");
  return replaced.substr(first, last - first + 1);
}

}  // namespace quorrel
