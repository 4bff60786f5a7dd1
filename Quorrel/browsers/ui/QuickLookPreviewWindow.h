#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <string>

#include "Quorrel/browsers/QuickLookCoordinator.h"

namespace quorrel {

// The app's own preview window: an image, the head of a text file, else the item's facts. It
// shows only what the item reader prepared on its broker worker, so it never reads the disk
// and never hands the file to another program.
class QuickLookPreviewWindow final : public QuickLookPresenter {
 public:
  static constexpr std::int64_t textHeadBytes = 16 * 1024;
  static constexpr int imageSide = 1200;

  QuickLookPreviewWindow();
  ~QuickLookPreviewWindow() override;

  // The reader to give the coordinator: the item's facts, then, for a readable regular file, its
  // picture scaled to fit `imageSide` or the head of its text.
  static QuickLookItem readItem(const std::string& path, const ScanIOControl& control);

  void present(const QuickLookItem& item) override;
  void reportFailure(QuickLookFailure failure) override;
  void close() override;

  QWidget* window() const { return window_; }

 private:
  QPointer<QWidget> window_;
  QLabel* picture_ = nullptr;
  QLabel* text_ = nullptr;
};

}  // namespace quorrel
