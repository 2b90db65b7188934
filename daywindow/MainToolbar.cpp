/*
 * Builds a row of text buttons from a table and keeps them in a hash by object name, through which
 * other code reaches them to hang on menus. Only the quit and update buttons have their clicks
 * passed on as signals here.
 */
#include "daywindow/MainToolbar.h"

#include <QHBoxLayout>
#include <QToolButton>

MainToolbar::MainToolbar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel15"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  struct Item {
    const char* name;
    const char* caption;
    const char* hint;
  };
  static const Item items[] = {
      {"PopupMenu_File", "文件", ""},
      {"PopupMenu_js", "操作", "常用操作"},
      {"PopupMenu_CYK", "食品库", "用户成品菜肴/食品库"},
      {"PopupMenu_cx", "查询", "食物查询、营养查询、摄入量查询等"},
      {"PopupMenu_Print", "打印", ""},
      {"PopupMenu_sz", "设置", "计算设置"},
      {"PopupMenu_Hehp", "帮助", ""},
      {"ToolbarButton_Quit", "退出", ""},
      {"ToolButton_UpData", "升级", ""},
  };
  for (const Item& item : items) {
    auto* b = new QToolButton(this);
    const QString name = QString::fromLatin1(item.name);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(item.caption));
    b->setToolTip(QString::fromUtf8(item.hint));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The name's prefix decides: these buttons open their menu at once on a press, the other two
    // act as plain buttons.
    if (name.startsWith(QLatin1String("PopupMenu_"))) b->setPopupMode(QToolButton::InstantPopup);
    buttons_.insert(name, b);
    row->addWidget(b);
  }
  row->addStretch(1);
  // The names looked up here must match the table, since value() gives null for an unknown name.
  connect(buttons_.value(QStringLiteral("ToolbarButton_Quit")), &QToolButton::clicked, this,
          &MainToolbar::quitClicked);
  connect(buttons_.value(QStringLiteral("ToolButton_UpData")), &QToolButton::clicked, this,
          &MainToolbar::updateClicked);
}
