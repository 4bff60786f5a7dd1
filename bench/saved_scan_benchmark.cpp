// Saves a generated scan of 2,000,000 items to a saved-scan file and opens it again, and prints
// one JSON line of figures:
//   saved_scan_benchmark [--nodes N] [--folder DIR]
// Each direction runs in a fresh child process, so that its peak resident memory (VmHWM, less the
// child's resident size before it began) is its own:
//   export: builds the index tree (its resident size is the "tree" figure), then times building the
//           document and writing it: its text in pieces to the temporary file while a second
//           thread reads it back, then the fsync and the rename (processor time counts all threads);
//   import: times opening, reading, decoding and validating the file, then rebuilding the index
//           tree from it; its "tree" figure is what the rebuilt tree holds once the document is gone.
// As a reference for the reader, a third child times nlohmann's event parser over the same file
// with a handler that does nothing. The limits are the default policy's but 1 GiB of text: the
// default 64 MiB holds about 800,000 items of this tree.

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/HeapStatistics.h"
#include "bench/GeneratedSavedScanTree.h"
#include "bench/ProcessMemory.h"
#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "core/documents/savedscan/SavedScanFile.h"
#include "core/index/tree/IndexNodeChildren.h"

namespace quorrel {
namespace {

using bench::generatedTree;
using bench::resetPeakResidentMemory;
using bench::statusBytes;
using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 3.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of this process, user and system: on a shared machine the wall time of a run
// also counts the time others held the processors.
double processorSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Page faults so far: first touches of fresh memory, which are dear on a virtual machine.
std::int64_t pageFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

SavedScanImportPolicy benchmarkPolicy() {
  return SavedScanImportPolicy::make(1LL << 30, SavedScanImportPolicy::kDefaultMaximumNodeCount, 1024);
}

// Runs `work` in a child process and returns the JSON it reports.
nlohmann::json inChild(const std::function<nlohmann::json()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return {{"error", "pipe failed"}};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string reply = work().dump();
    const bool sent = write(pipeEnds[1], reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
    _exit(sent ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string reply;
  char buffer[4096];
  for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) {
    reply.append(buffer, static_cast<std::size_t>(count));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  auto parsed = nlohmann::json::parse(reply, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json{{"error", "the child reported nothing"}} : parsed;
}

nlohmann::json exportDirection(std::int64_t nodeCount, const std::string& path) {
  const std::int64_t baseline = statusBytes("VmRSS");
  const IndexNode tree = generatedTree(nodeCount);
  const std::int64_t treeBytes = statusBytes("VmRSS") - baseline;
  resetPeakResidentMemory();
  const std::int64_t before = statusBytes("VmRSS");
  const SavedScanExportSnapshot snapshot{Timestamp(std::chrono::seconds(1'750'000'000)),
                                         {ScanRootKind::directory, "generated-root"},
                                         tree,
                                         ScanCoverageSnapshot({}),
                                         std::nullopt};
  const double processorStart = processorSeconds();
  const std::int64_t faultsStart = pageFaults();
  const auto start = Clock::now();
  auto document = SavedScanDocument::make(snapshot, benchmarkPolicy());
  const double buildSeconds = secondsSince(start);
  if (!document) {
    return {{"error", document.error().message()}};
  }
  const auto writeStart = Clock::now();
  auto written = SavedScanDocumentCodec::write(*document, path, benchmarkPolicy());
  const double writeSeconds = secondsSince(writeStart);
  if (!written) {
    return {{"error", written.error().message()}};
  }
  return {{"seconds", secondsSince(start)},
          {"processorSeconds", processorSeconds() - processorStart},
          {"pageFaults", pageFaults() - faultsStart},
          {"documentSeconds", buildSeconds},
          {"encodeAndWriteSeconds", writeSeconds},
          {"treeMemoryBytes", treeBytes},
          {"peakMemoryBytes", statusBytes("VmHWM") - baseline},
          {"peakAboveTreeBytes", statusBytes("VmHWM") - before},
          {"nodes", tree.fileCount() + 1 + bench::generatedTreeTopFolders + bench::generatedTreeTopFolders * bench::generatedTreeSubfoldersEach}};
}

nlohmann::json importDirection(const std::string& path) {
  const std::int64_t baseline = statusBytes("VmRSS");
  resetPeakResidentMemory();
  const double processorStart = processorSeconds();
  const std::int64_t faultsStart = pageFaults();
  const auto start = Clock::now();
  std::optional<SavedScanDocument> document;
  {
    auto imported = SavedScanDocumentCodec::importDocument(path, benchmarkPolicy());
    if (!imported) {
      return {{"error", imported.error().message()}};
    }
    document = std::move(*imported).takeDocument();
  }  // what was moved from goes: it would keep the document's memory (HugePageArenaAllocator.h)
  const double importSeconds = secondsSince(start);
  const auto rebuildStart = Clock::now();
  const IndexNode tree = document->root.indexTree();
  const double rebuildSeconds = secondsSince(rebuildStart);
  const double seconds = secondsSince(start);
  const double processor = processorSeconds() - processorStart;
  const std::int64_t faults = pageFaults() - faultsStart;
  const std::int64_t peak = statusBytes("VmHWM") - baseline;
  document.reset();
  returnFreeHeapMemory();  // what the freed document held goes back, so the figure is the tree's
  return {{"seconds", seconds},
          {"processorSeconds", processor},
          {"pageFaults", faults},
          {"readAndDecodeSeconds", importSeconds},
          {"rebuildTreeSeconds", rebuildSeconds},
          {"treeMemoryBytes", statusBytes("VmRSS") - baseline},
          {"peakMemoryBytes", peak}};
}

// An event handler that keeps nothing, to time nlohmann's parser alone.
class DiscardingHandler final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

nlohmann::json nlohmannReference(const std::string& path) {
  auto file = readSavedScanFile(path, benchmarkPolicy().maximumBytes);
  if (!file) {
    return {{"error", file.error().message()}};
  }
  auto bytes = readSavedScanBytes(*file, path, benchmarkPolicy().maximumBytes);
  if (!bytes) {
    return {{"error", bytes.error().message()}};
  }
  DiscardingHandler handler;
  const auto start = Clock::now();
  const bool parsed = nlohmann::json::sax_parse(*bytes, &handler);
  return {{"seconds", secondsSince(start)}, {"parsed", parsed}};
}

int run(int argc, char** argv) {
  std::int64_t nodeCount = SavedScanImportPolicy::kDefaultMaximumNodeCount;
  std::string parent = std::filesystem::temp_directory_path();
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string_view option = argv[index];
    if (option == "--nodes") {
      nodeCount = std::stoll(argv[index + 1]);
    } else if (option == "--folder") {
      parent = argv[index + 1];
    } else {
      std::cerr << "usage: saved_scan_benchmark [--nodes N] [--folder DIR]\n";
      return 2;
    }
  }
  std::string folder = parent + "/quorrel-saved-scan-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    std::cerr << "saved_scan_benchmark: cannot make a folder in " << parent << "\n";
    return 1;
  }
  const std::string path = folder + "/benchmark.quorrelscan";
  nlohmann::json line;
  line["export"] = inChild([&] { return exportDirection(nodeCount, path); });
  std::error_code ignored;
  line["documentBytes"] = std::filesystem::file_size(path, ignored);
  line["import"] = inChild([&] { return importDirection(path); });
  line["nlohmannEventParserSeconds"] = inChild([&] { return nlohmannReference(path); }).value("seconds", -1.0);
  std::filesystem::remove_all(folder, ignored);
  line["nodes"] = line["export"].value("nodes", std::int64_t{0});
  line["goalSeconds"] = kGoalSeconds;
  const bool met = line["export"].value("seconds", 1e9) <= kGoalSeconds && line["import"].value("seconds", 1e9) <= kGoalSeconds;
  line["goalMet"] = met;
  std::cout << line.dump() << std::endl;
  return line["export"].contains("error") || line["import"].contains("error") ? 1 : 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::run(argc, argv); }
