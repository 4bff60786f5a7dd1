// The saved-filters store as the main queue runs it, at its limits: 100 saved filters and 25
// recent searches whose record comes near the 524,288-byte payload limit. Times saving a filter
// (the 100th, deleted again untimed before the next round) and recording a recent search (a new
// one each time, pushing the oldest out), beside the machine's floor for the same record: its
// bytes serialised from an already built JSON value, with nothing of ours around.
// Then a fresh store reads the record from the settings file. Prints one JSON line of figures last:
//   filter_store_benchmark [--rounds N]
// Goals: save_ms and record_recent_ms (95th percentiles) at most 8; reload_equal true.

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

#include "Quorrel/search/InvestigationFilterStore.h"
#include "bench/BenchWorkFolder.h"

namespace quorrel {
namespace {

using bench::SteadyClock;

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// A filter of every editor condition whose extension list brings it to about `bytes` encoded.
InvestigationFilter bulkyFilter(int number, std::size_t bytes) {
  std::vector<std::string> extensions;
  for (std::size_t written = 0; written < bytes; written += 9) {
    extensions.push_back(fmt::format("x{:05}", extensions.size()));
  }
  using Predicate = InvestigationPredicate;
  return InvestigationFilter::all(
      {InvestigationFilter::matching({Predicate::Text{InvestigationTextField::path, InvestigationTextMatch::contains,
                                                      fmt::format("/projects/{}/", number), false}}),
       InvestigationFilter::matching({Predicate::NodeKinds{{NodeKind::file}}}),
       InvestigationFilter::matching({Predicate::FileExtensions{std::move(extensions)}}),
       InvestigationFilter::matching({Predicate::Size{1'000'000, std::nullopt}}),
       InvestigationFilter::matching({Predicate::ModifiedAge{86'400.0 * 30, std::nullopt}})});
}

void require(bool condition, std::string_view what) {
  if (!condition) {
    std::cerr << what << "\n";
    std::exit(1);
  }
}

std::size_t storedBytes(const UserDefaults& defaults) {
  const auto value = defaults.object(InvestigationFilterStore::storageKey);
  return value && value->dataValue() ? value->dataValue()->bytes.size() : 0;
}

int run(int rounds) {
  const std::string folder = bench::makeWorkFolder("filter-store");
  const auto open = [&folder] { return UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{folder}); };
  const auto defaults = open();
  InvestigationFilterStore store(defaults);
  // 99 saved filters and 25 recents of about 4,100 bytes each leave room for one more saved filter.
  for (int number = 0; number < 99; ++number) {
    require(store.saveFilter(fmt::format("Saved filter {:03}", number), bulkyFilter(number, 3'550),
                             InvestigationFilterMode::highlightOnly).has_value(),
            "could not fill the saved filters");
  }
  int recentNumber = 0;
  const auto recordNext = [&] {
    return store.recordRecentSearch(bulkyFilter(1'000 + recentNumber++, 3'550), InvestigationFilterMode::includeMatches);
  };
  for (int index = 0; index < 25; ++index) {
    const auto recorded = recordNext();
    require(recorded.has_value(), recorded ? "" : fmt::format("could not fill the recent searches: {} with {} bytes",
                                                              recorded.error().message, storedBytes(*defaults)));
  }

  std::vector<double> save;
  std::vector<double> recordRecent;
  std::size_t payloadBytes = 0;
  for (int round = 0; round < rounds; ++round) {
    const InvestigationFilter filter = bulkyFilter(500 + round, 3'550);
    auto start = SteadyClock::now();
    const auto saved = store.saveFilter("The hundredth", filter, InvestigationFilterMode::excludeMatches);
    save.push_back(millisecondsSince(start));
    require(saved.has_value(), saved ? "" : saved.error().message);
    payloadBytes = std::max(payloadBytes, storedBytes(*defaults));
    require(store.deleteFilter(saved->id).has_value(), "could not delete the hundredth filter");

    start = SteadyClock::now();
    const auto recorded = recordNext();
    recordRecent.push_back(millisecondsSince(start));
    require(recorded.has_value(), recorded ? "" : recorded.error().message);
  }

  // The floor: the same record's bytes written from an already built JSON value.
  const auto bytes = defaults->object(InvestigationFilterStore::storageKey)->dataValue()->bytes;
  const nlohmann::json document = nlohmann::json::parse(bytes);
  std::vector<double> floor;
  for (int round = 0; round < rounds; ++round) {
    const auto start = SteadyClock::now();
    const std::string text = document.dump();
    require(text.size() == bytes.size(), "the floor's document differs");
    floor.push_back(millisecondsSince(start));
  }

  require(defaults->synchronize(), "could not write the settings file");
  const InvestigationFilterStore reloaded(open());
  const bool reloadEqual = *reloaded.savedFilters == *store.savedFilters &&
                           *reloaded.recentSearches == *store.recentSearches &&
                           reloaded.savedFilters->size() == 99 && reloaded.recentSearches->size() == 25;
  std::filesystem::remove_all(folder);

  const double saveP95 = percentile(save, 0.95);
  const double recordP95 = percentile(recordRecent, 0.95);
  const double floorP95 = percentile(floor, 0.95);
  fmt::print("record: {} bytes at most (limit 524288), 100 saved filters and 25 recent searches; {} rounds\n",
             payloadBytes, rounds);
  fmt::print("saveFilter: p50 {:.2f} ms, p95 {:.2f} ms (goal <= 8 ms)\n", percentile(save, 0.5), saveP95);
  fmt::print("recordRecentSearch: p50 {:.2f} ms, p95 {:.2f} ms (goal <= 8 ms)\n", percentile(recordRecent, 0.5),
             recordP95);
  fmt::print("floor, the record's JSON written alone: p95 {:.2f} ms\n", floorP95);
  fmt::print("a fresh store read the same lists: {}\n", reloadEqual);
  const nlohmann::json figures = {
      {"benchmark", "filter_store"},
      {"payload_bytes", payloadBytes},
      {"rounds", rounds},
      {"save_ms", saveP95},
      {"save_p50_ms", percentile(save, 0.5)},
      {"record_recent_ms", recordP95},
      {"record_recent_p50_ms", percentile(recordRecent, 0.5)},
      {"floor_json_write_ms", floorP95},
      {"save_vs_floor", floorP95 > 0 ? saveP95 / floorP95 : 0.0},
      {"reload_equal", reloadEqual},
      {"goal_ms", 8},
  };
  std::cout << figures.dump() << std::endl;
  return reloadEqual ? 0 : 1;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  int rounds = 50;
  for (int index = 1; index + 1 < argc; ++index) {
    if (std::string_view(argv[index]) == "--rounds") {
      rounds = std::max(1, std::atoi(argv[index + 1]));
    }
  }
  return quorrel::run(rounds);
}
