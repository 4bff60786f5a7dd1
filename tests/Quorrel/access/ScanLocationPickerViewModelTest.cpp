/*
 * Drives the scan location picker's model with made-up volume lists and checks its order,
 * selection and callbacks, with no user interface. Lists travel from a volume source through a
 * stream and show in the model once the main queue is drained, so the tests drain before they
 * look. Most use a fixed source; the test about later changes holds the stream and sends lists
 * itself. The folder step is tested apart from the model, on the same queue.
 */
#include "Quorrel/access/ScanLocationPickerViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/ScanLocationFolderChoice.h"
#include "Quorrel/access/StaticVolumeSource.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

VolumeInfo pickerVolume(const std::string& path, const std::string& name, bool isLocal = true, bool isRemovable = false) {
  return VolumeInfo::make(path, ScanRootKind::volume, std::nullopt, name, isLocal, false, isRemovable, true, "ext4",
                          std::nullopt);
}

// A source whose lists the test sends one by one, counting the stops it is asked for.
class PushedVolumeSource final : public ScanLocationVolumeSource {
 public:
  // The stream exists only from this call on, so a test may use `stream` only after a model has
  // been made over the source.
  std::shared_ptr<VolumeListStream> volumeUpdates(bool includeHidden) override {
    askedForHidden = includeHidden;
    stream = std::make_shared<VolumeListStream>(8);
    return stream;
  }
  void stopMonitoring() override {
    ++stops;
    stream->finish();
  }

  std::shared_ptr<VolumeListStream> stream;
  // Starts as true, so finding false later proves the model asked, and asked without hidden
  // volumes.
  bool askedForHidden = true;
  int stops = 0;
};

std::vector<std::string> urlsOf(const std::vector<ScanLocationPickerItem>& items) {
  std::vector<std::string> urls;
  for (const auto& item : items) {
    urls.push_back(item.url);
  }
  return urls;
}

class ScanLocationPickerViewModelTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScanLocationPickerViewModel> pickerOver(std::vector<VolumeInfo> volumes) {
    auto model = ScanLocationPickerViewModel::make(queue, std::make_shared<StaticVolumeSource>(std::move(volumes)), false);
    // The first list is taken over on a queue turn; without this drain the returned model could
    // still be empty.
    queue.drain();
    return model;
  }

  MainQueue queue;
};

TEST_F(ScanLocationPickerViewModelTest, OrdersStartupVolumeFirstThenNamesByValueThenPaths) {
  const auto model = pickerOver({pickerVolume("/media/b", "Disk 10"), pickerVolume("/media/z", "Same"),
                                 pickerVolume("/media/a", "Disk 2"), pickerVolume("/", "Zulu"),
                                 pickerVolume("/media/y", "Same")});
  // "Disk 2" (/media/a) precedes "Disk 10" (/media/b) because digits compare as numbers, "/" leads
  // although it is called "Zulu", and the two volumes named "Same" fall back to path order. The
  // outer parentheses keep the macro from splitting its argument at the commas in the braces.
  EXPECT_EQ(urlsOf(model->locations()),
            (std::vector<std::string>{"/", "/media/a", "/media/b", "/media/y", "/media/z"}));
  EXPECT_FALSE(model->selectedLocationID());
  EXPECT_EQ(model->startScanHelp(), "Select a volume to start scanning.");
}

TEST_F(ScanLocationPickerViewModelTest, SplitsBuiltInFromRemovableAndNetworkVolumesInListOrder) {
  const auto model = pickerOver({pickerVolume("/mnt/share", "Share", false), pickerVolume("/media/usb", "Stick", true, true),
                                 pickerVolume("/", "the system disk"), pickerVolume("/data", "Data")});
  // Being removable or not local is each enough to leave the built-in section: the share is remote
  // but not removable, the stick local but removable.
  EXPECT_EQ(urlsOf(model->builtInLocations()), (std::vector<std::string>{"/", "/data"}));
  EXPECT_EQ(urlsOf(model->mountedElsewhereLocations()), (std::vector<std::string>{"/mnt/share", "/media/usb"}));
}

TEST_F(ScanLocationPickerViewModelTest, KeepsOnlySelectionsOfListedVolumes) {
  const auto model = pickerOver({pickerVolume("/", "System"), pickerVolume("/data", "Data")});
  model->setSelection("/data");
  EXPECT_EQ(model->startScanHelp(), "Start scanning Data \u2014 /data");
  // An unlisted path clears the earlier choice of /data instead of leaving it in place.
  model->setSelection("/nowhere");
  EXPECT_FALSE(model->selectedLocationID());
  model->setSelection("/");
  model->setSelection(std::nullopt);
  EXPECT_FALSE(model->selectedLocation());
}

TEST_F(ScanLocationPickerViewModelTest, FollowsTheSourceDroppingAnUnmountedSelectionAndStopsOnceOnClose) {
  auto source = std::make_shared<PushedVolumeSource>();
  const auto model = ScanLocationPickerViewModel::make(queue, source, false);
  EXPECT_FALSE(source->askedForHidden);
  source->stream->send({pickerVolume("/", "System"), pickerVolume("/media/usb", "Stick", true, true)});
  queue.drain();
  model->setSelection("/");
  // The same volumes again, as new objects: the selection must survive a refresh that still lists
  // it.
  source->stream->send({pickerVolume("/", "System"), pickerVolume("/media/usb", "Stick", true, true)});
  queue.drain();
  EXPECT_EQ(model->selectedLocationID(), "/");

  model->setSelection("/media/usb");
  source->stream->send({pickerVolume("/", "System")});
  queue.drain();
  EXPECT_EQ(model->locations().size(), 1U);
  EXPECT_FALSE(model->selectedLocationID());

  model->stopWatchingVolumes();
  // Sent after the stop, so this two-volume list must not arrive: the count below stays at 1.
  source->stream->send({pickerVolume("/", "System"), pickerVolume("/data", "Data")});
  queue.drain();
  EXPECT_EQ(source->stops, 1);
  EXPECT_EQ(model->locations().size(), 1U);
}

TEST_F(ScanLocationPickerViewModelTest, ChoosingCallsBackOnlyForListedOrSelectedVolumes) {
  const auto model = pickerOver({pickerVolume("/", "System"), pickerVolume("/data", "Data")});
  std::vector<std::string> chosen;
  int cancels = 0;
  model->onChooseLocation = [&](const ScanLocationPickerItem& item) { chosen.push_back(item.url); };
  model->onCancel = [&] { ++cancels; };
  // Nothing is selected yet, so this reports nothing; the later call, with "/" selected, gives the
  // second entry in `chosen`.
  model->startScan();
  model->chooseLocation("/nowhere");
  model->chooseLocation("/data");
  model->setSelection("/");
  model->startScan();
  model->cancel();
  model->chooseFolder();  // unset: nothing
  EXPECT_EQ(chosen, (std::vector<std::string>{"/data", "/"}));
  EXPECT_EQ(cancels, 1);
}

TEST_F(ScanLocationPickerViewModelTest, FolderChoiceLeadsBackToThePickerUnlessTheFolderOpened) {
  struct Case {
    std::optional<std::string> folder;
    bool opens;
    std::string expected;
  };
  // With no folder the open step is never asked, even though this case would answer true.
  for (const Case& c : {Case{std::nullopt, true, "none"}, Case{"/tmp", true, "opened"}, Case{"/tmp", false, "none"}}) {
    std::string outcome;
    std::vector<std::string> asked;
    ScanLocationFolderChoice::complete(
        queue, c.folder, [&] { outcome += "none"; },
        [&](const std::string& folder, std::function<void(bool)> answer) {
          asked.push_back(folder);
          answer(c.opens);
        },
        [&] { outcome += "opened"; });
    EXPECT_EQ(outcome, "") << "answers on a later turn";
    // Must run within this round: the callbacks hold references to `outcome` and `asked`, which
    // end with it.
    queue.drain();
    EXPECT_EQ(outcome, c.expected);
    EXPECT_EQ(asked.size(), c.folder ? 1U : 0U);
  }
}

}  // namespace
}  // namespace quorrel
