#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class BundleInfoErrorCode { unreadable, invalidJson };

template <>
struct RawValueNames<BundleInfoErrorCode> {
  static constexpr std::array<std::string_view, 2> names{"unreadable", "invalid_json"};
};

// Why a bundle's information could not be read, with a sentence for people.
struct BundleInfoError {
  BundleInfoErrorCode code;
  std::string message;
  friend bool operator==(const BundleInfoError&, const BundleInfoError&) = default;
};

// The app's bundle information: the keys of "Info.json" in its resource folder
// ("<prefix>/share/quorrel", configured by the build), read once and never changed.
class BundleInfo {
 public:
  // The keys of `json`, an object (anything else is treated as no keys).
  explicit BundleInfo(nlohmann::json json, std::string resourceDirectory = {});

  // Reads "<resourceDirectory>/Info.json".
  static std::expected<BundleInfo, BundleInfoError> load(const std::string& resourceDirectory);

  // The running program's bundle: the resource folder beside its executable,
  // "<folder of the executable>/../share/quorrel". A bundle that cannot be read has no keys.
  static const BundleInfo& main();

  // The text under `key`; nothing when absent or not text.
  std::optional<std::string> stringValue(std::string_view key) const;
  // The Boolean under `key`; nothing when absent or not a Boolean.
  std::optional<bool> boolValue(std::string_view key) const;

  const std::string& resourceDirectory() const { return resourceDirectory_; }

 private:
  nlohmann::json json_;
  std::string resourceDirectory_;
};

}  // namespace quorrel
