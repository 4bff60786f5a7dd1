/*
 * Turns a run of reader events into one tree: each value goes into the innermost open container,
 * or becomes the root when none is open.
 */
#include "platform/json/JsonValueBuilder.h"

namespace quorrel {

nlohmann::json& JsonValueBuilder::place(nlohmann::json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return root_;
  }
  nlohmann::json& container = *open_.back();
  if (container.is_array()) {
    container.push_back(std::move(value));
    return container.back();
  }
  // A repeated key keeps its last value, as the JSON tree parser does.
  nlohmann::json& slot = container[pendingKey_];
  slot = std::move(value);
  return slot;
}

bool JsonValueBuilder::add(nlohmann::json value) {
  place(std::move(value));
  isComplete_ = open_.empty();
  return true;
}

bool JsonValueBuilder::beginObject() {
  // The stored pointer stays valid because the parent gains no element until this child is closed,
  // so its storage does not move.
  open_.push_back(&place(nlohmann::json::object()));
  return true;
}

bool JsonValueBuilder::key(std::string_view name) {
  pendingKey_.assign(name);
  return true;
}

bool JsonValueBuilder::beginArray() {
  open_.push_back(&place(nlohmann::json::array()));
  return true;
}

bool JsonValueBuilder::close() {
  open_.pop_back();
  isComplete_ = open_.empty();
  return true;
}

}  // namespace quorrel
