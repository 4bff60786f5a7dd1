#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QLabel;

namespace quorrel {

// The few looks the Verified Duplicates window's parts share.
QString dupText(std::string_view text);
QFont dupFont(const QFont& base, double scale, QFont::Weight weight);
// The window text at 60 %: the secondary text colour.
QColor dupSecondaryColor(const QPalette& palette);
// The orange of warnings and badges, readable on the window in light and dark palettes.
QColor dupOrange(const QPalette& palette);
// A label in the secondary text colour.
QLabel* dupSecondaryLabel(const QString& text, QWidget* parent);
// A bar whose background is the base colour at 45 % over the window, light or dark alike.
QWidget* dupTintedBar(QWidget* parent);

// A capsule filled with the window text at `fillOpacity`, behind whatever it holds.
class DupCapsule final : public QWidget {
 public:
  DupCapsule(double fillOpacity, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double fillOpacity_;
};

// A symbol before one line of text, both in the text's colour (the secondary one unless another
// is given). The accessible name and tool tip are the whole label's.
class DupSymbolLabel final : public QWidget {
 public:
  DupSymbolLabel(std::string_view symbol, const QString& text, QWidget* parent = nullptr);

  void setContent(std::string_view symbol, const QString& text, std::optional<QColor> color = std::nullopt);
  QString text() const;
  std::string_view symbol() const { return symbol_; }
  void setTextFont(const QFont& font);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
  std::string symbol_;
  std::optional<QColor> color_;
};

}  // namespace quorrel
