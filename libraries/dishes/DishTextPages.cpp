/*
 * Shows the text row of the current dish in a set of boxes and lets one box at a time be edited,
 * led by mouse and focus events. The event filter calls beginEditing() and finishEditing(), while
 * editing_ knows which box is open and takes its text at the end. Model signals queue a reload(),
 * which refills the boxes not being edited. The large window and the menu's save end the editing
 * first, so that they work on the posted text.
 */
#include "libraries/dishes/DishTextPages.h"

#include "libraries/dishes/DishTextBoxes.h"
#include "libraries/dishes/DishTextWindow.h"

#include "core/datamodule/DishLibraryTables.h"
#include "core/routines/Prompter.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using zelk::dishtexts::Box;

namespace {

// The colour of a box at rest; the box being edited has the window's.
const QString kRestStyle = QStringLiteral("background: rgb(242,250,228);");
const QString kEditStyle = QStringLiteral("background: palette(window);");

const char* objectNameOf(Box box) {
  switch (box) {
    case Box::Method: return "DBRichEdit1";
    case Box::Features: return "DBRichEdit2";
    case Box::Properties: return "DBRichEdit3";
    case Box::Extras: return "DBRichEdit4";
    case Box::Effects: return "DBRichEdit5";
    case Box::Taste: return "DBEdit_KW";
    case Box::Suitable: return "DBEdit_Yi";
    case Box::Avoid: return "DBEdit_Ji";
  }
  return "";
}

QWidget* page(QWidget* parent, const char* name) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

DishTextPages::DishTextPages(DishLibraryTables& lib, QWidget* parent)
    : QTabWidget(parent), lib_(lib), editing_(lib) {
  setObjectName(QStringLiteral("PageControl_TXT"));

  auto* method = page(this, "TabSheet_ZF");
  (new QVBoxLayout(method))
      ->addWidget(makeRich(Box::Method, QStringLiteral("可记录125个汉字（250个字符）")));
  addTab(method, QStringLiteral("做法"));

  auto* features = page(this, "TabSheet_TD");
  (new QVBoxLayout(features))
      ->addWidget(makeRich(Box::Features, QStringLiteral("可记录100个汉字（200个字符）")));
  addTab(features, QStringLiteral("特点"));

  auto* taste = page(this, "TabSheet_KW");
  auto* tasteRows = new QVBoxLayout(taste);
  tasteRows->addWidget(new QLabel(QStringLiteral("口感、口味："), taste));
  tasteRows->addWidget(makeLine(Box::Taste, QStringLiteral("可记录20个汉字（40个字符）")));
  tasteRows->addStretch(1);
  addTab(taste, QStringLiteral("口味"));

  auto* properties = page(this, "TabSheet_SX");
  auto* propertyRows = new QGridLayout(properties);
  propertyRows->addWidget(new QLabel(QStringLiteral("性味"), properties), 0, 0, Qt::AlignTop);
  propertyRows->addWidget(makeRich(Box::Properties, QStringLiteral("可记录40个汉字（80个字符）")),
                          0, 1);
  propertyRows->addWidget(new QLabel(QStringLiteral("功效"), properties), 1, 0, Qt::AlignTop);
  propertyRows->addWidget(makeRich(Box::Effects, QStringLiteral("可记录50个汉字（100个字符）")), 1,
                          1);
  addTab(properties, QStringLiteral("食物属性"));

  auto* suitable = page(this, "TabSheet_YJ");
  auto* suitableRows = new QGridLayout(suitable);
  suitableRows->addWidget(new QLabel(QStringLiteral("宜"), suitable), 0, 0);
  suitableRows->addWidget(makeLine(Box::Suitable, QStringLiteral("可记录40个汉字（80个字符）")), 0,
                          1);
  suitableRows->addWidget(new QLabel(QStringLiteral("忌"), suitable), 1, 0);
  suitableRows->addWidget(makeLine(Box::Avoid, QStringLiteral("可记录40个汉字（80个字符）")), 1, 1);
  suitableRows->setRowStretch(2, 1);
  addTab(suitable, QStringLiteral("宜忌"));

  // A child of the parent, not of this control, so it can be placed outside the tabs. Its box
  // still sits in boxes_ and is filled, painted and edited like the others.
  extrasPanel_ = new QWidget(parent);
  extrasPanel_->setObjectName(QStringLiteral("Panel_FL"));
  auto* extrasRows = new QGridLayout(extrasPanel_);
  extrasRows->setContentsMargins(0, 0, 0, 0);
  extrasRows->addWidget(new QLabel(QStringLiteral("录入辅料"), extrasPanel_), 0, 0, Qt::AlignTop);
  DishTextEdit* extras = makeRich(Box::Extras, QString());
  extras->setFixedHeight(56);
  extrasRows->addWidget(extras, 0, 1);
  auto* note = new QLabel(QStringLiteral("以上辅料不参与营养成分计算"), extrasPanel_);
  note->setObjectName(QStringLiteral("Label_FL"));
  extrasRows->addWidget(note, 1, 1);

  addBackground(this);
  // The pages cover the control itself, so each needs the filter for the mouse to be noticed
  // there.
  for (int i = 0; i < count(); ++i) addBackground(widget(i));
  addBackground(extrasPanel_);

  // The callback `changed` is looked up when the window reports an edit, so one assigned after
  // construction is still used. exec() blocks, which keeps the local window alive as long as it is
  // open.
  openLargeWindow = [this](Box b) {
    DishTextWindow w(lib_, b, window());
    w.changed = [this] {
      if (changed) changed();
    };
    w.exec();
  };

  // The boxes follow the text row; once per pass of the event loop, after
  // the table has settled.
  auto queue = [this] {
    // Several signals from one table operation lead to one reload. The flag drops before reload()
    // runs, so that a change made during it can queue another.
    if (reloading_) return;
    reloading_ = true;
    QTimer::singleShot(0, this, [this] {
      reloading_ = false;
      reload();
    });
  };
  connect(&lib_.textsModel, &QAbstractItemModel::modelReset, this, queue);
  connect(&lib_.textsModel, &QAbstractItemModel::dataChanged, this, queue);
  connect(&lib_.textsModel, &db::TableModel::currentRowChanged, this, queue);
  connect(&lib_.dishesModel, &db::TableModel::currentRowChanged, this, queue);
  connect(&lib_.dishesModel, &QAbstractItemModel::modelReset, this, queue);
  paintBoxes();
  reload();
}

// The box starts as a child of this control and moves to the page's widget when a layout takes it.
DishTextEdit* DishTextPages::makeRich(Box b, const QString& hint) {
  auto* e = new DishTextEdit(zelk::dishtexts::widthOf(b), this);
  e->setObjectName(QString::fromLatin1(objectNameOf(b)));
  e->setToolTip(hint);
  e->setAttribute(Qt::WA_InputMethodEnabled);
  e->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(e, &QWidget::customContextMenuRequested, this,
          [this, b, e](const QPoint& at) { showMenu(b, e->mapToGlobal(at)); });
  e->cutWarned = [this](int maxBytes) { warnCut(maxBytes); };
  // Typing can reach a box that has the focus while no editing is open; the first change then
  // opens it.
  e->edited = [this, b] {
    if (!editing_.editing()) beginEditing(b);
  };
  e->installEventFilter(this);
  // Mouse events of a scroll area arrive at its viewport and focus events at the widget itself, so
  // both are filtered.
  e->viewport()->installEventFilter(this);
  boxes_[size_t(b)] = e;
  return e;
}

DishLineEdit* DishTextPages::makeLine(Box b, const QString& hint) {
  auto* e = new DishLineEdit(zelk::dishtexts::widthOf(b), this);
  e->setObjectName(QString::fromLatin1(objectNameOf(b)));
  e->setToolTip(hint);
  e->cutWarned = [this](int maxBytes) { warnCut(maxBytes); };
  e->edited = [this, b] {
    if (!editing_.editing()) beginEditing(b);
  };
  e->installEventFilter(this);
  boxes_[size_t(b)] = e;
  return e;
}

void DishTextPages::addBackground(QWidget* w) {
  if (!w) return;
  // Without tracking, Qt reports mouse moves only while a button is held, and plain movement over
  // the background would go unnoticed.
  w->setMouseTracking(true);
  w->installEventFilter(this);
  backgrounds_ << w;
}

QWidget* DishTextPages::box(Box b) const { return boxes_[size_t(b)]; }

// The casts are unchecked: isMultiLine() must be true for the boxes built by makeRich() and false
// for those built by makeLine().
QString DishTextPages::shownText(Box b) const {
  if (zelk::dishtexts::isMultiLine(b)) return static_cast<DishTextEdit*>(box(b))->toPlainText();
  return static_cast<DishLineEdit*>(box(b))->text();
}

// Matches a box or, for a multi-line one, its viewport. Boxes are numbered from 1, so slot 0 of
// boxes_ is not visited.
std::optional<Box> DishTextPages::boxOf(QObject* o) const {
  for (int i = 1; i <= zelk::dishtexts::kBoxCount; ++i) {
    QWidget* w = boxes_[size_t(i)];
    if (!w) continue;
    if (o == w) return Box(i);
    if (auto* rich = qobject_cast<QPlainTextEdit*>(w); rich && o == rich->viewport()) return Box(i);
  }
  return std::nullopt;
}

// Climbs from the widget under the cursor through its parents, so that a viewport or scroll bar
// counts as part of its box.
bool DishTextPages::overABox() const {
  for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget())
    if (boxOf(w)) return true;
  return false;
}

// A watched object that is no box is treated as background. Only the double click on a multi-line
// box is consumed here; other events go on, so that caret and typing work as usual.
bool DishTextPages::eventFilter(QObject* watched, QEvent* event) {
  const std::optional<Box> b = boxOf(watched);
  if (b) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
      case QEvent::FocusIn:
        // Entering a second box does not take the editing over from the first. With the Tab key it
        // does move on: FocusOut ends the first box, then FocusIn starts the next.
        if (!editing_.editing()) beginEditing(*b);
        break;
      case QEvent::FocusOut:
        // A box's own pop-up menu keeps its editing.
        if (editing_.editing() && editing_.box() == *b &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
          finishEditing();
        break;
      case QEvent::MouseButtonDblClick:
        if (zelk::dishtexts::isMultiLine(*b)) {
          showLargeWindow(*b);
          return true;
        }
        break;
      default: break;
    }
    return QTabWidget::eventFilter(watched, event);
  }
  // A mouse move that a child ignores is passed on to its parent, so the event alone does not
  // prove that the mouse has left the box; the cursor's place decides.
  if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) &&
      editing_.editing() && !overABox())
    finishEditing();
  return QTabWidget::eventFilter(watched, event);
}

// Gives true when b is being edited on return, also when it already was. An open editing of
// another box is left alone and gives false.
bool DishTextPages::beginEditing(Box b) {
  if (readOnlyPage_) return false;
  if (editing_.editing()) return editing_.box() == b;
  const zelk::Result<bool> begun = editing_.begin(b);
  if (!lib_.prompter().show(begun.outcome()) || !begun.value()) return false;
  QWidget* w = box(b);
  paintBoxes();
  // editing_ is already open here, so the FocusIn this causes does not begin a second time.
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = dynamic_cast<DishTextEdit*>(w)) {
    QTextCursor c(e->document());
    // The place is kept for one box only; any other box starts at the top. The text may have
    // become shorter since, so the column is limited: length() counts the block's end mark, and a
    // line of 5 characters has length 6 and allows column 5 at most.
    if (b == caretBox_ && caretLine_ >= 0) {
      const QTextBlock block = e->document()->findBlockByNumber(caretLine_);
      if (block.isValid())
        c.setPosition(block.position() + std::min(caretColumn_, block.length() - 1));
    }
    e->setTextCursor(c);
    e->ensureCursorVisible();
  }
  return true;
}

bool DishTextPages::finishEditing() {
  if (!editing_.editing()) return false;
  const Box b = editing_.box();
  if (auto* e = dynamic_cast<DishTextEdit*>(box(b))) {
    // Taken before finish() and reload(), as putting a new text into the box would reset its
    // cursor. With a selection, its start is kept.
    const QTextCursor c = e->textCursor();
    const QTextBlock block = e->document()->findBlock(c.selectionStart());
    caretBox_ = b;
    caretLine_ = block.blockNumber();
    caretColumn_ = c.selectionStart() - block.position();
  }
  bool differs = false;
  const zelk::Outcome written = editing_.finish(shownText(b), &differs);
  paintBoxes();
  lib_.prompter().show(written);
  // Only a real difference is reported, so merely passing over a box with the mouse does not make
  // the library changed.
  if (differs && changed) changed();
  reload();
  return differs;
}

void DishTextPages::reload() {
  if (editing_.editing()) {
    // The row moved on to another dish under the box: its text goes to the
    // dish it was typed for first.
    const zelk::Result<bool> same = editing_.onItsRow();
    if (!lib_.prompter().show(same.outcome())) return;
    if (!same.value()) finishEditing();
  }
  const zelk::Result<zelk::dishtexts::ShownTexts> shown = zelk::dishtexts::ReadShownTexts(lib_);
  if (!lib_.prompter().show(shown.outcome())) return;
  const bool hasDish = shown.value().hasDish;
  for (int i = 1; i <= zelk::dishtexts::kBoxCount; ++i) {
    const Box b = Box(i);
    // Text typed but not yet posted must not be overwritten by the stored one.
    if (editing_.editing() && editing_.box() == b) continue;
    const QString& text = shown.value().texts[size_t(i)];
    if (auto* e = dynamic_cast<DishTextEdit*>(box(b))) {
      // Setting even an equal text would lose the caret, the selection and the undo history, so
      // equal texts are left alone.
      if (e->toPlainText() != text) e->setShownText(text);
      e->setReadOnly(readOnlyPage_ || !hasDish);
    } else if (auto* l = dynamic_cast<DishLineEdit*>(box(b))) {
      if (l->text() != text) l->setShownText(text);
      l->setReadOnly(readOnlyPage_ || !hasDish);
    }
  }
}

// Ends the editing first, because reload() skips an open box and would leave it writable. While
// the flag is on, beginEditing() refuses and the boxes are read-only.
void DishTextPages::setReadOnlyPage(bool on) {
  finishEditing();
  readOnlyPage_ = on;
  reload();
}

void DishTextPages::paintBoxes() {
  for (int i = 1; i <= zelk::dishtexts::kBoxCount; ++i) {
    QWidget* w = boxes_[size_t(i)];
    if (!w) continue;
    const bool edited = editing_.editing() && editing_.box() == Box(i);
    const QString style = edited ? kEditStyle : kRestStyle;
    // The class selector keeps the colour off the box's child widgets, such as scroll bars.
    w->setStyleSheet(dynamic_cast<DishTextEdit*>(w)
                         ? QStringLiteral("QPlainTextEdit { %1 }").arg(style)
                         : QStringLiteral("QLineEdit { %1 }").arg(style));
  }
}

void DishTextPages::showMenu(Box b, const QPoint& at) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("PopupMenu_TXT"));
  QAction* saveItem = menu.addAction(QStringLiteral("保存"));
  saveItem->setObjectName(QStringLiteral("N_TXTSave"));
  saveItem->setEnabled(!readOnlyPage_);
  QAction* large = menu.addAction(QStringLiteral("大窗口显示"));
  large->setObjectName(QStringLiteral("N_TXTShow"));
  QAction* end = menu.addAction(QStringLiteral("光标移到最末"));
  end->setObjectName(QStringLiteral("N_TXTEnd"));
  menu.addSeparator();
  menu.addAction(QStringLiteral("返回"))->setObjectName(QStringLiteral("N_TXTReturn"));
  // Gives null when the menu is closed without a choice. That and "返回" match no branch below, so
  // nothing happens.
  QAction* chosen = menu.exec(at);
  if (chosen == saveItem) {
    // Posts the typed text first, so that the save includes it.
    finishEditing();
    if (save) save();
  } else if (chosen == large) {
    showLargeWindow(b);
  } else if (chosen == end) {
    caretToEnd(b);
  }
}

// Does nothing for a single-line box. The editing ends before the read-only check, so a pending
// text is posted even if no window opens.
void DishTextPages::showLargeWindow(Box b) {
  if (!zelk::dishtexts::isMultiLine(b)) return;
  finishEditing();
  if (readOnlyPage_) return;
  // The window writes into the text row, so it stays closed when this reports an error or gives
  // false.
  const zelk::Result<bool> row = zelk::dishtexts::EnsureTextRow(lib_);
  if (!lib_.prompter().show(row.outcome()) || !row.value()) return;
  // The window opens on the text read here.
  const zelk::Result<QString> text = zelk::dishtexts::currentText(lib_, b);
  // The default window reads the text again itself; this reading only stops the opening when it
  // fails.
  if (!lib_.prompter().show(text.outcome())) return;
  if (openLargeWindow) openLargeWindow(b);
  // Brings what was saved in the window back into the boxes.
  reload();
}

void DishTextPages::caretToEnd(Box b) {
  // A single-line box gives null here and is left as it is.
  auto* e = dynamic_cast<DishTextEdit*>(box(b));
  if (!e) return;
  QTextCursor c = e->textCursor();
  c.movePosition(QTextCursor::End);
  e->setTextCursor(c);
  e->ensureCursorVisible();
  e->setFocus(Qt::OtherFocusReason);
}

void DishTextPages::warnCut(int maxBytes) {
  lib_.prompter().warn(zelk::dishtexts::cutWarning(maxBytes));
}
