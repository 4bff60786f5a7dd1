#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "Quorrel/storage/StorageAccountingBarModel.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace quorrel {

class StorageAccountingBarCanvas;

// The "Capacity breakdown" panel: the four-band capacity bar with its legend, the colour-blind
// palette switch, the explanation popover and, when there is one, the opportunistic note. A click
// on a segment or a legend entry asks `select` for the new selection; the owner answers with
// setSelectedBandID.
class StorageAccountingBar final : public QWidget {
 public:
  StorageAccountingBar(std::shared_ptr<UserDefaults> defaults,
                       std::function<void(std::optional<std::string>)> select, QWidget* parent = nullptr);

  void setResult(const StorageAccountingResult& result);
  void setSelectedBandID(std::optional<std::string> selectedBandID);
  // The bands' colours in the palette the setting chooses (0.88 or 0.36 opacity is the painter's).
  static QColor bandColor(const StorageBand& band, bool colorBlind, const QPalette& palette);
  StorageAccountingBarCanvas& canvas() { return *canvas_; }
  void showExplanation();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<UserDefaults> defaults_;
  QCheckBox* colorBlind_;
  QToolButton* explain_;
  StorageAccountingBarCanvas* canvas_;
  QLabel* note_;
};

// The bar and its legend, painted; clicks on either select a band.
class StorageAccountingBarCanvas final : public QWidget {
 public:
  static constexpr double barHeight = 44;
  static constexpr double legendColumnMinimum = 158;
  static constexpr double legendSpacing = 12;

  StorageAccountingBarCanvas(std::function<bool()> colorBlind, std::function<void(const std::string&)> clicked,
                             QWidget* parent = nullptr);

  void setResult(const StorageAccountingResult& result);
  void setSelectedBandID(std::optional<std::string> selectedBandID);
  const std::optional<std::string>& selectedBandID() const { return selectedBandID_; }
  // Each band's segment, in the widget's coordinates (zero-width ones included).
  std::vector<QRectF> segmentRects() const;
  std::vector<QRectF> legendRects() const;

  // What a screen reader hears of band `index` (in band order), as a segment or a legend entry.
  struct BandAccessibility {
    std::string label;
    std::string value;
    std::string hint;
  };
  BandAccessibility bandAccessibility(std::size_t index, bool segment) const;
  // Band `index` pressed, as a click on it.
  void pressBand(std::size_t index);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double legendEntryHeight() const;
  int legendColumns(double width) const;

  std::function<bool()> colorBlind_;
  std::function<void(const std::string&)> clicked_;
  StorageAccountingResult result_;
  std::optional<std::string> selectedBandID_;
};

}  // namespace quorrel
