#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/JsonEventReader.h"

namespace quorrel {

// Builds one JSON value as a tree from reader events, for the small parts of a streamed document
// that are read the usual way (an embedded record with a fromJson of its own). Feed it the events
// of exactly one value, starting with that value's first; isComplete() turns true with its last.
class JsonValueBuilder final : public JsonEventHandler {
 public:
  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  // Stored as the tree parser stores it: unsigned when not negative, which readers of unsigned
  // fields require.
  bool integer(std::int64_t value) override {
    return value >= 0 ? add(static_cast<std::uint64_t>(value)) : add(value);
  }
  bool unsignedInteger(std::uint64_t value) override { return add(value); }
  bool number(double value) override { return add(value); }
  bool string(std::string_view value) override { return add(std::string(value)); }
  bool beginObject() override;
  bool key(std::string_view name) override;
  bool endObject() override { return close(); }
  bool beginArray() override;
  bool endArray() override { return close(); }

  bool isComplete() const noexcept { return isComplete_; }
  nlohmann::json take() { return std::move(root_); }

 private:
  // Places `value` where the next value goes; answers the slot it now occupies.
  nlohmann::json& place(nlohmann::json value);
  bool add(nlohmann::json value);
  bool close();

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;  // the objects and arrays still being filled, innermost last
  std::string pendingKey_;
  bool isComplete_ = false;
};

}  // namespace quorrel
