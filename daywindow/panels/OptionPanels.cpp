/*
 * Builds four setting panels on the sliding base, each filled from the values given to its
 * constructor. The caller runs exec() and then reads the choice back through basis(), mode(),
 * on(), server() or the spin box; nothing is stored here. Start values are set before the signals
 * are connected, so filling a panel does not count as a change. The braces passed to the base are
 * left, intervalMs, step, openHeight and reachIsEnough.
 */
#include "daywindow/panels/OptionPanels.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Buttons that share a parent exclude each other, so the parent decides which ones form a choice.
QRadioButton* radio(const QString& text, QWidget* parent, QLayout* layout, const QString& name) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  layout->addWidget(r);
  return r;
}

QProgressBar* progressBar(QWidget* parent) {
  auto* p = new QProgressBar(parent);
  p->setObjectName(QStringLiteral("ProgressBar1"));
  p->setMaximumHeight(8);
  p->setTextVisible(false);
  p->setValue(0);
  return p;
}

}  // namespace

// Any basis other than "净重" selects gross weight. The slide takes 18 steps of 10 ms, 180 ms in
// all.
WeightBasisPanel::WeightBasisPanel(QWidget* host, const QString& basis)
    : OptionPanel(host, QStringLiteral("Form_Option_Zlsx"), QStringLiteral("设置重量属性"), {10, 10, 8, 141, false}) {
  auto* group = new QGroupBox(QStringLiteral("重量属性"), this);
  group->setObjectName(QStringLiteral("RadioGroup1"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(6, 2, 6, 2);
  net = radio(QStringLiteral("净重 (可食部的重量)"), group, column, QStringLiteral("RadioNet"));
  gross = radio(QStringLiteral("毛重 (市品重量)"), group, column, QStringLiteral("RadioGross"));
  (basis == QStringLiteral("净重") ? net : gross)->setChecked(true);
  // The clicked signal comes from the user's click even on the button already chosen, so changed()
  // can be true with the same basis.
  for (QRadioButton* r : {net, gross}) connect(r, &QRadioButton::clicked, this, [this] { markChanged(); });
  body()->addWidget(group);
  progress = progressBar(this);
  body()->addWidget(progress);
}

QString WeightBasisPanel::basis() const { return net->isChecked() ? QStringLiteral("净重") : QStringLiteral("毛重"); }

DinersPanel::DinersPanel(QWidget* host, int diners)
    : OptionPanel(host, QStringLiteral("Form_Option_JcRs"), QStringLiteral("设置就餐人数"), {60, 10, 8, 130, true}) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("就餐人数"), this);
  spinEdit = new QSpinBox(this);
  spinEdit->setObjectName(QStringLiteral("SpinEdit1"));
  spinEdit->setRange(1, 10000);
  // A count outside the range is pulled to its nearest end: 0 becomes 1 and 20000 becomes 10000.
  spinEdit->setValue(std::clamp(diners, 1, 10000));
  row->addWidget(label);
  row->addWidget(spinEdit, 1);
  body()->addLayout(row);
  body()->addStretch(1);
  progress = progressBar(this);
  body()->addWidget(progress);
  connect(spinEdit, &QSpinBox::valueChanged, this, [this] { markChanged(); });
  spinEdit->installEventFilter(this);
  // exec() gives the focus to the panel itself, so the spin box takes it once the panel is fully
  // open. With all its text selected, typing replaces the old count.
  connect(this, &OptionPanel::opened, this, [this] {
    spinEdit->setFocus();
    spinEdit->selectAll();
  });
  spinEdit->setFocus();
}

// Sees events twice over: through the filter on the spin box and, while exec() runs, through the
// application-wide one. Enter and Esc are consumed at the first, so one key press makes one click.
// The rest must reach the base filter, which keeps the panel modal.
bool DinersPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == spinEdit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      okButton()->click();
      return true;
    }
    if (key == Qt::Key_Escape) {
      cancelButton()->click();
      return true;
    }
  }
  return OptionPanel::eventFilter(watched, event);
}

// Mode 1 selects the week and any other value the day, so mode() gives back only 0 or 1. With step
// 11 and openHeight 144 the panel takes 13 steps and ends 148 high.
SaveModePanel::SaveModePanel(QWidget* host, int mode)
    : OptionPanel(host, QStringLiteral("Form_Option_SaveMode"), QStringLiteral("文件保存模式"), {180, 5, 11, 144, false}) {
  auto* group = new QGroupBox(QStringLiteral("保存模式"), this);
  group->setObjectName(QStringLiteral("RadioGroup1"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(6, 2, 6, 2);
  day = radio(QStringLiteral("保存当日数据"), group, column, QStringLiteral("RadioDay"));
  week = radio(QStringLiteral("保存一周数据"), group, column, QStringLiteral("RadioWeek"));
  (mode == 1 ? week : day)->setChecked(true);
  for (QRadioButton* r : {day, week}) connect(r, &QRadioButton::clicked, this, [this] { markChanged(); });
  body()->addWidget(group);
  body()->addStretch(1);
}

int SaveModePanel::mode() const { return week->isChecked() ? 1 : 0; }

AutoUpdatePanel::AutoUpdatePanel(QWidget* host, bool on, int server)
    : OptionPanel(host, QStringLiteral("Form_Option_UPData"), QStringLiteral("自动升级设置"), {300, 5, 11, 144, false}) {
  auto* group = new QGroupBox(QStringLiteral("自动升级开关"), this);
  group->setObjectName(QStringLiteral("RadioGroup1"));
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(6, 2, 6, 2);
  open = radio(QStringLiteral("打开"), group, row, QStringLiteral("RadioOpen"));
  closed = radio(QStringLiteral("关闭"), group, row, QStringLiteral("RadioClosed"));
  (on ? open : closed)->setChecked(true);
  body()->addWidget(group);
  auto* serverRow = new QHBoxLayout;
  // The group makes the three servers one exclusive choice, apart from the on/off pair, with ids 1
  // to 3.
  auto* serverGroup = new QButtonGroup(this);
  static const char* const names[3] = {"服务器Ⅰ", "服务器Ⅱ", "服务器Ⅲ"};
  for (int i = 0; i < 3; ++i) {
    servers[size_t(i)] = new QRadioButton(QString::fromUtf8(names[i]), this);
    servers[size_t(i)]->setObjectName(QStringLiteral("RadioServer%1").arg(i + 1));
    serverGroup->addButton(servers[size_t(i)], i + 1);
    serverRow->addWidget(servers[size_t(i)]);
  }
  // Servers are numbered from 1 but indexed from 0: 3 selects index 2, and a number outside 1 to 3
  // falls back to the first.
  servers[size_t(server == 2 || server == 3 ? server - 1 : 0)]->setChecked(true);
  body()->addLayout(serverRow);
  body()->addStretch(1);
  // A switch toggles both buttons, so this runs twice; both steps can be repeated without harm.
  for (QRadioButton* r : {open, closed})
    connect(r, &QRadioButton::toggled, this, [this] {
      markChanged();
      enableServers();
    });
  // The start state was set before the connection, so the servers are brought in line with it
  // here.
  enableServers();
}

bool AutoUpdatePanel::on() const { return open->isChecked(); }

// The checked server is reported even when updating is off, because disabling the buttons keeps
// their choice.
int AutoUpdatePanel::server() const {
  for (int i = 0; i < 3; ++i)
    if (servers[size_t(i)]->isChecked()) return i + 1;
  return 1;
}

void AutoUpdatePanel::enableServers() {
  for (QRadioButton* r : servers) r->setEnabled(open->isChecked());
}
