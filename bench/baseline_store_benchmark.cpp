// Fills a starting-scan store in a temporary folder with 2,050 files over 50 locations (the most
// pruning keeps is 2,048), then times the listing of every stored file, a prune that removes the
// two oldest, and a repeated load of a location's newest starting scan that the loader has cached
// (one listing, no read). Prints one JSON line of figures:
//   baseline_store_benchmark [--runs R]
// Each step runs R times (5 by default) and reports its fastest run: the machine may be shared.

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/savedscans/GrowthBaselineLoader.h"
#include "core/documents/baseline/BaselineCodec.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLocations = 50;
constexpr int kFilesPerLocation = 41;
constexpr std::size_t kFileBytes = 4096;

double fastestSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    prepare();
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

std::string locationKey(int location) { return fmt::format("path:/home/user/folder{}", location); }

Timestamp createdAt(int location, int index) {
  return Timestamp(std::chrono::seconds(1'700'000'000 + index * 86'400 + location));
}

int run(int runs) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorrel-store-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "cannot make a temporary folder\n";
    return 1;
  }
  const BaselineStore store(pattern + "/baselines");
  const std::string filler(kFileBytes, 'b');
  for (int location = 0; location < kLocations; ++location) {
    for (int index = 0; index < kFilesPerLocation; ++index) {
      (void)store.write(filler, locationKey(location), createdAt(location, index));
    }
  }
  const auto fileCount = static_cast<std::int64_t>(store.storageEntries()->size());

  const double listing = fastestSeconds(runs, [] {}, [&] { (void)store.storageEntries(); });
  const BaselineStore::RetentionPolicy policy{100, std::int64_t{100} << 30, std::nullopt, 2048};
  // Each run prunes the same two files, put back before it.
  std::vector<std::string> removed;
  const auto putBack = [&] {
    for (const std::string& path : removed) {
      std::ofstream(path, std::ios::binary) << filler;
    }
  };
  const double prune = fastestSeconds(runs, putBack, [&] { removed = store.prune(policy, Timestamp{})->removedURLs; });

  IndexNode root("folder0", 0, Timestamp{}, NodeKind::directory, std::nullopt);
  (void)store.write(*BaselineCodec::encode(root, locationKey(0), createdAt(0, 100), "bench",
                                           FilesystemMetadataSnapshot::empty()),
                    locationKey(0), createdAt(0, 100));
  MainQueue replies;
  GrowthBaselineLoader loader(store, locationKey(0));
  const auto load = [&] {
    bool done = false;
    loader.load({}, replies, [&](GrowthBaselineLoader::LoadResult) { done = true; });
    replies.drainUntil([&] { return done; }, std::chrono::seconds(30));
  };
  load();
  const double cachedLoad = fastestSeconds(runs, [] {}, load);
  const auto metrics = loader.state().get().metrics;

  std::filesystem::remove_all(pattern);
  const nlohmann::json figures{
      {"benchmark", "baseline_store"},
      {"storedFiles", fileCount},
      {"listingSeconds", listing},
      {"pruneSeconds", prune},
      {"prunedFiles", removed.size()},
      {"cachedLoadSeconds", cachedLoad},
      {"cachedLoadReads", metrics.dataReadCount},
      {"runs", runs},
  };
  std::cout << figures.dump() << '\n';
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  int runs = 5;
  for (int index = 1; index + 1 < argc; ++index) {
    if (std::string(argv[index]) == "--runs") {
      runs = std::max(1, std::atoi(argv[index + 1]));
    }
  }
  return quorrel::run(runs);
}
