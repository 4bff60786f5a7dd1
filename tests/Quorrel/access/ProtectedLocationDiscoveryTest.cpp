/*
 * Runs the discovery of places that need an access check on a real directory tree, while the
 * fixture supplies the home, the volume root and the device numbers. A test sets the table, the
 * mounted folders or the exclusions, calls plan() and compares the ordered result. The environment
 * reads the fixture at each call, so one test can plan several times under different settings. The
 * cases fix the order of the plan, root first, and that a place reached in two ways is planned
 * once.
 */
#include "Quorrel/access/ProtectedLocationDiscovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using enum ScanAccessCheckKind;
using testing::makeDirectory;
using testing::TemporaryDirectory;
using Plan = std::vector<ProtectedLocationAccessCandidate>;

}  // namespace

// Static: GoogleTest finds it by argument-dependent lookup, which an anonymous namespace would hide.
static void PrintTo(const ProtectedLocationAccessCandidate& candidate, std::ostream* out) {
  *out << rawValue(candidate.kind) << " " << candidate.path;
}

namespace {

class DiscoveryControl final : public ScanIOControl {
 public:
  explicit DiscoveryControl(bool isActive = true) : isActive_(isActive) {}
  void sendHeartbeat() const override {}
  bool active() const override { return isActive_; }

 private:
  bool isActive_;
};

// A volume at root/ with the users' homes in root/home:
//   ann (the current user): Desktop, Documents, Music, Downloads -> Documents (a link),
//       .var/app/{org.b.App, org.a.App, ca.norrick.Quorrel}, snap/zed
//   bob, carol (another file system mounted there), dave -> bob (a link), .cache, lost+found
class ProtectedLocationDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder :
         {"", "/home", "/home/ann", "/home/ann/Desktop", "/home/ann/Documents", "/home/ann/Music", "/home/ann/.var",
          "/home/ann/.var/app", "/home/ann/.var/app/org.b.App", "/home/ann/.var/app/org.a.App",
          "/home/ann/.var/app/ca.norrick.Quorrel", "/home/ann/snap", "/home/ann/snap/zed", "/home/bob",
          "/home/carol", "/home/.cache", "/home/lost+found"}) {
      makeDirectory(root + folder);
    }
    // Both targets are relative and resolve from the folder that holds the link, so Downloads
    // leads to ann's Documents and dave to bob. lstat reports links, not directories, which keeps
    // them from being planned as second names for the same places.
    ASSERT_EQ(symlink("Documents", (root + "/home/ann/Downloads").c_str()), 0);
    ASSERT_EQ(symlink("bob", (root + "/home/dave").c_str()), 0);
  }

  // Real lstat, except that everything inside the folders in `otherDevice` answers as on another
  // file system mounted there, and the root, when `rootUnreadable`, not at all.
  ProtectedLocationEnvironment environment() const {
    // The functions hold a pointer to the fixture, so the environment must not outlive it.
    ProtectedLocationEnvironment fake;
    fake.currentUserHome = [this] { return std::optional(home); };
    fake.directoryDevice = [this](const std::string& path) -> std::optional<std::uint64_t> {
      if (rootUnreadable && path == root) {
        return std::nullopt;
      }
      // A link, a file or a missing path gives nullopt, the same answer as the unreadable root.
      const auto status = statPath(path);
      if (!status || !status->isDirectory()) {
        return std::nullopt;
      }
      const bool mounted = std::ranges::any_of(otherDevice, [&](const std::string& mountPoint) {
        return isPathInside(path, mountPoint);
      });
      // Any number other than the real one will do, since it only has to differ from the root's
      // device.
      return mounted ? status->device + 1 : status->device;
    };
    fake.volumeRoot = [this](const std::string&) { return std::optional(root); };
    return fake;
  }

  // Builds a new discovery from the table as it now stands, so nothing carries over from an
  // earlier plan.
  Plan plan(const std::string& scanRoot, const ExclusionRules& exclusions = {}, bool active = true) const {
    const ProtectedLocationDiscovery discovery(table, environment());
    return discovery.plan(scanRoot, exclusions, DiscoveryControl(active));
  }

  TemporaryDirectory directory;
  // Built from the member above, as home is from this one, so the order of declaration must stay.
  const std::string root = directory / "volume";
  const std::string home = root + "/home/ann";
  ProtectedLocationTable table = ProtectedLocationTable::linuxDefault();
  std::set<std::string> otherDevice;
  bool rootUnreadable = false;
};

TEST_F(ProtectedLocationDiscoveryTest, PlansTheRootThenTheUsersFoldersAppDataAndOtherHomes) {
  otherDevice = {root + "/home/carol"};
  // Left out are the links Downloads and dave, .cache, lost+found, ann's home as another user's,
  // and carol, whose folder answers with another device.
  const Plan expected{
      {root, scanRoot},
      {home + "/Desktop", desktop},
      {home + "/Documents", documents},
      {home + "/Music", musicLibrary},
      {home + "/.var/app/org.a.App", otherAppData},  // the first in order; never the app's own
      {root + "/home/bob", otherUserHome},
  };
  // The users folder found in the table, or below the root's volume.
  table.usersDirectories = {root + "/home"};
  EXPECT_EQ(plan(root), expected);
  // With no users directory in the table, root/home is found through the volume root that the
  // environment reports, and the plan stays the same.
  table.usersDirectories = {};
  EXPECT_EQ(plan(root), expected);
  EXPECT_EQ(plan(root + "/./home/../"), expected);
}

TEST_F(ProtectedLocationDiscoveryTest, PlansOnlyInsideTheRootOnItsDeviceAndOutsideTheExclusions) {
  table.usersDirectories = {root + "/home"};
  EXPECT_EQ(plan(home), (Plan{{home, scanRoot},
                              {home + "/Desktop", desktop},
                              {home + "/Documents", documents},
                              {home + "/Music", musicLibrary},
                              {home + "/.var/app/org.a.App", otherAppData}}));
  // One application's folder as the root: it is its own only data folder, already planned.
  EXPECT_EQ(plan(home + "/.var/app/org.b.App"), (Plan{{home + "/.var/app/org.b.App", scanRoot}}));
  // This folder does not exist, yet it is planned: the root comes first whatever can be learned
  // about it.
  EXPECT_EQ(plan(root + "/elsewhere"), (Plan{{root + "/elsewhere", scanRoot}}));

  // The second rule also matches the root, which is planned all the same. With org.a.App ruled
  // out, org.b.App takes the one app-data place, and without bob carol is the only other home.
  const ExclusionRules exclusions({
      [&](std::string_view path) { return path == home + "/Documents" || path == root + "/home/bob"; },
      [&](std::string_view path) { return path == root || path == home + "/.var/app/org.a.App"; },
  });
  EXPECT_EQ(plan(root, exclusions), (Plan{{root, scanRoot},
                                          {home + "/Desktop", desktop},
                                          {home + "/Music", musicLibrary},
                                          {home + "/.var/app/org.b.App", otherAppData},
                                          {root + "/home/carol", otherUserHome}}));

  // ann's home lies below the mounted folder too, so her own folders drop out along with the other
  // homes.
  otherDevice = {root + "/home"};
  EXPECT_EQ(plan(root), (Plan{{root, scanRoot}}));
  otherDevice = {};
  // Without the root's device there is nothing to compare other places with, so the root stands
  // alone.
  rootUnreadable = true;
  EXPECT_EQ(plan(root), (Plan{{root, scanRoot}}));
  rootUnreadable = false;
  // An inactive control leaves out even the root.
  EXPECT_EQ(plan(root, {}, false), Plan{});
}

TEST_F(ProtectedLocationDiscoveryTest, PlansTheUsersFoldersWhereTheUserNamedThem) {
  makeDirectory(home + "/Files");
  makeDirectory(home + "/Files/Dokumente");
  // Both names lead to one folder, planned once as desktop although DOCUMENTS is written first
  // here. The existing Desktop and Documents are no longer planned, while Music, which is not
  // renamed, keeps its usual place.
  table = ProtectedLocationTable::linuxDefault({{"DOCUMENTS", "Files/Dokumente"}, {"DESKTOP", "Files/Dokumente"}});
  EXPECT_EQ(plan(home), (Plan{{home, scanRoot},
                              {home + "/Files/Dokumente", desktop},  // the first kind named for it
                              {home + "/Music", musicLibrary},
                              {home + "/.var/app/org.a.App", otherAppData}}));
}

TEST_F(ProtectedLocationDiscoveryTest, WithoutAHomeOnlyTheRootAndTheUsersHomesArePlanned) {
  ProtectedLocationEnvironment homeless = environment();
  // With no current user, ann counts as another user like bob and carol, and nothing inside her
  // home is planned.
  homeless.currentUserHome = [] { return std::optional<std::string>(); };
  const ProtectedLocationDiscovery discovery(table, homeless);
  EXPECT_EQ(discovery.plan(root, {}, DiscoveryControl()), (Plan{{root, scanRoot},
                                                           {root + "/home/ann", otherUserHome},
                                                           {root + "/home/bob", otherUserHome},
                                                           {root + "/home/carol", otherUserHome}}));
}

// A table with media-like libraries: preferred places first, limits, suffixes, listings capped
// at 4,096 entries, a place's data folder, and one path reached by two kinds.
TEST_F(ProtectedLocationDiscoveryTest, RanksEachGroupAndBoundsItsListings) {
  makeDirectory(home + "/Music/Main");
  makeDirectory(home + "/Music/Libraries");
  for (int index = 0; index < 20; ++index) {
    // The suffix is in capitals while the group asks for ".library", so these are planned only
    // because the match ignores case.
    makeDirectory(fmt::format("{}/Music/Libraries/Lib{:02}.LIBRARY", home, index));
  }
  // A dot sorts before L, so .Hidden.library would come ahead of Lib00 if hidden entries were let
  // in.
  for (const char* other : {"Zeta.library", ".Hidden.library", "notes"}) {
    makeDirectory(home + "/Music/Libraries/" + other);
  }
  ASSERT_EQ(symlink("Zeta.library", (home + "/Music/Libraries/link.library").c_str()), 0);
  makeDirectory(home + "/Cloud");
  for (int index = 0; index < 4100; ++index) {
    makeDirectory(fmt::format("{}/Cloud/d{:04}", home, index));
  }
  makeDirectory(home + "/Containers");
  for (const char* container : {"b.App", "a.App", "a.App/Data", "b.App/Data", "Quorrel.Helper"}) {
    makeDirectory(home + "/Containers/" + container);
  }

  ProtectedLocationGroup music;
  music.kind = musicLibrary;
  // Two of the 16 go to the preferred places that exist, Zeta.library and Main; Music/Missing uses
  // none up. That leaves 14 for the listing, Lib00 to Lib13.
  music.limit = 16;
  music.folders = {"Music/Main"};
  music.listedFolders = {"Music/Libraries"};
  music.entrySuffix = ".library";
  music.preferred = {"Music/Libraries/Zeta.library", "Music/Missing", "Music/Main"};
  ProtectedLocationGroup cloud;
  cloud.kind = fileProviderDomain;
  // Far above the cap on a listing, so it is the cap that bounds this group.
  cloud.limit = 100000;
  // Already planned through homeFolders as documents, so this second mention must add nothing.
  cloud.folders = {"Documents"};
  cloud.listedFolders = {"Cloud"};
  ProtectedLocationGroup containers;
  containers.kind = otherAppData;
  containers.listedFolders = {"Containers"};
  containers.entryDataFolder = "Data";
  containers.skipsOwnApp = true;
  table.homeFolders = {{"Documents", documents}};
  table.groups = {music, cloud, containers};
  table.usersDirectories = {};
  table.usersFolderBelowVolumeRoot = "";

  const Plan planned = plan(home);
  // The slice below takes 18 entries, the root, Documents and 16 libraries, and would run past the
  // end of a shorter plan.
  ASSERT_GE(planned.size(), 19U);
  Plan expectedStart{{home, scanRoot},
                     {home + "/Documents", documents},
                     {home + "/Music/Libraries/Zeta.library", musicLibrary},
                     {home + "/Music/Main", musicLibrary}};
  for (int index = 0; index < 14; ++index) {
    expectedStart.push_back({fmt::format("{}/Music/Libraries/Lib{:02}.LIBRARY", home, index), musicLibrary});
  }
  EXPECT_EQ(Plan(planned.begin(), planned.begin() + 18), expectedStart);
  // Of the 4,100 folders four are cut off. If Documents were planned again under this kind, the
  // count would be 4,097.
  EXPECT_EQ(std::ranges::count(planned, fileProviderDomain, &ProtectedLocationAccessCandidate::kind), 4096);
  // This group keeps its default limit; b.App/Data would stand last if a second place were let in.
  EXPECT_EQ(planned.back(), (ProtectedLocationAccessCandidate{home + "/Containers/a.App/Data", otherAppData}));

  // A container as the root: its own data folder is the one app-data place.
  EXPECT_EQ(plan(home + "/Containers/b.App"),
            (Plan{{home + "/Containers/b.App", scanRoot}, {home + "/Containers/b.App/Data", otherAppData}}));
}

}  // namespace
}  // namespace quorrel
