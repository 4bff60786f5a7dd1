#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/coordinator/CoordinatorFixture.h"
#include "tests/Quorrel/coordinator/FakeViewer.h"

namespace quorrel::testing {

// A coordinator whose path resolver answers from a table (anything not in it is missing), with
// helpers that run a command-line request to its one answer.
class CommandLineFixture : public CoordinatorFixture {
 protected:
  using Resolution = CoordinatorFilesystemPathResolution;

  CommandLineFixture() {
    // The resolver shares the table: a resolution still running when a test ends reads it safely.
    services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>(
        [table = pathTable](const std::string& path, const ScanIOControl&) {
          const std::lock_guard lock(table->mutex);
          table->asked.push_back(path);
          const auto found = table->resolutions.find(path);
          return found != table->resolutions.end() ? found->second : Resolution{Resolution::Missing{path}};
        });
    services.makeViewerWindow = [this](ViewerWindowRequest request) {
      presentedViewers.push_back(request.rootPath);
      return std::make_shared<FakeViewer>(request.actor, request.rootPath);
    };
  }

  // A resolution still running answers on this fixture's queue: let it land while the queue lives.
  ~CommandLineFixture() override { settleBackgroundWork(queue); }

  static VolumeInfo folder(const std::string& path, const std::string& fileSystemType = "ext4") {
    return VolumeInfo::make(path, ScanRootKind::directory, "/", "Folder", fileSystemType != "nfs4", false, false,
                            true, fileSystemType, std::nullopt);
  }
  static VolumeInfo volume(const std::string& path) {
    return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, "Disk", true, false, false, true, "ext4",
                            std::nullopt);
  }
  void classify(const std::string& asked, Resolution resolution) {
    const std::lock_guard lock(pathTable->mutex);
    pathTable->resolutions.insert_or_assign(asked, std::move(resolution));
  }
  void directory(const std::string& asked, const std::string& realPath, const std::string& fileSystemType = "ext4") {
    classify(asked, Resolution{Resolution::Directory{folder(realPath, fileSystemType)}});
  }
  void file(const std::string& asked) { classify(asked, Resolution{Resolution::File{asked}}); }
  void hung(const std::string& asked) { classify(asked, Resolution{Resolution::Unavailable{asked}}); }
  std::vector<std::string> askedPaths() {
    const std::lock_guard lock(pathTable->mutex);
    return pathTable->asked;
  }

  // Runs a request whose answer arrives through `call(reply)` and returns that answer.
  template <class Answer, class Call>
  Answer await(Call call) {
    std::optional<Answer> answer;
    call([&](Answer given) { answer = std::move(given); });
    EXPECT_TRUE(queue.drainUntil([&] { return answer.has_value(); }, std::chrono::seconds(20))) << "no answer";
    return answer ? std::move(*answer) : Answer{};
  }

  AppCoordinator::RootResolution resolve(const std::string& path) {
    return await<AppCoordinator::RootResolution>(
        [&](auto reply) { coordinator->resolveCLIScanRoot(path, std::move(reply)); });
  }
  AppCoordinator::Rejection startScan(const std::string& path, bool watchIt = false, bool openViewer = false) {
    return await<AppCoordinator::Rejection>(
        [&](auto reply) { coordinator->cliStartScan(path, watchIt, openViewer, std::move(reply)); });
  }

  // A viewer of `path` with its own fake actor, registered as the window would register it
  // (under the grant of that path, when there is one).
  std::shared_ptr<FakeViewer> openFakeViewer(const std::string& path) {
    VolumeActorConfiguration configuration;
    configuration.rootPath = path;
    auto actor = std::make_shared<FakeVolumeActor>(configuration);
    viewerActors.push_back(actor);
    auto viewer = std::make_shared<FakeViewer>(actor, path);
    const auto grant = std::ranges::find(coordinator->grants().roots(), path, &AuthorizedRoot::url);
    coordinator->registerViewer(folder(path), viewer,
                                grant != coordinator->grants().roots().end() ? std::optional(*grant) : std::nullopt);
    return viewer;
  }

  // What the resolver answers for each path, and the paths it was asked, in order.
  struct PathTable {
    std::mutex mutex;
    std::map<std::string, Resolution> resolutions;
    std::vector<std::string> asked;
  };
  const std::shared_ptr<PathTable> pathTable = std::make_shared<PathTable>();
  std::vector<std::string> presentedViewers;
  std::vector<std::shared_ptr<FakeVolumeActor>> viewerActors;
};

}  // namespace quorrel::testing
