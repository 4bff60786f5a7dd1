// Reading the custom colour theme, which the colour code asks for per colour lookup: the cached
// path (unchanged bytes, same store) against a read that must decode (the bytes changed).
#include <benchmark/benchmark.h>

#include <memory>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "platform/defaults/UserDefaults.h"
#include "bench/BenchmarkSummary.h"

namespace quorrel {
namespace {

std::shared_ptr<UserDefaults> storeWithAPalette() {
  auto defaults = UserDefaults::open("ca.norrick.Quorrel.bench", UserDefaultsStorage{});
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::video, 0.9, 0.2, 0.1, *defaults);
  CustomColorThemeSetting::setAgeRangeColor(SemanticAgeRange::today, 0.1, 0.8, 0.3, *defaults);
  return defaults;
}

void BM_CachedCustomThemeRead(benchmark::State& state) {
  auto defaults = storeWithAPalette();
  for (auto _ : state) {
    benchmark::DoNotOptimize(CustomColorThemeSetting::read(*defaults));
  }
}
BENCHMARK(BM_CachedCustomThemeRead);

void BM_DecodingCustomThemeRead(benchmark::State& state) {
  auto defaults = storeWithAPalette();
  const DefaultsValue stored = *defaults->object(settings::customColorThemeKey);
  DefaultsData changed = *stored.dataValue();
  changed.bytes.push_back(' ');  // the same palette in other bytes: every read decodes again
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    defaults->set(settings::customColorThemeKey, flip ? stored : DefaultsValue(changed));
    benchmark::DoNotOptimize(CustomColorThemeSetting::read(*defaults));
  }
}
BENCHMARK(BM_DecodingCustomThemeRead);

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) { return quorrel::bench::runBenchmarksWithSummary(argc, argv, "settings"); }
