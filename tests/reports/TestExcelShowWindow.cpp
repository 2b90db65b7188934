// The export's completion window: its caption, text and button, closed by
// the button or by Esc, and freed when it closes.
#include "reports/ExcelShowWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ExcelShowWindow, SaysTheWorkIsDoneAndClosesByItsButtonOrEsc) {
  for (const bool byEsc : {false, true}) {
    QPointer<ExcelShowWindow> shown;
    // Queued before the window exists, so it fires once showDone runs an event loop; the modal
    // window active at that moment is the one under test.
    QTimer::singleShot(0, [&] {
      shown = static_cast<ExcelShowWindow*>(QApplication::activeModalWidget());
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->objectName(), QStringLiteral("Form_ExcelShow"));
      EXPECT_EQ(shown->windowTitle(), QStringLiteral("操作提示"));
      EXPECT_TRUE(shown->findChild<QLabel*>(QStringLiteral("Label1"))->text() ==
                  QStringLiteral("操作完毕！"));
      QPushButton* ok = shown->findChild<QPushButton*>(QStringLiteral("Button_OK"));
      ASSERT_TRUE(ok);
      EXPECT_EQ(ok->text(), QStringLiteral("确定"));
      if (byEsc)
        QTest::keyClick(shown, Qt::Key_Escape);
      else
        ok->click();
    });
    ExcelShowWindow::showDone(nullptr);
    // No event loop is left running here, so a deletion put off until later would stay pending.
    // Sending those events by hand lets the QPointer turn null when the window is really freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << byEsc;
  }
}

}  // namespace
