#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/time/Timestamp.h"

namespace quorrel {

struct PropertyListValue;

// An integer of a property list. Lists hold signed 64-bit integers and unsigned ones above that
// range, so the value is kept as a sign and a magnitude: -1 and 2^64 - 1 stay apart.
struct PropertyListInteger {
  bool negative = false;
  std::uint64_t magnitude = 0;

  friend bool operator==(const PropertyListInteger&, const PropertyListInteger&) = default;
};

// A keyed-archive reference ("CF$UID"), a kind of its own.
struct PropertyListUid {
  std::uint64_t value = 0;

  friend bool operator==(const PropertyListUid&, const PropertyListUid&) = default;
};

using PropertyListData = std::vector<std::uint8_t>;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue, std::less<>>;

// One node of a property list read into plain values: texts are the list's bytes (UTF-8 as
// written), dictionaries are keyed by text. Ask for a kind with as<T>(), which answers nullptr for
// any other kind.
struct PropertyListValue {
  std::variant<bool, PropertyListInteger, double, std::string, Timestamp, PropertyListData, PropertyListUid,
               PropertyListArray, PropertyListDictionary>
      value;

  template <typename T>
  const T* as() const noexcept {
    return std::get_if<T>(&value);
  }

  // The value under `key` of a dictionary; nullptr when the key is missing or this is no dictionary.
  const PropertyListValue* find(std::string_view key) const {
    const auto* dictionary = as<PropertyListDictionary>();
    if (dictionary == nullptr) {
      return nullptr;
    }
    const auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
  }

  // This array when every element is a dictionary (an empty array too); else nullptr.
  const PropertyListArray* arrayOfDictionaries() const {
    const auto* array = as<PropertyListArray>();
    if (array == nullptr) {
      return nullptr;
    }
    for (const PropertyListValue& element : *array) {
      if (element.as<PropertyListDictionary>() == nullptr) {
        return nullptr;
      }
    }
    return array;
  }

  friend bool operator==(const PropertyListValue&, const PropertyListValue&) = default;
};

}  // namespace quorrel
