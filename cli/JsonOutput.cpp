/*
 * Turns a reply into the line of JSON the tool prints. The reply becomes a JSON object, shape
 * edits it in place for the command, and compactText writes it out and escapes some bytes the JSON
 * writer leaves raw. Root lists are moved or dropped before their coverage detail is trimmed, so
 * only lists that stay are trimmed.
 */
#include "cli/JsonOutput.h"

#include <algorithm>
#include <fmt/format.h>

namespace quorrel::JsonOutput {
namespace {

using Json = nlohmann::json;

const std::string idleWatchMessage =
    "No roots are being watched. Watch is off (snapshot tier); run `quorrel watch start ROOT` to enable live "
    "monitoring, then retry.";

// Without the per-path unreadable observations and the per-rule exclusion descriptors; the
// counters that say how much was left out stay.
std::optional<Json> shapeRootList(std::optional<Json> value) {
  // All or nothing: a single element that is not an object leaves the whole list untouched.
  if (!value || !value->is_array() || !std::ranges::all_of(*value, [](const Json& root) { return root.is_object(); })) {
    return value;
  }
  for (Json& root : *value) {
    const auto coverage = root.find("coverage");
    if (coverage == root.end() || !coverage->is_object()) continue;
    coverage->erase("exclusionDescriptors");
    if (const auto report = coverage->find("unreadableReport"); report != coverage->end() && report->is_object()) {
      report->erase("observations");
    }
  }
  return value;
}

// Moves the member out, then erases it. A member holding JSON null still counts as present; only a
// missing key gives nothing.
std::optional<Json> take(Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  Json value = std::move(*found);
  object.erase(key);
  return value;
}

void shapeRootsUnderKey(Json& object, const char* key) {
  if (auto shaped = shapeRootList(take(object, key))) object[key] = std::move(*shaped);
}

void shape(Json& object, std::string_view command, bool verbose) {
  bool shapeRoots = !verbose;
  // A list already under "scans" wins over "volumes"; otherwise "volumes" is renamed, and with
  // neither no key is added.
  if (command == "scans.list") {
    if (object.contains("scans")) {
      object.erase("volumes");
    } else if (auto volumes = take(object, "volumes")) {
      object["scans"] = std::move(*volumes);
    }
  } else {
    object.erase("scans");
    if (command == "health") {
      object.erase("volumes");
    } else if (command.starts_with("settings.safe-mode.")) {
      if (verbose) {
        shapeRoots = false;
      } else {
        object.erase("volumes");
      }
    }
  }
  if (shapeRoots) {
    shapeRootsUnderKey(object, "volumes");
    shapeRootsUnderKey(object, "scans");
  }
  if (command == "watch.performance") {
    // Counted after the trimming, which never drops a root, so two roots still count 2. A missing,
    // non-array or mixed list counts 0 and reports idle.
    const auto volumes = object.find("volumes");
    const bool listOfRoots = volumes != object.end() && volumes->is_array() &&
                             std::ranges::all_of(*volumes, [](const Json& root) { return root.is_object(); });
    const std::size_t watched = listOfRoots ? volumes->size() : 0;
    object["watchPerformance"] =
        watched > 0 ? Json{{"code", "watch_performance_active"}, {"watchedRootCount", watched}}
                    : Json{{"code", "watch_performance_idle"}, {"watchedRootCount", 0}, {"message", idleWatchMessage}};
  }
  object["version"] = 2;
}

}  // namespace

std::string compactText(const Json& json) {
  const std::string written = json.dump();
  std::string escaped;
  escaped.reserve(written.size());
  for (std::size_t index = 0; index < written.size(); ++index) {
    const auto byte = static_cast<unsigned char>(written[index]);
    const auto next = index + 1 < written.size() ? static_cast<unsigned char>(written[index + 1]) : 0;
    if (byte == '/') {
      escaped += "\\/";
    } else if (byte == 0x7F) {
      escaped += "\\u007f";
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F in UTF-8
      escaped += fmt::format("\\u00{:02x}", next);
      ++index;
    } else {
      escaped += written[index];
    }
  }
  return escaped;
}

Json shaped(Json object, std::string_view command, bool verbose) {
  shape(object, command, verbose);
  return object;
}

std::string render(const QuorrelCLIResponse& reply, std::string_view command, bool verbose) {
  try {
    Json object = reply.toJson();
    // Setting a member by key throws on a JSON array, so anything but an object stops here.
    if (!object.is_object()) return "{}";
    return compactText(shaped(std::move(object), command, verbose));
  } catch (const Json::exception&) {
    return "{}";
  }
}

}  // namespace quorrel::JsonOutput
