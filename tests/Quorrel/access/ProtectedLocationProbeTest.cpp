#include "Quorrel/access/ProtectedLocationProbe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>

#include "tests/core/scanner/ChildProcess.h"
#include "tests/platform/fs/OpenDescriptors.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using enum ScanAccessCheckOutcome;
using testing::makeDirectory;
using testing::TemporaryDirectory;

// A control that stays active for its first `activeAnswers` queries, and counts them.
class ProbeStopControl final : public ScanIOControl {
 public:
  explicit ProbeStopControl(int activeAnswers = 1 << 30) : activeAnswers_(activeAnswers) {}
  void sendHeartbeat() const override {}
  bool active() const override { return queries_++ < activeAnswers_; }
  int queries() const { return queries_; }

 private:
  int activeAnswers_;
  mutable std::atomic<int> queries_{0};
};

// root/{empty, full/item, full/sub, file}, root/link -> full, root/outside-link -> ../outside,
// and outside/ beside root.
class ProtectedLocationProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDirectory(root);
    makeDirectory(root + "/empty");
    makeDirectory(root + "/full");
    makeDirectory(root + "/full/sub");
    makeDirectory(directory / "outside");
    directory.writeFile("root/full/item");
    directory.writeFile("root/file");
    ASSERT_EQ(symlink("full", (root + "/link").c_str()), 0);
    ASSERT_EQ(symlink("../outside", (root + "/outside-link").c_str()), 0);
  }

  TemporaryDirectory directory;
  const std::string root = directory / "root";
};

TEST_F(ProtectedLocationProbeTest, ReadsTheFirstEntryWithoutFollowingAnyLink) {
  const struct {
    std::string path;
    ScanAccessCheckOutcome expected;
  } cases[] = {
      {root, accessible},
      {root + "/", accessible},
      {root + "/./full/sub/..", accessible},
      {root + "/empty", accessible},
      {root + "/full/sub", accessible},
      {root + "/link", unavailable},            // a readable folder behind a link
      {root + "/link/sub", unavailable},        // a link halfway down
      {root + "/outside-link", unavailable},    // a link out of the root
      {root + "/file", unavailable},            // not a folder
      {root + "/file/below", unavailable},
      {root + "/missing", unavailable},
      {directory / "outside", unavailable},     // outside the root
      {root + "/../outside", unavailable},
  };
  const std::size_t descriptorsBefore = testing::openDescriptorCount(directory.path());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(probeProtectedLocation(root, test.path, nullptr), test.expected);
  }
  EXPECT_EQ(testing::openDescriptorCount(directory.path()), descriptorsBefore);

  // A root that is itself a link fails at its own open; from "/" the walk goes component by component.
  const std::string linkedRoot = directory / "linked-root";
  ASSERT_EQ(symlink("root", linkedRoot.c_str()), 0);
  EXPECT_EQ(probeProtectedLocation(linkedRoot, linkedRoot, nullptr), unavailable);
  EXPECT_EQ(probeProtectedLocation(linkedRoot, linkedRoot + "/full", nullptr), unavailable);
  if (probeProtectedLocation("/", root, nullptr) == unavailable) {
    GTEST_SKIP() << "the temporary folder lies behind a symbolic link";
  }
  EXPECT_EQ(probeProtectedLocation("/", root + "/full/sub", nullptr), accessible);
}

TEST_F(ProtectedLocationProbeTest, APathOutsideTheRootIsRefusedBeforeAnySystemCall) {
  // Were the missing root opened, the error would be its ENOENT; the control is asked only once,
  // before the first call that was never made.
  const std::string missingRoot = directory / "no-such-root";
  ProbeStopControl control;
  const auto opened = openDirectoryBelowRoot(missingRoot, root + "/full", &control);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().code, OpenatPathErrorCode::outsideRoot);
  EXPECT_EQ(opened.error().cause.errorNumber, EINVAL);
  EXPECT_EQ(control.queries(), 1);
  EXPECT_EQ(probeProtectedLocation(missingRoot, missingRoot + "/../root", nullptr), unavailable);
}

// Whenever the control turns inactive, the probe ends as unavailable holding no descriptor; the
// walk ends accessible only once every check passed.
TEST_F(ProtectedLocationProbeTest, AStopAtAnyCheckLeavesNoDescriptorOpen) {
  const std::size_t descriptorsBefore = testing::openDescriptorCount(directory.path());
  for (int activeAnswers = 0;; ++activeAnswers) {
    SCOPED_TRACE(activeAnswers);
    const ProbeStopControl control(activeAnswers);
    const ScanAccessCheckOutcome outcome = probeProtectedLocation(root, root + "/full/sub", &control);
    EXPECT_EQ(testing::openDescriptorCount(directory.path()), descriptorsBefore);
    if (outcome == accessible) {
      EXPECT_EQ(control.queries(), activeAnswers);
      break;
    }
    ASSERT_EQ(outcome, unavailable);
    ASSERT_LT(activeAnswers, 20) << "the probe never finished";
  }
}

TEST(ProtectedLocationProbeErrors, MapErrorNumbersToOutcomes) {
  EXPECT_EQ(accessCheckOutcome(EACCES), posixDenied);
  EXPECT_EQ(accessCheckOutcome(EPERM), protectedOrUnavailable);
  for (const int other : {ELOOP, ENOTDIR, ENOENT, EINVAL, ECANCELED, EIO}) {
    EXPECT_EQ(accessCheckOutcome(other), unavailable) << other;
  }
}

// Permissions never stop root: the denied roads run in a child that dropped to nobody.
TEST(ProtectedLocationProbeAsNobody, PermissionDenialAnywhereOnTheWayIsPosixDenied) {
  if (const auto base = testing::childArgument()) {
    testing::becomeUnprivileged();
    if (access(base->c_str(), R_OK | X_OK) != 0) {
      testing::childCannotSetUp("the temporary directory is not reachable for nobody");
    }
    const std::string& root = *base;
    EXPECT_EQ(probeProtectedLocation(root, root + "/locked", nullptr), posixDenied);
    EXPECT_EQ(probeProtectedLocation(root, root + "/locked/inner", nullptr), posixDenied);
    EXPECT_EQ(probeProtectedLocation(root, root + "/unlistable", nullptr), posixDenied);
    EXPECT_EQ(probeProtectedLocation(root + "/locked", root + "/locked", nullptr), posixDenied);
    EXPECT_EQ(probeProtectedLocation(root, root + "/open", nullptr), accessible);
    testing::finishChild();
  }
  const TemporaryDirectory root;
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);  // a fresh temporary directory is private
  makeDirectory(root / "open");
  makeDirectory(root / "locked");
  makeDirectory(root / "locked/inner");
  makeDirectory(root / "unlistable");
  ASSERT_EQ(chmod((root / "locked").c_str(), 0), 0);
  ASSERT_EQ(chmod((root / "unlistable").c_str(), 0311), 0);  // searchable, not readable
  const int status = testing::runCurrentTestInChild(root.path());
  chmod((root / "locked").c_str(), 0755);  // so that any user can remove the tree
  testing::expectChildPassed(status);
}

}  // namespace
}  // namespace quorrel
