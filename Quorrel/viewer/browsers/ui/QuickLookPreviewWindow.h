#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"

namespace quorrel {

// What the preview shows of one item, prepared off the main queue: a picture, the head of a
// text, or neither (the item's facts are then shown alone).
struct QuickLookPreviewContent {
  std::string path;
  bool isDirectory = false;
  std::optional<std::int64_t> logicalSize;
  QImage image;
  std::optional<QString> text;
};

// The app's own preview panel, and its alerts: what previews an item where the desktop has no
// previewer. It reads the item itself, on a broker under a deadline with the answer posted back,
// so the main queue never waits on the disk, and never opens the file with another program.
class QuickLookPreviewWindow final : public QuickLookPresenter {
 public:
  static constexpr std::int64_t textHeadBytes = 256 * 1024;
  static constexpr int imageSide = 1200;
  static constexpr int imageAllocationLimitMegabytes = 256;

  explicit QuickLookPreviewWindow(Executor& mainQueue, Clock& clock = Clock::system());
  ~QuickLookPreviewWindow() override;

  // The item's picture scaled to fit `imageSide`, else its text head, else its facts alone.
  static QuickLookPreviewContent readContent(const std::string& path, const ScanIOControl& control);

  bool showPanel(const std::string& path) override;
  bool isPanelVisible() const override;
  void closePanel() override;
  void alertFailure(QuickLookFailure failure) override;
  void confirmDownload(const std::string& path, std::function<void(bool)> answer) override;

  QWidget* window() const { return window_; }
  // Shows what was read; the panel calls it when its read answers.
  void showContent(const QuickLookPreviewContent& content);

 private:
  void makeWindow();

  Executor& mainQueue_;
  ScanIOBroker broker_;
  std::optional<std::stop_source> pendingRead_;
  QPointer<QWidget> window_;
  QLabel* picture_ = nullptr;
  QLabel* text_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel
