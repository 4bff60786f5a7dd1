#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorrel/coordinator/VolumeActorHandleStatus.h"
#include "cli/CommandSchema.h"

namespace quorrel {
namespace {

template <typename E>
std::vector<std::string> namesOf() {
  return {RawValueNames<E>::names.begin(), RawValueNames<E>::names.end()};
}

// The tool publishes the app's lifecycle words without linking the app: they must stay the app's.
TEST(CommandSchemaVocabularyTest, TheStatusWordsAreTheAppsOwn) {
  const auto roots = nlohmann::json::parse(CommandSchema::make())["volumeRoots"];
  EXPECT_EQ(roots["lifecycleStatuses"].get<std::vector<std::string>>(), namesOf<VolumeActorHandleStatus>());
}

}  // namespace
}  // namespace quorrel
