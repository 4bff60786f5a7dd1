/*
 * Exercises the model behind a column browser without a real browser: a recording surface stands
 * in for it, and a queue drained by hand decides when deferred work runs. The tests first look at
 * what the model derives from its inputs, namely sorted and filtered children, index paths, boxes
 * and row texts. They then send updates and check which reload each one causes, what is deferred
 * to the queue, and which selection reaches the surface afterwards.
 */
#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

IndexNode columnFile(std::string_view name, std::int64_t size, NodeKind kind = NodeKind::file) {
  return IndexNode(name, size, Timestamp(), kind, std::nullopt);
}

// The folder itself is given size 0. The orders expected below, such as big (300 + 50) ahead of
// c.txt (200), hold because adding a child makes its size count for the folder.
IndexNode columnFolder(std::string_view name, std::initializer_list<IndexNode> children) {
  IndexNode folder(name, 0, Timestamp(), NodeKind::directory, std::nullopt);
  for (const IndexNode& child : children) {
    folder.addChild(child);
  }
  return folder;
}

// /root: big/ (deep/ with match.txt 300, other.txt 50), c.txt 200, a.txt 100, b.txt 100, link
// (a symbolic link to a folder), empty/.
IndexNode columnTree() {
  // b.txt is added before a.txt although both hold 100 bytes, so finding a.txt first in a listing
  // proves that ties are ordered by name and not by insertion.
  return columnFolder("root", {columnFolder("big", {columnFolder("deep", {columnFile("match.txt", 300)}),
                                                    columnFile("other.txt", 50)}),
                               columnFile("c.txt", 200), columnFile("b.txt", 100), columnFile("a.txt", 100),
                               columnFile("link", 10, NodeKind::symlink), columnFolder("empty", {})});
}

// The matches are one deep file and one top-level file. The context paths are the folders leading
// down to the deep one; without them an include filter would have no visible way to reach it.
InvestigationPresentationState columnFilter(InvestigationFilterMode mode, std::uint64_t revision = 1) {
  InvestigationPresentationState state;
  state.isActive = true;
  state.mode = mode;
  state.matchedPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/root/big/deep/match.txt", "/root/c.txt"});
  state.contextPaths = std::make_shared<const InvestigationPathSet>(InvestigationPathSet{"/root/big", "/root/big/deep"});
  state.revision = revision;
  return state;
}

// Records what the model asks of the browser; the test sets the selection it reports.
struct RecordingSurface final : ColumnBrowserSurface {
  std::vector<const ColumnBrowserNodeBox*> selected;
  std::vector<std::vector<std::size_t>> shown;
  int reloads = 0;
  int focuses = 0;

  std::vector<const ColumnBrowserNodeBox*> selectedBoxes() const override { return selected; }
  // The selection is emptied before the callback runs, as a reload would do. A model that wants to
  // restore the place must therefore have read the selected boxes before asking for the reload.
  void reloadColumnZero(const std::function<void()>& whileEmpty) override {
    ++reloads;
    selected.clear();
    whileEmpty();
  }
  void showSelection(const std::vector<std::size_t>& indexPath) override { shown.push_back(indexPath); }
  void focus() override { ++focuses; }
};

class ColumnBrowserModelTest : public ::testing::Test {
 protected:
  // Each call hands over the same tree, path and version, so two calls with equal arguments
  // describe an unchanged state. Tests alter one field of the result to isolate the effect of that
  // field.
  ColumnBrowserInputs inputs(std::optional<std::string> selected = std::nullopt) {
    ColumnBrowserInputs made;
    made.parent = tree;
    made.parentPath = "/root";
    made.snapshotVersion = 7;
    made.selectedPath = std::move(selected);
    return made;
  }
  std::vector<std::string> names(const std::string& path, IndexNodeView node) {
    std::vector<std::string> listed;
    for (const IndexNode& child : model->sortedChildren(IndexNode(node), path)) {
      listed.emplace_back(child.name());
    }
    return listed;
  }
  // Replaces the fixture's model and runs its start-up work to the end. Clearing the recorded
  // selections afterwards means that whatever a test finds in them was caused by its own updates.
  void attach(const ColumnBrowserInputs& first) {
    model = ColumnBrowserModel::make(queue, first);
    model->attach(&surface);
    model->load();
    queue.drain();
    surface.shown.clear();
  }

  // The order of these members matters: the model's initializer uses the queue and, through
  // inputs(), the tree. Destruction runs the other way, so the fixture lets go of the model while
  // the surface and the queue still exist.
  MainQueue queue;
  IndexNode tree = columnTree();
  RecordingSurface surface;
  std::shared_ptr<ColumnBrowserModel> model = ColumnBrowserModel::make(queue, inputs());
};

TEST_F(ColumnBrowserModelTest, VisibleChildrenFollowTheFilterModeLargestFirstInNameOrderOnTies) {
  struct Case {
    std::optional<InvestigationFilterMode> mode;
    std::vector<std::string> expected;
  };
  using Mode = InvestigationFilterMode;
  const std::vector<std::string> all{"big", "c.txt", "a.txt", "b.txt", "link", "empty"};
  // Including keeps big only as context for the match inside it. Excluding drops c.txt, the one
  // direct match, but keeps big, because a context path is not itself a match.
  for (const Case& each : {Case{std::nullopt, all}, Case{Mode::highlightOnly, all},
                           Case{Mode::includeMatches, {"big", "c.txt"}},
                           Case{Mode::excludeMatches, {"big", "a.txt", "b.txt", "link", "empty"}}}) {
    auto given = inputs();
    if (each.mode) {
      given.investigation = columnFilter(*each.mode);
    }
    model = ColumnBrowserModel::make(queue, given);
    EXPECT_EQ(names("/root", tree), each.expected);
    // This compares addresses, not contents: the second call must return the very list that the
    // first one built.
    EXPECT_EQ(&model->sortedChildren(tree, "/root"), &model->sortedChildren(tree, "/root")) << "served from the cache";
  }
  model = ColumnBrowserModel::make(queue, [&] {
    auto given = inputs();
    given.investigation = columnFilter(Mode::includeMatches);
    return given;
  }());
  // Below big, deep is a context path while other.txt is neither match nor context, so it is
  // hidden.
  EXPECT_EQ(names("/root/big", *tree.children().find("big")), std::vector<std::string>{"deep"});
}

TEST_F(ColumnBrowserModelTest, SizesThatDifferInAnyByteSortLargestFirstAndTiesKeepNameOrder) {
  // The sizes are picked to catch a sort that skips part of the number: c and a differ only in the
  // lowest byte, d (256) has a zero lowest byte yet must precede 5, and g (2^33) has nothing in
  // its lower 32 bits.
  const IndexNode folder = columnFolder(
      "wide", {columnFile("a", std::int64_t{1} << 40), columnFile("b", 5), columnFile("c", (std::int64_t{1} << 40) + 1),
               columnFile("d", 256), columnFile("e", 5), columnFile("f", 0), columnFile("g", std::int64_t{1} << 33)});
  EXPECT_EQ(names("/wide", folder), (std::vector<std::string>{"c", "a", "g", "d", "b", "e", "f"}));
}

TEST_F(ColumnBrowserModelTest, IndexPathsWalkVisibleChildrenBelowTheParent) {
  using Rows = std::optional<std::vector<std::size_t>>;
  struct Case {
    std::string path;
    Rows expected;
  };
  // The parent itself gives an empty path, which is distinct from no path at all. Rows are counted
  // in sorted order, so a.txt is row 2 after big and c.txt. A doubled slash is tolerated, while
  // /rootx shares only leading letters with /root and is outside it.
  for (const Case& each : {Case{"/root", std::vector<std::size_t>{}}, Case{"/root/big/deep/match.txt", {{0, 0, 0}}},
                           Case{"/root//a.txt", {{2}}}, Case{"/root/b.txt", {{3}}}, Case{"/rootx/a.txt", std::nullopt},
                           Case{"/elsewhere/a.txt", std::nullopt}, Case{"/root/big/gone", std::nullopt}}) {
    EXPECT_EQ(model->indexPath(each.path), each.expected) << each.path;
  }
  auto filtered = inputs();
  filtered.investigation = columnFilter(InvestigationFilterMode::includeMatches);
  model = ColumnBrowserModel::make(queue, filtered);
  EXPECT_EQ(model->indexPath("/root/a.txt"), std::nullopt) << "hidden by the filter";

  auto underSlash = inputs();
  underSlash.parent = columnFolder("", {tree});
  underSlash.parentPath = "/";
  model = ColumnBrowserModel::make(queue, underSlash);
  EXPECT_EQ(model->indexPath("/root/c.txt"), (Rows{{0, 1}}));
  EXPECT_EQ(model->child(nullptr, 0).path, "/root");
  EXPECT_EQ(model->child(&model->child(nullptr, 0), 1).path, "/root/c.txt");
}

TEST_F(ColumnBrowserModelTest, RowsLeavesAndTheToolTipShowTheNodeAndTheFilter) {
  auto given = inputs("/root/c.txt");
  given.investigation = columnFilter(InvestigationFilterMode::highlightOnly);
  given.investigation.membershipComplete = false;
  model = ColumnBrowserModel::make(queue, given);
  ASSERT_EQ(model->numberOfChildren(nullptr), 6U);
  // These references are used again after further child() calls, so making more boxes must not
  // move the ones already handed out.
  const auto& big = model->child(nullptr, 0);
  const auto& c = model->child(nullptr, 1);
  EXPECT_EQ(model->row(c), (ColumnBrowserRow{"c.txt   200 bytes", true, false}));
  EXPECT_EQ(model->row(model->child(nullptr, 2)), (ColumnBrowserRow{"a.txt   100 bytes", false, true}));
  EXPECT_FALSE(model->row(big).isDimmed) << "context paths stand around a match";
  EXPECT_EQ(&model->child(nullptr, 1), &c) << "one box per node";
  // An index past the end, here 99 of 6 children, answers with the root box.
  EXPECT_EQ(&model->child(nullptr, 99), &model->rootBox());
  EXPECT_EQ(model->child(&big, 0).path, "/root/big/deep");
  EXPECT_EQ(model->child(&big, 0).parent, &big);

  EXPECT_FALSE(ColumnBrowserModel::isLeaf(&big));
  EXPECT_FALSE(ColumnBrowserModel::isLeaf(&model->child(nullptr, 5))) << "an empty folder opens a column";
  EXPECT_TRUE(ColumnBrowserModel::isLeaf(&model->child(nullptr, 4))) << "a link to a folder does not";
  EXPECT_TRUE(ColumnBrowserModel::isLeaf(&c));
  EXPECT_EQ(model->toolTip(), std::string(ColumnBrowserModel::partialMembershipToolTip));

  // The tool tip needs an active filter with partial membership; each of these updates removes one
  // of the two conditions. The revision stays the same, so update must take in the new inputs even
  // when they bring no new revision.
  given.investigation.membershipComplete = true;
  model->update(given);
  EXPECT_EQ(model->toolTip(), std::nullopt);
  given.investigation.isActive = false;
  given.investigation.membershipComplete = false;
  model->update(given);
  EXPECT_EQ(model->toolTip(), std::nullopt);
}

// A changed parent path reloads column zero inside the update call. The other changes only
// schedule an incremental reload on the queue, and both kinds leave a selection sync pending until
// the queue is drained.
TEST_F(ColumnBrowserModelTest, AnUpdateReloadsOnlyAsMuchAsChanged) {
  using Reload = ColumnBrowserModel::Reload;
  struct Case {
    const char* change;
    std::function<void(ColumnBrowserInputs&)> apply;
    Reload expected;
  };
  // The storage case swaps in a freshly built tree with equal contents. It still counts as a
  // change, so the parent is compared by identity and not node by node.
  const std::vector<Case> cases{
      {"nothing", [](ColumnBrowserInputs&) {}, Reload::none},
      {"new path", [this](ColumnBrowserInputs& next) {
         next.parentPath = "/root/big";
         next.parent = IndexNode(*tree.children().find("big"));
       }, Reload::columnZero},
      {"storage", [](ColumnBrowserInputs& next) { next.parent = columnTree(); }, Reload::incremental},
      {"version", [](ColumnBrowserInputs& next) { next.snapshotVersion = 8; }, Reload::incremental},
      {"revision", [](ColumnBrowserInputs& next) { next.investigation.revision = 3; }, Reload::incremental},
      {"selection", [](ColumnBrowserInputs& next) { next.selectedPath = "/root/a.txt"; }, Reload::incremental},
  };
  for (const Case& each : cases) {
    attach(inputs());
    // attach() has already loaded the model, so the count starts again here to cover only the
    // update under test.
    surface.reloads = 0;
    auto next = inputs();
    each.apply(next);
    EXPECT_EQ(model->update(next), each.expected) << each.change;
    EXPECT_EQ(surface.reloads, each.expected == Reload::columnZero ? 1 : 0) << each.change << ": column zero at once";
    EXPECT_EQ(model->isIncrementalReloadScheduled(), each.expected == Reload::incremental) << each.change;
    EXPECT_EQ(model->isSelectionSyncScheduled(), each.expected != Reload::none) << each.change;
    // The same inputs arrive again before the queue has run. This must not queue a second reload,
    // so the total after draining stays at one.
    model->update(next);
    queue.drain();
    EXPECT_EQ(surface.reloads, each.expected == Reload::none ? 0 : 1) << each.change << ": one pending task runs once";
    EXPECT_FALSE(model->needsSelectionApply()) << each.change;
  }
  auto focused = inputs();
  focused.focusRequestID = 1;
  // The new request number moves the focus within the call itself; nothing is drained before the
  // check.
  model->update(focused);
  EXPECT_EQ(surface.focuses, 1);
}

TEST_F(ColumnBrowserModelTest, AnIncrementalReloadKeepsThePlaceByNamesAsDeepAsTheyExist) {
  attach(inputs());
  const auto& big = model->child(nullptr, 0);
  const auto& deep = model->child(&big, 0);
  // The browser reports the whole chain down to match.txt. In the new tree huge takes row 0 and
  // pushes big to row 1, deep is still row 0 below it, and match.txt is gone, so the kept place is
  // {1, 0}.
  surface.selected = {&big, &deep, &model->child(&deep, 0)};

  // The new tree lost match.txt and gained a larger sibling of big.
  auto next = inputs();
  next.parent = columnFolder("root", {columnFile("huge", 10'000), columnFolder("big", {columnFolder("deep", {})})});
  next.snapshotVersion = 8;
  EXPECT_EQ(model->update(next), ColumnBrowserModel::Reload::incremental);
  queue.drain();
  ASSERT_EQ(surface.shown.size(), 2U) << "the place kept, then the viewer's selection shown";
  EXPECT_EQ(surface.shown[0], (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(surface.shown[1], std::vector<std::size_t>{}) << "no selected path: cleared";
}

TEST_F(ColumnBrowserModelTest, TheSelectionSyncShowsTheViewersSelectionOrLeavesTheBrowserAlone) {
  attach(inputs("/root/big/deep"));
  ColumnBrowserInputs next = inputs("/root/big/deep");
  EXPECT_TRUE(surface.shown.empty());
  struct Case {
    std::optional<std::string> selected;
    std::optional<std::vector<std::size_t>> shown;  // none: the browser is left alone
  };
  // Each selection differs from the one before, otherwise the update would schedule nothing. The
  // parent folder and no selection both clear the browser with an empty path, whereas a path
  // outside the tree makes no call.
  for (const Case& each : {Case{"/root/b.txt", {{3}}}, Case{"/root", std::vector<std::size_t>{}},
                           Case{"/other/tree", std::nullopt}, Case{std::nullopt, std::vector<std::size_t>{}}}) {
    surface.shown.clear();
    next.selectedPath = each.selected;
    model->update(next);
    queue.drain();
    if (each.shown) {
      ASSERT_EQ(surface.shown.size(), 1U) << each.selected.value_or("none");
      EXPECT_EQ(surface.shown.back(), *each.shown);
    } else {
      EXPECT_TRUE(surface.shown.empty()) << each.selected.value_or("none");
    }
  }
  model->attach(nullptr);
  next.selectedPath = "/root/a.txt";
  model->update(next);
  queue.drain();
  EXPECT_FALSE(model->isSelectionSyncScheduled()) << "a detached browser's task clears only its flag";
}

}  // namespace
}  // namespace quorrel
