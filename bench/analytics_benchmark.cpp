// The analytics signal path as the app runs it: one event encoded and checked (what recording
// costs the analytics service), and one signal appended to a spool that already holds its full
// 500 pending signals (each append checks the signal, prunes and durably rewrites the pending
// file). Beside each, the machine's limit for the same work: a bare JSON read and compact write of
// the same signal with the JSON library alone, and a bare write, fsync, rename and folder fsync of
// the same pending file's bytes. Prints one JSON line of figures last:
//   analytics_benchmark [--signals N] [--appends N]
// Goals: encode_validate_us at most 100; spool_append_ms (95th percentile) at most 20.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/analytics/AnalyticsEncoder.h"
#include "Quorrel/analytics/AnalyticsSpool.h"
#include "bench/BenchWorkFolder.h"
#include "platform/fs/WholeFileRead.h"

namespace quorrel {
namespace {

using bench::SteadyClock;
using Event = AnalyticsEvent;

double millisecondsBetween(SteadyClock::time_point start, SteadyClock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes the values by copy, so sorting leaves the caller's vector in run order. The rank is
// rounded to the nearest index: for 200 values, 0.95 gives 0.95 * 199 + 0.5 = 189.55, so index
// 189, the 190th smallest. The vector must not be empty, because size() - 1 would wrap around;
// main keeps both counts at 1 or more.
double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// The installation hash is new on each call and the system fields come from the running machine.
// run calls this once, so its signals all share one context.
AnalyticsContext benchContext() {
  AnalyticsContext context;
  context.appID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  context.installationIDHash = installationIDHash(Uuid::random());
  context.appVersion = "1.4.2";
  context.appBuild = "0042";
  context.releaseChannel = AnalyticsReleaseChannel::direct;
  const AnalyticsSystem system = AnalyticsSystem::current();
  context.systemMajorVersion = system.majorVersion;
  context.systemMinorVersion = system.minorVersion;
  context.systemPatchVersion = system.patchVersion;
  context.architecture = system.architecture;
  return context;
}

// The largest payload of all cases: six members beside the twenty of the context.
const Event kBenchEvent{Event::ScanFinished{
    Event::ScanOutcome::completed, Event::DurationBucket::underOneMinute, Event::CountBucket::hundredsOfThousands,
    Event::SizeBucket::underOneTerabyte, Event::CountBucket::oneToTen, Event::CountBucket::zero}};

// A fixed time in place of the wall clock. It also serves as the spool's clock, so the age of each
// filled signal is the same in every run.
Timestamp benchNow() { return Timestamp(std::chrono::seconds(1'765'800'000)); }

// Ends the process on failure, so the timed loops need no error path of their own. The result is
// copied out, and that copy counts in the encoding time.
EncodedAnalyticsEvent encodeOrExit(const AnalyticsContext& context, const Uuid& id, Timestamp createdAt) {
  auto encoded = AnalyticsEncoder::encode(kBenchEvent, context, id, createdAt);
  if (!encoded) {
    std::cerr << "encoding failed: " << encoded.error().message() << "\n";
    std::exit(1);
  }
  return *encoded;
}

// Microseconds per signal for `signals` rounds of `work`.
template <typename Work>
double microsecondsPerSignal(int signals, Work work) {
  const auto start = SteadyClock::now();
  for (int index = 0; index < signals; ++index) {
    work(index);
  }
  // Milliseconds to microseconds, shared over the rounds: 500 ms for 20,000 signals is 25 us each.
  // `signals` must be above zero.
  return millisecondsBetween(start, SteadyClock::now()) * 1000 / signals;
}

// The machine's limit for one durable file replacement of `bytes`.
double bareReplacementMilliseconds(const std::string& folder, std::string_view bytes, std::string_view name) {
  const auto start = SteadyClock::now();
  const std::string temporary = folder + "/.bare.tmp";
  // O_EXCL demands that the temporary file not exist yet. The rename below moves it away each
  // time, so the next call can create it again.
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // A short write counts as a failure. The data is synced before the rename, so the final name
  // never stands for bytes that have not reached the disk.
  const bool written = file >= 0 && ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                       ::fsync(file) == 0;
  if (file >= 0) {
    ::close(file);
  }
  // The folder is opened so that it can be synced after the rename; that sync is what makes the
  // new name itself durable.
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!written || ::rename(temporary.c_str(), (folder + "/" + std::string(name)).c_str()) != 0 || directory < 0) {
    std::cerr << "the bare replacement failed\n";
    std::exit(1);
  }
  ::fsync(directory);
  ::close(directory);
  return millisecondsBetween(start, SteadyClock::now());
}

int run(int signals, int appends) {
  const AnalyticsContext context = benchContext();
  const Uuid id = Uuid::random();
  const std::string sample = encodeOrExit(context, id, benchNow()).canonicalJSON;

  // Once one check fails, && skips the later ones, so the encoding time stands for the full work
  // only when all_valid is true.
  bool allValid = true;
  const double encodeValidateUs = microsecondsPerSignal(signals, [&](int) {
    const EncodedAnalyticsEvent encoded = encodeOrExit(context, id, benchNow());
    allValid = allValid && AnalyticsEncoder::validateCanonicalSignal(encoded.canonicalJSON).has_value();
  });
  // Adding up the sizes gives the parse and dump a result that is used later, so the loop cannot
  // be dropped as dead work.
  std::size_t floorBytes = 0;
  const double jsonFloorUs = microsecondsPerSignal(signals, [&](int) {
    floorBytes += nlohmann::json::parse(sample).dump().size();
  });

  const std::string folder = bench::makeWorkFolder("analytics");
  auto spool = AnalyticsSpool::open(folder + "/spool", {}, [] { return benchNow(); });
  if (!spool) {
    std::cerr << spool.error().message() << "\n";
    return 1;
  }
  // Creation times run from 1000 s to 501 s before the spool's clock, oldest first and one second
  // apart, each with its own identifier.
  for (int index = 0; index < 500; ++index) {
    const auto createdAt = benchNow() - std::chrono::seconds(1000 - index);
    if (!spool->append(encodeOrExit(context, Uuid::random(), createdAt))) {
      std::cerr << "cannot fill the spool\n";
      return 1;
    }
  }
  std::vector<double> appendTimes;
  for (int index = 0; index < appends; ++index) {
    // Encoded before the clock starts, so only the append is timed. Each event is a second newer
    // than the last, and none is older than the signals already stored.
    const EncodedAnalyticsEvent event = encodeOrExit(context, Uuid::random(), benchNow() + std::chrono::seconds(index));
    const auto start = SteadyClock::now();
    const auto appended = spool->append(event);
    appendTimes.push_back(millisecondsBetween(start, SteadyClock::now()));
    // Both an error and a returned false end the run, so neither can lower the percentiles.
    if (!appended || !*appended) {
      std::cerr << "an append failed\n";
      return 1;
    }
  }
  const std::size_t pendingCount = spool->pendingItems()->size();
  // Read after the last append, so the bare writes below replace as many bytes as the spool's file
  // ended with.
  const std::string pendingBytes = readWholeFile(spool->pendingPath()).value_or("");
  std::vector<double> limitTimes;
  for (int index = 0; index < appends; ++index) {
    // Written to the work folder, beside the spool's own folder. From the second round on, the
    // rename replaces an existing file, as a rewrite does.
    limitTimes.push_back(bareReplacementMilliseconds(folder, pendingBytes, "pending.jsonl"));
  }
  std::filesystem::remove_all(folder);

  const double appendP95 = percentile(appendTimes, 0.95);
  const double limitP95 = percentile(limitTimes, 0.95);
  fmt::print("signal: {} bytes; encode + canonical check: {:.1f} us (goal <= 100 us); ", sample.size(),
             encodeValidateUs);
  fmt::print("bare JSON read + write: {:.1f} us\n", jsonFloorUs);
  fmt::print("append to {} pending ({} bytes on disk): p50 {:.2f} ms, p95 {:.2f} ms (goal <= 20 ms)\n", pendingCount,
             pendingBytes.size(), percentile(appendTimes, 0.5), appendP95);
  fmt::print("bare durable replacement of the pending file: p50 {:.2f} ms, p95 {:.2f} ms\n",
             percentile(limitTimes, 0.5), limitP95);
  const nlohmann::json figures = {
      {"benchmark", "analytics"},
      {"signal_bytes", sample.size()},
      {"signals", signals},
      {"all_valid", allValid && floorBytes > 0},
      {"encode_validate_us", encodeValidateUs},
      {"json_floor_us", jsonFloorUs},
      {"encode_vs_json_floor", jsonFloorUs > 0 ? encodeValidateUs / jsonFloorUs : 0.0},
      {"pending", pendingCount},
      {"pending_file_bytes", pendingBytes.size()},
      {"appends", appends},
      {"spool_append_ms", appendP95},
      {"spool_append_p50_ms", percentile(appendTimes, 0.5)},
      {"limit_write_p95_ms", limitP95},
      {"append_vs_limit_p95", limitP95 > 0 ? appendP95 / limitP95 : 0.0},
      {"goal_encode_validate_us", 100},
      {"goal_spool_append_ms", 20},
  };
  std::cout << figures.dump() << std::endl;
  // Only the canonical check sets the exit status; a missed time goal shows in the figures alone.
  return allValid ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  int signals = 20000;
  int appends = 200;
  // Stopping one short of argc means a flag given last without a value is ignored, as are unknown
  // arguments.
  for (int index = 1; index + 1 < argc; ++index) {
    if (std::string_view(argv[index]) == "--signals") {
      // atoi gives 0 for text that is no number, so "--signals abc" runs one round; the lower
      // bound of 1 keeps the division and the percentiles defined.
      signals = std::max(1, std::atoi(argv[index + 1]));
    } else if (std::string_view(argv[index]) == "--appends") {
      appends = std::max(1, std::atoi(argv[index + 1]));
    }
  }
  return quorrel::run(signals, appends);
}
