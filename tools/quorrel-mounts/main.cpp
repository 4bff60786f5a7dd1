// Prints this machine's mounted volumes as the app lists them, as JSON: the same listing, under
// the same deadline, that the app's volume list and scan location picker use.
//
//   quorrel-mounts --json [--include-hidden]
//
// Exit status 0 on success, 1 when no listing came back, 2 on a usage error.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Quorrel/access/MountedVolumes.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

constexpr const char* kUsage = "usage: quorrel-mounts --json [--include-hidden]\n";

nlohmann::ordered_json volumeJson(const VolumeInfo& volume) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  writeFileName(json, "rootURL", volume.rootURL);
  json["rootKind"] = rawValue(volume.rootKind);
  if (volume.backingVolumeURL) {
    writeFileName(json, "backingVolumeURL", *volume.backingVolumeURL);
  }
  writeFileName(json, "name", volume.name);
  json["isLocal"] = volume.isLocal;
  json["isReadOnly"] = volume.isReadOnly;
  json["isRemovable"] = volume.isRemovable;
  json["isBrowsable"] = volume.isBrowsable;
  json["fileSystemType"] = volume.fileSystemType;
  if (volume.volumeUUID) {
    json["volumeUUID"] = *volume.volumeUUID;
  }
  json["supportsLiveUpdates"] = volume.supportsLiveUpdates();
  return json;
}

int run(int argc, char** argv) {
  bool json = false;
  bool includeHidden = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--json") {
      json = true;
    } else if (argument == "--include-hidden") {
      includeHidden = true;
    } else {
      std::fprintf(stderr, "quorrel-mounts: unknown argument “%s”\n%s", argv[index], kUsage);
      return 2;
    }
  }
  if (!json) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  MainQueue queue;
  std::optional<MountedVolumes::VolumeList> volumes;
  MountedVolumes::make()->currentVolumes(includeHidden, queue,
                                         [&](MountedVolumes::VolumeList list) { volumes = std::move(list); });
  // The listing's own deadline is 4 seconds; this only guards against a reply that never comes.
  if (!queue.drainUntil([&] { return volumes.has_value(); }, std::chrono::seconds(30))) {
    std::fputs("quorrel-mounts: the volume listing did not answer\n", stderr);
    return 1;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const VolumeInfo& volume : *volumes) {
    list.push_back(volumeJson(volume));
  }
  std::printf("%s\n", jsonText(list, 2).c_str());
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
