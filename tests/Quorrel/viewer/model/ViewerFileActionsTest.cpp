/*
 * Runs the viewer's file actions against real files in a scratch folder, from the request to the
 * toast that reports the result. A request passes the gate, which refuses it, runs it or raises a
 * confirmation; an accepted confirmation goes to the action service, whose answer comes back on
 * the main queue and updates the toast, the undo handle and the tree. Tests therefore have to
 * drain the queue before they read a result. They change the course of an action through the
 * read-only flag shared by model and service, the actor's next tree and the service's replaceable
 * providers. The last test checks the capacity sentences alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/access/OperationAccessContext.h"
#include "Quorrel/actions/ActionService.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/format/ByteCountFormatter.h"
#include "tests/Quorrel/coordinator/FakeVolumeActor.h"
#include "tests/Quorrel/search/SearchTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeVolumeActor;
using testing::ScopedEnvironmentVariable;
using testing::TemporaryDirectory;

// Compared word for word wherever read-only mode refuses: at the gate, at the second acceptance of
// a deletion and on undo.
constexpr std::string_view readOnlyText =
    "Read-Only Mode is on. This filesystem action is unavailable until you turn Read-Only Mode off in Settings > "
    "Safety.";

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as existing.
bool fileExists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// A viewer over a real folder, Root/{"Old Photos" (1,000 bytes), keep}, with the real action
// service and a Trash of its own (XDG_DATA_HOME inside the scratch folder). The fake actor
// answers reconciliations at once and publishes whatever tree the test sets.
class ViewerFileActionsTest : public ::testing::Test {
 protected:
  // The files come first, then the actor, then its tree, and the model last: adopting takes
  // whatever the actor has published, so a tree must be there by then.
  void SetUp() override {
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(scratch / "data");
    writeFile(photos, std::string(1000, 'x'));
    writeFile(root + "/keep", "k");
    VolumeActorConfiguration configuration;
    configuration.rootPath = root;
    actor = std::make_shared<FakeVolumeActor>(configuration);
    publish(1, {"Old Photos", "keep"});
    model = makeModel(providers());
    ASSERT_TRUE(model->adoptPublishedSnapshot(false));
  }

  void TearDown() override {
    // The service answers on the queue: nothing may still be on its way when the queue goes.
    settle();
  }

  // Replaces the contents of an existing file, which is how a test changes a reviewed target. The
  // stream is a temporary, so the file is closed on return. Being static, it can also be called
  // from a provider that captures nothing.
  static void writeFile(const std::string& path, const std::string& contents) { std::ofstream(path) << contents; }

  ActionService::Providers providers() {
    ActionService::Providers given;
    // Asks for the flag at each call, so a test can switch read-only mode between two steps of one
    // action.
    given.safeMode = [this] { return readOnly.load(); };
    given.reveal = [](const std::string&) {};
    // The same figure before and after each action, so the observed change is zero and the toasts
    // end with "Available capacity has not changed in this sample."
    given.capacity = [](const std::string&) { return std::optional<std::int64_t>(5'000'000'000); };
    return given;
  }

  // Builds a model around its own action service, so a test can replace a provider and start over.
  // The service is bound to the root and refuses targets outside it. Reveal and copy requests from
  // toasts are only recorded, and model and service read the same read-only flag.
  std::shared_ptr<ViewerViewModel> makeModel(ActionService::Providers given) {
    ViewerViewModel::Arguments arguments;
    arguments.rootPath = root;
    arguments.volumeActor = actor;
    arguments.actionService = ActionService::make(std::move(given), root, std::make_shared<OperationAccessContext>());
    arguments.flushInterval = 1s;
    arguments.revealInFileManager = [this](const std::string& path) { revealed.push_back(path); };
    arguments.copyToClipboard = [this](const std::string& path) { copied.push_back(path); };
    return ViewerViewModel::make({.mainQueue = queue,
                                  .clock = clock,
                                  .settings = settings,
                                  .notifications = notifications,
                                  .isReadOnlyMode = [this] { return readOnly.load(); }},
                                 std::move(arguments));
  }

  // The actor's next tree: the root holding `names`, "Old Photos" at 1,000 bytes.
  void publish(std::uint64_t version, const std::vector<std::string>& names) {
    IndexNode folder(root, 0, Timestamp{}, NodeKind::directory, std::nullopt);
    for (const std::string& name : names) {
      // The tree's size for "Old Photos" equals the file's real length; any other name counts one
      // byte.
      folder.addChild(IndexNode(name, name == "Old Photos" ? 1000 : 1, Timestamp{}, NodeKind::file, std::nullopt));
    }
    // This only sets what the actor will hand out. The model shows it after it adopts, either
    // directly or after a reconciliation.
    actor->published = PublishedIndexSnapshot{std::move(folder), version, 0};
  }

  // Waits until no toast is pending. Without a toast it returns at once, so a request that leads
  // to a confirmation needs awaitConfirmation instead. A model that has been reset also ends the
  // wait. The assertion leaves only this helper, not the calling test.
  void settle() {
    ASSERT_TRUE(queue.drainUntil(
        [&] { return !model || !model->toasts().activeToast->has_value() || !(*model->toasts().activeToast)->isPending; }, 20s))
        << "the action never answered";
    queue.drain();
  }

  // An undo shows no progress: its one toast replaces whatever was shown.
  void awaitNewToast(Uuid shown) {
    // The toast of the finished move is no longer pending, so settle would return at once with the
    // old text. A new id is the sign that the undo has answered.
    ASSERT_TRUE(queue.drainUntil([&] { return model->toasts().activeToast->has_value() && (*model->toasts().activeToast)->id != shown; }, 20s));
  }

  // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a timeout
  // the caller gets a default confirmation.
  PendingConfirmation awaitConfirmation() {
    EXPECT_TRUE(queue.drainUntil([&] { return model->fileActions().pendingConfirmation->has_value(); }, 20s));
    return model->fileActions().pendingConfirmation->value_or(PendingConfirmation{});
  }

  // An empty target means the photos file. The request goes in without a precondition and with an
  // unknown estimate; the model fills both in before it asks for confirmation.
  ActionRequest request(ActionRequestKind kind, std::string target = {}) const {
    return {kind, target.empty() ? photos : std::move(target), std::nullopt,
            ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable)};
  }

  // Empty when no toast is shown, so a comparison fails plainly instead of reading an empty
  // optional.
  std::string toastText() const { return model->toasts().activeToast->has_value() ? (*model->toasts().activeToast)->message : ""; }

  // Order matters: the paths below are built from this folder, and members are destroyed in
  // reverse, so the model goes before the queue, clock and actor it uses, and the folder goes
  // last.
  TemporaryDirectory scratch;
  ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", scratch / "data"};
  const std::string root = scratch / "Root";
  const std::string photos = root + "/Old Photos";
  MainQueue queue;
  ManualClock clock;
  NotificationCenter notifications;
  std::shared_ptr<UserDefaults> settings = UserDefaults::open("viewer-file-actions-test", {});
  std::shared_ptr<FakeVolumeActor> actor;
  std::atomic<bool> readOnly = false;
  std::vector<std::string> revealed;
  std::vector<std::string> copied;
  std::shared_ptr<ViewerViewModel> model;
};

TEST_F(ViewerFileActionsTest, TheGateRefusesConfirmsOrRunsEachKind) {
  enum class Window { savedScan, readOnlyMode, normal };
  enum class Expect { savedScanRefusal, readOnlyRefusal, confirmation, runs };
  // Reveal passes in read-only mode but not in a saved scan, which refuses each kind. In a normal
  // window moving to the Trash and deleting ask first, while compressing runs at once because it
  // leaves the original in place.
  struct Case {
    ActionRequestKind kind;
    Window window;
    Expect expect;
    std::string result;  // the toast once it ran
  };
  using Kind = ActionRequestKind;
  const Case cases[] = {
      {Kind::reveal, Window::savedScan, Expect::savedScanRefusal, ""},
      {Kind::moveToTrash, Window::savedScan, Expect::savedScanRefusal, ""},
      {Kind::delete_, Window::savedScan, Expect::savedScanRefusal, ""},
      {Kind::compress, Window::savedScan, Expect::savedScanRefusal, ""},
      {Kind::reveal, Window::readOnlyMode, Expect::runs, "Revealed Old Photos in File Manager."},
      {Kind::moveToTrash, Window::readOnlyMode, Expect::readOnlyRefusal, ""},
      {Kind::delete_, Window::readOnlyMode, Expect::readOnlyRefusal, ""},
      {Kind::compress, Window::readOnlyMode, Expect::readOnlyRefusal, ""},
      {Kind::reveal, Window::normal, Expect::runs, "Revealed Old Photos in File Manager."},
      {Kind::moveToTrash, Window::normal, Expect::confirmation, ""},
      {Kind::delete_, Window::normal, Expect::confirmation, ""},
      {Kind::compress, Window::normal, Expect::runs, "Created Old Photos.zip."},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(rawValue(c.kind)) + " in window " + std::to_string(static_cast<int>(c.window));
    model->importedSavedScan = c.window == Window::savedScan
                                   ? std::optional(ImportedSavedScanPresentation{Uuid::random(), {}, "backup"})
                                   : std::nullopt;
    readOnly = c.window == Window::readOnlyMode;
    // Clears the toast of the row before, whose text could otherwise satisfy this row.
    model->toasts().show(std::nullopt);
    model->fileActions().requestAction(request(c.kind));
    switch (c.expect) {
      case Expect::savedScanRefusal:
        EXPECT_EQ(toastText(), ViewerFileActions::savedScanReadOnlyText) << what;
        EXPECT_TRUE((*model->toasts().activeToast)->isError) << what;
        break;
      case Expect::readOnlyRefusal: EXPECT_EQ(toastText(), readOnlyText) << what; break;
      case Expect::confirmation: {
        const PendingConfirmation pending = awaitConfirmation();
        EXPECT_EQ(pending.stage, PendingConfirmation::Stage::first) << what;
        EXPECT_EQ(pending.request.reviewedPrecondition, ActionTargetPrecondition::capture(photos))
            << what << ": the identity as it was when asked";
        // The request was made with an unknown estimate, so a bound here shows that the model
        // looked the size up in its tree.
        EXPECT_EQ(pending.request.reclaimEstimate.value.index(), 1u) << what << ": the scan's size as the bound";
        EXPECT_FALSE(model->toasts().activeToast->has_value()) << what;
        // Leaves nothing pending for the next row; the check after the switch depends on it.
        model->fileActions().cancelPendingAction(pending);
        break;
      }
      case Expect::runs:
        // The progress toast is there before the queue has run. Only settling replaces it with the
        // result.
        EXPECT_TRUE((*model->toasts().activeToast)->isPending) << what;
        settle();
        EXPECT_EQ(toastText(), c.result) << what;
        if (c.kind == Kind::compress) {
          EXPECT_NE(std::ranges::find(actor->calls, "reconcileChange " + root + "/Old Photos.zip"), actor->calls.end())
              << what << ": the archive itself is re-read, so it joins the tree without Watch";
        }
        break;
    }
    EXPECT_FALSE(model->fileActions().pendingConfirmation->has_value()) << what;
    EXPECT_TRUE(fileExists(photos)) << what;
  }
}

TEST_F(ViewerFileActionsTest, AMoveToTheTrashReconcilesTheTreeAndUndoPutsTheItemBack) {
  // The selection names the item about to go, so that the check for an empty selection after the
  // move means something.
  model->navigation().selectNode(photos, ViewerViewModel::SelectionHistoryPolicy::committed);
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  const PendingConfirmation pending = awaitConfirmation();
  publish(2, {"keep"});  // what the actor finds once it re-read the path
  // Taken before the move, so that the check below can show exactly one update for one
  // reconciliation.
  const std::int64_t tick = *model->lastUpdateTick;
  model->fileActions().confirmPendingAction(pending);
  EXPECT_EQ(toastText(), "Moving Old Photos to Trash\u2026");
  settle();

  EXPECT_FALSE(fileExists(photos));
  // Below XDG_DATA_HOME a trashed item lies in Trash/files under its own name, so the move stays
  // inside the scratch folder.
  const std::string trashed = scratch / "data/Trash/files/Old Photos";
  EXPECT_TRUE(fileExists(trashed));
  EXPECT_EQ(toastText(), "Moved Old Photos to Trash. Available capacity has not changed in this sample.")
;
  EXPECT_EQ((*model->toasts().activeToast)->undoLabel, "Undo");
  // The handle keeps both ends of the move, which is what undo needs to put the item back.
  EXPECT_EQ(*model->fileActions().currentTrashHandle, (TrashHandle{photos, trashed}));
  EXPECT_EQ(actor->count("reconcileChange " + photos), 1);
  EXPECT_EQ(*model->snapshotIndexVersion, 2u) << "the reconciled tree is shown at once";
  EXPECT_EQ(*model->lastUpdateTick, tick + 1);
  EXPECT_EQ(*model->navigation().selectedNodePath, std::nullopt) << "the selection no longer names a gone item";

  model->fileActions().undoLastTrash();
  // The id is read before the queue runs again, so it is still that of the move's toast.
  awaitNewToast((*model->toasts().activeToast)->id);
  EXPECT_EQ(toastText(), "Restored Old Photos.");
  EXPECT_TRUE(fileExists(photos));
  EXPECT_EQ(*model->fileActions().currentTrashHandle, std::nullopt);
  // One reconciliation for the move and one for the undo, both of the original path.
  EXPECT_EQ(actor->count("reconcileChange " + photos), 2);
}

TEST_F(ViewerFileActionsTest, ATargetChangedSinceReviewIsRefusedAndLeftAlone) {
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  const PendingConfirmation pending = awaitConfirmation();
  // The file shrinks from 1,000 bytes to 17, so it no longer fits the precondition captured when
  // the confirmation was raised.
  writeFile(photos, "changed meanwhile");
  model->fileActions().confirmPendingAction(pending);
  settle();
  EXPECT_EQ(toastText(), "Old Photos changed after you confirmed it. Nothing was changed; review it again and retry.");
  EXPECT_TRUE((*model->toasts().activeToast)->isError);
  EXPECT_TRUE(fileExists(photos));
  // Nothing was moved, so the actor isn't asked to read the path again.
  EXPECT_EQ(actor->count("reconcileChange " + photos), 0);
}

TEST_F(ViewerFileActionsTest, ADeletionNeedsTwoAcceptancesAndReadOnlyModeBetweenThemRefusesTheSecond) {
  model->fileActions().requestAction(request(ActionRequestKind::delete_));
  const PendingConfirmation first = awaitConfirmation();
  model->fileActions().confirmPendingAction(first);
  // The first acceptance raises the second confirmation on the same turn, without the queue.
  ASSERT_TRUE(model->fileActions().pendingConfirmation->has_value());
  const PendingConfirmation second = **model->fileActions().pendingConfirmation;
  EXPECT_EQ(second.stage, PendingConfirmation::Stage::second);
  EXPECT_NE(second.id, first.id);
  // The second stage carries the same request under a new id, so the target's identity is still
  // the one captured at the start and is not taken anew between the two.
  EXPECT_EQ(second.request, first.request);
  EXPECT_FALSE(model->toasts().activeToast->has_value()) << "nothing has run yet";

  readOnly = true;
  // The mode is checked again on acceptance. The refusal also drops the confirmation, so a
  // deletion has to start over with a new request.
  model->fileActions().confirmPendingAction(second);
  EXPECT_EQ(toastText(), readOnlyText);
  EXPECT_FALSE(model->fileActions().pendingConfirmation->has_value());
  EXPECT_TRUE(fileExists(photos));

  readOnly = false;
  model->fileActions().requestAction(request(ActionRequestKind::delete_));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  // The second confirmation is read from the model, since accepting the first has just put it
  // there.
  model->fileActions().confirmPendingAction(**model->fileActions().pendingConfirmation);
  settle();
  EXPECT_EQ(toastText(), "Deleted Old Photos permanently. Available capacity has not changed in this sample.");
  EXPECT_FALSE(fileExists(photos));
  // A permanent deletion leaves nothing to restore, so its toast offers no undo.
  EXPECT_EQ((*model->toasts().activeToast)->undoLabel, std::nullopt);
}

TEST_F(ViewerFileActionsTest, OnlyTheConfirmationShownNowIsActedOn) {
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  const PendingConfirmation superseded = awaitConfirmation();
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash, root + "/keep"));
  // The first confirmation is still up, so awaitConfirmation would return it at once. Waiting for
  // another id makes sure that the second request has taken its place.
  ASSERT_TRUE(queue.drainUntil([&] { return (*model->fileActions().pendingConfirmation)->id != superseded.id; }, 20s));
  const PendingConfirmation current = **model->fileActions().pendingConfirmation;

  model->fileActions().confirmPendingAction(superseded);
  model->fileActions().cancelPendingAction(superseded);
  EXPECT_EQ(*model->fileActions().pendingConfirmation, current) << "a stale dialog neither runs nor dismisses the new one";
  EXPECT_FALSE(model->toasts().activeToast->has_value());
  EXPECT_TRUE(fileExists(photos));
}

TEST_F(ViewerFileActionsTest, ReadOnlyModeRefusesUndoAndKeepsTheHandle) {
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  settle();
  const std::optional<TrashHandle> handle = *model->fileActions().currentTrashHandle;
  // Without a handle here the equality below would also hold between two empty values and show
  // nothing.
  ASSERT_TRUE(handle);
  readOnly = true;
  model->fileActions().undoLastTrash();
  EXPECT_EQ(toastText(), readOnlyText);
  // A refused undo doesn't use up the handle, and the file stays in the Trash.
  EXPECT_EQ(*model->fileActions().currentTrashHandle, handle);
  EXPECT_FALSE(fileExists(photos));
}

TEST_F(ViewerFileActionsTest, AMoveWithoutAKnownTrashLocationGivesNoUndoAndClearsAnOlderHandle) {
  bool locationKnown = true;
  ActionService::Providers forgetful = providers();
  // The provider has three answers: a path, an empty optional for a move whose destination is
  // unknown, and an error. This one gives the first two in turn.
  forgetful.trash = [this, &locationKnown](const std::string& path, const std::string&)
      -> std::expected<std::optional<std::string>, FileError> {
    // Two destination names, so that the second move doesn't overwrite the first item.
    const std::filesystem::path to = scratch / (locationKnown ? "trashed" : "elsewhere");
    std::filesystem::rename(path, to);
    return locationKnown ? std::optional<std::string>(to.string()) : std::optional<std::string>();
  };
  model = makeModel(std::move(forgetful));
  // The replacement model starts without a tree and has to adopt the published one itself.
  ASSERT_TRUE(model->adoptPublishedSnapshot(false));
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  settle();
  // The older handle must exist, or its removal below would prove nothing.
  ASSERT_TRUE(model->fileActions().currentTrashHandle->has_value());

  locationKnown = false;
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash, root + "/keep"));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  settle();
  EXPECT_EQ(toastText(), "Moved keep to Trash. Available capacity has not changed in this sample.");
  EXPECT_EQ((*model->toasts().activeToast)->undoLabel, std::nullopt);
  // Were the handle of "Old Photos" kept, an undo after this move would restore a different item
  // from the one the toast names.
  EXPECT_EQ(*model->fileActions().currentTrashHandle, std::nullopt);
}

TEST_F(ViewerFileActionsTest, BadTargetsAreRefusedByTheServiceAndAClosedWindowHearsNothing) {
  struct Case {
    std::string target;
    std::string toast;
  };
  // A name that is no file, a folder beside the root and the root itself. In the first toast the
  // characters U+2068 and U+2069 isolate the name, so that its writing direction can't disturb the
  // sentence around it.
  const Case cases[] = {
      {"__quorrel_free_space__\u2400", "File no longer exists: \u2068__quorrel_free_space__\u2400\u2069"},
      {scratch / "data", "Refusing destructive action: " + (scratch / "data") + " resolves outside the volume root " +
                             root + "."},
      {root, "Refusing destructive action on the scan root itself. Choose an item inside the scan instead."},
  };
  for (const Case& c : cases) {
    // Compress needs no confirmation, so the service's refusal arrives directly as the toast.
    model->fileActions().requestAction(request(ActionRequestKind::compress, c.target));
    settle();
    EXPECT_EQ(toastText(), c.toast) << c.target;
  }

  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  // The progress text of the move. It has to be still there at the end, since a stopped model
  // ignores the answer.
  const std::string pendingText = toastText();
  model->stop();
  // The service answers in order: once a later request is answered, the move's answer was heard.
  bool later = false;
  // Calls the service directly, because the stopped model would not report an answer.
  model->fileActions().actionService()->perform(request(ActionRequestKind::reveal, root + "/keep"), queue,
                                [&](ActionService::Result) { later = true; });
  ASSERT_TRUE(queue.drainUntil([&] { return later; }, 20s));
  EXPECT_FALSE(fileExists(photos)) << "the service itself went on";
  EXPECT_EQ(toastText(), pendingText) << "the stopped window shows no result";
  EXPECT_EQ(actor->count("reconcileChange " + photos), 0);
  // The toast of the stopped model stays pending for good, so settle in TearDown would wait until
  // its timeout. Without a model it returns at once.
  model.reset();
}

TEST_F(ViewerFileActionsTest, ANameThatIsNotUTF8IsShownEscapedAndActedOnByItsBytes) {
  // The byte E9 alone is not valid UTF-8, though it is an ordinary byte in a Linux file name.
  const std::string odd = root + "/caf\xE9";
  writeFile(odd, "bytes");
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash, odd));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  EXPECT_EQ(toastText(), "Moving caf\\x{E9} to Trash\u2026");
  settle();
  EXPECT_FALSE(fileExists(odd));
  // The handle holds the raw bytes, not the escaped text of the toast, so it still names the real
  // file.
  EXPECT_EQ((*model->fileActions().currentTrashHandle)->originalPath, odd);
}

TEST_F(ViewerFileActionsTest, AFailedRollbackKeepsItsRecoveryLocationToRevealAndCopy) {
  ActionService::Providers failing = providers();
  // The Trash fails after another item took the original name, so the item cannot go back there.
  failing.trash = [](const std::string& path, const std::string& original)
      -> std::expected<std::optional<std::string>, FileError> {
    // Takes the original name before the error is returned, so putting the item back would have to
    // overwrite the newcomer.
    writeFile(original, "a newcomer");
    return std::unexpected(FileError::fromErrno(EIO, "move to the Trash", path));
  };
  model = makeModel(std::move(failing));
  // Has to do nothing: the list of revealed paths checked at the end holds a single entry, the one
  // from the later call.
  model->toasts().revealLocation();  // no toast yet: nothing to reveal
  model->fileActions().requestAction(request(ActionRequestKind::moveToTrash));
  model->fileActions().confirmPendingAction(awaitConfirmation());
  settle();
  ASSERT_TRUE(model->toasts().activeToast->has_value());
  const ToastContent failure = **model->toasts().activeToast;
  EXPECT_TRUE(failure.isError);
  // The location is read through the optional in the checks below, so the test has to end here if
  // there is none.
  ASSERT_TRUE(failure.recoveryLocation) << failure.message;
  EXPECT_TRUE(fileExists(*failure.recoveryLocation));
  EXPECT_EQ(failure.autoDismissDelay(), std::nullopt) << "it waits for the user";

  model->toasts().revealLocation();
  model->toasts().copyLocation();
  EXPECT_EQ(revealed, std::vector<std::string>{*failure.recoveryLocation});
  EXPECT_EQ(copied, std::vector<std::string>{*failure.recoveryLocation});
}

TEST(ViewerCapacityObservation, EachKindOfAfterEstimateReadsItsSentence) {
  const ReclaimEvidence capacity{ReclaimEvidence::Source::filesystemAvailableCapacity, {}};
  // Both readings carry the same evidence, so the two figures alone decide the sentence.
  auto observed = [&](std::int64_t before, std::int64_t after) {
    return ReclaimEstimate{*ObservedCapacityChange::make(before, after, capacity, capacity)};
  };
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  // From 1,000,000 to 68,108,864 is a gain of 67,108,864 bytes, shown as 67.1 MB in decimal units;
  // the reverse shows the same amount after a true minus sign. An upper bound is no observation
  // and adds nothing. The last two rows span the whole non-negative range, where the difference
  // and its negation still fit in 64 bits. Each sentence that isn't empty starts with a space
  // because it follows the toast's first sentence.
  const std::pair<ReclaimEstimate, std::string> cases[] = {
      {ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::capacityNotObserved),
       " Available-capacity change has not been observed yet."},
      {ReclaimEstimate{*AllocatedByteUpperBound::make(5, {})}, ""},
      {observed(1'000'000, 68'108'864), " Observed available-capacity change: +67.1 MB."},
      {observed(5'000, 5'000), " Available capacity has not changed in this sample."},
      {observed(68'108'864, 1'000'000), " Available capacity changed by \u221267.1 MB in this sample."},
      {observed(0, largest), " Observed available-capacity change: +" + formatFileByteCount(largest) + "."},
      {observed(largest, 0), " Available capacity changed by \u2212" + formatFileByteCount(largest) + " in this sample."},
  };
  for (const auto& [estimate, sentence] : cases) {
    EXPECT_EQ(ViewerFileActions::capacityObservationSentence(estimate), sentence);
  }
}

}  // namespace
}  // namespace quorrel
