/*
 * Builds three alternative parts in one layout, a waiting row, a failure button and a cancellation
 * row, and afterwards only switches which of them is visible. refresh() does that switching from
 * appearance(), which combines the stored presentation, the state in chip_ and the current time.
 * The constructor, setPresentation(), the timer and dismissFailure() therefore finish by calling
 * it, after the state it reads has been changed. The failure button leads to openDetail(), which
 * creates or reuses the popover, and the popover's callbacks lead back here to clear the detail
 * flag or dismiss the failure.
 */
#include "Quorrel/viewer/window/ui/AccessWaitStatusChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/AccessWaitEvidencePopover.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/window/ui/ViewerWindowFonts.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {
namespace {

// A string_view need not end in a zero byte, so the length is passed along.
QString chipText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont chipCaptionFont(QFont font) {
  font = ViewerWindowFonts::caption(font);
  font.setWeight(QFont::DemiBold);
  return font;
}

// A 22-point row of secondary text: a leading mark, then the label; one accessibility element.
QWidget* chipRow(QWidget* mark, QLabel* label, QWidget* parent) {
  auto* row = new QWidget(parent);
  // Both rows and the failure button carry this name, so a lookup by name must also check which
  // one is visible.
  row->setObjectName(QStringLiteral("viewer.access-wait.status"));
  row->setFixedHeight(22);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(5);
  // The row takes ownership here; callers may pass a mark and label that have no parent yet.
  mark->setParent(row);
  label->setParent(row);
  label->setFont(chipCaptionFont(label->font()));
  // Set on the row so that its children inherit it: the label's text and the spinner's spokes both
  // use WindowText.
  QPalette secondary = row->palette();
  secondary.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(secondary));
  row->setPalette(secondary);
  layout->addWidget(mark, 0, Qt::AlignVCenter);
  layout->addWidget(label, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

AccessWaitStatusChip::AccessWaitStatusChip(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
  const bool dark = ViewerWindowColors::isDark(palette());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  waitingText_ = new QLabel(this);
  waitingRow_ = chipRow(new ActivitySpinner(12), waitingText_, this);
  layout->addWidget(waitingRow_);

  failureButton_ = new QPushButton(this);
  failureButton_->setObjectName(QStringLiteral("viewer.access-wait.status"));
  failureButton_->setIcon(SymbolIcons::tinted("exclamationmark.triangle.fill", ViewerWindowColors::orange(dark)));
  failureButton_->setIconSize(QSize(12, 12));
  failureButton_->setText(QStringLiteral("Access not saved"));
  failureButton_->setFont(chipCaptionFont(failureButton_->font()));
  QPalette orange = failureButton_->palette();
  orange.setColor(QPalette::ButtonText, ViewerWindowColors::orange(dark));
  failureButton_->setPalette(orange);
  failureButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  failureButton_->setToolTip(QStringLiteral("Show access wait detail"));
  failureButton_->setAccessibleDescription(QStringLiteral("Opens access wait detail."));
  QObject::connect(failureButton_, &QPushButton::clicked, this, [this] { openDetail(); });
  layout->addWidget(failureButton_);

  auto* cancellationIcon = new QLabel;
  cancellationIcon->setPixmap(SymbolIcons::tinted("xmark.circle", ViewerWindowColors::secondaryForeground(palette()))
                                  .pixmap(QSize(12, 12), devicePixelRatioF()));
  cancellationRow_ = chipRow(cancellationIcon, new QLabel(QStringLiteral("Closed without a selection")), this);
  layout->addWidget(cancellationRow_);

  // The cancellation note runs out by time alone, with no call to announce it, so the timer has to
  // look at the clock again.
  cancellationTimer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(
      AccessWaitChip::cancellationRefreshInterval));
  QObject::connect(&cancellationTimer_, &QTimer::timeout, this, [this] { refresh(); });
  // Settles visibility before the first show; otherwise the three parts would appear together with
  // their parent.
  refresh();
}

void AccessWaitStatusChip::setPresentation(std::optional<AccessWaitPresentation> presentation) {
  presentation_ = presentation;
  const bool cancelled = presentation && presentation->state == AccessWaitPresentation::State::cancelled;
  if (cancelled) {
    cancellationTimer_.start();
  } else {
    cancellationTimer_.stop();
  }
  refresh();
}

AccessWaitChip::Appearance AccessWaitStatusChip::appearance() const {
  // The clock is read on each call, so two calls with the same presentation can give different
  // answers.
  return chip_.appearance(presentation_, clock_.now());
}

void AccessWaitStatusChip::openDetail() {
  // This is public and not tied to a click, so it checks the appearance itself before opening
  // anything.
  if (appearance() != AccessWaitChip::Appearance::failure) {
    return;
  }
  chip_.showDetail = true;
  // A popover that is still open is used again, which keeps popover_ the one pointer to it.
  if (popover_ == nullptr) {
    popover_ = new AccessWaitEvidencePopover([this] { dismissFailure(); }, this);
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose destroys the popover after it closes, so the pointer is dropped as soon as
    // it hides. The next openDetail() then builds a new one instead of touching a deleted widget.
    popover_->onHidden = [this] {
      chip_.showDetail = false;
      popover_ = nullptr;
    };
  }
  showPopover(*popover_, *failureButton_, PopoverPlacement::Side::below);
}

void AccessWaitStatusChip::dismissFailure() {
  // The presentation may have moved on while the popover was open; failedID is used only while the
  // state is still failed. Closing the popover and refreshing happen either way.
  if (presentation_ && presentation_->state == AccessWaitPresentation::State::failed) {
    chip_.dismissFailure(presentation_->failedID);
  }
  if (popover_ != nullptr) {
    // Closing runs onHidden, which sets popover_ to null, so it must not be used after this call.
    popover_->close();
  }
  refresh();
}

void AccessWaitStatusChip::refresh() {
  const AccessWaitChip::Appearance shown = appearance();
  // The texts below are set even with no presentation, so a kind is needed then too.
  const AccessWaitKind kind = presentation_ ? presentation_->kind : AccessWaitKind::authorize;
  const QString label = chipText(AccessWaitChip::accessibilityLabel(shown, kind));
  waitingText_->setText(chipText(accessWaitText(kind)));
  // `shown` holds a single value, so at most one of the three parts is visible.
  waitingRow_->setVisible(shown == AccessWaitChip::Appearance::waiting);
  failureButton_->setVisible(shown == AccessWaitChip::Appearance::failure);
  cancellationRow_->setVisible(shown == AccessWaitChip::Appearance::cancellation);
  waitingRow_->setAccessibleName(label);
  failureButton_->setAccessibleName(label);
  cancellationRow_->setAccessibleName(label);
  // With every part hidden the chip's size is nothing; hiding the chip itself would leave a
  // caller's show() to undo.
  updateGeometry();
}

}  // namespace quorrel
