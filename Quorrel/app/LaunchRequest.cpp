/*
 * Carries what a launch should open from its arguments to an app that may already be running.
 * launchRequestFromArguments sorts the arguments into folders and saved scans by a kindOf function
 * such as launchPathKindOnDisk; encodeLaunchRequestLine writes the result as one JSON line, and
 * decodeLaunchRequestLine reads it back. Both ends hold the same size limit, and the decoder
 * checks the content itself instead of relying on the encoder.
 */
#include "Quorrel/app/LaunchRequest.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/scanner/ScanIOBroker.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

constexpr double kLaunchPathLookupSeconds = 2.0;

// Qt's own options that take a value ("-platform offscreen"): the value is no path to open.
constexpr std::array<std::string_view, 12> kToolkitOptionsWithValue{
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-display", "-geometry", "-style", "-stylesheet", "-session",
};

LaunchRequestError malformedLaunchRequest(std::string detail) {
  return {LaunchRequestError::Code::malformed, "The launch request could not be read: " + std::move(detail)};
}

}  // namespace

std::expected<std::string, LaunchRequestError> encodeLaunchRequestLine(const LaunchRequest& request) {
  nlohmann::json json = nlohmann::json::object();
  writeFileNames(json, "folders", request.folders);
  writeFileNames(json, "savedScans", request.savedScans);
  std::string line = jsonText(json) + "\n";
  // The newline is counted here, so a line of exactly 65536 bytes with it still fits.
  if (line.size() > kMaximumLaunchRequestLineBytes) {
    return std::unexpected(LaunchRequestError{LaunchRequestError::Code::tooLong,
                                              "The paths to open are too long to hand to the running Quorrel."});
  }
  return line;
}

std::expected<LaunchRequest, LaunchRequestError> decodeLaunchRequestLine(std::string_view line) {
  // The newline is already gone here, hence ">=": 65535 bytes are the longest line the encoder
  // lets through, and 65536 are one too many.
  if (line.size() >= kMaximumLaunchRequestLineBytes) {
    return std::unexpected(LaunchRequestError{LaunchRequestError::Code::tooLong, "The launch request is too long."});
  }
  // The false turns exceptions off: bad text gives a discarded value, tested next.
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return std::unexpected(malformedLaunchRequest("not a JSON object"));
  }
  JsonRecordReader fields(json);
  LaunchRequest request{fields.fileNames("folders"), fields.fileNames("savedScans")};
  if (fields.failed()) {
    return std::unexpected(malformedLaunchRequest(std::string(rawValue(fields.error()->code)) + " at " +
                                                  fields.error()->keyPath));
  }
  // A relative path would be resolved against the reader's working directory, not the sender's. An
  // empty string counts as relative too.
  const auto relative = [](const std::string& path) { return !path.starts_with('/'); };
  if (std::ranges::any_of(request.folders, relative) || std::ranges::any_of(request.savedScans, relative)) {
    return std::unexpected(malformedLaunchRequest("a path is not absolute"));
  }
  return request;
}

LaunchRequest launchRequestFromArguments(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                                         const std::function<LaunchPathKind(const std::string& path)>& kindOf) {
  LaunchRequest request;
  bool skipValue = false;
  for (const auto& argument : arguments) {
    // The exchange reads and clears the flag at once, so one argument is skipped: in "-style
    // fusion /data", "fusion" is dropped and "/data" kept. An empty argument would otherwise turn
    // into the working directory itself.
    if (std::exchange(skipValue, false) || argument.empty()) {
      continue;
    }
    if (argument.starts_with('-')) {
      // Whole-argument match: "-style=fusion" carries its own value, so the argument after it is
      // still read.
      skipValue = std::ranges::find(kToolkitOptionsWithValue, argument) != kToolkitOptionsWithValue.end();
      continue;
    }
    std::string path = argument.starts_with('/') ? argument : workingDirectory + "/" + argument;
    if (kindOf(path) == LaunchPathKind::file) {
      request.savedScans.push_back(std::move(path));
    } else {
      request.folders.push_back(std::move(path));
    }
  }
  return request;
}

LaunchPathKind launchPathKindOnDisk(const std::string& path) {
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(kLaunchPathLookupSeconds));
  const auto isRegularFile = broker.perform(std::stop_token{}, [path](const ScanIOControl&) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  });
  // Only a regular file, reached through symbolic links if need be, is a file; a missing path, a
  // device or a lookup without a result counts as a folder.
  return isRegularFile.hasValue() && isRegularFile.value() ? LaunchPathKind::file : LaunchPathKind::folder;
}

}  // namespace quorrel
