#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"

namespace quorrel {

// Raw bytes kept in the defaults (a JSON document, say), as distinct from text.
struct DefaultsData {
  std::string bytes;
  friend bool operator==(const DefaultsData&, const DefaultsData&) = default;
};

// One stored user-defaults value. The kind is part of the value: a Boolean is not an integer and
// a string is not data, so a reader asking for another kind gets nothing. Strings, dictionary
// keys and data are bytes, kept exactly.
struct DefaultsValue {
  using Array = std::vector<DefaultsValue>;
  using Dictionary = std::map<std::string, DefaultsValue>;

  std::variant<bool, std::int64_t, double, std::string, DefaultsData, Array, Dictionary> value;

  DefaultsValue(bool v) : value(v) {}
  DefaultsValue(std::int64_t v) : value(v) {}
  DefaultsValue(int v) : value(std::int64_t{v}) {}
  DefaultsValue(double v) : value(v) {}
  DefaultsValue(std::string v) : value(std::move(v)) {}
  DefaultsValue(const char* v) : value(std::string(v)) {}
  DefaultsValue(DefaultsData v) : value(std::move(v)) {}
  DefaultsValue(Array v) : value(std::move(v)) {}
  DefaultsValue(Dictionary v) : value(std::move(v)) {}

  // The value as one kind, or nothing when it is another kind. A double is also read from an
  // integer; nothing else converts.
  std::optional<bool> boolValue() const;
  std::optional<std::int64_t> integerValue() const;
  std::optional<double> doubleValue() const;
  const std::string* stringValue() const;
  const DefaultsData* dataValue() const;
  const Array* arrayValue() const;
  const Dictionary* dictionaryValue() const;

  // The tagged JSON form of the defaults file: a one-key object naming the kind,
  //   {"bool": true} {"int": 3} {"double": 0.5} {"double": "nan"} {"string": "a"}
  //   {"data": "<base64>"} {"array": [<values>]} {"dictionary": [{"key": "k", "value": <value>}]}
  // A double that JSON cannot carry is "nan", "inf" or "-inf"; a string or key that is not UTF-8
  // carries its exact bytes beside it (platform/json/FileNameJson.h).
  nlohmann::json toJson() const;
  static JsonResult<DefaultsValue> fromJson(const nlohmann::json& json);

  friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;
};

// Keys to values: one defaults domain.
using DefaultsDictionary = std::map<std::string, DefaultsValue>;

}  // namespace quorrel
