#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/settings/ChangeLogTabModel.h"
#include "platform/defaults/UserDefaults.h"

class QComboBox;

namespace quorrel {

// The Change Log tab: the Files Changed list's refresh interval and history length.
class ChangeLogTabView final : public QWidget {
 public:
  explicit ChangeLogTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);
  ~ChangeLogTabView() override;

  ChangeLogTabModel& model() { return *model_; }

 private:
  std::unique_ptr<ChangeLogTabModel> model_;
  QComboBox* refresh_ = nullptr;
  QComboBox* history_ = nullptr;
};

}  // namespace quorrel
