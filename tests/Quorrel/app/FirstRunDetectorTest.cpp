/*
 * Checks the marker file that records a finished first run, against real folders in a temporary
 * directory. Each test builds a detector on a support folder, then compares what writeMarker
 * returns with what markerExists and the file system say. The failing cases matter as much as the
 * good ones: an error must come back with its kind, and the marker must not count as present
 * afterwards.
 */
#include "Quorrel/app/FirstRunDetector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/scanner/ChildProcess.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(FirstRunDetector, WritingTheMarkerTwiceLeavesOneEmptyFile) {
  testing::TemporaryDirectory home;
  const FirstRunDetector detector(home / "share/Quorrel");
  EXPECT_EQ(detector.markerPath(), home / "share/Quorrel/onboarded.marker");
  EXPECT_FALSE(detector.markerExists());
  ASSERT_TRUE(detector.writeMarker().has_value()) << "the missing folders are created";
  ASSERT_TRUE(detector.writeMarker().has_value());
  EXPECT_TRUE(detector.markerExists());
  EXPECT_EQ(std::filesystem::file_size(detector.markerPath()), 0u);
}

TEST(FirstRunDetector, AnyItemAtTheMarkerPathCountsAsPresent) {
  testing::TemporaryDirectory support;
  // A folder stands where the marker file would go; presence is judged by the path being taken,
  // not by what kind of item takes it.
  std::filesystem::create_directory(support / "onboarded.marker");
  const FirstRunDetector detector(support.path());
  EXPECT_TRUE(detector.markerExists());
  EXPECT_TRUE(detector.writeMarker().has_value()) << "an existing item is left untouched";
  EXPECT_TRUE(std::filesystem::is_directory(detector.markerPath()));
}

TEST(FirstRunDetector, ReportsAFolderThatCannotBeCreated) {
  testing::TemporaryDirectory home;
  // A plain file named "share" blocks the path, so "share/Quorrel" cannot be created beneath it.
  home.writeFile("share");
  const FirstRunDetector detector(home / "share/Quorrel");
  auto written = detector.writeMarker();
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), FileErrorCode::notADirectory);
  EXPECT_FALSE(detector.markerExists());
}

TEST(FirstRunDetector, ReportsAMarkerThatCannotBeCreatedInAnExistingFolder) {
  // The same test body runs in two processes. With a child argument it is the unprivileged half,
  // and the argument is the folder the parent prepared.
  if (auto folder = testing::childArgument()) {
    testing::becomeUnprivileged();
    const FirstRunDetector detector(*folder);
    auto written = detector.writeMarker();
    EXPECT_FALSE(written.has_value()) << "a marker that was not made must not count as written";
    if (!written) {
      EXPECT_EQ(written.error().kind(), FileErrorCode::permissionDenied);
    }
    EXPECT_FALSE(detector.markerExists());
    // The child has to end here; going on would take it into the parent's half below.
    testing::finishChild();
  }
  testing::TemporaryDirectory support;
  // Mode 0555 allows listing and entering the folder but not creating files in it.
  ASSERT_EQ(chmod(support.path().c_str(), 0555), 0);
  // Root is not held back by the mode bits, so the check needs a child that gives up root, and
  // only root can start one that changes user.
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to drop to another user for whom the folder is read-only";
  }
  testing::expectChildPassed(testing::runCurrentTestInChild(support.path()));
}

}  // namespace
}  // namespace quorrel
