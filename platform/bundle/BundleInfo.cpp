/*
 * Reads the settings that ship beside the program from a JSON file and answers typed lookups on
 * them. The shared instance finds its folder from the running executable and loads it on first
 * use; later calls return the same object. Lookups never convert: a value of another type counts
 * as absent.
 */
#include "platform/bundle/BundleInfo.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "platform/fs/FilePath.h"
#include "platform/json/JsonReader.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

std::string executableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // The call readlink adds no terminator and cuts long targets silently, so a result that fills
  // the buffer may be incomplete and is refused.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
    return {};
  }
  return std::string(deletingLastPathComponent(std::string_view(buffer, static_cast<std::size_t>(length))));
}

}  // namespace

BundleInfo::BundleInfo(nlohmann::json json, std::string resourceDirectory)
    : json_(json.is_object() ? std::move(json) : nlohmann::json::object()),
      resourceDirectory_(std::move(resourceDirectory)) {}

std::expected<BundleInfo, BundleInfoError> BundleInfo::load(const std::string& resourceDirectory) {
  const std::string path = appendPathComponent(resourceDirectory, "Info.json");
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // Inserting an empty buffer sets the stream's fail bit, so an empty file is reported as
  // unreadable, not as invalid JSON.
  if (!file || !(text << file.rdbuf())) {
    return std::unexpected(BundleInfoError{BundleInfoErrorCode::unreadable, "The bundle information could not be read."});
  }
  auto json = parseJson(text.str());
  if (!json || !json->is_object()) {
    return std::unexpected(
        BundleInfoError{BundleInfoErrorCode::invalidJson, "The bundle information is not a JSON object."});
  }
  return BundleInfo(std::move(*json), resourceDirectory);
}

const BundleInfo& BundleInfo::main() {
  // Initialised once even when threads race here. A failed load is kept too: it is logged once and
  // not retried while the program runs.
  static const BundleInfo bundle = [] {
    const std::string resources = standardizePath(appendPathComponent(executableDirectory(), "../share/quorrel"));
    auto loaded = load(resources);
    if (!loaded) {
      Logger("ca.norrick.Quorrel", "Bundle").error("{}", logPublic(loaded.error().message));
      return BundleInfo(nlohmann::json::object(), resources);
    }
    return std::move(*loaded);
  }();
  return bundle;
}

std::optional<std::string> BundleInfo::stringValue(std::string_view key) const {
  auto found = json_.find(key);
  if (found == json_.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<bool> BundleInfo::boolValue(std::string_view key) const {
  auto found = json_.find(key);
  if (found == json_.end() || !found->is_boolean()) {
    return std::nullopt;
  }
  return found->get<bool>();
}

}  // namespace quorrel
