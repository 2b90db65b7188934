/*
 * Leads the user through a stack of pages, from the welcome to the finish page, and keeps what
 * later steps need in the shared SetupSession. goForward() and goBack() work on the current page
 * index, so the order in which the constructor adds pages must match the page constants. The
 * installation runs in a modal ProgressWindow while the wizard is hidden, and its result decides
 * between the finish page and the end. A folder that is typed, browsed or picked by volume ends up
 * in session_.installDir. closing_ marks an end already decided, so that closeEvent() does not ask
 * again.
 */
#include "setup/SetupWizard.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/instance/RunOnce.h"
#include "platform/os/Slash.h"
#include "setup/ProgressWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace setup {
namespace {

// The wizard's pictures: a gradient with the product's name.
class Picture : public QWidget {
 public:
  Picture(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0, 0, 255));
    g.setColorAt(1, QColor(0, 0, 60));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setItalic(true);
    // A quarter of the shorter side, but at least 12 pixels: the 46 pixel square gets 12, as 46 /
    // 4 is 11, and the tall picture of width 156 gets 39.
    f.setPixelSize(std::max(12, std::min(width(), height()) / 4));
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

QLabel* wrapped(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

}  // namespace

// All pages are built up front from the session, so its settings and agreement text must be loaded
// before. The volumes are read here, and the grid and the room check work on that list.
SetupWizard::SetupWizard(SetupSession& session, runonce::InstanceGuard& guard, ui::Dialogs& dialogs,
                         QWidget* parent)
    : QDialog(parent),
      session_(session),
      guard_(guard),
      dialogs_(dialogs),
      volumes_(MountedVolumes()) {
  setObjectName(QStringLiteral("FormSchedule"));
  setWindowTitle(session_.ini.caption);
  setFixedSize(526, 352);
  setWindowModality(Qt::ApplicationModal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  top_ = new QWidget(this);
  top_->setObjectName(QStringLiteral("Panel_Top"));
  top_->setFixedHeight(58);
  top_->setAutoFillBackground(true);
  QPalette white = top_->palette();
  white.setColor(QPalette::Window, Qt::white);
  top_->setPalette(white);
  auto* topLayout = new QHBoxLayout(top_);
  topLayout->setContentsMargins(16, 6, 8, 6);
  auto* headings = new QVBoxLayout;
  headerTitle_ = new QLabel(top_);
  headerTitle_->setObjectName(QStringLiteral("Label4"));
  QFont bold = headerTitle_->font();
  bold.setBold(true);
  headerTitle_->setFont(bold);
  headerSubtitle_ = new QLabel(top_);
  headerSubtitle_->setObjectName(QStringLiteral("Label5"));
  headerSubtitle_->setContentsMargins(16, 0, 0, 0);
  headings->addWidget(headerTitle_);
  headings->addWidget(headerSubtitle_);
  topLayout->addLayout(headings, 1);
  auto* topPicture = new Picture(QStringLiteral("Z"), top_);
  topPicture->setFixedSize(46, 46);
  topLayout->addWidget(topPicture);
  outer->addWidget(top_);
  auto* topLine = new QFrame(this);
  topLine->setFrameShape(QFrame::HLine);
  topLine->setFrameShadow(QFrame::Sunken);
  outer->addWidget(topLine);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  imageLeft_ = new Picture(QStringLiteral("Zelkor"), this);
  imageLeft_->setObjectName(QStringLiteral("ImagLeft"));
  imageLeft_->setFixedWidth(156);
  middle->addWidget(imageLeft_);
  book_ = new QStackedWidget(this);
  book_->setObjectName(QStringLiteral("ScheBook"));
  middle->addWidget(book_, 1);
  outer->addLayout(middle, 1);

  // 0 welcome
  auto* welcome = new QWidget(book_);
  auto* wl = new QVBoxLayout(welcome);
  wl->setContentsMargins(20, 20, 20, 10);
  welcomeTitle_ = wrapped(QString(), welcome);
  QFont big = welcomeTitle_->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  welcomeTitle_->setFont(big);
  welcomeText_ = wrapped(QString(), welcome);
  wl->addWidget(welcomeTitle_);
  wl->addSpacing(16);
  wl->addWidget(welcomeText_);
  wl->addStretch(1);
  book_->addWidget(welcome);

  // 1 agreement
  auto* agreement = new QWidget(book_);
  auto* al = new QVBoxLayout(agreement);
  al->setContentsMargins(16, 8, 16, 4);
  agreementText_ = new QPlainTextEdit(session_.agreementText, agreement);
  agreementText_->setReadOnly(true);
  al->addWidget(agreementText_, 1);
  agree_ = new QRadioButton(QStringLiteral("我同意以上条款"), agreement);
  disagree_ = new QRadioButton(QStringLiteral("我不同意以上条款"), agreement);
  agree_->setChecked(true);
  auto* choice = new QButtonGroup(agreement);
  choice->addButton(agree_);
  choice->addButton(disagree_);
  al->addWidget(agree_);
  al->addWidget(disagree_);
  // nextButton_ is created further down in this constructor. The page test keeps the slot away
  // from it until the agreement page is open, and leaves the button alone while another page is
  // showing.
  connect(agree_, &QRadioButton::toggled, this, [this](bool on) {
    if (page() == Agreement) nextButton_->setEnabled(on);
  });
  book_->addWidget(agreement);

  // 2 install folder
  auto* folder = new QWidget(book_);
  auto* fl = new QVBoxLayout(folder);
  fl->setContentsMargins(16, 8, 16, 4);
  fl->addWidget(new QLabel(QStringLiteral("请选择安装路径及文件夹，然后点击“下一步”"), folder));
  auto* pathRow = new QHBoxLayout;
  pathEdit_ = new QLineEdit(folder);
  pathEdit_->setObjectName(QStringLiteral("Edit_Path"));
  auto* browse = new QPushButton(QStringLiteral("浏览"), folder);
  browse->setObjectName(QStringLiteral("Button1"));
  pathRow->addWidget(pathEdit_, 1);
  pathRow->addWidget(browse);
  fl->addLayout(pathRow);
  fl->addWidget(new QLabel(QStringLiteral("磁盘空间(双击鼠标选择)"), folder));
  grid_ = new QTableWidget(0, 5, folder);
  grid_->setObjectName(QStringLiteral("DiskGrid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("卷标"), QStringLiteral("磁盘大小"), QStringLiteral("可用空间"),
                                    QStringLiteral("使用"), QStringLiteral(" 剩余空间")});
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->horizontalHeader()->setFixedHeight(20);
  // The mount points tell the volumes apart: their column takes the room.
  grid_->setColumnWidth(0, 160);
  grid_->setColumnWidth(1, 64);
  grid_->setColumnWidth(2, 64);
  grid_->setColumnWidth(3, 72);
  grid_->setTextElideMode(Qt::ElideMiddle);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fl->addWidget(grid_, 1);
  shortcut_ = new QCheckBox(QStringLiteral("创建桌面快捷方式"), folder);
  shortcut_->setChecked(session_.desktopShortcut);
  fl->addWidget(shortcut_);
  // The choice goes straight into the session, where the progress window reads it when the
  // installation starts.
  connect(shortcut_, &QCheckBox::toggled, this, [this](bool on) { session_.desktopShortcut = on; });
  connect(browse, &QPushButton::clicked, this, [this] { chooseFolder(); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { takeVolume(row); });
  // Sent on Enter and when the field loses the focus, so the text has often been taken before
  // goForward() takes it again; the second call then finds nothing changed.
  connect(pathEdit_, &QLineEdit::editingFinished, this, [this] { takeFolderFromEdit(); });
  book_->addWidget(folder);

  // 3 confirmation
  auto* confirm = new QWidget(book_);
  auto* cl = new QVBoxLayout(confirm);
  cl->setContentsMargins(20, 20, 20, 10);
  confirmText_ = wrapped(QStringLiteral("安装程序已经准备好在您的计算机上安装") + session_.ini.caption, confirm);
  cl->addWidget(confirmText_);
  cl->addStretch(1);
  book_->addWidget(confirm);

  // 4 passed through
  book_->addWidget(new QWidget(book_));

  // 5 finish
  auto* fin = new QWidget(book_);
  auto* nl = new QVBoxLayout(fin);
  nl->setContentsMargins(20, 20, 20, 10);
  finishLabel_ = wrapped(QStringLiteral("... 安装完毕"), fin);
  finishLabel_->setFont(big);
  nl->addWidget(finishLabel_);
  nl->addSpacing(12);
  finishNote_ = wrapped(QString(), fin);
  // The note lists the paths of a failed installation, and selectable text lets the user copy
  // them.
  finishNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  nl->addWidget(finishNote_);
  nl->addWidget(new QLabel(QStringLiteral("请点击“完毕”按钮退出安装程序。"), fin));
  nl->addStretch(1);
  run_ = new QCheckBox(QStringLiteral("运行软件"), fin);
  run_->setChecked(session_.runAfterInstall);
  connect(run_, &QCheckBox::toggled, this, [this](bool on) { session_.runAfterInstall = on; });
  nl->addWidget(run_);
  book_->addWidget(fin);

  auto* bottomLine = new QFrame(this);
  bottomLine->setFrameShape(QFrame::HLine);
  bottomLine->setFrameShadow(QFrame::Sunken);
  outer->addWidget(bottomLine);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 8, 12, 10);
  buttons->addStretch(1);
  backButton_ = new QPushButton(QStringLiteral("< 返回"), this);
  backButton_->setObjectName(QStringLiteral("btnpri"));
  nextButton_ = new QPushButton(QStringLiteral("下一步 >"), this);
  nextButton_->setObjectName(QStringLiteral("BtnNext"));
  exitButton_ = new QPushButton(QStringLiteral("退出"), this);
  exitButton_->setObjectName(QStringLiteral("btnexit"));
  buttons->addWidget(backButton_);
  buttons->addWidget(nextButton_);
  buttons->addSpacing(10);
  buttons->addWidget(exitButton_);
  outer->addLayout(buttons);
  connect(backButton_, &QPushButton::clicked, this, [this] { goBack(); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { goForward(); });
  connect(exitButton_, &QPushButton::clicked, this, [this] { askToExit(); });

  // A folder already in the session is shown first. Unless versionChecked is set,
  // CheckInstalledVersion() replaces it after the first show with the installed or the default
  // folder.
  if (session_.installDir.isEmpty()) session_.installDir = DefaultInstallDir(session_.ini);
  pathEdit_->setText(session_.installDir);
  // Has to come after the widgets are made, because showPage() uses the header, the side picture
  // and the back button.
  showPage(Welcome);
}

int SetupWizard::page() const { return book_->currentIndex(); }

// Sets what follows from the page number alone: the header and the side picture take turns, and
// the back button is off on the first and last page. The heading texts and the label and state of
// the next button are left to the callers.
void SetupWizard::showPage(int p) {
  book_->setCurrentIndex(p);
  top_->setVisible(p != Welcome);
  imageLeft_->setVisible(p == Welcome);
  backButton_->setEnabled(p != Welcome && p != Finish);
}

void SetupWizard::setHeader(const QString& title, const QString& subtitle) {
  headerTitle_->setText(title);
  headerSubtitle_->setText(subtitle);
}

void SetupWizard::showEvent(QShowEvent* event) {
  // Centred on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  // runInstallation() shows the wizard a second time for the finish page. Without this flag the
  // user would then be asked about the version that was just installed.
  if (session_.versionChecked) return;
  session_.versionChecked = true;
  welcomeTitle_->setText(QStringLiteral("欢迎使用 ") + session_.ini.caption);
  welcomeText_->setText(QStringLiteral("即将在您的电脑上安装“") + session_.ini.caption +
                        QStringLiteral("” 请点击“下一步”按钮继续。"));
  // Queued, so that the question does not open from inside showEvent() and a refusal can end the
  // dialog from the event loop.
  QTimer::singleShot(0, this, [this] {
    if (!CheckInstalledVersion()) {
      closing_ = true;
      done(QDialog::Rejected);
    }
  });
}

// Gives false only when a question was asked and not answered with Yes. An older or absent
// installation leaves the question empty and goes on in silence. On success the install folder is
// set as well, replacing what the session and the edit line held.
bool SetupWizard::CheckInstalledVersion() {
  if (!session_.installStarted) {
    QString question;
    switch (CheckInstalled(session_.ini)) {
      case InstalledState::Same:
      case InstalledState::Unknown:
        question = ReinstallQuestion(session_.ini.caption);
        break;
      case InstalledState::Higher:
        question = kOlderVersionQuestion;
        break;
      case InstalledState::Lower:
      case InstalledState::None:
        break;
    }
    if (!question.isEmpty() &&
        dialogs_.message(ui::MsgKind::Question, session_.ini.caption, question,
                         ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
      return false;
  }
  // A reinstall or an upgrade goes where the program already is.
  const QString installed = InstalledFolder(session_.ini);
  session_.installDir = installed.isEmpty() ? DefaultInstallDir(session_.ini) : installed;
  pathEdit_->setText(session_.installDir);
  return true;
}

void SetupWizard::goForward() {
  switch (page()) {
    case Welcome:
      setHeader(session_.ini.agreementTitle, QStringLiteral("请仔细阅读下面的协议条款"));
      showPage(Agreement);
      // The user may come back here with the refusal still chosen. Changing the page sends no
      // toggled signal, so the button has to be brought in line by hand.
      nextButton_->setEnabled(agree_->isChecked());
      break;
    case Agreement:
      setHeader(QStringLiteral("选择安装文件夹"), QString());
      showPage(Folder);
      // The grid is filled when its page opens, so the marked volume fits the install folder of
      // that moment.
      RefreshDiskGrid();
      break;
    case Folder:
      // The edit line may hold text that is not yet in the session. Taking it first also replaces
      // a desktop folder with the default, so the room check looks at the folder that will really
      // be used.
      takeFolderFromEdit();
      if (!HasRoomFor(volumes_, session_.installDir, session_.ini.sizeMb)) {
        // HasRoomFor() refuses only after VolumeOf() has found a volume, so v is a valid index
        // here.
        const int v = VolumeOf(volumes_, session_.installDir);
        dialogs_.message(ui::MsgKind::Warning, windowTitle(),
                         NoRoomOnVolumeMessage(volumes_[v].root, session_.ini.sizeMb),
                         ui::MsgButtons::Ok);
        break;
      }
      setHeader(QStringLiteral("安装确认"), QStringLiteral("点击“下一步”开始安装") + session_.ini.caption);
      showPage(Confirm);
      // goBack() restores the label with the arrow when the folder page is shown again.
      nextButton_->setText(QStringLiteral("下一步"));
      break;
    case Confirm:
      runInstallation();
      break;
    case Finish:
      finish();
      break;
    default:
      break;
  }
}

void SetupWizard::runInstallation() {
  // From here on, closing the window and Escape no longer ask. The progress window clears the flag
  // when the run is cancelled or the program is busy, so its value is tested again after exec().
  session_.installStarted = true;
  // Switched before hiding, so the wizard does not come back with the confirmation page on view.
  showPage(Finish);
  hide();
  ProgressWindow progress(session_, dialogs_, parentWidget());
  // Blocks in an event loop of its own until the installation has ended or the user has left it;
  // session_.result is filled in by then.
  const int result = progress.exec();
  if (result == QDialog::Accepted && session_.installStarted) {
    ShowFinishPage();
    show();
    return;
  }
  if (session_.result.programBusy) {
    // The message was shown by the installation; the installer ends.
  }
  // A run that was cancelled or stopped ends the whole wizard; there is no return to the folder
  // page.
  closing_ = true;
  done(QDialog::Rejected);
}

// Reaching this page does not mean success: a run that stopped for lack of room is accepted by the
// progress window too. The texts therefore follow succeeded(), not the dialog's result.
void SetupWizard::ShowFinishPage() {
  showPage(Finish);
  const InstallResult& r = session_.result;
  const QString caption = session_.ini.caption;
  headerTitle_->hide();
  QStringList notes;
  if (r.succeeded()) {
    headerSubtitle_->setText(caption + QStringLiteral(" 已经成功安装在您的电脑中"));
    finishLabel_->setText(caption + QStringLiteral(" 安装完毕."));
  } else {
    headerSubtitle_->setText(caption + QStringLiteral(" 未能完整安装"));
    finishLabel_->setText(QStringLiteral("安装未能全部完成：%1 处失败").arg(r.failures.size()));
    QStringList paths;
    // The note is joined with <br> and shown as rich text, so a '<' or '&' in a path has to be
    // escaped or it would be read as markup.
    for (const InstallFailure& f : r.failures) paths << f.path.toHtmlEscaped();
    // At most eight paths are listed. With nine failures the note shows eight and a line of dots,
    // while the heading still gives the full count of 9.
    notes << QStringLiteral("以下文件或文件夹未能写入：<br>") + paths.mid(0, 8).join(QStringLiteral("<br>")) +
                 (paths.size() > 8 ? QStringLiteral("<br>……") : QString());
  }
  if (!r.succeeded()) notes << QStringLiteral("这次写入的文件已经移除，原有的安装和它的记录保持不变。");
  // Hiding the box does not clear its tick, so finish() tests succeeded() for itself before it
  // starts the program.
  run_->setVisible(r.succeeded());
  finishNote_->setText(notes.join(QStringLiteral("<br><br>")));
  finishNote_->setVisible(!notes.isEmpty());
  nextButton_->setText(QStringLiteral("完毕"));
  nextButton_->setEnabled(true);
  backButton_->setEnabled(false);
  exitButton_->setEnabled(false);
}

void SetupWizard::finish() {
  // An installation that did not take its place is not started.
  if (session_.runAfterInstall && session_.result.succeeded()) {
    const QString program = session_.installDir + session_.ini.programFile;
    // The program treats Reset 88 as the continuation of an upgrade; it is
    // started even when the key cannot be written.
    ini::IniCache options;
    options.writeString(session_.installDir + QStringLiteral("Options.ini"),
                        QStringLiteral("Option"), QStringLiteral("Reset"), QStringLiteral("88"));
    // The program must become the guard's holder, not find this installer.
    guard_.release();
    // A startProgram function in the session takes the place of the direct start and gets the same
    // program and working folder. startDetached() lets the program live on after the installer has
    // ended.
    if (session_.startProgram)
      session_.startProgram(program, session_.installDir);
    else
      QProcess::startDetached(program, {}, session_.installDir);
  }
  closing_ = true;
  done(QDialog::Accepted);
}

// Goes back one page from the agreement, folder and confirmation pages. The welcome page has none
// before it, and from Installing on the installation can no longer be undone by paging. Each
// target page needs its heading and next button restored, since showPage() does not touch them.
void SetupWizard::goBack() {
  const int p = page();
  if (p <= Welcome || p >= Installing) return;
  const int back = p - 1;
  showPage(back);
  if (back == Welcome) {
    // The agreement page may have left the button disabled because the terms were refused; the
    // welcome page must still lead forward.
    nextButton_->setEnabled(true);
  } else if (back == Agreement) {
    setHeader(session_.ini.agreementTitle, QStringLiteral("请仔细阅读下面的协议条款"));
    nextButton_->setEnabled(agree_->isChecked());
  } else if (back == Folder) {
    setHeader(QStringLiteral("选择安装文件夹"), QString());
    exitButton_->setText(QStringLiteral("退出"));
    nextButton_->setText(QStringLiteral("下一步 >"));
    nextButton_->setEnabled(true);
  }
}

void SetupWizard::askToExit() {
  // The label doubles as the condition, so this text has to stay equal to the one set in the
  // constructor and in goBack(), or the button would do nothing.
  if (exitButton_->text() != QStringLiteral("退出")) return;
  if (dialogs_.message(ui::MsgKind::Question, windowTitle(), kExitQuestion,
                       ui::MsgButtons::YesNo) == ui::MsgResult::Yes) {
    closing_ = true;
    done(QDialog::Rejected);
  }
}

// Serves Escape and the window's own close button. On Ok it ends the dialog itself; the result
// tells closeEvent() whether to let the event through.
bool SetupWizard::AskToClose() {
  if (dialogs_.message(ui::MsgKind::Question, QStringLiteral("退出安装"), kExitQuestion,
                       ui::MsgButtons::OkCancel) != ui::MsgResult::Ok)
    return false;
  // Set before done(), so that a close event that follows passes closeEvent() without a second
  // question.
  closing_ = true;
  done(QDialog::Rejected);
  return true;
}

void SetupWizard::closeEvent(QCloseEvent* event) {
  // Only the user's closing of the window asks; the program's own end
  // (quitting the application) does not.
  if (closing_ || session_.installStarted || !event->spontaneous()) {
    QDialog::closeEvent(event);
    return;
  }
  // On Ok the dialog has already been ended with done(), and accepting just lets the event finish.
  // Otherwise ignoring it keeps the window open.
  if (AskToClose())
    event->accept();
  else
    event->ignore();
}

void SetupWizard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // QDialog would reject on Escape at once, so the key is not passed on. Once the installation
    // has started, and so on the finish page too, it does nothing.
    if (!session_.installStarted) AskToClose();
    return;
  }
  QDialog::keyPressEvent(event);
}

void SetupWizard::chooseFolder() {
  // The choice opens at the install folder, or the nearest folder of it
  // that exists.
  QString start = QDir::cleanPath(session_.installDir);
  // With /home/u/App/ not yet made, the choice opens at /home/u. The walk ends at the latest where
  // path() gives back its own input, as it does for "/".
  while (!QFileInfo(start).isDir()) {
    const QString up = QFileInfo(start).path();
    if (up == start) break;
    start = up;
  }
  const QString chosen = dialogs_.chooseFolder(QStringLiteral("选择安装路径"), start);
  // An empty answer leaves the folder, the edit line and the grid as they were.
  if (chosen.isEmpty()) return;
  bool refused = false;
  // The folder name goes below the choice: /data with the name App gives "/data/App/". For a
  // folder on the desktop the default comes back with refused set, so installDir is usable in both
  // cases and the message can follow afterwards.
  session_.installDir = FolderAfterChoice(chosen, session_.ini, session_.folders, &refused);
  if (refused)
    dialogs_.message(ui::MsgKind::Warning, windowTitle(), kDesktopRefused, ui::MsgButtons::Ok);
  pathEdit_->setText(session_.installDir);
  RefreshDiskGrid();
}

// Typed text is taken as the complete install folder: unlike in chooseFolder(), no folder name is
// added. A leading "~/" is expanded, an empty line means the default, and the stored form ends in
// '/'.
void SetupWizard::takeFolderFromEdit() {
  QString typed = ExpandHome(pathEdit_->text().trimmed());
  if (typed.isEmpty()) typed = DefaultInstallDir(session_.ini);
  typed = winpath::slash(typed);
  if (IsUnderDesktop(typed, session_.folders)) {
    dialogs_.message(ui::MsgKind::Warning, windowTitle(), kDesktopRefused, ui::MsgButtons::Ok);
    typed = DefaultInstallDir(session_.ini);
  }
  // Both tests are needed. When "/a/App" is typed for the stored "/a/App/", the folder is
  // unchanged but the line still has to be rewritten in its full form.
  if (typed == session_.installDir && pathEdit_->text() == typed) return;
  session_.installDir = typed;
  pathEdit_->setText(typed);
  // On other pages the grid can wait, as goForward() fills it when the folder page opens.
  if (page() == Folder) RefreshDiskGrid();
}

void SetupWizard::takeVolume(int row) {
  // VolumeRows() makes one row for each volume in the same order, so the row number is also the
  // index into volumes_. Sorting or filtering the grid would break that.
  if (row < 0 || row >= volumes_.size()) return;
  session_.installDir = FolderOnVolume(volumes_[row], session_.ini);
  pathEdit_->setText(session_.installDir);
  RefreshDiskGrid();
}

void SetupWizard::RefreshDiskGrid() {
  const QList<VolumeRow> rows = VolumeRows(volumes_, session_.installDir, session_.ini.sizeMb);
  // When no volume holds the install folder, no row is selected below, so the old selection has to
  // go first.
  grid_->clearSelection();
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(rows[r].cells[c]);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // A long mount point is shortened in the middle to fit its column; the tip gives it in full.
      if (c == 0) item->setToolTip(rows[r].cells[c]);
      // The table takes ownership of the new item and deletes the one it replaces, so repeated
      // refreshes do not pile up items.
      grid_->setItem(r, c, item);
    }
    if (rows[r].selected) grid_->selectRow(r);
  }
}

}  // namespace setup
