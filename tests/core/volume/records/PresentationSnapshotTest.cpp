/*
 * Checks that make() fills in an absent status revision from the presentation revision and leaves
 * a given one alone.
 */
#include <gtest/gtest.h>

#include "core/volume/records/VolumePresentationSnapshot.h"
#include "core/volume/records/VolumeStatusPresentationSnapshot.h"

namespace quorrel {
namespace {

TEST(PresentationSnapshot, TheRevisionStandsForAMissingStatusRevision) {
  const auto idle = VolumeActorScanStatus::make("/r", VolumeTier::snapshot, VolumeScanState::idle, std::nullopt, std::nullopt, {}, {},
                                                std::nullopt, 0, std::nullopt, std::nullopt);
  struct Case {
    std::optional<std::uint64_t> given;
    std::uint64_t expected;
  };
  for (const Case c : {Case{std::nullopt, 5}, Case{2, 2}, Case{9, 9}}) {  // 9: above the revision, kept as given
    // With revision 5, an absent value becomes 5, while 2 and 9 pass through unchanged: the value
    // is neither raised nor clamped, and revision itself stays 5.
    const auto status = VolumeStatusPresentationSnapshot::make(5, c.given, 1, 3, 4, idle, true, std::nullopt,
                                                               VolumePipelineDiagnostics::empty());
    EXPECT_EQ(status.statusRevision, c.expected);
    EXPECT_EQ(status.revision, 5U);
  }
}

}  // namespace
}  // namespace quorrel
