#pragma once

#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFrame>

namespace quorrel {

// How a box of the storage page is painted: a rounded rectangle filled with a palette colour at
// some opacity, optionally stroked 1 point wide with another.
struct StorageBoxStyle {
  QPalette::ColorRole fill = QPalette::Base;
  double fillOpacity = 1.0;
  std::optional<QPalette::ColorRole> stroke;
  double strokeOpacity = 1.0;
  double cornerRadius = 10;

  // The accent-tinted box of evidence that links to other used space.
  static StorageBoxStyle accent(double fillOpacity, std::optional<double> strokeOpacity, double cornerRadius);
  // A card on the control background, outlined with the separator colour.
  static StorageBoxStyle card();
};

void paintStorageBox(QWidget& widget, const StorageBoxStyle& style);

// A frame painted as a storage box; its layout holds the content.
class StorageRoundedFrame final : public QFrame {
 public:
  explicit StorageRoundedFrame(StorageBoxStyle style, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StorageBoxStyle style_;
};

// A plain button whose label is the widgets of its layout, on a storage box; dimmed when disabled.
class StorageBoxButton final : public QAbstractButton {
 public:
  explicit StorageBoxButton(StorageBoxStyle style, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StorageBoxStyle style_;
};

}  // namespace quorrel
