#pragma once

#include <string_view>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace quorrel {

// One section of the Search & Filter form: a small bold header over a framed box whose layout
// the caller fills. A section without a title has no header.
class SearchFilterFormSection final : public QWidget {
 public:
  explicit SearchFilterFormSection(const QString& title, QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    header_ = new QHBoxLayout();
    header_->setContentsMargins(4, 0, 4, 0);
    if (!title.isEmpty()) {
      auto* label = new QLabel(title, this);
      QFont font = label->font();
      font.setBold(true);
      font.setPointSizeF(font.pointSizeF() * 0.9);
      label->setFont(font);
      header_->addWidget(label);
    }
    // Always in the column, which owns it; an empty row takes no room.
    column->addLayout(header_);
    box_ = new QFrame(this);
    box_->setFrameShape(QFrame::StyledPanel);
    box_->setAutoFillBackground(true);
    box_->setBackgroundRole(QPalette::Base);
    content_ = new QVBoxLayout(box_);
    content_->setContentsMargins(10, 8, 10, 8);
    content_->setSpacing(8);
    column->addWidget(box_);
  }

  QVBoxLayout* content() const { return content_; }
  // The header row, for a control beside the title.
  QHBoxLayout* header() const { return header_; }

 private:
  QHBoxLayout* header_ = nullptr;
  QFrame* box_ = nullptr;
  QVBoxLayout* content_ = nullptr;
};

// The caption style of notes and details: smaller, in the secondary colour, wrapping.
inline QLabel* makeSearchFilterCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

inline QString searchFilterText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quorrel
