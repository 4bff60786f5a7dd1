#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quorrel {

struct CompletenessAssessmentError;
struct JsonDecodeError;

// The scan root a completeness assessment is bound to: the text of the root's filesystem identity.
// Only the "volume:" and "device:" forms qualify; a root whose identity fell back to its path
// ("path:...") cannot be bound, so no binding ever carries a path.
class CompletenessRootIdentity {
 public:
  // Refuses an empty text (emptyRootIdentity) and a text holding "/" or "\" or beginning with
  // "path:" (unsafeRootIdentity); keeps any other text unchanged.
  static std::expected<CompletenessRootIdentity, CompletenessAssessmentError> make(std::string_view text);

  const std::string& opaqueValue() const noexcept { return opaqueValue_; }

  // {"opaqueValue": "..."}; decoding applies make()'s checks (a refusal is a ruleViolation).
  nlohmann::ordered_json toJson() const;
  static std::expected<CompletenessRootIdentity, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const CompletenessRootIdentity&, const CompletenessRootIdentity&) = default;

 private:
  explicit CompletenessRootIdentity(std::string text) : opaqueValue_(std::move(text)) {}

  std::string opaqueValue_;
};

}  // namespace quorrel

template <>
struct std::hash<quorrel::CompletenessRootIdentity> {
  std::size_t operator()(const quorrel::CompletenessRootIdentity& identity) const noexcept {
    return std::hash<std::string>{}(identity.opaqueValue());
  }
};
