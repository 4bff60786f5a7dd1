// Times the verified-duplicates engine's readers against peer tools on the same data in one run,
// and prints one JSON object of figures on its last line:
//   duplicates_benchmark [--size-mib N] [--repetitions N] [--directory DIR]
//
// Sections (each a key of the JSON object):
//   "rangeDigest": one rangeDigest over a whole page-cached file of N MiB (default 256), read with
//     the app's 256 KiB buffer, beside `openssl dgst -sha256` of the same file. The process is
//     pinned to one core, which the openssl child inherits. Each figure is the best of the
//     repetitions (default 5), taken in turns so that a busy moment of the machine hits both. The
//     ratio is our throughput over openssl's with openssl's start-up time (its run on an empty
//     file) taken off its time, which only makes openssl faster; the raw ratio is beside it.
// A section is a function returning its JSON figures; add one to `sections` in main().

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/fs/FileDescriptor.h"

extern char** environ;

namespace quorrel {
namespace {

using Seconds = std::chrono::duration<double>;

struct Options {
  std::int64_t sizeMiB = 256;
  int repetitions = 5;
  std::string directory;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  const char* temporary = std::getenv("TMPDIR");
  options.directory = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string_view name = argv[index];
    const char* value = argv[index + 1];
    if (name == "--size-mib") {
      options.sizeMiB = std::atoll(value);
    } else if (name == "--repetitions") {
      options.repetitions = std::atoi(value);
    } else if (name == "--directory") {
      options.directory = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || options.sizeMiB < 1 || options.repetitions < 1) {
    return std::nullopt;
  }
  return options;
}

// Keeps this process, and the children it starts, on the core it runs on now.
int pinToCurrentCore() {
  const int core = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  sched_setaffinity(0, sizeof set, &set);
  return core;
}

// A file of pseudo-random bytes, written and read back once so that it sits in the page cache.
// Removed when dropped.
class CachedFile {
 public:
  CachedFile(const std::string& directory, std::int64_t bytes) : path_(directory + "/quorrel-bench-XXXXXX") {
    const FileDescriptor file(mkstemp(path_.data()));
    std::mt19937_64 random(27);
    std::vector<std::uint64_t> chunk(1 << 17);
    std::int64_t written = 0;
    while (file.isOpen() && written < bytes) {
      for (auto& word : chunk) {
        word = random();
      }
      const auto size = std::min<std::int64_t>(bytes - written, std::ssize(chunk) * 8);
      const ssize_t got = write(file.get(), chunk.data(), static_cast<std::size_t>(size));
      if (got <= 0) {
        break;
      }
      written += got;
    }
    complete_ = file.isOpen() && written == bytes;
    std::vector<char> sink(1 << 20);
    for (off_t offset = 0; complete_ && pread(file.get(), sink.data(), sink.size(), offset) > 0;) {
      offset += static_cast<off_t>(sink.size());
    }
  }
  ~CachedFile() { unlink(path_.c_str()); }
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  const std::string& path() const { return path_; }
  bool complete() const { return complete_; }

 private:
  std::string path_;
  bool complete_ = false;
};

// Runs a program with `arguments` (no shell), its output to `output` (a file path), and answers
// how long it took, or nothing when it could not run or failed.
std::optional<Seconds> timeProgram(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return std::chrono::steady_clock::now() - start;
}

std::string readText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[512];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

std::string hex(const Sha256::Digest& digest) {
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

double mebibytesPerSecond(std::int64_t bytes, Seconds time) {
  return static_cast<double>(bytes) / (1 << 20) / time.count();
}

nlohmann::json rangeDigestSection(const Options& options) {
  const std::int64_t bytes = options.sizeMiB << 20;
  const CachedFile file(options.directory, bytes);
  const CachedFile empty(options.directory, 0);
  const CachedFile outputFile(options.directory, 0);  // what openssl prints
  const std::string& output = outputFile.path();
  const auto observation = LocalDuplicateFileMetadataReader().metadata(file.path());
  if (!file.complete() || !empty.complete() || !observation) {
    return {{"error", fmt::format("could not write the benchmark file in {}", options.directory)}};
  }
  const LocalDuplicateContentReader reader;
  const std::function<bool()> running = [] { return false; };

  Seconds ours = Seconds::max();
  std::optional<Seconds> peer;
  std::optional<Seconds> peerStartup;
  for (int round = 0; round < options.repetitions; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const auto digest =
        reader.rangeDigest(*observation, 0, bytes, DuplicateAnalysisConfiguration::defaultReadBufferBytes, running);
    const Seconds took = std::chrono::steady_clock::now() - start;
    if (!digest) {
      return {{"error", fmt::format("rangeDigest failed: {}", rawValue(digest.error()))}};
    }
    ours = std::min(ours, took);
    if (const auto time = timeProgram({"openssl", "dgst", "-sha256", file.path()}, output)) {
      peer = std::min(peer.value_or(*time), *time);
    }
    if (const auto time = timeProgram({"openssl", "dgst", "-sha256", empty.path()}, output)) {
      peerStartup = std::min(peerStartup.value_or(*time), *time);
    }
  }

  nlohmann::json figures{
      {"fileBytes", bytes},
      {"readBufferBytes", DuplicateAnalysisConfiguration::defaultReadBufferBytes},
      {"repetitions", options.repetitions},
      {"rangeDigestSeconds", ours.count()},
      {"rangeDigestMiBPerSecond", mebibytesPerSecond(bytes, ours)},
  };
  if (!peer || !peerStartup) {
    figures["openssl"] = "unavailable";
    return figures;
  }
  timeProgram({"openssl", "dgst", "-sha256", "-r", file.path()}, output);
  const auto full = reader.fullDigest(*observation, DuplicateAnalysisConfiguration::defaultReadBufferBytes, running);
  const Seconds peerWork = std::max(*peer - *peerStartup, Seconds(1e-9));
  figures["opensslSeconds"] = peer->count();
  figures["opensslStartupSeconds"] = peerStartup->count();
  figures["opensslMiBPerSecond"] = mebibytesPerSecond(bytes, peerWork);
  figures["ratio"] = peerWork / ours;
  figures["ratioWithOpensslStartup"] = *peer / ours;
  figures["goal"] = 0.9;
  figures["met"] = peerWork / ours >= 0.9;
  figures["fullDigestMatchesOpenssl"] = full && readText(output).starts_with(hex(full->digest));
  return figures;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  using namespace quorrel;
  const auto options = parseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: duplicates_benchmark [--size-mib N] [--repetitions N] [--directory DIR]\n";
    return 2;
  }
  const int core = pinToCurrentCore();
  const std::vector<std::pair<std::string, std::function<nlohmann::json(const Options&)>>> sections{
      {"rangeDigest", rangeDigestSection},
  };
  nlohmann::json report{{"benchmark", "duplicates"}, {"core", core}};
  for (const auto& [name, run] : sections) {
    report[name] = run(*options);
    std::cerr << name << ": " << report[name].dump(2) << "\n";
  }
  std::cout << report.dump() << std::endl;
  return 0;
}
