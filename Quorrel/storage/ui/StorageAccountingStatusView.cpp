#include "Quorrel/storage/ui/StorageAccountingStatusView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/StorageAccountingStatusPresentation.h"
#include "Quorrel/storage/StorageEvidenceDetails.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

using StatusTone = StorageAccountingStatusPresentation::Tone;

QString statusText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Status texts can be selected and copied.
QLabel* statusLabel(const QString& text, double scale, QFont::Weight weight, bool secondary, QWidget* parent) {
  QLabel* label = storageLabel(text, scale, weight, secondary, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* statusSymbol(std::string_view symbol, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(18, 18));
  label->setFixedWidth(18);
  label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return label;
}

QLabel* toneSymbol(StatusTone tone, const QPalette& palette, QWidget* parent) {
  switch (tone) {
    case StatusTone::positive: return statusSymbol("checkmark.seal.fill", QColor(52, 199, 89), parent);
    case StatusTone::caution: return statusSymbol("exclamationmark.triangle.fill", QColor(255, 149, 0), parent);
    case StatusTone::problem: return statusSymbol("xmark.octagon.fill", QColor(255, 59, 48), parent);
    case StatusTone::unavailable: break;
  }
  return statusSymbol("questionmark.diamond.fill", palette.color(QPalette::PlaceholderText), parent);
}

QLabel* levelSymbol(StorageAccountingEvidenceLevel level, QWidget* parent) {
  switch (level) {
    case StorageAccountingEvidenceLevel::information: return statusSymbol("info.circle.fill", QColor(0, 122, 255), parent);
    case StorageAccountingEvidenceLevel::caution:
      return statusSymbol("exclamationmark.triangle.fill", QColor(255, 149, 0), parent);
    case StorageAccountingEvidenceLevel::problem: break;
  }
  return statusSymbol("xmark.octagon.fill", QColor(255, 59, 48), parent);
}

// The status block's ground: a faint fill in a rounded rectangle.
class StorageStatusBlockFrame final : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05F);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, fill);
  }
};

// A disclosure: a flat button that shows and hides the content under it, collapsed at first.
QWidget* disclosureSection(const char* identifier, const QString& title, QWidget* content, QWidget* parent) {
  auto* section = new QWidget(parent);
  section->setObjectName(QString::fromLatin1(identifier));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(4);
  auto* toggle = new QToolButton(section);
  toggle->setText(title);
  toggle->setArrowType(Qt::RightArrow);
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setAutoRaise(true);
  toggle->setCheckable(true);
  layout->addWidget(toggle);
  layout->addWidget(content);
  content->hide();
  QObject::connect(toggle, &QToolButton::toggled, section, [toggle, content](bool expanded) {
    toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content->setVisible(expanded);
  });
  return section;
}

QWidget* boundaryRows(const std::vector<ScanFilesystemBoundaryObservation>& locations, std::string_view emptyMessage,
                      std::string_view detail, const std::optional<std::string>& omittedLine, QWidget* parent) {
  auto* rows = new QWidget(parent);
  auto* layout = new QVBoxLayout(rows);
  layout->setContentsMargins(18, 0, 0, 0);
  for (const ScanFilesystemBoundaryObservation& location : locations) {
    auto* path = statusLabel(QString::fromStdString(location.path), 0.88, QFont::Normal, false, rows);
    path->setFont(QFont(QStringLiteral("monospace"), path->font().pointSize()));
    layout->addWidget(path);
    layout->addWidget(statusLabel(statusText(detail), 0.8, QFont::Normal, true, rows));
  }
  if (locations.empty()) {
    layout->addWidget(statusLabel(statusText(emptyMessage), 0.9, QFont::Normal, true, rows));
  }
  if (omittedLine) {
    layout->addWidget(statusLabel(QString::fromStdString(*omittedLine), 0.88, QFont::Normal, true, rows));
  }
  return rows;
}

QPushButton* evidenceButton(const QString& title, std::string_view symbol, const std::function<void()>& action,
                            std::string_view help, const char* identifier, QWidget* parent) {
  auto* button = new QPushButton(SymbolIcons::icon(symbol), title, parent);
  button->setObjectName(QString::fromLatin1(identifier));
  button->setEnabled(static_cast<bool>(action));
  button->setToolTip(statusText(help));
  if (action) {
    QObject::connect(button, &QPushButton::clicked, button, action);
  }
  return button;
}

}  // namespace

StorageAccountingStatusView::StorageAccountingStatusView(StorageEvidenceActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(16);
}

void StorageAccountingStatusView::setContent(const StorageAccountingResult& result,
                                             const std::optional<ScanCoverageSnapshot>& coverage, bool canRescan) {
  result_ = result;
  coverage_ = coverage;
  canRescan_ = canRescan;
  rebuild();
}

void StorageAccountingStatusView::setShowingDetails(bool showing) {
  showingDetails_ = showing;
  rebuild();
}

void StorageAccountingStatusView::rebuild() {
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout_->addWidget(statusBlock());
  layout_->addWidget(evidenceList());
  layout_->addStretch();
}

QWidget* StorageAccountingStatusView::statusBlock() {
  const StorageAccountingStatusPresentation status = StorageAccountingStatusPresentation::of(result_);
  auto* block = new StorageStatusBlockFrame(this);
  block->setObjectName(QStringLiteral("storage.status"));
  block->setAccessibleName(QString::fromStdString(status.title));
  block->setAccessibleDescription(QString::fromStdString(status.summary));
  auto* row = new QHBoxLayout(block);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);
  row->addWidget(toneSymbol(status.tone, palette(), block), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(7);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(statusLabel(QString::fromStdString(status.title), 1.1, QFont::DemiBold, false, block), 1);
  auto* why = new QToolButton(block);
  why->setObjectName(QStringLiteral("storage.status-details"));
  why->setAutoRaise(true);
  why->setText(showingDetails_ ? QStringLiteral("Hide details") : QStringLiteral("Why?"));
  why->setToolTip(QStringLiteral("Explain the accounting status, scope, and evidence"));
  QObject::connect(why, &QToolButton::clicked, this, [this] { setShowingDetails(!showingDetails_); });
  titleRow->addWidget(why, 0, Qt::AlignTop);
  column->addLayout(titleRow);
  column->addWidget(statusLabel(QString::fromStdString(status.summary), 1, QFont::Normal, true, block));
  if (showingDetails_) {
    auto* divider = new QFrame(block);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    for (const StorageAccountingStatusPresentation::Fact& fact : status.facts) {
      auto* factRow = new QHBoxLayout;
      factRow->setSpacing(8);
      auto* label = statusLabel(QString::fromStdString(fact.label), 0.88, QFont::DemiBold, false, block);
      label->setFixedWidth(105);
      label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      factRow->addWidget(label, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      texts->addWidget(statusLabel(QString::fromStdString(fact.value), 0.88, QFont::Medium, false, block));
      texts->addWidget(statusLabel(QString::fromStdString(fact.detail), 0.88, QFont::Normal, true, block));
      factRow->addLayout(texts, 1);
      column->addLayout(factRow);
    }
  }
  row->addLayout(column, 1);
  return block;
}

QWidget* StorageAccountingStatusView::evidenceList() {
  auto* list = new QWidget(this);
  list->setObjectName(QStringLiteral("storage.evidence"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(statusLabel(QStringLiteral("Evidence and limitations"), 1.1, QFont::DemiBold, false, list));
  for (const StorageAccountingEvidence& evidence : result_.evidence) {
    auto* row = new QHBoxLayout;
    row->setSpacing(9);
    row->addWidget(levelSymbol(evidence.level, list), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(statusLabel(QString::fromStdString(evidence.title), 1, QFont::Medium, false, list));
    texts->addWidget(statusLabel(QString::fromStdString(evidence.detail), 0.95, QFont::Normal, true, list));
    if (evidence.amountBytes) {
      texts->addWidget(
          statusLabel(QString::fromStdString(formatFileByteCount(*evidence.amountBytes)), 0.88, QFont::Normal, true, list));
    }
    switch (storageEvidenceSection(evidence.code)) {
      case StorageEvidenceSection::mountBoundary: {
        const auto details = StorageBoundaryDetailsPresentation::mountBoundaries(coverage_);
        texts->addWidget(disclosureSection(
            "storage.mount-boundary-details", QString::fromStdString(details.mountLabel()),
            boundaryRows(details.locations, details.mountEmptyMessage(), StorageBoundaryDetailsPresentation::mountDetail,
                         details.mountOmittedLine(), list),
            list));
        break;
      }
      case StorageEvidenceSection::identityBoundary: {
        const auto details = StorageBoundaryDetailsPresentation::identityBoundaries(coverage_);
        texts->addWidget(disclosureSection(
            "storage.identity-boundary-details", QString::fromStdString(details.identityLabel()),
            boundaryRows(details.locations, details.identityEmptyMessage(),
                         StorageBoundaryDetailsPresentation::identityDetail, details.omittedLine(), list),
            list));
        break;
      }
      case StorageEvidenceSection::unreadable: {
        const auto details = StorageUnreadableDetailsPresentation::of(coverage_);
        auto* section = new QWidget(list);
        section->setObjectName(QStringLiteral("storage.unreadable-details"));
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 2, 0, 0);
        std::function<void()> show;
        if (actions_.showUnreadableItems) {
          show = [action = actions_.showUnreadableItems, snapshot = details.snapshot] { action(snapshot); };
        }
        auto* button = evidenceButton(QString::fromStdString(details.buttonTitle()), "macwindow", show,
                                      StorageUnreadableDetailsPresentation::buttonHelp(
                                          static_cast<bool>(actions_.showUnreadableItems)),
                                      "storage.unreadable-details.show", section);
        sectionLayout->addWidget(button, 0, Qt::AlignLeft);
        sectionLayout->addWidget(
            statusLabel(statusText(StorageUnreadableDetailsPresentation::caption), 0.88, QFont::Normal, true, section));
        texts->addWidget(section);
        break;
      }
      case StorageEvidenceSection::exclusion: {
        const auto details = StorageExclusionDetailsPresentation::of(coverage_, canRescan_);
        auto* content = new QWidget(list);
        auto* contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(18, 0, 0, 0);
        contentLayout->addWidget(statusLabel(QString::fromStdString(details.matchedLine()), 0.88, QFont::Normal, true, content));
        for (const ScanExclusionDescriptor& descriptor : details.descriptors) {
          contentLayout->addWidget(statusLabel(QString::fromStdString(descriptor.displayPattern), 0.88, QFont::Normal,
                                               false, content));
          contentLayout->addWidget(statusLabel(
              statusText(StorageExclusionDetailsPresentation::originText(descriptor.origin)), 0.8, QFont::Normal, true,
              content));
        }
        if (const auto undescribed = details.undescribedLine()) {
          contentLayout->addWidget(statusLabel(QString::fromStdString(*undescribed), 0.88, QFont::Normal, true, content));
        }
        if (const auto none = details.noDescriptionsLine()) {
          contentLayout->addWidget(statusLabel(statusText(*none), 0.88, QFont::Normal, true, content));
        }
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        contentLayout->addWidget(divider);
        contentLayout->addWidget(
            statusLabel(statusText(StorageExclusionDetailsPresentation::footnote), 0.88, QFont::Normal, true, content));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(evidenceButton(
            QStringLiteral("Manage Active Rules\u2026"), "gearshape", actions_.openExclusionSettings,
            StorageExclusionDetailsPresentation::manageHelp(static_cast<bool>(actions_.openExclusionSettings)),
            "storage.exclusion-details.edit-in-settings", content));
        auto* rescan = evidenceButton(QStringLiteral("Refresh Snapshot"), "arrow.clockwise", actions_.rescan,
                                      details.rescanHelp(), "storage.exclusion-details.rescan", content);
        rescan->setEnabled(details.canRescan && static_cast<bool>(actions_.rescan));
        buttons->addWidget(rescan);
        buttons->addStretch();
        contentLayout->addLayout(buttons);
        texts->addWidget(disclosureSection("storage.exclusion-details", QString::fromStdString(details.label()), content,
                                           list));
        break;
      }
      case StorageEvidenceSection::none: break;
    }
    row->addLayout(texts, 1);
    column->addLayout(row);
  }
  return list;
}

}  // namespace quorrel
