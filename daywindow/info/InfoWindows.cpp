/*
 * Builds four small dialogs of fixed text, pictures and links from a few shared helpers. A clicked
 * link goes through link() to the function held by linkOpener(), so replacing that one function
 * redirects all of them. The pictures are painted at run time by emblem() and need no image file.
 * Three dialogs place themselves over their parent at the end of construction, while the About
 * window centres on the screen when it is shown.
 */
#include "daywindow/info/InfoWindows.h"

#include "core/update/UpdateVersion.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace info {

namespace {

// Placeholders of this build; a distributor puts its own details here.
const QString kMaker = QStringLiteral("Zelkor 开发组");
const QString kSite = QStringLiteral("https://www.example.org/zelkor");
const QString kMail = QStringLiteral("support@example.org");
const QString kMessenger = QStringLiteral("10000");
const QString kPhone = QStringLiteral("000-0000-0000");
const QString kChat = QStringLiteral("https://chat.example.org/zelkor");
const QString kRemote = QStringLiteral("https://www.example.org/zelkor/remote-assistance");
const QString kCatering = QStringLiteral("https://catering.example.org");

// Both strings are escaped because they are set into markup. The two-argument arg() fills both
// places in one pass, so a %2F inside the address is not taken for the caption's place.
QLabel* link(const QString& caption, const QString& url, QWidget* parent, const QString& name) {
  auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), caption.toHtmlEscaped()), parent);
  l->setObjectName(name);
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this off the label emits linkActivated instead of opening the address itself, which the
  // connection below relies on.
  l->setOpenExternalLinks(false);
  // The opener is looked up at the click, not when the label is made, so one set later also serves
  // dialogs already open.
  QObject::connect(l, &QLabel::linkActivated, l, [](const QString& u) { linkOpener()(QUrl(u)); });
  return l;
}

// Pictures share one object name, so in a dialog with two of them findChild() by that name gives
// just one.
QLabel* picture(const QSize& size, int variant, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("Image1"));
  l->setPixmap(emblem(size, variant));
  l->setFixedSize(size);
  return l;
}

QPushButton* backButton(const QString& caption, QDialog* dialog, const QString& name) {
  auto* b = new QPushButton(caption, dialog);
  b->setObjectName(name);
  QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::accept);
  return b;
}

// Call this last, when the layout is filled, as the centring needs the final size. The parent's
// top-level window is used because a nested widget's geometry is relative to its own parent. A
// window centred at (500, 400) and a dialog of 300 by 200 give (500 - 149, 400 - 99) = (351, 301).
// Without a parent, size and place are left alone.
void centreOnParent(QDialog* d) {
  if (!d->parentWidget()) return;
  d->adjustSize();
  d->move(d->parentWidget()->window()->geometry().center() - d->rect().center());
}

}  // namespace

// Returns a reference to one static object, so assigning to the result changes the opener for the
// whole program. It must hold a function: calling an empty std::function throws.
std::function<void(const QUrl&)>& linkOpener() {
  static std::function<void(const QUrl&)> open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return open;
}

// Variant 0 is painted green, and any other value orange.
QPixmap emblem(const QSize& size, int variant) {
  QPixmap pm(size);
  // A new pixmap has undefined content; the fill also leaves the corners outside the rounded panel
  // see-through.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The one pixel inset keeps the smoothed edge inside the pixmap.
  const QRectF r(1, 1, size.width() - 2, size.height() - 2);
  QLinearGradient bg(r.topLeft(), r.bottomRight());
  bg.setColorAt(0, variant == 0 ? QColor(0xe8, 0xf5, 0xe9) : QColor(0xff, 0xf3, 0xe0));
  bg.setColorAt(1, variant == 0 ? QColor(0xa5, 0xd6, 0xa7) : QColor(0xff, 0xcc, 0x80));
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(r, 10, 10);
  // A leaf: two arcs and a vein.
  const qreal w = r.width(), h = r.height();
  // The ends of the leaf are shares of the panel, so the shape scales with it. For a size of 150
  // by 190 the panel is 148 by 188, a is (38, 136.36) at the lower left and b is (112, 42.36) at
  // the upper right.
  const QPointF a(r.left() + w * 0.25, r.top() + h * 0.72), b(r.left() + w * 0.75, r.top() + h * 0.22);
  QPainterPath leaf(a);
  // The control points lie at b's height, so this edge bulges to the upper left. The next curve
  // returns with its points at a's height, bulges to the lower right and closes the leaf.
  leaf.cubicTo(QPointF(a.x(), b.y()), QPointF(a.x() + w * 0.2, b.y()), b);
  leaf.cubicTo(QPointF(b.x(), a.y()), QPointF(b.x() - w * 0.2, a.y()), a);
  p.setBrush(variant == 0 ? QColor(0x38, 0x8e, 0x3c) : QColor(0xef, 0x6c, 0x00));
  p.drawPath(leaf);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.drawLine(a, b);
  p.setPen(QColor(0x1b, 0x3a, 0x1d));
  QFont f = p.font();
  f.setBold(true);
  // One ninth of the panel height, but at least 10 pixels: a height of 190 gives 188 / 9 = 20, and
  // one of 80 gives 78 / 9 = 8, raised to 10.
  f.setPixelSize(std::max(10, int(h / 9)));
  p.setFont(f);
  p.drawText(r.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Zelkor"));
  return pm;
}

// ---- About -------------------------------------------------------------------

AboutWindow::AboutWindow(const QString& versionText, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_Readme"));
  setWindowTitle(QStringLiteral("关于..."));
  // Window flags are set before the first show, since changing them on a visible window hides it.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* row = new QHBoxLayout(this);
  QLabel* pic = picture(QSize(150, 190), 0, this);
  pic->setToolTip(QStringLiteral("历史封面，珍藏经典。"));
  row->addWidget(pic);
  auto* column = new QVBoxLayout;
  auto* name = new QLabel(QStringLiteral("Zelkor"), this);
  name->setObjectName(QStringLiteral("Label1"));
  QFont big = name->font();
  // Relative to the default font: 9 points become 17.
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  name->setFont(big);
  column->addWidget(name);
  const QString dotted = versionText.isEmpty() ? zelk::update::OwnDottedVersion() : versionText;
  auto* version = new QLabel(QStringLiteral("v") + dotted, this);
  version->setObjectName(QStringLiteral("Label_Version"));
  column->addWidget(version);
  column->addSpacing(8);
  column->addWidget(new QLabel(kMaker, this));
  column->addWidget(link(kSite, kSite, this, QStringLiteral("Label7")));
  column->addWidget(new QLabel(QStringLiteral("电子邮件：") + kMail, this));
  // The caption shows the number, while the click opens the chat address.
  auto* messenger = link(QStringLiteral("即时通讯：") + kMessenger, kChat, this, QStringLiteral("Label9"));
  column->addWidget(messenger);
  column->addWidget(new QLabel(QStringLiteral("电话：") + kPhone, this));
  column->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(backButton(QStringLiteral("返 回"), this, QStringLiteral("Button1")));
  column->addLayout(buttons);
  row->addLayout(column, 1);
  adjustSize();
}

void AboutWindow::showEvent(QShowEvent* event) {
  // This runs at each show, so a place the user dragged the window to is not kept after hiding.
  // The available geometry leaves out the task bar.
  QDialog::showEvent(event);
  // Centred on the desktop rather than on the main window.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
  // Escape ends the dialog as rejected, while the back button and a double click end it as
  // accepted.
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void AboutWindow::mouseDoubleClickEvent(QMouseEvent*) { accept(); }

// ---- After-sales -----------------------------------------------------------------

AfterSalesWindow::AfterSalesWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_SHwf"));
  setWindowTitle(QStringLiteral("售后服务"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* row = new QHBoxLayout(this);
  row->addWidget(picture(QSize(120, 150), 1, this));
  auto* column = new QVBoxLayout;
  auto* heading = new QLabel(QStringLiteral("售后服务联系方式："), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  column->addWidget(heading);
  column->addWidget(link(kSite, kSite, this, QStringLiteral("Label7")));
  // Phone, mail and messenger are plain labels here; only the site and the remote assistance line
  // can be clicked.
  column->addWidget(new QLabel(QStringLiteral("电话：") + kPhone, this));
  column->addWidget(new QLabel(QStringLiteral("电子邮件：") + kMail, this));
  column->addWidget(new QLabel(QStringLiteral("即时通讯：") + kMessenger, this));
  column->addWidget(new QLabel(QStringLiteral("用户群：") + QStringLiteral("20000"), this));
  column->addWidget(new QLabel(QStringLiteral("用户论坛：") + QStringLiteral("Zelkor 用户论坛 (forum.example.org)"), this));
  column->addWidget(link(QStringLiteral("开通远程协助，手把手教您使用软件"), kRemote, this, QStringLiteral("Label5")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(backButton(QStringLiteral("返回"), this, QStringLiteral("fcImageBtn1")));
  column->addLayout(buttons);
  row->addLayout(column, 1);
  centreOnParent(this);
}

// ---- Catering service ----------------------------------------------------------------

CateringServiceWindow::CateringServiceWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_WXgzh"));
  setWindowTitle(QStringLiteral("营养配餐服务"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* column = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("在线营养配餐服务：按就餐人群的营养需要编排食谱，\n"
                                         "计算营养成分，生成每周带量食谱。\n"
                                         "（本版本中的服务名称与地址仅为示例。）"),
                          this);
  column->addWidget(text);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("PageControl1"));
  auto* web = new QWidget(tabs);
  auto* webColumn = new QVBoxLayout(web);
  // The three links on the two tabs lead to the same address.
  webColumn->addWidget(link(QStringLiteral("在线配餐（示例）"), kCatering, web, QStringLiteral("Label2")));
  webColumn->addWidget(new QLabel(QStringLiteral("营养均衡，吃得明白。"), web));
  webColumn->addWidget(link(kCatering, kCatering, web, QStringLiteral("Label3")));
  webColumn->addStretch(1);
  tabs->addTab(web, QStringLiteral("网络服务"));
  auto* account = new QWidget(tabs);
  auto* accountColumn = new QVBoxLayout(account);
  accountColumn->addWidget(picture(QSize(110, 110), 0, account));
  accountColumn->addWidget(link(QStringLiteral("示例服务号"), kCatering, account, QStringLiteral("Label4")));
  tabs->addTab(account, QStringLiteral("服务号"));
  column->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(backButton(QStringLiteral("返回"), this, QStringLiteral("Button1")));
  column->addLayout(buttons);
  centreOnParent(this);
}

// ---- Base-data versions ------------------------------------------------------------------

DataVersionWindow::DataVersionWindow(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("Form_DBFoodVer"));
  setWindowTitle(QStringLiteral("基础数据版本及更新日期"));
  auto* row = new QHBoxLayout(this);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("Notebook1"));
  // Page 0 is the green picture and page 1 the orange one; switchPicture() counts on this order.
  pages_->addWidget(picture(QSize(120, 150), 0, pages_));
  pages_->addWidget(picture(QSize(120, 150), 1, pages_));
  pages_->setCurrentIndex(0);
  row->addWidget(pages_);
  auto* column = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("基础数据版本及更新日期"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title);
  column->addWidget(new QLabel(QStringLiteral("食物成分表："), this));
  // The editions the tables of data/ were taken from (data/PROVENANCE.md).
  column->addWidget(new QLabel(QStringLiteral("《中国食物成分表》标准版 第6版"), this));
  column->addWidget(new QLabel(QStringLiteral("能量和食物一般营养成分"), this));
  column->addWidget(new QLabel(QStringLiteral("营养素参考摄入量："), this));
  column->addWidget(new QLabel(QStringLiteral("《中国居民膳食营养素参考摄入量》2023版"), this));
  column->addWidget(new QLabel(QStringLiteral("中国营养学会 2023年"), this));
  column->addWidget(link(kSite, kSite, this, QStringLiteral("Label_Site")));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(backButton(QStringLiteral("返回"), this, QStringLiteral("Button1")));
  column->addLayout(buttons);
  row->addLayout(column, 1);
  // The timer is a child of the dialog and ends with it. It runs from construction on, whether or
  // not the dialog is visible, and changes the picture every 5 seconds.
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(5000);
  connect(timer_, &QTimer::timeout, this, &DataVersionWindow::switchPicture);
  timer_->start();
  centreOnParent(this);
}

void DataVersionWindow::switchPicture() {
  // The flag starts false with page 0 in front, so the first call shows page 1, the second page 0,
  // and so on. A direct call does not restart the timer's interval.
  flag_ = !flag_;
  pages_->setCurrentIndex(flag_ ? 1 : 0);
}

}  // namespace info
