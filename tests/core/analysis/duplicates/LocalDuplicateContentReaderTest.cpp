/*
 * Exercises the real content reader on temporary files, from the exact bytes it hashes to its
 * cache of open descriptors. Most tests observe a file first and then read by that observation,
 * sometimes changing the file in between. When the change happens matters: before the file is
 * opened the reader refuses it, while a file already cached is read on through its descriptor.
 * Counting the open descriptors under the test directory shows what the cache holds and that
 * failed opens leave nothing behind.
 */
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::hex;
using testing::observe;
using testing::openDescriptorCount;
using testing::TemporaryDirectory;
using testing::touchLater;

using testing::kLargest;
using testing::kRunning;

// The expected digests are sha256sum of the framed input written out byte for byte: each header
// integer as 8 big-endian bytes, e.g. for the 4-byte samples of "0123456789"
//   00..0a 00..00 00..04 "0123" 00..06 00..04 "6789".
TEST(LocalDuplicateContentReader, DigestsTheFramedInputOfEachOperation) {
  TemporaryDirectory directory;
  const DuplicatePathObservation digits = observe(directory.writeFile("digits", "0123456789"));
  const DuplicatePathObservation empty = observe(directory.writeFile("empty"));
  const LocalDuplicateContentReader reader;
  // A sample is a head and a tail that never overlap. For 10 bytes and a sample of 4 they are
  // [0,4) and [6,10), 8 bytes in all; with 8 the tail would start at 2 but is moved up to 8, so 10
  // bytes are read; with 20 the head takes everything. The two rows for [2,7) expect one digest,
  // as the buffer size must not affect it.
  const struct {
    const char* operation;
    std::expected<DuplicateContentDigest, DuplicateFileReaderError> digest;
    std::int64_t bytesRead;
    const char* sha256sum;
  } cases[] = {
      {"head [0,4) and tail [6,10)", reader.sampleDigest(digits, 4, kRunning), 8,
       "5a882c87691e00ba3ee8222bf3a40738fee50a5446e58900bf7b8a453247cff1"},
      {"head [0,8) and tail [8,10)", reader.sampleDigest(digits, 8, kRunning), 10,
       "038f95ec24de2f9859d87a0144e21a1e0af75f8140d8f71b2acd62ea1d2ef28f"},
      {"head [0,10), no tail header", reader.sampleDigest(digits, 20, kRunning), 10,
       "86ce1ba90456c1f9c7cdc41a3af4f964a0e38fa1dc81790e24bfa7b67d49e08c"},
      {"range [2,7)", reader.rangeDigest(digits, 2, 5, 262'144, kRunning), 5,
       "fa135828377102c3ef709ac71179d802dc7266fd0542005136c3e28469cdb193"},
      {"range [2,7) a byte per read", reader.rangeDigest(digits, 2, 5, 1, kRunning), 5,
       "fa135828377102c3ef709ac71179d802dc7266fd0542005136c3e28469cdb193"},
      {"empty range: the 24-byte header alone", reader.rangeDigest(empty, 0, 0, 262'144, kRunning), 0,
       "9d908ecfb6b256def8b49a7c504e6c889c4b0e41fe6ce3e01863dd7b61a20aa0"},
      {"whole content, no header", reader.fullDigest(digits, 3, kRunning), 10,
       "84d89877f0d4041efb6bf91a16f0248f2fd573e6af05c19f96bedb9f882f7882"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.operation);
    ASSERT_TRUE(test.digest.has_value()) << rawValue(test.digest.error());
    EXPECT_EQ(test.digest->bytesRead, test.bytesRead);
    EXPECT_EQ(hex(test.digest->digest), test.sha256sum);
  }
}

TEST(LocalDuplicateContentReader, APairOfRangesDigestsAsEachRangeAlone) {
  TemporaryDirectory directory;
  std::string content(300'000, 'p');
  const DuplicatePathObservation first = observe(directory.writeFile("first", content));
  // One differing byte in the middle, so the two files of equal size differ only in ranges that
  // contain offset 150,000.
  content[150'000] = 'q';
  const DuplicatePathObservation second = observe(directory.writeFile("second", content));
  const DuplicatePathObservation shorter = observe(directory.writeFile("shorter", content.substr(1)));
  const std::string cut = directory.writeFile("cut", content);
  const DuplicatePathObservation cutSeen = observe(cut);
  // Cut after it was observed, so cutSeen still claims 300,000 bytes for a file of 100.
  ASSERT_EQ(truncate(cut.c_str(), 100), 0);
  const LocalDuplicateContentReader reader;
  const struct {
    const char* files;
    const DuplicatePathObservation& first;
    const DuplicatePathObservation& second;
  } cases[] = {
      {"two files of one size", first, second},
      {"files of two sizes", first, shorter},
      {"the second changed after its observation", first, cutSeen},
      {"the first changed after its observation", cutSeen, second},
  };
  for (const auto& test : cases) {
    // The first range is the longest that fits the shorter file and ends on a partial buffer: four
    // of 65,536 bytes and one of 37,855. The second covers the differing byte and is no multiple
    // of its 7-byte buffer, and the third is empty.
    for (const auto& [offset, length, buffer] : {std::tuple{0, 299'999, 65'536}, {149'000, 2'000, 7}, {5, 0, 16}}) {
      SCOPED_TRACE(::testing::Message() << test.files << ", [" << offset << ", +" << length << ")");
      const auto pair = reader.rangeDigestPair(test.first, test.second, offset, length, buffer, kRunning);
      // The single-range call sets the expected answer, errors included, so a failure on one side
      // of the pair must leave the other side's digest intact.
      EXPECT_EQ(pair[0], reader.rangeDigest(test.first, offset, length, buffer, kRunning));
      EXPECT_EQ(pair[1], reader.rangeDigest(test.second, offset, length, buffer, kRunning));
    }
  }
}

TEST(LocalDuplicateContentReader, RefusesUnusableArgumentsBeforeOpeningAnything) {
  DuplicatePathObservation missing;  // a path that does not exist: opening would fail otherwise
  missing.path = "/nonexistent/quorrel/file";
  missing.logicalBytes = 10;
  const LocalDuplicateContentReader reader;
  // Each row is wrong in one argument for a 10-byte file; 5 + 6, for instance, ends at 11. The sum
  // of kLargest and 1 does not fit in 64 bits, so the range check must not rely on computing it.
  const struct {
    const char* what;
    std::expected<DuplicateContentDigest, DuplicateFileReaderError> result;
  } cases[] = {
      {"range past the end", reader.rangeDigest(missing, 5, 6, 16, kRunning)},
      {"negative offset", reader.rangeDigest(missing, -1, 2, 16, kRunning)},
      {"negative length", reader.rangeDigest(missing, 0, -1, 16, kRunning)},
      {"offset + length overflows", reader.rangeDigest(missing, kLargest, 1, 16, kRunning)},
      {"no buffer", reader.rangeDigest(missing, 0, 1, 0, kRunning)},
      {"a buffer past the limit", reader.rangeDigest(missing, 0, 1, 16'777'217, kRunning)},
      {"no sample", reader.sampleDigest(missing, 0, kRunning)},
      {"negative sample", reader.sampleDigest(missing, -4, kRunning)},
      {"full digest without buffer", reader.fullDigest(missing, -1, kRunning)},
      {"full digest with a huge buffer", reader.fullDigest(missing, kLargest, kRunning)},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(test.result, std::unexpected(DuplicateFileReaderError::invalidLogicalSize)) << test.what;
  }
  // A negative size in the observation is refused as well, even for an empty range.
  missing.logicalBytes = -1;
  EXPECT_EQ(reader.sampleDigest(missing, 4, kRunning), std::unexpected(DuplicateFileReaderError::invalidLogicalSize));
  EXPECT_EQ(reader.fullDigest(missing, 16, kRunning), std::unexpected(DuplicateFileReaderError::invalidLogicalSize));
  EXPECT_EQ(reader.rangeDigest(missing, 0, 0, 16, kRunning),
            std::unexpected(DuplicateFileReaderError::invalidLogicalSize));
}

TEST(LocalDuplicateContentReader, NeverReadsAFileThatChangedOrWentAwayAfterItsObservation) {
  TemporaryDirectory directory;
  const std::string truncated = directory.writeFile("truncated", "0123456789");
  const std::string replaced = directory.writeFile("replaced", "0123456789");
  const std::string removed = directory.writeFile("removed", "0123456789");
  const DuplicatePathObservation truncatedSeen = observe(truncated);
  const DuplicatePathObservation replacedSeen = observe(replaced, directory.path());
  const DuplicatePathObservation removedSeen = observe(removed);
  ASSERT_EQ(truncate(truncated.c_str(), 4), 0);
  // The new file has the same name, size and content, so identity and times are left to tell it
  // from the one observed.
  const std::string newer = directory.writeFile("newer", "0123456789");
  ASSERT_EQ(rename(newer.c_str(), replaced.c_str()), 0);
  ASSERT_EQ(unlink(removed.c_str()), 0);

  // Counted after the files are changed and before the first read, so that a descriptor left open
  // by a refused file would show.
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  const LocalDuplicateContentReader reader;
  for (const auto* observation : {&truncatedSeen, &replacedSeen, &removedSeen}) {
    EXPECT_EQ(reader.rangeDigest(*observation, 0, 10, 16, kRunning),
              std::unexpected(DuplicateFileReaderError::metadataUnavailable))
        << observation->path;
  }
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST(LocalDuplicateContentReader, AFileCutShortWhileOpenEndsTheReadEarly) {
  TemporaryDirectory directory;
  const std::string path = directory.writeFile("file", std::string(1 << 16, 'z'));
  const DuplicatePathObservation observation = observe(path);
  const LocalDuplicateContentReader reader;
  // Without this read, the next one would open the file, find its size changed and answer
  // metadataUnavailable. With the descriptor cached there is no second check, and the read runs
  // into the new end after 32,768 of 65,536 bytes.
  ASSERT_TRUE(reader.rangeDigest(observation, 0, 1, 16, kRunning).has_value());  // opens and caches it
  ASSERT_EQ(truncate(path.c_str(), 1 << 15), 0);
  EXPECT_EQ(reader.rangeDigest(observation, 0, 1 << 16, 4096, kRunning),
            std::unexpected(DuplicateFileReaderError::unexpectedEndOfFile));
}

TEST(LocalDuplicateContentReader, StopsWhenCancelledBeforeOrBetweenReads) {
  TemporaryDirectory directory;
  const DuplicatePathObservation observation = observe(directory.writeFile("file", std::string(100, 'a')));
  const LocalDuplicateContentReader reader;
  const std::function<bool()> stopped = [] { return true; };
  EXPECT_EQ(reader.rangeDigest(observation, 0, 100, 10, stopped), std::unexpected(DuplicateFileReaderError::cancelled));
  EXPECT_EQ(reader.sampleDigest(observation, 10, stopped), std::unexpected(DuplicateFileReaderError::cancelled));
  EXPECT_EQ(reader.fullDigest(observation, 10, stopped), std::unexpected(DuplicateFileReaderError::cancelled));

  int polls = 0;
  // Turns true at the fifth poll. Polls two to four each let one 10-byte read through, so the run
  // stops after 30 of the 100 bytes, and the exact count shows that the reader does not ask again
  // once told to stop.
  const std::function<bool()> laterStopped = [&] { return ++polls > 4; };
  EXPECT_EQ(reader.rangeDigest(observation, 0, 100, 10, laterStopped),
            std::unexpected(DuplicateFileReaderError::cancelled));
  EXPECT_EQ(polls, 5);  // the first poll, then one before each read until the answer turned
}

// 129 files: the 129th open evicts the least recently used one, which is verified again when it is
// next read, while a file still cached is read through its descriptor without a second check.
TEST(LocalDuplicateContentReader, KeepsTheMostRecentlyUsedDescriptorsOpen) {
  TemporaryDirectory directory;
  std::vector<DuplicatePathObservation> files;
  for (int index = 0; index <= 128; ++index) {
    files.push_back(observe(directory.writeFile(fmt::format("file-{}", index), "same")));
  }
  const std::size_t descriptorsBefore = openDescriptorCount(directory.path());
  {
    const LocalDuplicateContentReader reader;
    const LocalDuplicateContentReader copy = reader;  // copies share one cache
    for (const auto& file : files) {
      ASSERT_TRUE(copy.rangeDigest(file, 0, 4, 4, kRunning).has_value()) << file.path;
    }
    // 129 files were read but 128 descriptors are open, so reading the last file closed that of
    // files[0].
    EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore + 128);

    touchLater(files[0].path);  // evicted: reopened, and refused
    touchLater(files[1].path);  // still cached
    // Must come before the read of files[0]: files[1] is now the least recently used, and opening
    // another file would evict it. Its changed time goes unnoticed because the cached descriptor
    // is not checked again.
    EXPECT_TRUE(reader.rangeDigest(files[1], 0, 4, 4, kRunning).has_value());
    EXPECT_EQ(reader.rangeDigest(files[0], 0, 4, 4, kRunning),
              std::unexpected(DuplicateFileReaderError::metadataUnavailable));
    // Making room for files[0] closed one descriptor, and its refused open put none in its place:
    // 128 - 1 = 127.
    EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore + 127);  // the failed open is not cached
  }
  // The cache goes with the last reader that shares it and closes what it still holds.
  EXPECT_EQ(openDescriptorCount(directory.path()), descriptorsBefore);
}

TEST(LocalDuplicateContentReader, OneReaderServesSeveralThreadsAtOnce) {
  TemporaryDirectory directory;
  std::vector<DuplicatePathObservation> files;
  std::vector<Sha256::Digest> expected;
  const LocalDuplicateContentReader reader;
  for (int index = 0; index < 4; ++index) {
    // Every file has content of its own, so bytes that end up in another thread's buffer change a
    // digest.
    files.push_back(observe(directory.writeFile(fmt::format("file-{}", index), std::string(50'000, 'a' + index))));
    expected.push_back(reader.fullDigest(files.back(), 4096, kRunning)->digest);
  }
  std::vector<std::jthread> threads;
  // Each thread writes only its own element and the vector is not resized while they run, so no
  // lock is needed.
  std::vector<int> mismatches(files.size(), 0);
  for (std::size_t index = 0; index < files.size(); ++index) {
    // The index is copied because the loop variable moves on while the thread runs; the vectors
    // are shared by reference.
    threads.emplace_back([&, index] {
      for (int round = 0; round < 50; ++round) {
        // Buffer sizes differ per thread, so buffers are handed out, grown and given back while
        // others read.
        const auto digest = reader.fullDigest(files[index], 1000 + 997 * static_cast<std::int64_t>(index), kRunning);
        // The condition covers both parts, so a failed read counts as a mismatch and its missing
        // digest is never looked at.
        mismatches[index] += !digest || digest->digest != expected[index] ? 1 : 0;
      }
    });
  }
  // Destroying a std::jthread joins it, so all writes to mismatches are finished before the
  // comparison.
  threads.clear();
  EXPECT_EQ(mismatches, std::vector<int>(files.size(), 0));
}

}  // namespace
}  // namespace quorrel
