/*
 * Checks how the journal numbers file changes, how many it keeps and what it hands to a reader.
 * Small helpers build batches and reduce entries to their sequence numbers, so a test can compare
 * what is retained with a plain number range. The tests lean on one rule: reset() starts a new
 * epoch and a new count, while the sequence runs on. orderedEntries() gives what is retained, and
 * snapshot() narrows that to what a cursor has not seen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/volume/streams/VolumeChangeJournal.h"

namespace quorrel {
namespace {

using Cursor = VolumeChangeJournalCursor;

// Fixed, so that whole entries, time included, can be compared for equality.
const Timestamp kJournaledAt = Timestamp{} + std::chrono::hours(24 * 365 * 56);

std::vector<FileChange> changes(int count) {
  std::vector<FileChange> result;
  for (int index = 0; index < count; ++index) {
    result.push_back({"/r/" + std::to_string(index), FSDelta::Kind::modified});
  }
  return result;
}

std::vector<std::uint64_t> sequences(const std::vector<VolumeChangeJournalEntry>& entries) {
  std::vector<std::uint64_t> result;
  for (const auto& entry : entries) {
    result.push_back(entry.sequence);
  }
  return result;
}

// Both ends are included: range(46, 46) holds one number.
std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> result;
  for (std::uint64_t sequence = first; sequence <= last; ++sequence) {
    result.push_back(sequence);
  }
  return result;
}

TEST(VolumeChangeJournal, StampsABatchOnceAndNumbersItsChangesInOrder) {
  VolumeChangeJournal journal;
  journal.reset();
  journal.append({}, 3, kJournaledAt);  // an empty batch leaves no trace
  EXPECT_EQ(journal.sequence(), 0U);

  const auto batch = changes(2);
  // Both entries carry the batch's version 7 and epoch 1, which the reset() above began; just the
  // sequence tells them apart.
  journal.append(batch, 7, kJournaledAt);
  EXPECT_EQ(journal.orderedEntries(), (std::vector<VolumeChangeJournalEntry>{{1, 1, 7, kJournaledAt, batch[0]},
                                                                             {2, 1, 7, kJournaledAt, batch[1]}}));
  EXPECT_EQ(journal.totalCount(), 2U);
}

TEST(VolumeChangeJournal, TheRingKeepsTheLastThousandOldestFirst) {
  VolumeChangeJournal journal;
  // One more than the ring holds: sequence 1 is overwritten, and 2 to 1001 remain.
  journal.append(changes(1001), 1, kJournaledAt);
  EXPECT_EQ(sequences(journal.orderedEntries()), range(2, 1001));

  const auto snapshot = journal.snapshot(std::nullopt);
  EXPECT_EQ(sequences(snapshot.entries), range(2, 1001));
  // A reader without a cursor counts as having seen nothing of the epoch, so the lost entry 1 is a
  // gap for it too.
  EXPECT_TRUE(snapshot.truncatedBeforeCursor);
  // The total counts what was appended, not the 1000 entries still held.
  EXPECT_EQ(snapshot.totalCount, 1001U);
  EXPECT_EQ(snapshot.nextCursor, (Cursor{0, 1001}));

  // The batch alone is larger than the ring: 1001 + 1500 = 2501, and the last thousand of these
  // begin at 1502.
  journal.append(changes(1500), 2, kJournaledAt);  // wraps past its start again
  EXPECT_EQ(sequences(journal.orderedEntries()), range(1502, 2501));
}

TEST(VolumeChangeJournal, ACursorGetsWhatItHasNotSeenAndLearnsWhatItMissed) {
  VolumeChangeJournal journal;
  journal.append(changes(4), 1, kJournaledAt);  // sequences 1 to 4, in epoch 0
  journal.reset();
  journal.append(changes(5), 2, kJournaledAt);  // sequences 5 to 9, in epoch 1

  struct Case {
    std::optional<Cursor> cursor;
    std::vector<std::uint64_t> entries;
    bool truncated;
    std::uint64_t nextSequence;
  };
  // Entry 5 is the oldest held. A cursor at 4 expects 5 next and has missed nothing, while one at
  // 3 expects 4. The largest possible cursor has no successor, so it must not wrap round to 0 and
  // receive everything.
  const Case cases[] = {
      {Cursor{1, 6}, range(7, 9), false, 9}, {Cursor{1, 4}, range(5, 9), false, 9},
      {Cursor{1, 3}, range(5, 9), true, 9},   // the reader never saw entry 4, and it is gone
      {Cursor{1, 12}, {}, false, 9},          // ahead of the journal: falls back to its newest
      {Cursor{0, 2}, range(5, 9), false, 9},  // another epoch: everything retained
      {std::nullopt, range(5, 9), false, 9}, {Cursor{1, UINT64_MAX}, {}, false, 9},
  };
  for (const Case& c : cases) {
    const auto snapshot = journal.snapshot(c.cursor);
    const std::string label =
        c.cursor ? std::to_string(c.cursor->epoch) + "/" + std::to_string(c.cursor->sequence) : "none";
    EXPECT_EQ(sequences(snapshot.entries), c.entries) << label;
    EXPECT_EQ(snapshot.truncatedBeforeCursor, c.truncated) << label;
    EXPECT_EQ(snapshot.nextCursor, (Cursor{1, c.nextSequence})) << label;
    EXPECT_EQ(snapshot.epoch, 1U) << label;
    EXPECT_EQ(snapshot.totalCount, 5U) << label;
    for (const auto& entry : snapshot.entries) {
      EXPECT_EQ(entry.epoch, 1U) << label;
    }
  }
}

TEST(VolumeChangeJournal, AnEmptyEpochAnswersWithTheReadersOwnPosition) {
  VolumeChangeJournal journal;
  journal.append(changes(45), 1, kJournaledAt);
  journal.reset();
  EXPECT_EQ(journal.epoch(), 1U);
  EXPECT_EQ(journal.totalCount(), 0U);

  const auto withCursor = journal.snapshot(Cursor{1, 40});
  EXPECT_TRUE(withCursor.entries.empty());
  EXPECT_FALSE(withCursor.truncatedBeforeCursor);
  // With nothing in the epoch the cursor comes back unchanged at 40, whereas a reader without one
  // is placed at 45, the last number given out.
  EXPECT_EQ(withCursor.nextCursor, (Cursor{1, 40}));
  EXPECT_EQ(journal.snapshot(std::nullopt).nextCursor, (Cursor{1, 45}));

  journal.append(changes(1), 2, kJournaledAt);  // the sequence carries on across epochs
  EXPECT_EQ(sequences(journal.orderedEntries()), range(46, 46));
}

}  // namespace
}  // namespace quorrel
