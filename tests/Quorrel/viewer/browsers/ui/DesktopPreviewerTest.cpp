/*
 * Checks how DesktopPreviewerPresenter chooses between the desktop's previewer and the app's own
 * panel. The fake previewer records the URI and keeps the answer callback, so a test decides when,
 * and in what order, it says whether the file was shown. On a no the presenter turns to the panel,
 * unless that preview was replaced or closed in the meantime.
 */
#include "Quorrel/viewer/browsers/ui/DesktopPreviewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorrel {
namespace {

// The app's panel, recording what it is asked.
struct RecordingPanel final : QuickLookPresenter {
  std::vector<std::string> shown;
  bool visible = false;
  bool showPanel(const std::string& path) override {
    shown.push_back(path);
    return visible = true;
  }
  bool isPanelVisible() const override { return visible; }
  void closePanel() override { visible = false; }
  void alertFailure(QuickLookFailure) override {}
  void confirmDownload(const std::string&, std::function<void(bool)> answer) override { answer(false); }
};

class DesktopPreviewerTest : public ::testing::Test {
 protected:
  DesktopPreviewer fake() {
    return {[this](const std::string& uri, std::function<void(bool)> shown) {
              uris.push_back(uri);
              answers.push_back(std::move(shown));
            },
            [this] { ++closes; }};
  }

  std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
  std::vector<std::string> uris;
  std::vector<std::function<void(bool)>> answers;
  int closes = 0;
};

TEST_F(DesktopPreviewerTest, TheDesktopPreviewerShowsTheFileAndThePanelStaysClosed) {
  DesktopPreviewerPresenter presenter(fake(), panel);
  // True comes back while the previewer has not answered yet, so it does not prove that the file
  // is on show. The path travels as a file URI, with its space written as %20.
  EXPECT_TRUE(presenter.showPanel("/data/My Photo.jpg"));
  ASSERT_EQ(uris, std::vector<std::string>{"file:///data/My%20Photo.jpg"});
  answers.front()(true);
  EXPECT_TRUE(panel->shown.empty());
  EXPECT_TRUE(presenter.isPanelVisible());
  presenter.closePanel();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(presenter.isPanelVisible());
}

TEST_F(DesktopPreviewerTest, WithoutADesktopPreviewerThePanelShowsThisAndEveryLaterPreview) {
  DesktopPreviewerPresenter presenter(fake(), panel);
  presenter.showPanel("/data/a.txt");
  // The no hands the waiting path to the panel and is remembered, so b.txt goes straight there.
  answers.front()(false);
  EXPECT_EQ(panel->shown, std::vector<std::string>{"/data/a.txt"});
  presenter.showPanel("/data/b.txt");
  EXPECT_EQ(uris.size(), 1u) << "the missing previewer is not asked again";
  EXPECT_EQ(panel->shown, (std::vector<std::string>{"/data/a.txt", "/data/b.txt"}));
}

TEST_F(DesktopPreviewerTest, AnAnswerForAReplacedOrClosedPreviewShowsNothing) {
  DesktopPreviewerPresenter presenter(fake(), panel);
  presenter.showPanel("/data/a.txt");
  presenter.showPanel("/data/b.txt");
  // The no for a.txt arrives while b.txt is still waiting. Turning to the panel now would show a
  // file that is no longer wanted.
  answers.front()(false);
  EXPECT_TRUE(panel->shown.empty()) << "a newer preview was asked for";
  presenter.closePanel();
  answers.back()(false);
  EXPECT_TRUE(panel->shown.empty()) << "the preview was closed meanwhile";
}

}  // namespace
}  // namespace quorrel
