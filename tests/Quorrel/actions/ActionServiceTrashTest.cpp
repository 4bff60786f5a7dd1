/*
 * Runs moves to the Trash, deletions and restores on real files under a temporary scan root, then
 * checks both the answer and what is left on disk. The fixture fills the providers, a test swaps
 * the ones it needs, and the service is built from them afterwards. A request is made by capturing
 * the item's state first, so whatever a test does after that counts as a change since the review.
 * A restore needs the same service that trashed the item, because that service holds the record of
 * it. Hooks and a counted Read-Only Mode answer let the tests step in between two stages of one
 * action.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/access/SecurityScopeAccessController.h"
#include "Quorrel/actions/ActionService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/trash/FreedesktopTrash.h"
#include "tests/Quorrel/access/FakeResourceAPI.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::FakeResourceAPI;
using testing::contentsOf;
using testing::TemporaryDirectory;

// The names in a folder, to show that no quarantine folder was left behind.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no particular order, so without the sort the comparisons
  // with literal lists would depend on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

// Data/{file "reviewed", folder/{a, b}} under a scan root, and a Trash in data/ on the same file
// system.
class TrashActionTest : public ::testing::Test {
 public:
  void SetUp() override {
    // `Data` and `data` differ only in case, so the fixture needs a case-sensitive file system.
    // Folders come before the files written into them.
    testing::makeDirectory(scratch / "Data");
    testing::makeDirectory(scratch / "Data/folder");
    testing::makeDirectory(scratch / "data");
    scratch.writeFile("Data/file", "reviewed");
    scratch.writeFile("Data/folder/a", "a");
    scratch.writeFile("Data/folder/b", "b");
    // The counter goes up before the comparison, so the first ask is number 1. With
    // readOnlyFromAsk = 3, asks 1 and 2 answer false, and ask 3 and those after it answer true.
    // Both numbers are read through `this` at the time of the ask, so a test can still change them
    // after the service is built.
    providers.safeMode = [this] { return ++safeModeAsks >= readOnlyFromAsk; };
    // An empty optional: no capacity is known in these tests.
    providers.capacity = [](const std::string&) { return std::optional<std::int64_t>(); };
    // `path` is where the item lies at the moment of the handover, `original` is where it came
    // from. They differ because the item is in quarantine by then.
    providers.trash = [trash = FreedesktopTrash(scratch / "data", ::getuid())](const std::string& path,
                                                                            const std::string& original)
        -> std::expected<std::optional<std::string>, FileError> {
      auto trashed = trash.moveToTrash(path, original);
      if (!trashed) {
        return std::unexpected(trashed.error());
      }
      // The wrapped string says where the item ended up. An empty optional would mean success
      // without a known place, an answer that some tests below give on purpose.
      return std::optional<std::string>(*trashed);
    };
  }

  std::string root() const { return scratch / "Data"; }
  std::string file() const { return scratch / "Data/file"; }
  std::string trashed(const std::string& name) const { return scratch / ("data/Trash/files/" + name); }

  std::shared_ptr<ActionService> service(std::optional<std::string> rootPath = std::nullopt) {
    auto context = std::make_shared<OperationAccessContext>(OperationAccessContext::SecurityScoped{
        controller, AuthorizedRoot({"resource:data"}, root(), "Data", "data-identity")});
    // Without an argument the fixture's root is used, so a service made here has a scan root in
    // any case. A service without one has to be built by hand, as a later test does.
    return ActionService::make(providers, rootPath ? rootPath : root(), std::move(context));
  }

  // The state is captured at this call, so it has to come before the change that a test wants
  // noticed. For a path with nothing there, capture() gives an empty precondition.
  ActionRequest reviewed(ActionRequestKind kind, const std::string& target) const {
    ActionRequest request;
    request.kind = kind;
    request.target = target;
    request.reviewedPrecondition = ActionTargetPrecondition::capture(target);
    return request;
  }

  TemporaryDirectory scratch;
  ActionService::Providers providers;
  // Runs on across all services of one test, so a test that counts asks has to set it back to 0
  // itself.
  int safeModeAsks = 0;
  int readOnlyFromAsk = 1'000;  // the ask from which Read-Only Mode is on
  // Has to stay declared before `controller`, whose initializer calls fake.api(); members are
  // initialized in the order of their declaration.
  FakeResourceAPI fake;
  std::shared_ptr<SecurityScopeAccessController> controller =
      std::make_shared<SecurityScopeAccessController>(fake.api());
};

TEST_F(TrashActionTest, MovesToTheTrashAndRestoresFromIt) {
  // One service for both halves: the restore relies on the precondition that the move recorded.
  const auto actions = service();
  const auto outcome = actions->performIsolated(reviewed(ActionRequestKind::moveToTrash, file()));
  ASSERT_TRUE(outcome) << outcome.error().errorDescription();
  const auto& moved = std::get<ActionOutcome::MovedToTrash>(outcome->value).mutation;
  EXPECT_EQ(moved.originalPath, file());
  ASSERT_EQ(moved.resultingPath, trashed("file"));
  EXPECT_EQ(contentsOf(trashed("file")), "reviewed");
  EXPECT_FALSE(statPath(file()));
  EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"folder"})) << "the quarantine folder is gone";
  EXPECT_TRUE(contentsOf(scratch / "data/Trash/info/file.trashinfo").contains("Path=" + file() + "\n"))
      << "the Trash records where the item came from, not its quarantine folder";
  // The record is keyed by the place in the Trash, not by the original path, and the successful
  // restore below removes it.
  EXPECT_EQ(actions->trashPreconditions().count(trashed("file")), 1u);

  const TrashHandle handle{file(), trashed("file")};
  const auto restored = actions->restoreIsolated(handle);
  ASSERT_TRUE(restored) << restored.error().errorDescription();
  EXPECT_EQ(*restored, (ActionOutcome{ActionOutcome::Restored{trashed("file"), file()}}));
  EXPECT_EQ(contentsOf(file()), "reviewed");
  EXPECT_FALSE(statPath(scratch / "data/Trash/info/file.trashinfo"));
  EXPECT_TRUE(actions->trashPreconditions().empty());
  // By now both the record and the item in the Trash are gone. The missing item is what gets
  // reported; an existing item without a record gives targetChanged instead, as a later test
  // shows.
  EXPECT_EQ(actions->restoreIsolated(handle).error(), ActionError::targetMissing(trashed("file")))
      << "a second undo of the same handle";
}

TEST_F(TrashActionTest, DeletesAFolderWithEverythingInIt) {
  const auto outcome = service()->performIsolated(reviewed(ActionRequestKind::delete_, root() + "/folder"));
  ASSERT_TRUE(outcome) << outcome.error().errorDescription();
  // A deleted item has no new place, so there is nothing an undo could start from.
  EXPECT_EQ(std::get<ActionOutcome::Deleted>(outcome->value).mutation.resultingPath, std::nullopt);
  // Shows two things at once: the folder is gone with its contents, and no staging folder stayed
  // beside `file`.
  EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"file"}));
}

// Each change is tried with both kinds of action, since both stage the item by a rename first and
// have to notice the same changes.
TEST_F(TrashActionTest, AnItemChangedSinceReviewIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(TrashActionTest&)> beforeAction;  // after the review
    std::function<void(TrashActionTest&)> beforeRename;  // between the last check and the staging rename
    std::string expectedContents;
  };
  const std::vector<Case> cases{
      {"replaced by another of the same name",
       [](TrashActionTest& test) {
         // The replacement has the same name, contents and size as the reviewed file, so none of
         // these can give the change away.
         ASSERT_EQ(unlink(test.file().c_str()), 0);
         test.scratch.writeFile("Data/file", "reviewed");
       },
       nullptr, "reviewed"},
      {"appended to", [](TrashActionTest& test) { std::ofstream(test.file(), std::ios::app) << "+"; }, nullptr,
       "reviewed+"},
      {"swapped in just before the staging rename", nullptr,
       [](TrashActionTest& test) {
         // Renaming the reviewed file aside keeps its inode in use, so the newcomer cannot be
         // given the same inode number. At this point the checks before the rename have passed,
         // and the newcomer is what gets staged; it has to be recognised afterwards and moved
         // back.
         ASSERT_EQ(rename(test.file().c_str(), (test.scratch / "Data/aside").c_str()), 0);
         test.scratch.writeFile("Data/file", "swapped");
       },
       "swapped"},
  };
  for (const ActionRequestKind kind : {ActionRequestKind::moveToTrash, ActionRequestKind::delete_}) {
    for (const Case& testCase : cases) {
      SCOPED_TRACE(testCase.what);
      // The round before may have left other contents under this name, such as "reviewed+", so the
      // file is written anew.
      scratch.writeFile("Data/file", "reviewed");
      std::filesystem::remove(scratch / "Data/aside");
      // Taken before beforeAction runs. The other way round, the changed file would be the
      // reviewed one and the action would go through.
      const ActionRequest request = reviewed(kind, file());
      if (testCase.beforeAction) {
        testCase.beforeAction(*this);
      }
      const auto actions = service();
      if (testCase.beforeRename) {
        // The hook refers to the loop's testCase, which is fine because performIsolated() runs it
        // before this round ends.
        actions->setBeforeDescriptorRenameHookForTesting([&](const std::string&) { testCase.beforeRename(*this); });
      }
      EXPECT_EQ(actions->performIsolated(request).error(), ActionError::targetChanged(file()));
      EXPECT_EQ(contentsOf(file()), testCase.expectedContents) << "the newcomer is back under its own name";
      EXPECT_FALSE(statPath(trashed("file")));
      // The third case leaves the reviewed file as `aside`, which would show up in the listing
      // below. In the other cases there is nothing to remove, and remove() then just returns
      // false.
      std::filesystem::remove(scratch / "Data/aside");
      EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"file", "folder"}));
    }
  }
}

TEST_F(TrashActionTest, ReadOnlyModeTurnedOnMidActionStopsIt) {
  // Asks: 1 the service's own check, 2 before the quarantine, 3 before the staging rename, 4 just
  // before the handover to the Trash or the removal (the item then is in quarantine).
  for (const ActionRequestKind kind : {ActionRequestKind::moveToTrash, ActionRequestKind::delete_}) {
    for (const int firstReadOnlyAsk : {2, 3, 4}) {
      SCOPED_TRACE(firstReadOnlyAsk);
      // Counting starts again in each round; otherwise the asks of the round before would make
      // Read-Only Mode come on too early.
      safeModeAsks = 0;
      readOnlyFromAsk = firstReadOnlyAsk;
      EXPECT_EQ(service()->performIsolated(reviewed(kind, file())).error(),
                ActionError::of(ActionErrorCode::safeModeEnabled));
      // The exact count shows that the action stops at the first refusal and that the numbering
      // above still holds. With 3, asks 1 and 2 are answered false, the third true, and no fourth
      // follows. An ask added to or dropped from the service shifts these numbers.
      EXPECT_EQ(safeModeAsks, firstReadOnlyAsk);
      EXPECT_EQ(contentsOf(file()), "reviewed");
      // With 4 the item had already been staged, so this also shows that it was moved back and its
      // quarantine folder removed.
      EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"file", "folder"}));
    }
  }
}

TEST_F(TrashActionTest, ATrashThatFailsOrLeavesTheItemPutsItBack) {
  struct Case {
    const char* what;
    std::expected<std::optional<std::string>, FileError> answer;
    ActionError expected;
  };
  // The path "x" is neither the item's nor its staged path, so an equal error shows that the
  // Trash's own error is passed on unaltered.
  const FileError refused = FileError::fromErrno(EXDEV, "move to the Trash", "x");
  // In both cases the provider does not touch the item, which is therefore still in quarantine
  // when the answer arrives. A claimed success is checked against the disk and turned into an EIO
  // error for the original path.
  const std::vector<Case> cases{
      {"success claimed, item left in place", std::optional<std::string>(),
       ActionError::underlying(FileError::fromErrno(EIO, "move to the Trash", file()))},
      {"refused", std::unexpected(refused), ActionError::underlying(refused)},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    providers.trash = [&](const std::string&, const std::string&) { return testCase.answer; };
    EXPECT_EQ(service()->performIsolated(reviewed(ActionRequestKind::moveToTrash, file())).error(), testCase.expected);
    EXPECT_EQ(contentsOf(file()), "reviewed");
    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"file", "folder"}));
  }
}

TEST_F(TrashActionTest, ATrashPlaceThatCannotBeVerifiedAllowsNoUndo) {
  // First the Trash names no place at all, then it names one where a different file lies.
  for (const bool answersAPlace : {false, true}) {
    // The round before moved the file to `elsewhere`, so it has to be written again.
    scratch.writeFile("Data/file", "reviewed");
    providers.trash = [&](const std::string& path, const std::string&) {
      const std::string elsewhere = scratch / "elsewhere";
      // The item does leave the quarantine, which is why the action counts as done. In the second
      // round this rename replaces the `elsewhere` of the first.
      EXPECT_EQ(rename(path.c_str(), elsewhere.c_str()), 0);
      // A place holding some other item is no verified place.
      return std::expected<std::optional<std::string>, FileError>(
          answersAPlace ? std::optional<std::string>(scratch / "Data/folder/a") : std::nullopt);
    };
    const auto actions = service();
    const auto outcome = actions->performIsolated(reviewed(ActionRequestKind::moveToTrash, file()));
    ASSERT_TRUE(outcome);
    // The move succeeds, but without a verified place there is no path to build a TrashHandle
    // from, and no precondition is recorded either.
    EXPECT_EQ(std::get<ActionOutcome::MovedToTrash>(outcome->value).mutation.resultingPath, std::nullopt);
    EXPECT_TRUE(actions->trashPreconditions().empty());
    EXPECT_EQ(contentsOf(scratch / "elsewhere"), "reviewed");
  }
}

TEST_F(TrashActionTest, APartlyRemovableFolderComesBackWithTheRemovalError) {
  const FileError denied = FileError::fromErrno(EACCES, "remove", "b");
  // Stands for a removal that fails halfway: it deletes `a` from the staged folder, leaves `b` and
  // reports an error about `b`.
  providers.remove = [&](int folderFd, const std::string& name, const std::string&,
                         const ActionService::Providers::Proceed&) -> std::expected<void, FileError> {
    // The staged folder is reached by its name relative to the descriptor handed in, not by a
    // path.
    const int inner = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(unlinkat(inner, "a", 0), 0);
    close(inner);
    return std::unexpected(denied);
  };
  const std::string folder = root() + "/folder";
  EXPECT_EQ(service()->performIsolated(reviewed(ActionRequestKind::delete_, folder)).error(),
            ActionError::underlying(denied));
  // What was removed before the failure stays removed; just the rest can be put back.
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"b"})) << "the remainder is back under its name";
  EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"file", "folder"}));
}

TEST_F(TrashActionTest, AFailedDeletionNamesTheItemNotItsStagingFolder) {
  providers.remove = [](int, const std::string&, const std::string& stagedPath,
                        const std::function<bool()>&) -> std::expected<void, FileError> {
    // The error is made from the staged path, as a real removal would do. The service has to swap
    // that prefix for the original one, so stagedPath + "/b" comes out as folder + "/b".
    return std::unexpected(FileError::fromErrno(EACCES, "remove", stagedPath + "/b"));
  };
  const std::string folder = root() + "/folder";
  const auto failure = service()->performIsolated(reviewed(ActionRequestKind::delete_, folder));
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), ActionError::underlying(FileError::fromErrno(EACCES, "remove", folder + "/b")));
  // The prefix of a hidden quarantine folder. The item is back under its own name by now, so a
  // message with the staging path would point to nothing.
  EXPECT_EQ(failure.error().errorDescription().find(".quorrel-delete-"), std::string::npos)
      << failure.error().errorDescription();
}

TEST_F(TrashActionTest, RestoreRefusesAnythingThatIsNotTheTrashedItemOrNotFree) {
  struct Case {
    const char* what;
    // Runs after the item was trashed and before the restore, so a hook set here is in place for
    // the restore.
    std::function<void(TrashActionTest&, ActionService&)> change;
    std::function<ActionError(TrashActionTest&)> expected;
    const char* originalContents;  // what the original path holds afterwards, nullptr: nothing
  };
  const std::vector<Case> cases{
      {"an item now at the original path",
       [](TrashActionTest& test, ActionService&) { test.scratch.writeFile("Data/file", "new"); },
       [](TrashActionTest& test) { return ActionError::destinationOccupied(test.file()); }, "new"},
      {"an item appearing just before the rename",
       [](TrashActionTest& test, ActionService& actions) {
         // The original path is still free when the restore checks it and is taken just before the
         // rename. The rename itself therefore has to refuse to replace an item.
         actions.setBeforeUndoDescriptorRenameHookForTesting(
             [&test](const std::string&) { test.scratch.writeFile("Data/file", "new"); });
       },
       [](TrashActionTest& test) { return ActionError::destinationOccupied(test.file()); }, "new"},
      {"edited in the Trash",
       [](TrashActionTest& test, ActionService&) { std::ofstream(test.trashed("file"), std::ios::app) << "+"; },
       [](TrashActionTest& test) { return ActionError::targetChanged(test.trashed("file")); }, nullptr},
      {"its folder deleted",
       [](TrashActionTest& test, ActionService&) {
         // Moving the folder away takes it off its path, so the restore has no parent to put `a`
         // back into.
         ASSERT_EQ(rename((test.root() + "/folder").c_str(), (test.scratch / "folder-away").c_str()), 0);
       },
       [](TrashActionTest& test) { return ActionError::pathOutsideRoot(test.root() + "/folder/a", test.root()); },
       nullptr},
      {"Read-Only Mode on", [](TrashActionTest& test, ActionService&) { test.readOnlyFromAsk = 0; },
       [](TrashActionTest&) { return ActionError::of(ActionErrorCode::safeModeEnabled); }, nullptr},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.what);
    // Clears what the round before left behind. These calls do nothing where the path is missing,
    // as in the first round.
    std::filesystem::remove_all(scratch / "data/Trash");
    std::filesystem::remove_all(scratch / "folder-away");
    std::filesystem::remove(file());
    std::filesystem::create_directory(root() + "/folder");
    scratch.writeFile("Data/folder/a", "a");
    // The Read-Only case sets this to 0, which makes the very next ask answer true. The ask
    // counter itself is not reset here, so all rounds together have to stay below this number.
    readOnlyFromAsk = 1'000;
    // The case is picked by its description, so the two texts have to stay equal. If they differ,
    // the test trashes `file` instead, and moving `folder` away no longer affects the restore.
    const bool inFolder = std::string(testCase.what) == "its folder deleted";
    const std::string target = inFolder ? root() + "/folder/a" : file();
    if (!inFolder) {
      scratch.writeFile("Data/file", "reviewed");
    }
    const auto actions = service();
    const auto outcome = actions->performIsolated(reviewed(ActionRequestKind::moveToTrash, target));
    ASSERT_TRUE(outcome);
    const std::string trashPath = *std::get<ActionOutcome::MovedToTrash>(outcome->value).mutation.resultingPath;
    testCase.change(*this, *actions);

    EXPECT_EQ(actions->restoreIsolated({target, trashPath}).error(), testCase.expected(*this));
    // A refused restore may not cost the user the item: it has to be where it was, whatever the
    // reason for the refusal.
    EXPECT_TRUE(statPath(trashPath)) << "the trashed item stays in the Trash";
    if (testCase.originalContents) {
      EXPECT_EQ(contentsOf(target), testCase.originalContents);
    } else {
      EXPECT_FALSE(statPath(target));
    }
  }
}

TEST_F(TrashActionTest, RestoreNeedsARecordedItemAndAScanRootAndCanGoByPath) {
  const auto actions = service();
  const auto outcome = actions->performIsolated(reviewed(ActionRequestKind::moveToTrash, file()));
  ASSERT_TRUE(outcome);
  // `folder/a` exists, so this is not a missing item; what is lacking is a record for that path in
  // this service.
  EXPECT_EQ(actions->restoreIsolated({file(), root() + "/folder/a"}).error(),
            ActionError::targetChanged(root() + "/folder/a"))
      << "something is there, but this service never trashed it";

  // The access context still names the root, but the service itself gets none. Trashing works like
  // that; a restore does not.
  auto rootless = ActionService::make(providers, std::nullopt,
                                      std::make_shared<OperationAccessContext>(OperationAccessContext::SecurityScoped{
                                          controller, AuthorizedRoot({"resource:data"}, root(), "Data", "id")}));
  ASSERT_TRUE(rootless->performIsolated(reviewed(ActionRequestKind::moveToTrash, root() + "/folder/a")));
  EXPECT_EQ(rootless->restoreIsolated({root() + "/folder/a", trashed("a")}).error(),
            ActionError::of(ActionErrorCode::safeRootRequired));

  // Makes opening the item's parent folder in the Trash fail, so the restore has to go by path.
  // The refused attempt above was for another item and left the record of `file` in place.
  actions->setForceExternalTrashParentOpenFailureForTesting(true);
  ASSERT_TRUE(actions->restoreIsolated({file(), trashed("file")}));
  EXPECT_EQ(contentsOf(file()), "reviewed");
}

TEST_F(TrashActionTest, RestoreRunsOnTheQueueWithActivityReportedAroundIt) {
  std::vector<bool> activity;  // written on the service's queue, read after the reply
  // Has to be set before service() builds the service from the providers.
  providers.updateActivity = [&](bool inProgress) { activity.push_back(inProgress); };
  const auto actions = service();
  MainQueue replies;
  std::vector<ActionService::Result> results;
  actions->perform(reviewed(ActionRequestKind::moveToTrash, file()), replies,
                   [&](ActionService::Result result) { results.push_back(std::move(result)); });
  // Queued without waiting for the move, so the handle names a Trash path that need not exist yet.
  // This works because the service runs its requests one after the other in the order they came.
  actions->restore({file(), trashed("file")}, replies,
                   [&](ActionService::Result result) { results.push_back(std::move(result)); });
  // An ASSERT, because the lines below index results[0] and results[1]; on a timeout the test has
  // to end here.
  ASSERT_TRUE(replies.drainUntil([&] { return results.size() == 2; }, std::chrono::seconds(30)));
  EXPECT_TRUE(results[0]);
  EXPECT_TRUE(results[1]);
  EXPECT_EQ(contentsOf(file()), "reviewed");
  // One true and false pair for each action, not overlapping. The list is read right after the
  // second reply, so the last false has to be reported before that reply is sent.
  EXPECT_EQ(activity, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace quorrel
