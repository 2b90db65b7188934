/*
 * Runs an update check when the timer fires, turns the outcome into the button's icon and offers a
 * newer version once the user is free. The constructor connects the timeout to checkForUpdate;
 * check_ reports through its finished signal to applyOutcome, which queues offerPendingUpdate for
 * a newer version. image_ says which icon shows, and updatePromptIdle_ is 0 while an offer waits.
 * A click on the button goes another way: to the update window, or to the question whether to
 * switch automatic updates on, depending on the stored option.
 */
#include "daywindow/update/UpdateController.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/update/UpdateVersion.h"
#include "daywindow/update/UpdateWindow.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace {

using zelk::inikeys::kOption;

// The button's two pictures, drawn here: an upward arrow, grey while nothing
// newer is known and green with a dot once a newer version is found.
QIcon updateIcon(bool newer) {
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor body = newer ? QColor(0x2e, 0xa0, 0x43) : QColor(0x8a, 0x8f, 0x96);
  QPainterPath arrow;
  arrow.moveTo(12, 2);
  arrow.lineTo(21, 12);
  arrow.lineTo(15, 12);
  arrow.lineTo(15, 21);
  arrow.lineTo(9, 21);
  arrow.lineTo(9, 12);
  arrow.lineTo(3, 12);
  arrow.closeSubpath();
  p.fillPath(arrow, body);
  if (newer) {
    p.setBrush(QColor(0xe0, 0x3a, 0x2f));
    p.setPen(Qt::white);
    p.drawEllipse(QPointF(19, 5), 4, 4);
  }
  return QIcon(pm);
}

}  // namespace

UpdateController::UpdateController(DataModule& dm, QToolButton* button, QTimer* timer,
                                   QWidget* window)
    : QObject(window),
      dm_(dm),
      button_(button),
      timer_(timer),
      window_(window),
      check_(&dm_.context().updateCheckRunning.value) {
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setImage(kIdleImage);
  connect(timer_, &QTimer::timeout, this, &UpdateController::checkForUpdate);
  connect(button_, &QToolButton::clicked, this, &UpdateController::updateButtonClicked);
  connect(&check_, &zelk::update::UpdateCheck::finished, this,
          [this](zelk::update::Outcome outcome, qint64) { applyOutcome(outcome); });
}

void UpdateController::setImage(int image) {
  // Anything other than kNewerImage becomes the idle image, so image_ holds 13 or 14 and nothing
  // else; setImage(0) shows the grey arrow.
  image_ = image == kNewerImage ? kNewerImage : kIdleImage;
  button_->setIcon(updateIcon(image_ == kNewerImage));
  button_->setProperty("imageIndex", image_);
}

void UpdateController::checkForUpdate() {
  // Stopping the timer first makes one timeout start at most one check, until some other step
  // starts the timer again.
  timer_->stop();
  if (dm_.context().restartFlag == QStringLiteral("88")) return;
  // No server set up: no check at all.
  const std::optional<zelk::update::UpdateServer> server = zelk::update::ReadUpdateServer(
      dm_.context(), zelk::ReadOptionInt(dm_.context(), kOption, QStringLiteral("DataServer"), 0));
  if (!server) return;
  check_.start(*server, zelk::update::OwnVersionCode(), timeouts);
}

void UpdateController::applyOutcome(zelk::update::Outcome outcome) {
  using zelk::update::Outcome;
  switch (outcome) {
    case Outcome::Newer:
      setImage(kNewerImage);
      updatePromptIdle_ = 0;
      // The question is queued rather than asked here, so that the finished signal's handler
      // returns and checkApplied goes out before a dialog blocks.
      QTimer::singleShot(0, this, &UpdateController::offerPendingUpdate);
      break;
    case Outcome::Current:
      setImage(kIdleImage);
      updatePromptIdle_ = 1;
      break;
    default:
      // Refused, unreachable, aborted or no version file: nothing changes.
      break;
  }
  emit checkApplied(outcome);
}

void UpdateController::offerPendingUpdate() {
  // A queued call ends here when the question was already asked or a later check found the program
  // current.
  if (updatePromptIdle_ != 0) return;
  // Asked once the user is not busy in another window, a menu or an
  // option panel of the status bar.
  bool panelOpen = false;
  for (const QObject* child : window_->children())
    if (child->inherits("OptionPanel") && static_cast<const QWidget*>(child)->isVisible()) panelOpen = true;
  if (panelOpen || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
    // updatePromptIdle_ stays 0, so the offer remains pending and is tried again every half second
    // until no panel, modal window or popup is open.
    QTimer::singleShot(500, this, &UpdateController::offerPendingUpdate);
    return;
  }
  // Set before the question shows, so that another queued call returns at the first test instead
  // of asking twice.
  updatePromptIdle_ = 1;
  // setAutoUpdate(false) may have put the idle image back during the wait; the offer is then
  // dropped.
  if (image_ != kNewerImage) return;
  if (dm_.UserDlg_UpData.show() == 0)
    ShowUpdateWindow();
  else
    setImage(kIdleImage);
}

void UpdateController::updateButtonClicked() {
  const zelk::AppContext& ctx = dm_.context();
  if (ctx.ini.readBool(zelk::OptionsIniPath(ctx), kOption, QStringLiteral("UpData"), false))
    ShowUpdateWindow();
  else
    offerAutoUpdate();
}

void UpdateController::offerAutoUpdate() {
  zelk::QuestionDialog& dlg = dm_.UserDlg1;
  dlg.title = QStringLiteral("升级提示");
  dlg.lines = {QString(), QStringLiteral("没有打开自动升级，要打开吗？")};
  dlg.buttons = {QStringLiteral("打开"), QStringLiteral("不打开"), QStringLiteral("放弃")};
  dlg.defaultButton = 0;
  zelk::ShownValues& shown = dm_.context().shown;
  switch (dlg.show()) {
    case 0:
      shown.autoUpdate.show(true);
      dm_.context().notifyShown();
      timer_->start();
      zelk::WriteOptionInt(dm_.context(), kOption, QStringLiteral("UpData"), 1);
      dm_.prompter().message(
          zelk::PromptKind::Information, QString(),
          QStringLiteral("自动升级已打开。\r若要关闭升级，可点击主窗口下边的“自动升级”选择关闭。"),
          zelk::PromptButtons::Ok);
      break;
    case 1:
      check_.abort();
      shown.autoUpdate.show(false);
      dm_.context().notifyShown();
      setImage(kIdleImage);
      zelk::WriteOptionInt(dm_.context(), kOption, QStringLiteral("UpData"), 0);
      break;
    default:
      break;
  }
}

void UpdateController::setAutoUpdate(bool on) {
  if (on) {
    timer_->start();
    return;
  }
  // Both steps are needed: stopping the timer prevents a check that has not begun, and abort ends
  // one that is running.
  timer_->stop();
  check_.abort();
  setImage(kIdleImage);
}

void UpdateController::ShowUpdateWindow() {
  timer_->stop();
  // With image 14 the window presses its update button by itself; with 13 it waits for the user.
  UpdateWindow window(image_ == kNewerImage, dm_.prompter(), window_);
  if (runUpdateWindow)
    runUpdateWindow(window);
  else
    window.exec();
}
