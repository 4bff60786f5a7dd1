/*
 * Checks how the viewer model's navigation moves the selection, the treemap zoom, the side pane's
 * folder and the history of visited places, and how these are repaired when a newer tree lacks
 * what they point at. The tests build a small tree, let a model adopt it as version 1 through
 * NavigationFixture, drive the model through navigation() and read its properties back. Later
 * trees are adopted as versions 2 and 3, with named nodes left out. The scan state is set before a
 * tree is adopted, because it decides whether a missing path counts as deleted. History starts
 * with one entry, the root, so the expected counts are one plus the places recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::ViewerModelHarness;
using Policy = ViewerViewModel::SelectionHistoryPolicy;

const std::string navRoot(ViewerModelHarness::root);
// Gives the absolute path the model works with: with the root at /volume/root, at("a/b") is
// "/volume/root/a/b".
std::string at(std::string_view relative) { return navRoot + "/" + std::string(relative); }

IndexNode navFolder(std::string_view name) { return IndexNode(name, 0, Timestamp{}, NodeKind::directory, std::nullopt); }
IndexNode navFile(std::string_view name) { return IndexNode(name, 10, Timestamp{}, NodeKind::file, std::nullopt); }

// root/{a/{b/{c/x.txt}, y.txt}, d/, z.txt}, leaving out the folders and files named in `gone`.
IndexNode navTree(const std::set<std::string>& gone = {}) {
  // Matches bare names, not paths. Leaving out "b" also drops c and x.txt, since they are added
  // inside b's branch, while y.txt stays because it hangs directly under a.
  const auto keep = [&](std::string_view name) { return !gone.contains(std::string(name)); };
  // The root node is named with the whole root path, while its descendants carry just their own
  // name.
  IndexNode root = navFolder(navRoot);
  if (keep("a")) {
    IndexNode a = navFolder("a");
    if (keep("b")) {
      IndexNode b = navFolder("b");
      if (keep("c")) {
        IndexNode c = navFolder("c");
        c.addChild(navFile("x.txt"));
        // Each folder is filled before it is moved into its parent; after the move the local
        // variable no longer holds the node, so later additions would not reach the tree.
        b.addChild(std::move(c));
      }
      a.addChild(std::move(b));
    }
    if (keep("y.txt")) {
      a.addChild(navFile("y.txt"));
    }
    root.addChild(std::move(a));
  }
  if (keep("d")) {
    root.addChild(navFolder("d"));
  }
  if (keep("z.txt")) {
    root.addChild(navFile("z.txt"));
  }
  return root;
}

// A model showing navTree() of a finished scan, without an actor.
struct NavigationFixture {
  // Declared before the model, because members are initialised in declaration order and the
  // model's initialiser calls the harness.
  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model = harness.make(false);

  explicit NavigationFixture(ViewerViewModel::ScanState state = ViewerViewModel::ScanState::complete) {
    // Set before the adoption below, so that the tree is taken in under the state the test asked
    // for.
    model->scanState = state;
    model->adoptSnapshot(navTree(), 1);
  }

  // Lists the visualization path of the history entries, oldest first, so a test can compare the
  // whole history at once, entries ahead of the current one included.
  std::vector<std::string> visualizationPaths() const {
    std::vector<std::string> paths;
    for (const InvestigationLocation& entry : model->navigation().investigationHistory().entries) {
      paths.push_back(entry.visualizationPath);
    }
    return paths;
  }
};

TEST(ViewerNavigationTest, AppliesTheBrowserSelectionWithoutPathsOutsideTheRoot) {
  struct Case {
    std::string name;
    BrowserItemSelection given;
    BrowserItemSelection applied;
    std::optional<std::string> selected;
  };
  // With no focus given, the selected node is the smallest path: {b, a} selects a, although the
  // focus stays empty. When the focus lies outside the root, it moves to the smallest path left,
  // so {/elsewhere, z.txt, d} ends with d, and the outside path also leaves the other fields.
  // /volume/root2/a shares the root's characters but not its folder, so nothing of that selection
  // remains.
  const std::vector<Case> cases = {
      {"no focus selects the smallest", {{at("b"), at("a")}, std::nullopt, std::nullopt, {}},
       {{at("a"), at("b")}, std::nullopt, std::nullopt, {}}, at("a")},
      {"focus outside moves to the smallest left",
       {{"/elsewhere", at("z.txt"), at("d")}, "/elsewhere", "/elsewhere", {"/elsewhere", at("d")}},
       {{at("d"), at("z.txt")}, at("d"), at("d"), {at("d")}}, at("d")},
      {"a sibling named like the root is outside", {{navRoot + "2/a"}, navRoot + "2/a", std::nullopt, {}},
       {{}, std::nullopt, std::nullopt, {}}, std::nullopt},
      {"the focus selected", {{at("a"), at("d")}, at("d"), at("a"), {}}, {{at("a"), at("d")}, at("d"), at("a"), {}},
       at("d")},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A new model for each case, so that the history count of one below cannot include what an
    // earlier case did.
    NavigationFixture fixture;
    ViewerViewModel& model = *fixture.model;
    model.navigation().applyBrowserSelection(testCase.given);
    EXPECT_EQ(*model.navigation().itemSelection, testCase.applied);
    EXPECT_EQ(*model.navigation().selectedNodePath, testCase.selected);
    // Tells a selection that came from the browser from one set by selectNode, after which the
    // same call returns false further down.
    EXPECT_TRUE(model.navigation().retainsMeasuredSelection());
    EXPECT_FALSE(model.navigation().isApplyingItemSelection());
    EXPECT_EQ(model.navigation().investigationHistory().entries.size(), 1u) << "a browser selection is not history";
  }

  NavigationFixture fixture;
  ViewerViewModel& model = *fixture.model;
  model.navigation().applyBrowserSelection({{at("a"), at("d")}, at("d"), at("a"), {}});
  model.navigation().clearItemSelection();
  // Clearing empties the selected paths and the third field, but d stays focused. The selected
  // node is empty all the same, so a focus left behind by clearing does not count as a selection.
  EXPECT_EQ(*model.navigation().itemSelection, (BrowserItemSelection{{}, at("d"), std::nullopt, {}})) << "the focus stays";
  EXPECT_EQ(*model.navigation().selectedNodePath, std::nullopt);

  // The first call adds entry two, and the repeat adds none because the place is unchanged. The
  // transient selection of a below changes the selection without recording it, so the count stays
  // at two.
  model.navigation().selectNode(at("z.txt"), Policy::committed);
  model.navigation().selectNode(at("z.txt"), Policy::committed);
  EXPECT_EQ(*model.navigation().itemSelection, BrowserItemSelection::single(at("z.txt"))) << "the setter mirrors a single path";
  EXPECT_FALSE(model.navigation().retainsMeasuredSelection());
  EXPECT_EQ(model.navigation().investigationHistory().entries.size(), 2u) << "the same selection twice is one entry";
  model.navigation().selectNode(at("a"), Policy::transient);
  EXPECT_EQ(model.navigation().investigationHistory().entries.size(), 2u);
}

TEST(ViewerNavigationTest, MovesZoomAndBrowserAsEachOperationSays) {
  NavigationFixture fixture;
  ViewerViewModel& model = *fixture.model;
  // Four kinds of path that are refused: a sibling whose name begins like the root's, a relative
  // path, an empty one and an absolute one elsewhere.
  model.navigation().zoom("/volume/root2");
  model.navigation().navigateFileBrowser("relative/a");
  model.navigation().zoomSidePane("");
  model.navigation().revealInFileBrowser("/elsewhere/f", Policy::committed);
  EXPECT_EQ(model.navigation().investigationHistory().entries.size(), 1u) << "paths outside the root change nothing";

  model.navigation().zoom(at("a"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a"));
  EXPECT_EQ(*model.navigation().sidePaneZoomedPath, at("a"));

  // a/b lies inside the zoomed folder a, so the treemap stays there and marks a/b as the selected
  // node. d, visited next, lies outside a, so the treemap moves to it and the selection is
  // cleared.
  model.navigation().navigateFileBrowser(at("a/b"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a")) << "the zoom does not follow into a subfolder";
  EXPECT_EQ(*model.navigation().selectedNodePath, at("a/b"));

  model.navigation().navigateFileBrowser(at("d"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("d")) << "it follows out of its folder";
  EXPECT_EQ(*model.navigation().selectedNodePath, std::nullopt);

  // Revealing a file opens its parent folder in the side pane and selects the file, while the
  // treemap stays at d, although d does not contain it.
  model.navigation().revealInFileBrowser(at("a/b/c/x.txt"), Policy::committed);
  EXPECT_EQ(*model.navigation().sidePaneZoomedPath, at("a/b/c"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("d"));
  EXPECT_EQ(*model.navigation().selectedNodePath, at("a/b/c/x.txt"));

  // The parent is taken from the side pane's folder: a/b/c gives a/b, whereas the treemap's d
  // would have given the root. Both panes end on a/b.
  model.navigation().navigateToParent();
  EXPECT_EQ(*model.navigation().sidePaneZoomedPath, at("a/b"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a/b"));

  model.navigation().navigateToRoot();
  EXPECT_EQ(model.navigation().currentInvestigationLocation(),
            (InvestigationLocation{VisualizationKind::treemap, navRoot, navRoot, std::nullopt}));
  // Counted once the model is at the root with nothing selected; going to the parent or to the
  // root from there must not add an entry, or Back would seem to do nothing.
  const std::size_t recorded = model.navigation().investigationHistory().entries.size();
  model.navigation().navigateToParent();
  model.navigation().navigateToRoot();
  EXPECT_EQ(model.navigation().investigationHistory().entries.size(), recorded) << "nothing left to change";
  EXPECT_TRUE(*model.navigation().canGoBack);
  EXPECT_FALSE(*model.navigation().canGoForward);
}

TEST(ViewerNavigationTest, StepsThroughHistorySkippingWhatRepairsToTheViewOnScreen) {
  NavigationFixture fixture;
  ViewerViewModel& model = *fixture.model;
  // Builds the history root, a, a/b, a/b/c. Back and Forward move within it without changing its
  // length, and the zoom to d from a/b then replaces a/b/c, leaving four entries.
  model.navigation().zoom(at("a"));
  model.navigation().zoom(at("a/b"));
  model.navigation().zoom(at("a/b/c"));
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a/b"));
  EXPECT_TRUE(*model.navigation().canGoForward);
  model.navigation().goForward();
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a/b/c"));
  model.navigation().goBack();
  model.navigation().zoom(at("d"));
  EXPECT_EQ(fixture.visualizationPaths(), (std::vector<std::string>{navRoot, at("a"), at("a/b"), at("d")}))
      << "a new place after Back drops the forward entries";
  EXPECT_FALSE(*model.navigation().canGoForward);

  // a/b vanished and a/ lost its folders: a/b repairs to a/, which Back then reaches once.
  model.adoptSnapshot(navTree({"b"}), 2);
  // Back from d, the fourth entry, reaches the third, whose a/b is repaired to a. The next Back
  // passes over the second entry, because a is already on screen, and lands on the root.
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("a"));
  EXPECT_EQ(fixture.visualizationPaths(), (std::vector<std::string>{navRoot, at("a"), at("a"), at("d")}))
      << "the entry passed is stored repaired";
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().treemapZoomedPath, navRoot);
  EXPECT_FALSE(*model.navigation().canGoBack);

  // Starting from the first entry, this drops the entries ahead and leaves the root and z.txt.
  // Back and the zoom to a then make it the root and a. Once a is deleted, both places are the
  // root, so Back has nowhere different to go.
  model.navigation().selectNode(at("z.txt"), Policy::committed);
  model.navigation().goBack();
  model.navigation().zoom(at("a"));
  model.adoptSnapshot(navTree({"a"}), 3);  // the zoom repairs to the root itself
  EXPECT_EQ(*model.navigation().treemapZoomedPath, navRoot);
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().treemapZoomedPath, navRoot) << "every earlier entry equals the view: nothing changes";
  EXPECT_FALSE(*model.navigation().canGoBack);
}

TEST(ViewerNavigationTest, HistoryStepsKeepALaterScanStillInProgress) {
  NavigationFixture fixture(ViewerViewModel::ScanState::scanning);
  ViewerViewModel& model = *fixture.model;
  model.navigation().selectNode(at("a/b/c/x.txt"), Policy::committed);
  model.navigation().zoom(at("d"));
  // The new tree lacks both a and d, but the scan is still running, so they may simply not have
  // been reached yet.
  model.adoptSnapshot(navTree({"a", "d"}), 2);
  EXPECT_EQ(*model.navigation().treemapZoomedPath, at("d")) << "a running scan's tree proves nothing gone";
  // The entry from before the zoom is restored as it was recorded, with x.txt selected and the
  // zoom at the root, although the adopted tree has no a. Repairing here would lose the selection
  // for good.
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().selectedNodePath, at("a/b/c/x.txt"));
  EXPECT_EQ(*model.navigation().treemapZoomedPath, navRoot);
}

TEST(ViewerNavigationTest, RepairsTheSelectionOnAdoptionWithOneNotice) {
  struct Case {
    std::string name;
    ViewerViewModel::ScanState state;
    bool force;
    std::set<std::string> gone;
    BrowserItemSelection selectionAfter;
    std::string zoomAfter;
    bool toast;
  };
  // In the first case a/y.txt and d go, so the focus moves to z.txt, the one path left, and d
  // leaves the last field too. Deleting b leaves the three paths intact and moves just the zoom,
  // from a/b/c up to a, which raises no notice.
  const BrowserItemSelection three{{at("a/y.txt"), at("d"), at("z.txt")}, at("a/y.txt"), at("a/y.txt"), {at("d")}};
  const std::vector<Case> cases = {
      {"two of three deleted", ViewerViewModel::ScanState::complete, false, {"y.txt", "d"},
       {{at("z.txt")}, at("z.txt"), at("z.txt"), {}}, at("a/b/c"), true},
      {"nothing deleted", ViewerViewModel::ScanState::complete, false, {}, three, at("a/b/c"), false},
      {"the zoom folder deleted", ViewerViewModel::ScanState::complete, false, {"b"}, three, at("a"), false},
      {"while scanning", ViewerViewModel::ScanState::scanning, false, {"y.txt", "b"}, three, at("a/b/c"), false},
      {"while scanning, forced", ViewerViewModel::ScanState::scanning, true, {"y.txt", "d", "z.txt"},
       {{}, std::nullopt, std::nullopt, {}}, at("a/b/c"), true},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    NavigationFixture fixture(testCase.state);
    ViewerViewModel& model = *fixture.model;
    model.navigation().zoom(at("a/b/c"));
    model.navigation().applyBrowserSelection(three);
    const IndexNode next = navTree(testCase.gone);
    if (testCase.force) {
      // Forcing checks the selection against the given tree even though the scan is running, where
      // an adoption would leave it alone. The tree is passed directly and not adopted.
      model.navigation().revalidateSelection(next, true);
    } else {
      model.adoptSnapshot(next, 2);
    }
    EXPECT_EQ(*model.navigation().itemSelection, testCase.selectionAfter);
    EXPECT_EQ(*model.navigation().selectedNodePath, testCase.selectionAfter.focusedPath);
    EXPECT_EQ(*model.navigation().treemapZoomedPath, testCase.zoomAfter);
    EXPECT_TRUE(model.navigation().retainsMeasuredSelection()) << "the repair keeps the browser's hold";
    // An unforced adoption during a scan repairs nothing, so the match between the last entry and
    // the current place is not asked of that case.
    if (testCase.state == ViewerViewModel::ScanState::complete || testCase.force) {
      EXPECT_EQ(model.navigation().investigationHistory().entries.back(), model.navigation().currentInvestigationLocation())
          << "the repair rewrites the current entry";
    }
    ASSERT_EQ(model.toasts().activeToast->has_value(), testCase.toast);
    if (testCase.toast) {
      EXPECT_EQ((*model.toasts().activeToast)->message, ViewerNavigation::selectionUnavailableText);
      EXPECT_FALSE((*model.toasts().activeToast)->isError);
      const Uuid shown = (*model.toasts().activeToast)->id;
      // With a finished scan, dropping c removes the newly selected x.txt and so calls for another
      // notice. The toast's id must stay the same, which shows that the first was not replaced.
      model.navigation().selectNode(at("a/b/c/x.txt"), Policy::committed);
      model.adoptSnapshot(navTree({"c"}), 3);
      EXPECT_EQ((*model.toasts().activeToast)->id, shown) << "a toast showing covers a second repair";
      fixture.harness.advance(4s);
      EXPECT_FALSE(model.toasts().activeToast->has_value()) << "the notice goes by itself after four seconds";
    }
  }
}

// Counts what the model asks of its request half.
struct NavigationCountingRequests : ViewerVisualizationRequests {
  // Points at a counter owned by the test, because the model takes ownership of this object and
  // the test keeps no handle to it.
  int* warms;
  explicit NavigationCountingRequests(int* counter) : warms(counter) {}
  // Counts requests of interactive priority alone; a warm-up at another priority adds nothing.
  void warmVisualization(ViewerViewModel&, TreemapRequestPriority priority) override {
    *warms += priority == TreemapRequestPriority::interactive ? 1 : 0;
  }
  void scheduleVisualizationWarmup(ViewerViewModel&) override {}
  void cancelVisualizationWarmup(ViewerViewModel&) override {}
  void forgetVisualizationWarmupContext(ViewerViewModel&) override {}
  void discardGrowthDeltaTreemapRenders(ViewerViewModel&) override {}
  std::optional<RedrawInProgress> redrawInProgress() const override { return std::nullopt; }
};

TEST(ViewerNavigationTest, SwitchingVisualisationStoresItAndRequestsItOnlyWhenItChanged) {
  NavigationFixture fixture;
  ViewerViewModel& model = *fixture.model;
  int interactiveRequests = 0;
  model.attachRequests(std::make_unique<NavigationCountingRequests>(&interactiveRequests));
  // Stores a value that differs from the treemap the model already shows, so that writing the
  // unchanged choice again becomes visible.
  fixture.harness.settings->set(settings::activeVisualization.key, std::string("growth"));

  model.navigation().setActiveVisualization(VisualizationKind::treemap);
  EXPECT_EQ(SettingsStore::activeVisualization(*fixture.harness.settings), VisualizationKind::treemap)
      << "stored again even unchanged";
  EXPECT_EQ(interactiveRequests, 0);

  // The first call switches, records a place and asks for a picture; the second finds the sunburst
  // active, so the count stays at one request and the history at two entries.
  model.navigation().showVisualization(VisualizationKind::sunburst);
  model.navigation().showVisualization(VisualizationKind::sunburst);
  EXPECT_EQ(SettingsStore::activeVisualization(*fixture.harness.settings), VisualizationKind::sunburst);
  EXPECT_EQ(interactiveRequests, 1);
  EXPECT_EQ(model.navigation().investigationHistory().entries.size(), 2u);

  // Going back changes the visualization too and therefore needs its own request, which makes two.
  model.navigation().goBack();
  EXPECT_EQ(*model.navigation().activeVisualization, VisualizationKind::treemap) << "a history step switches back";
  EXPECT_EQ(interactiveRequests, 2);

  model.viewOptions().setShowFileKindStats(true);
  EXPECT_EQ(fixture.harness.settings->boolValue(settings::viewerStatsPanelKey), true);
  model.viewOptions().setShowFileKindStats(false);
  EXPECT_EQ(fixture.harness.settings->boolValue(settings::viewerStatsPanelKey), false);
}

}  // namespace
}  // namespace quorrel
