/*
 * Builds the item inspector twice over: first as a bare view made from a hand-written
 * presentation, then as a full window controller attached to a viewer model. The view tests read
 * back what was laid out by object name, so the names of rows, buttons and labels are part of what
 * is checked. The window tests change the model's selection or the read-only flag, drain the
 * shared queue, and then look at the window, the recorded fetches and the submitted requests.
 * Draining comes before the checks because model changes and notifications reach the controller
 * through that queue.
 */
#include "Quorrel/viewer/browsers/ui/ItemInspectorWindowController.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/viewer/browsers/ui/ItemInspectorValueText.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;
using Action = ItemInspectorActionDescriptor;

// Describes one 10-byte file under the root `/r`, with no metadata. `readOnly` is carried in the
// selection itself, so the view tests need no settings or controller to get disabled file actions.
ItemInspectorPresentation inspectorViewPresentation(bool readOnly, bool withComparison) {
  ItemInspectorSelection selection{
      "/r/f", "/r", 1, IndexNode("f", 10, Timestamp{}, NodeKind::file, std::nullopt), {}, readOnly, true, std::nullopt};
  // A comparison made without a baseline value and with an empty last argument is still enough to
  // give the view its comparison section, which the second layout below expects.
  if (withComparison) {
    selection.baselineComparison = ItemInspectorBaselineComparison::make("/r/f", std::nullopt, {});
  }
  return ItemInspectorPresentation::make(selection, nullptr, {});
}

// The order, top to bottom, of the view's rows named here.
std::vector<std::string> inspectorRowOrder(ItemInspectorView& view) {
  // Positions are only meaningful after a layout pass, so the view is sized and its inner widget
  // adjusted before any y is read. Without this the rows could report the same y, and the sort
  // below would order them by name.
  view.resize(420, 4000);
  view.widget()->adjustSize();
  std::vector<std::pair<int, std::string>> rows;
  // Direct children only: labels and buttons nested inside a card have a y relative to that card
  // and would be mixed in among the rows. An unnamed direct child would appear as an empty string
  // and break the exact comparison of the first layout.
  for (const QWidget* child : view.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    rows.emplace_back(child->y(), child->objectName().toStdString());
  }
  // Pairs compare by y first and by name second, so the result does not depend on the order in
  // which the children were created.
  std::ranges::sort(rows);
  std::vector<std::string> names;
  for (const auto& row : rows) {
    names.push_back(row.second);
  }
  return names;
}

// A title is all the coverage row needs in order to appear; the other fields keep their defaults.
ScanCoveragePresentation inspectorCoverage() {
  ScanCoveragePresentation coverage;
  coverage.title = "Scan coverage";
  return coverage;
}

// Three layouts cover the optional rows: none of them, coverage with note and comparison together,
// and the note alone. The full list is compared for the plain layout, and the others check just
// the places where the optional rows enter.
TEST(ItemInspectorView, CardsNoteAndCoverageStandInTheirPlaces) {
  ensureOffscreenApplication();
  ItemInspectorView five({inspectorViewPresentation(false, false), std::nullopt, std::nullopt, {}}, {});
  EXPECT_EQ(inspectorRowOrder(five),
            (std::vector<std::string>{"item-inspector.header", "item-inspector.primary-actions",
                                      "item-inspector.section.location", "item-inspector.section.storage",
                                      "item-inspector.section.dates", "item-inspector.section.filesystem",
                                      "item-inspector.section.watch", "item-inspector.file-actions"}));

  ItemInspectorView six({inspectorViewPresentation(true, true), inspectorCoverage(), std::nullopt, {}}, {});
  const std::vector<std::string> order = inspectorRowOrder(six);
  ASSERT_GE(order.size(), 6u);
  // Indexes 0 and 1 are skipped as the header and the primary actions, so the slice covers indexes
  // 2 to 5: coverage comes first, the note follows it, and both stand above the location section.
  EXPECT_EQ(std::vector(order.begin() + 2, order.begin() + 6),
            (std::vector<std::string>{"item-inspector.coverage", "item-inspector.read-only-note",
                                      "item-inspector.section.location", "item-inspector.section.storage"}));
  EXPECT_EQ(order[6], "item-inspector.section.baselineComparison");

  ItemInspectorView noted({inspectorViewPresentation(true, false), std::nullopt, std::nullopt, {}}, {});
  // With no coverage row the note moves up to index 2, directly under the primary actions.
  EXPECT_EQ(inspectorRowOrder(noted)[2], "item-inspector.read-only-note");
}

// Read-only mode must block the two destructive buttons in three visible ways, namely disabled
// state, lock label and tooltip, while Quick Look, which changes no file, keeps working without a
// lock.
TEST(ItemInspectorView, DisabledFileActionsShowALockAndSendNothing) {
  ensureOffscreenApplication();
  std::vector<Action::ID> sent;
  ItemInspectorView view({inspectorViewPresentation(true, false), std::nullopt, std::nullopt, {}},
                         [&sent](const Action& action) { sent.push_back(action.id); });
  for (const char* name : {"moveToTrash", "delete"}) {
    auto* button = view.findChild<QPushButton*>(QStringLiteral("item-inspector.action.") + name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->isEnabled());
    EXPECT_NE(button->findChild<QLabel*>(QStringLiteral("item-inspector.lock")), nullptr) << name;
    EXPECT_TRUE(button->toolTip().startsWith(QStringLiteral("Read-Only Mode protects files.")));
    // Qt ignores `click()` on a disabled button, so nothing may reach `sent` here. The final
    // comparison would show a leaked action as an extra entry before `quickLook`.
    button->click();
  }
  auto* quickLook = view.findChild<QPushButton*>(QStringLiteral("item-inspector.action.quickLook"));
  ASSERT_NE(quickLook, nullptr);
  EXPECT_EQ(quickLook->findChild<QLabel*>(QStringLiteral("item-inspector.lock")), nullptr);
  quickLook->click();
  EXPECT_EQ(sent, std::vector<Action::ID>{Action::ID::quickLook});
}

// The path has 7 + 300 + 9 = 316 characters, far too many for two lines at a width of 200. Both
// ends must survive because they tell the reader where the item lies and what it is called, so the
// cut marked by the ellipsis falls among the m's.
TEST(ItemInspectorValueText, LongValuesAreShortenedInTheMiddle) {
  ensureOffscreenApplication();
  const QString path = QStringLiteral("/start/") + QString(300, QLatin1Char('m')) + QStringLiteral("/name.txt");
  ItemInspectorValueText text(path, 2, Qt::AlignRight);
  const QString shown = text.shownText(200);
  // Two lines are separated by one line break, hence at most one newline.
  EXPECT_LE(shown.count(QLatin1Char('\n')), 1);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/start/")));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("name.txt")));
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  // With ample width the text comes back unchanged, with neither an ellipsis nor a break.
  EXPECT_EQ(text.shownText(100000), path);
}

// An inspector on a viewer of two files, its loader asking a volume the test answers.
class ItemInspectorWindowFixture : public ::testing::Test {
 protected:
  // The model holds its snapshot and the queue is empty before the controller exists, so the
  // fetches counted later come from the tests' own steps and not from the setup.
  void SetUp() override {
    ensureOffscreenApplication();
    model = harness.make();
    model->adoptSnapshot(ViewerModelHarness::tree(2), 1);
    harness.queue.drain();
    // The lookup replies inside the call and hands back the version it was given, so a load needs
    // no thread or waiting. `fetched` gains one path per lookup, which lets its size serve as a
    // count of loads.
    auto loader = std::make_unique<ItemInspectorLoader>(
        [this](std::string path, std::uint64_t version, ItemInspectorLoader::LookupReply reply) {
          fetched.push_back(path);
          reply(FilesystemMetadataLookup{version, nullptr, {}});
        });
    // The handlers and providers capture the fixture and read `copySucceeds` and `readOnly` when
    // called, so a test can change either flag after the controller is built.
    controller = std::make_unique<ItemInspectorWindowController>(
        model, std::move(loader),
        ItemInspectorActionRouter{.copyPathHandler = [this](const std::string&) { return copySucceeds; },
                                  .openHandler = [](const std::string&) { return true; },
                                  .quickLookHandler = [](const std::string&) {},
                                  .submitHandler = [this](ActionRequest request) { submitted.push_back(request); }},
        ItemInspectorWindowController::Providers{.safeMode = [this] { return readOnly; },
                                                 .includesCompression = [] { return true; }},
        harness.notifications, harness.queue);
  }
  // The controller goes first and the queue is drained after it, so work still queued runs while
  // the model and the harness are alive and must cope with a controller that is gone.
  void TearDown() override {
    controller.reset();
    harness.queue.drain();
  }

  // Changes the selection through the model, as a user's click would, and drains the queue so that
  // the controller has followed before the caller checks anything.
  void select(std::optional<std::string> path) {
    model->navigation().selectNode(std::move(path), ViewerViewModel::SelectionHistoryPolicy::committed);
    harness.queue.drain();
  }
  // Reads the title from the inspector when the host shows one, and otherwise from the
  // placeholder. An empty optional means that neither title was found, so it cannot be mistaken
  // for an empty title.
  std::optional<std::string> shownTitle() const {
    if (controller->host()->inspector() != nullptr) {
      return controller->host()
          ->inspector()
          ->findChild<ItemInspectorValueText*>(QStringLiteral("item-inspector.title"))
          ->text()
          .toStdString();
    }
    const auto* title =
        controller->host()->content()->findChild<QLabel*>(QStringLiteral("item-inspector.placeholder.title"));
    return title != nullptr ? std::optional(title->text().toStdString()) : std::nullopt;
  }
  void toggleReadOnlyMode(bool on) {
    // The flag changes before the notification is posted, so an observer that asks the provider in
    // response already gets the new value.
    readOnly = on;
    harness.notifications.post({std::string(settings_notifications::safeModeChanged), {}, std::nullopt});
    harness.queue.drain();
  }

  // Members are destroyed in reverse order, so the harness, whose queue and notifications the
  // controller was given, has to be declared ahead of the model and the controller.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
  std::unique_ptr<ItemInspectorWindowController> controller;
  std::vector<std::string> fetched;
  std::vector<ActionRequest> submitted;
  bool readOnly = false;
  bool copySucceeds = true;
  const std::string f1 = std::string(ViewerModelHarness::root) + "/f1";
};

// Opening without a selection must neither show the window nor start a lookup. Once open, the
// window follows the model by itself: no further `present` call is made after the first successful
// one.
TEST_F(ItemInspectorWindowFixture, OpensOnlyWithASelectionAndFollowsIt) {
  controller->present(std::nullopt);
  EXPECT_FALSE(controller->window()->isVisible());
  EXPECT_TRUE(fetched.empty());

  select(f1);
  controller->present(std::nullopt);
  EXPECT_TRUE(controller->window()->isVisible());
  EXPECT_EQ(shownTitle(), "f1");
  EXPECT_EQ(controller->window()->windowTitle().toStdString(), "Inspector \u2014 root");

  model->adoptSnapshot(ViewerModelHarness::tree(1), 2);  // f1 is gone, still selected
  harness.queue.drain();
  // The model keeps the path even though no node matches it any more. That separates this case
  // from a cleared selection, and the two have different placeholder titles.
  ASSERT_EQ(*model->navigation().selectedNodePath, f1);
  EXPECT_EQ(shownTitle(), "Selection unavailable");
  select(std::nullopt);
  EXPECT_EQ(shownTitle(), "No item selected");
  // The root directory has no last path component to use as a name, so the slash itself stands in
  // the title.
  EXPECT_EQ(ItemInspectorWindowController::windowTitle("/"), "Inspector \u2014 /");
}

// Follows the number of lookups through closing and reopening: 1 after the first opening, still 1
// after a change made while closed, 3 after two more openings, and 4 after one change while open.
TEST_F(ItemInspectorWindowFixture, ReopeningReloadsWithOneReadOnlyObserver) {
  select(f1);
  controller->present(std::nullopt);
  ASSERT_EQ(fetched.size(), 1u);
  controller->close();
  EXPECT_FALSE(controller->isActive());
  EXPECT_FALSE(controller->isObservingReadOnlyMode());

  toggleReadOnlyMode(true);  // closed: nothing happens
  EXPECT_EQ(fetched.size(), 1u);

  controller->present(std::nullopt);
  // Presenting an already open window must not register a second observer. If it did, the next
  // toggle would cause two reloads and the count would be 5 instead of 4.
  controller->present(std::nullopt);
  EXPECT_EQ(fetched.size(), 3u) << "each opening loads again, even for the same selection";
  toggleReadOnlyMode(false);
  EXPECT_EQ(fetched.size(), 4u) << "one observer, one reload";
  const auto* trash =
      controller->host()->inspector()->findChild<QPushButton*>(QStringLiteral("item-inspector.action.moveToTrash"));
  EXPECT_TRUE(trash->isEnabled());
  toggleReadOnlyMode(true);
  // The button is looked up again because a reload may replace the inspector's widgets, leaving
  // the earlier pointer dangling.
  trash = controller->host()->inspector()->findChild<QPushButton*>(QStringLiteral("item-inspector.action.moveToTrash"));
  EXPECT_FALSE(trash->isEnabled());
}

// Actions are picked by their position in the descriptor list: 0 is Copy Path and 1 is reveal.
// Reveal goes out through the submit handler, while copying uses its own handler and reports
// success or failure directly.
TEST_F(ItemInspectorWindowFixture, ActionsGoToTheirHandlersAndAFailedCopyShowsTheSheet) {
  select(f1);
  controller->present(std::nullopt);
  const auto actions = ItemInspectorPresentation::actionDescriptors(f1, NodeKind::file, false, true, false);
  controller->perform(actions[1]);
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0].kind, ActionRequestKind::reveal);

  // The controller checks `isEnabled` itself and does not rely on the button being disabled, so a
  // descriptor passed straight to `perform` is dropped and the count stays at 1.
  Action disabled = actions[4];
  disabled.isEnabled = false;
  controller->perform(disabled);
  EXPECT_EQ(submitted.size(), 1u);

  controller->perform(actions[0]);
  // A successful copy leaves no message box behind, so the one found later must come from the
  // failed copy.
  EXPECT_EQ(controller->window()->findChild<QMessageBox*>(), nullptr);
  copySucceeds = false;
  controller->perform(actions[0]);
  const auto* sheet = controller->window()->findChild<QMessageBox*>(QStringLiteral("item-inspector.failure"));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->text().toStdString(), "Action unavailable");
  EXPECT_EQ(sheet->informativeText().toStdString(), "The system could not complete Copy Path.");
}

}  // namespace
}  // namespace quorrel
