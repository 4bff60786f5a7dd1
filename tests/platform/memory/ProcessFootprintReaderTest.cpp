/*
 * Points a reader at small fake counter files and checks which of the two decides the footprint.
 * Each case pairs a status text with a rollup path, builds a new reader over both and compares the
 * result in bytes. A second test lets the reader use its default paths and can check only
 * relations between the numbers.
 */
#include "platform/memory/ProcessFootprintReader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(ProcessFootprintReaderTest, ReadsStatusCountersAndFallsBackOnTheRollupOnlyWithoutThem) {
  const testing::TemporaryDirectory folder;
  const std::string rollup = folder.writeFile("rollup", "Rss: 9000 kB\nAnonymous: 100 kB\nSwap: 20 kB\nPss_Shmem: 3 kB\n");
  const std::string missing = folder / "missing";
  struct Case {
    std::string name;
    std::string status;  // empty: the file does not exist
    std::string rollup;
    std::optional<std::uint64_t> footprint;
  };
  // A status text longer than the buffer, cut inside its last line.
  std::string longStatus = "RssAnon: 7 kB\n";
  // Whole lines of 14 bytes are added until the text reaches 20006 bytes, with the one counter
  // that matters in the first line.
  while (longStatus.size() < 20000) {
    longStatus += "Padding: 1 kB\n";
  }
  // From the status text, 10 + 2 + 1 = 13 kB count and VmRSS does not. From the rollup, 100 + 20 +
  // 3 = 123 kB count and Rss does not.
  const std::vector<Case> cases{
      {"status counters", "VmRSS: 900 kB\nRssAnon: 10 kB\nRssShmem: 2 kB\nVmSwap: 1 kB\n", rollup, 13 * 1024},
      {"status without RssAnon", "VmRSS: 900 kB\n", rollup, 123 * 1024},
      {"truncated status", "Name: x\nRssAn", rollup, 123 * 1024},
      {"a text beyond the buffer", longStatus, rollup, 7 * 1024},
      {"neither file", "", missing, std::nullopt},
      {"status unreadable, rollup broken", "", folder.writeFile("broken", "Anonymous: many kB\n"), std::nullopt},
  };
  for (const Case& tested : cases) {
    const std::string status = tested.status.empty() ? missing : folder.writeFile("status", tested.status);
    // Both strings outlive the reader, so the pointers from c_str() stay valid while it reads.
    ProcessFootprintReader reader(status.c_str(), tested.rollup.c_str());
    const std::optional<ProcessFootprint> reading = reader.read();
    ASSERT_EQ(reading.has_value(), tested.footprint.has_value()) << tested.name;
    if (reading) {
      EXPECT_EQ(reading->footprintBytes, *tested.footprint) << tested.name;
      EXPECT_EQ(reading->totalSystemBytes, ProcessFootprintReader::installedMemoryBytes());
    }
  }
}

TEST(ProcessFootprintReaderTest, MeasuresThisProcess) {
  ProcessFootprintReader reader;
  const std::optional<ProcessFootprint> reading = reader.read();
  ASSERT_TRUE(reading);
  EXPECT_GT(reading->footprintBytes, 0U);
  EXPECT_GT(reading->totalSystemBytes, reading->footprintBytes);
  // value_or(0) makes an unreadable rollup fail here as well.
  EXPECT_GT(reader.readRollup().value_or(0), 0U);
}

}  // namespace
}  // namespace quorrel
