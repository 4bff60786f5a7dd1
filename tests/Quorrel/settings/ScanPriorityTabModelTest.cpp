/*
 * Checks the ordered list of folders to scan first: adding, moving and removing, following other
 * writers, and finding out which folders exist. Edits go to the defaults store, and the model
 * takes over a list that another writer stores. Availability is answered later through the main
 * queue, so those tests drain it until the answer is in.
 */
#include "Quorrel/settings/ScanPriorityTabModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/fs/TemporaryDirectory.h"
#include "tests/Quorrel/BackgroundWork.h"

namespace quorrel {
namespace {

using Paths = std::vector<std::string>;
// Room for a loaded machine; a wait, never a measure.
constexpr auto kAnswerWait = std::chrono::seconds(20);

class ScanPriorityTabModelTest : public testing::SettingsDefaultsTest {
 protected:
  // Lets background checks finish while the queue still exists; the queue is a fixture member and
  // is destroyed after this.
  void TearDown() override { settleBackgroundWork(queue); }

  // Stores the list before the model is made, so the model starts from it. A second call in one
  // test overwrites the same stored list.
  std::shared_ptr<ScanPriorityTabModel> makeModel(const Paths& stored) {
    SettingsStore::setScanPriorityPaths(stored, *defaults);
    return ScanPriorityTabModel::make({.defaults = defaults, .mainQueue = queue});
  }

  MainQueue queue;
};

TEST_F(ScanPriorityTabModelTest, ChosenFoldersAreAppendedInOrderAndTheFirstNewOneIsSelected) {
  const auto model = makeModel({"/data/a"});
  // The trailing slash of /data/b/ is dropped and /data/a is already listed, so two folders are
  // added and the first of them is selected.
  model->addDirectories({"/data/b/", "/data/a", "/data/c"});
  EXPECT_EQ(model->paths(), (Paths{"/data/a", "/data/b", "/data/c"}));
  EXPECT_EQ(SettingsStore::scanPriorityPaths(*defaults), model->paths());
  EXPECT_EQ(model->selectedPath(), "/data/b");

  model->select("/data/c");
  // Nothing here is new, so neither the list nor the selection may change.
  model->addDirectories({"/data/a", "/data/b"});
  EXPECT_EQ(model->paths(), (Paths{"/data/a", "/data/b", "/data/c"}));
  EXPECT_EQ(model->selectedPath(), "/data/c");
}

TEST_F(ScanPriorityTabModelTest, MovesStayInsideTheListAndRemovingClearsTheSelection) {
  const auto model = makeModel({"/a", "/b", "/c"});
  struct Case {
    std::optional<std::string> selected;
    bool earlier;
    bool later;
  };
  // A selection that is not in the list, like /gone, can move no more than an empty one.
  for (const Case& entry : std::vector<Case>{{std::nullopt, false, false},
                                             {"/a", false, true},
                                             {"/b", true, true},
                                             {"/c", true, false},
                                             {"/gone", false, false}}) {
    model->select(entry.selected);
    EXPECT_EQ(model->canMove(-1), entry.earlier) << entry.selected.value_or("none");
    EXPECT_EQ(model->canMove(1), entry.later) << entry.selected.value_or("none");
    // Moves go by one place only: from /a a step of 2 would still land inside the list, yet it is
    // refused.
    EXPECT_FALSE(model->canMove(2));
  }
  model->select("/a");
  model->moveSelected(1);
  EXPECT_EQ(SettingsStore::scanPriorityPaths(*defaults), (Paths{"/b", "/a", "/c"}));
  // The selection follows the folder to its new place and does not stay with the position.
  EXPECT_EQ(model->selectedPath(), "/a");
  model->removeSelected();
  EXPECT_EQ(model->paths(), (Paths{"/b", "/c"}));
  EXPECT_FALSE(model->canRemove());
  EXPECT_FALSE(model->canMove(-1) || model->canMove(1));

  const auto single = makeModel({"/only"});
  single->select("/only");
  EXPECT_FALSE(single->canMove(-1) || single->canMove(1));
}

TEST_F(ScanPriorityTabModelTest, AnotherWriterReplacesTheListAndDropsAVanishedSelection) {
  const auto model = makeModel({"/a", "/b"});
  model->select("/b");
  SettingsStore::setScanPriorityPaths({"/b", "/c"}, *defaults);
  EXPECT_EQ(model->paths(), (Paths{"/b", "/c"}));
  // The selection is kept by path: /b survives the first change and is dropped when the second
  // removes it.
  EXPECT_EQ(model->selectedPath(), "/b");
  SettingsStore::setScanPriorityPaths({"/c"}, *defaults);
  EXPECT_EQ(model->selectedPath(), std::nullopt);
}

TEST_F(ScanPriorityTabModelTest, AFolderThatWentAwayIsUnavailableAndStaysListed) {
  testing::TemporaryDirectory scratch;
  const std::string path = scratch.path() + "/photos";
  std::filesystem::create_directory(path);
  const auto model = makeModel({path, path + "/missing"});
  // The answer is empty until the check is done, so having a value, even false, is what ends the
  // wait.
  ASSERT_TRUE(queue.drainUntil([&] { return model->isAvailable(path + "/missing").has_value(); }, kAnswerWait));
  EXPECT_EQ(model->isAvailable(path), true);
  EXPECT_EQ(model->isAvailable(path + "/missing"), false);

  std::filesystem::remove(path);
  model->checkAvailability();
  // An answer that is still empty does not equal false, so this waits for a real one. The folder
  // stays listed, since it may come back.
  ASSERT_TRUE(queue.drainUntil([&] { return model->isAvailable(path) == false; }, kAnswerWait));
  EXPECT_EQ(model->paths(), (Paths{path, path + "/missing"}));
}

}  // namespace
}  // namespace quorrel
