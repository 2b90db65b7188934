#pragma once
// Dialogs for the benchmarks: no window, no questions; every message is
// answered with Yes, every question with its first button, and no file or
// folder is chosen.
#include "platform/dialogs/Dialogs.h"

class SilentDialogs : public ui::Dialogs {
 public:
  ui::MsgResult message(ui::MsgKind, const QString&, const QString&, ui::MsgButtons) override {
    return ui::MsgResult::Yes;
  }
  int question(const QString&, const QStringList&, const QStringList&, int) override { return 0; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString chooseFolder(const QString&, const QString&) override { return {}; }
};
