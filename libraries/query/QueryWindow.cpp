/*
 * Runs a modal dialog of eight stacked pages for looking up foods, ranking them by nutrient,
 * showing reference intakes, finding similar foods and reading the dietary guidelines. The
 * constructor only builds widgets; the first show event starts the model, and from then on
 * showPage switches the stack and has the model prepare the page before it is filled. Handlers
 * pass the user's input to the model and write its answer into the widgets, and failures mostly go
 * to the prompter. Widgets are also set from code, so signal blockers and the flags ranking_ and
 * showingDri_ keep such changes from being taken for user input.
 */
#include "libraries/query/QueryWindow.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/routines/Outcome.h"
#include "core/tables/Nutrients.h"
#include "libraries/query/PagodaPicture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace query {
namespace {

// The position is the number by which the model knows the nutrient, not its place in the table
// below. Positions have gaps (26 is followed by 28), so a loop counter cannot replace them.
struct Nutrient {
  const char* name;
  int position;
};
// The ranking buttons of page 1.
const Nutrient kRankingNutrients[] = {
    {"水分", 3},     {"能量", 4},      {"蛋白质", 5},    {"脂肪", 6},      {"碳水化合物", 7},
    {"膳食纤维", 8}, {"胆固醇", 9},    {"维生素A", 10},  {"维生素D", 11},  {"维生素E", 12},
    {"维生素K", 13}, {"维生素B1", 14}, {"维生素B2", 15}, {"维生素B6", 16}, {"维生素B12", 17},
    {"维生素C", 18}, {"泛酸", 19},     {"叶酸", 20},     {"烟酸", 21},     {"钙", 22},
    {"磷", 23},      {"钾", 24},       {"钠", 25},       {"镁", 26},       {"铁", 28},
    {"碘", 29},      {"锌", 30},       {"硒", 31},       {"铜", 32},       {"锰", 35},
};
// The nutrients of page 3; the last two exist hidden.
const Nutrient kSimilarNutrients[] = {
    {"能量", 4},      {"蛋白质", 5},     {"脂肪", 6},     {"碳水化合物", 7}, {"膳食纤维", 8},
    {"维生素A", 10},  {"维生素D", 11},   {"维生素E", 12}, {"维生素B1", 14},  {"维生素B2", 15},
    {"维生素B6", 16}, {"维生素B12", 17}, {"维生素C", 18}, {"胆固醇", 9},     {"钙", 22},
    {"磷", 23},       {"钾", 24},        {"钠", 25},      {"镁", 26},        {"铁", 28},
    {"锌", 30},       {"碘", 29},        {"硒", 31},
};
// Counted from the end of the table: of 23 entries the first 21 get a place in the grid. A new
// visible nutrient must therefore go before the last two.
constexpr int kHiddenSimilarNutrients = 2;

// The index is the topic number handed to the model. Entry 0 leads back to the guideline itself,
// so reordering the captions would attach them to other documents.
const char* const kTopics[] = {
    "返回《中国居民膳食指南》",  "  一.食物多样，谷类为主",     "  二.吃动平衡，健康体重",
    "  三.多吃蔬果、奶类、大豆", "  四.适量吃鱼、禽、蛋、瘦肉", "  五.少盐少油，控糖限酒",
    "  六.杜绝浪费，兴新食尚",   "  七.膳食宝塔中为何没有糖？",
};

// The tables above hold plain char literals, which are decoded here as UTF-8; the Chinese captions
// depend on the source keeping that encoding.
QString u(const char* s) { return QString::fromUtf8(s); }

// Starts with no rows; the fill methods set the row count each time. The cells cannot be edited
// and a click selects one whole row. The parent owns the grid.
QTableWidget* makeGrid(const QString& name, const QStringList& titles, QWidget* parent) {
  auto* g = new QTableWidget(0, int(titles.size()), parent);
  g->setObjectName(name);
  g->setHorizontalHeaderLabels(titles);
  g->verticalHeader()->setVisible(false);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->setDefaultSectionSize(20);
  return g;
}

void setWidths(QTableWidget* g, std::initializer_list<int> widths) {
  int c = 0;
  for (int w : widths) g->setColumnWidth(c++, w);
}

// The item has no owner until setItem hands it to a table, so each result must go straight into a
// grid.
QTableWidgetItem* cell(const QString& text) { return new QTableWidgetItem(text); }

// The ranking's bar below the grids, hidden again once the list is written.
class ProgressBarView : public zelk::ProgressView {
 public:
  // The bar is only borrowed. This view lives on the stack of rankFoods for one ranking, while the
  // bar belongs to the page.
  explicit ProgressBarView(QProgressBar* bar) : bar_(bar) {}
  void start(int maximum) override {
    // The range is set before the value, so a bar left full by the last ranking starts again from
    // 0 on the new scale.
    bar_->setRange(0, maximum);
    bar_->setValue(0);
    bar_->setVisible(true);
  }
  void step() override { bar_->setValue(bar_->value() + 1); }
  void finish() override { bar_->setVisible(false); }

 private:
  QProgressBar* bar_;
};

// A topic button: its text left-aligned, bold while its document is chosen.
void setTopicBold(QPushButton* b, bool bold) {
  // Setting a style sheet replaces the old one whole, so both variants repeat the alignment and
  // padding. Leaving them out of one would shift the text whenever the bold topic changes.
  b->setStyleSheet(bold ? QStringLiteral("text-align: left; padding: 4px; font-weight: bold;")
                        : QStringLiteral("text-align: left; padding: 4px;"));
  QFont f = b->font();
  f.setBold(bold);
  b->setFont(f);
}

QLabel* title(const QString& text, int points, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPointSize(points);
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

// ---- the document view ----------------------------------------------------------

DocumentView::DocumentView(QWidget* parent) : QTextBrowser(parent) {
  setReadOnly(true);
  // With this off, a click on a link does not load another source, and the view keeps the document
  // it was given.
  setOpenLinks(false);
}

// The margins lie outside the scrolled viewport, so they stay in place while the text moves: 22
// pixels on the left, 17 on the right and 19 below.
void DocumentView::setTextArea() { setViewportMargins(22, 0, 17, 19); }

// Rebuilds the view's content from parsed paragraphs and runs. Each run starts from a fresh
// character format, so bold type or colour does not carry over into the next one.
void DocumentView::showDocument(const RtfDocument& doc) {
  clear();
  QTextCursor c(document());
  bool first = true;
  for (const RtfParagraph& para : doc.paragraphs) {
    // A cleared document still holds one empty block, which takes the first paragraph. Inserting a
    // block there as well would leave a blank line at the top.
    if (!first) c.insertBlock();
    first = false;
    for (const RtfRun& run : para.runs) {
      QTextCharFormat f;
      f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
      // Sizes arrive in half points: 21 becomes 10.5 points. A run without a colour is left to the
      // view's normal text colour.
      f.setFontPointSize(run.halfPoints / 2.0);
      if (run.color) f.setForeground(QColor(run.color->red, run.color->green, run.color->blue));
      c.insertText(run.text, f);
    }
  }
  // The text was written through a separate cursor. Moving the view's own cursor to the start
  // makes a new document open at its top.
  moveCursor(QTextCursor::Start);
}

// ---- the window ------------------------------------------------------------------

QueryWindow::QueryWindow(zelk::AppContext&, DataModule& dm, int page, QWidget* parent)
    : QDialog(parent),
      prompter_(dm.prompter()),
      model_(dm.foods, dm.personTables, dm.context().tableSession),
      page_(std::clamp(page, 0, 7)) {
  setObjectName(QStringLiteral("Form_YYCX"));
  setWindowTitle(QStringLiteral("食物营养查询"));
  setModal(true);
  resize(1040, 680);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(buildToolbar());
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("Notebook1"));
  // The order of these calls is the page numbering: showPage uses the page number directly as the
  // stack index. A page inserted in the middle would shift all the later ones.
  pages_->addWidget(buildFoodPage());
  pages_->addWidget(buildRankingPage());
  pages_->addWidget(buildIntakePage());
  pages_->addWidget(buildSimilarPage());
  pages_->addWidget(buildGuidelinePage());
  auto* pagoda = new QWidget(pages_);
  auto* pagodaColumn = new QVBoxLayout(pagoda);
  auto* pagodaTitle = title(QStringLiteral("平衡膳食宝塔"), 14, pagoda);
  pagodaTitle->setAlignment(Qt::AlignCenter);
  pagodaColumn->addWidget(pagodaTitle);
  pagodaColumn->addWidget(new PagodaPicture(pagoda), 1);
  pages_->addWidget(pagoda);
  // The last argument is filled by the call, so the member points to the new view as soon as the
  // page is built.
  pages_->addWidget(buildDocumentPage(QStringLiteral("Viewer_PagodaNotes"), pagodaNotes_));
  pages_->addWidget(buildDocumentPage(QStringLiteral("Viewer_Groups"), specificGroups_));
  column->addWidget(pages_, 1);
}

QueryWindow::~QueryWindow() = default;

QWidget* QueryWindow::buildToolbar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("Panel_Tool"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  struct Item {
    const char* name;
    const char* caption;
    int page;
  };
  const Item items[] = {{"ToolButton_SW", "食物查询", FoodPage},
                        {"ToolButton_YYS", "营养素查询", RankingPage},
                        {"ToolButton_RNI", "参考摄入量", IntakePage},
                        {"ToolButton_XS", "相似食物查询", SimilarPage}};
  for (const Item& item : items) {
    auto* b = new QToolButton(bar);
    b->setObjectName(u(item.name));
    b->setText(u(item.caption));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // Copied out of the item because the lambda outlives the local array; capturing the loop
    // reference would leave it dangling.
    const int page = item.page;
    connect(b, &QToolButton::clicked, this, [this, page] { showPage(page); });
    pageButtons_.insert(page, b);
    row->addWidget(b);
  }
  auto* guide = new QToolButton(bar);
  guide->setObjectName(QStringLiteral("ToolButton_ZN"));
  guide->setText(QStringLiteral("膳食指南"));
  guide->setCheckable(true);
  guide->setAutoRaise(true);
  // A press opens the menu at once. The pages are reached through the menu's actions, so the
  // button has no click handler of its own.
  guide->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(guide);
  menu->setObjectName(QStringLiteral("PopupMenu_ZN"));
  const Item guides[] = {{"N_ZN1", "中国居民膳食指南", GuidelinePage},
                         {"N_ZN2", "平衡膳食宝塔", PagodaPage},
                         {"N_ZN3", "宝塔说明", PagodaNotesPage},
                         {"N_ZN4", "特定人群膳食指南", SpecificGroupsPage}};
  for (const Item& item : guides) {
    QAction* a = menu->addAction(u(item.caption));
    a->setObjectName(u(item.name));
    // The entry for the pagoda notes is created but kept out of sight. The page itself still
    // exists in the stack and can be shown by its number.
    a->setVisible(item.page != PagodaNotesPage);
    const int page = item.page;
    connect(a, &QAction::triggered, this, [this, page] { showPage(page); });
  }
  guide->setMenu(menu);
  // The four guideline pages share one button, so whichever of them is open, the same button is
  // marked.
  for (int p = GuidelinePage; p <= SpecificGroupsPage; ++p) pageButtons_.insert(p, guide);
  row->addWidget(guide);
  row->addStretch(1);
  auto* close = new QToolButton(bar);
  close->setObjectName(QStringLiteral("ToolButton_Close"));
  close->setText(QStringLiteral("关闭"));
  close->setToolTip(QStringLiteral("关闭本窗口"));
  close->setAutoRaise(true);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  row->addWidget(close);
  return bar;
}

QWidget* QueryWindow::buildFoodPage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  nameBox_ = new QComboBox(page);
  nameBox_->setObjectName(QStringLiteral("ComboBox_Name"));
  nameBox_->setEditable(true);
  // Typed search texts are not added to the drop-down, which keeps only the fixed entry and the
  // main categories.
  nameBox_->setInsertPolicy(QComboBox::NoInsert);
  nameBox_->addItem(kAllFoods);
  nameBox_->addItems(mainCategories());
  connect(nameBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { searchFoodNames(); });
  // This signal comes from a choice by the user and not from setEditText, so writing a selected
  // food's name into the box does not start a new search.
  connect(nameBox_, &QComboBox::activated, this, [this] { searchFoodNames(); });
  auto* search = new QPushButton(QStringLiteral("查找"), page);
  search->setObjectName(QStringLiteral("Button_Search"));
  connect(search, &QPushButton::clicked, this, [this] { searchFoodNames(); });
  auto* boxRow = new QHBoxLayout;
  boxRow->addWidget(nameBox_, 1);
  boxRow->addWidget(search);
  left->addLayout(boxRow);
  names_ = new QListWidget(page);
  names_->setObjectName(QStringLiteral("ListBox_Names"));
  // Clicking the item that is already current changes no current text, so clicks are handled too.
  // The second connection follows the selection when it is moved with the keyboard.
  connect(names_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { selectFoodName(item->text()); });
  connect(names_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
    if (!name.isEmpty()) selectFoodName(name);
  });
  left->addWidget(names_, 1);
  listAll_ = new QPushButton(QStringLiteral("列出全部食物"), page);
  listAll_->setObjectName(QStringLiteral("Button_ListAll"));
  connect(listAll_, &QPushButton::clicked, this, [this] { showAllFoodNames(); });
  left->addWidget(listAll_);
  row->addLayout(left, 2);

  auto* right = new QVBoxLayout;
  auto* heading = title(QStringLiteral("食物营养成分"), 13, page);
  heading->setAlignment(Qt::AlignCenter);
  right->addWidget(heading);
  auto* per = new QLabel(QStringLiteral("( 每100克含量 )"), page);
  per->setAlignment(Qt::AlignCenter);
  right->addWidget(per);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  constexpr int kRows = 13;
  for (int k = 0; k < calc::kNutrientCount; ++k) {
    auto* caption = new QLabel(nutrients::spacedCaption(k), page);
    if (k == nutrients::Carbohydrate)
      caption->setToolTip(QStringLiteral(
          "这里的查询结果是纯粹的碳水化合物含量，而在实际使用中，\r\r    "
          "碳水化合物实际摄入量＝碳水化合物－膳食纤维。\r\r软件在实际计算中，已经按照上面公式进行了折算。"));
    auto* value = new QLabel(page);
    value->setObjectName(QStringLiteral("Label_V%1").arg(k));
    value->setMinimumWidth(56);
    value->setStyleSheet(QStringLiteral("color: #0000A0;"));
    // Fills downwards in blocks of 13 rows, each block taking a caption column and a value column.
    // Nutrient 14, for example, lands in row 1, columns 2 and 3.
    grid->addWidget(caption, k % kRows, (k / kRows) * 2);
    grid->addWidget(value, k % kRows, (k / kRows) * 2 + 1);
    // The labels are stored in nutrient order, and selectFoodName writes to them by the same
    // index.
    values_.push_back(value);
  }
  auto* edibleCaption = new QLabel(QStringLiteral("【食部】"), page);
  edible_ = new QLabel(page);
  edible_->setObjectName(QStringLiteral("Label_SBS"));
  edible_->setStyleSheet(QStringLiteral("color: #0000A0;"));
  // This is the last row of the third block, the place nutrient 38 would take. It stays free only
  // while there are at most 38 nutrients.
  grid->addWidget(edibleCaption, kRows - 1, 4);
  grid->addWidget(edible_, kRows - 1, 5);
  right->addLayout(grid);
  auto* legend = new QLabel(
      QStringLiteral("符号说明:  “Tr” 微量   “...” 未检出   “—” 未检测   “(0)” 估计零值   "
                     "“()” 估计数值   “un” 不能计算"),
      page);
  legend->setObjectName(QStringLiteral("Label_Legend"));
  legend->setWordWrap(true);
  right->addWidget(legend);
  right->addStretch(1);
  row->addLayout(right, 5);
  return page;
}

QWidget* QueryWindow::buildRankingPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("食物类别:"), page));
  categoryBox_ = new QComboBox(page);
  categoryBox_->setObjectName(QStringLiteral("ComboBox_LB"));
  categoryBox_->setEditable(true);
  categoryBox_->setInsertPolicy(QComboBox::NoInsert);
  categoryBox_->addItem(kAllFoods);
  categoryBox_->addItems(mainCategories());
  categoryBox_->setMinimumWidth(160);
  top->addWidget(categoryBox_);
  top->addSpacing(20);
  auto countBox = [&](const QString& name) {
    auto* b = new QComboBox(page);
    b->setObjectName(name);
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    // The first entry added becomes the current one, so both boxes start at 20 without being set.
    for (const char* n : {"20", "40", "60", "100", "200", "500"}) b->addItem(u(n));
    // A typed count stays as typed: "5" is five, not the 500 of the list.
    b->setCompleter(nullptr);
    b->setMinimumWidth(70);
    return b;
  };
  mostBox_ = countBox(QStringLiteral("ComboBox_Max"));
  leastBox_ = countBox(QStringLiteral("ComboBox_Min"));
  top->addWidget(new QLabel(QStringLiteral("选取前"), page));
  top->addWidget(mostBox_);
  top->addWidget(new QLabel(QStringLiteral("条记录"), page));
  top->addSpacing(20);
  top->addWidget(new QLabel(QStringLiteral("选取后"), page));
  top->addWidget(leastBox_);
  top->addWidget(new QLabel(QStringLiteral("条记录"), page));
  top->addStretch(1);
  column->addLayout(top);

  auto* buttons = new QGroupBox(QStringLiteral("营养素"), page);
  auto* grid = new QGridLayout(buttons);
  grid->setSpacing(2);
  nutrientButtons_ = new QButtonGroup(this);
  nutrientButtons_->setExclusive(true);
  int i = 0;
  for (const Nutrient& n : kRankingNutrients) {
    auto* b = new QPushButton(u(n.name), buttons);
    b->setObjectName(QStringLiteral("Button_N%1").arg(n.position));
    b->setCheckable(true);
    b->setChecked(n.position == model_.rankingPosition());
    // The nutrient's position serves as button id, so idClicked delivers just the number that the
    // model expects.
    nutrientButtons_->addButton(b, n.position);
    // Ten buttons to a row: the 30 nutrients fill three rows, and number 23 goes to row 2, column
    // 3.
    grid->addWidget(b, i / 10, i % 10);
    ++i;
  }
  connect(nutrientButtons_, &QButtonGroup::idClicked, this,
          [this](int position) { selectRankingNutrient(position); });
  column->addWidget(buttons);

  auto* lists = new QHBoxLayout;
  // The grid comes in as a reference to the member pointer, so one lambda can build both lists and
  // set mostGrid_ and leastGrid_.
  auto list = [&](const QString& caption, const QString& name, QTableWidget*& grid) {
    auto* box = new QVBoxLayout;
    box->addWidget(title(caption, 10, page));
    grid = makeGrid(name, {QStringLiteral("名称"), rankingUnitCaption(model_.rankingPosition())},
                    page);
    box->addWidget(grid, 1);
    lists->addLayout(box);
  };
  list(QStringLiteral("含量较多的食物"), QStringLiteral("Grid_Max"), mostGrid_);
  list(QStringLiteral(" 含量较少的食物"), QStringLiteral("Grid_Min"), leastGrid_);
  column->addLayout(lists, 1);
  progress_ = new QProgressBar(page);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setVisible(false);
  column->addWidget(progress_);

  // The boxes are connected last. Filling them above changes their text, and an earlier connection
  // would start a ranking while the page is still being built.
  auto rank = [this] { rankFoods(); };
  connect(mostBox_, &QComboBox::currentTextChanged, this, rank);
  connect(leastBox_, &QComboBox::currentTextChanged, this, rank);
  connect(categoryBox_, &QComboBox::currentTextChanged, this, [this, rank](const QString& text) {
    // An emptied category box stands for every food.
    if (text.isEmpty()) {
      // Setting the text would signal another change and come back into this handler. Silenced, an
      // emptied box leads to a single ranking, started below.
      QSignalBlocker quiet(categoryBox_);
      categoryBox_->setEditText(kAllFoods);
    }
    rank();
  });
  return page;
}

QWidget* QueryWindow::buildIntakePage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* controls = new QVBoxLayout;
  auto* sexBox = new QGroupBox(QStringLiteral("性别"), page);
  auto* sexRow = new QHBoxLayout(sexBox);
  male_ = new QRadioButton(QStringLiteral("男"), sexBox);
  male_->setObjectName(QStringLiteral("Radio_Male"));
  female_ = new QRadioButton(QStringLiteral("女"), sexBox);
  female_->setObjectName(QStringLiteral("Radio_Female"));
  sexRow->addWidget(male_);
  sexRow->addWidget(female_);
  controls->addWidget(sexBox);
  auto* activityBox = new QGroupBox(QStringLiteral("劳动强度"), page);
  auto* activityRow = new QHBoxLayout(activityBox);
  light_ = new QRadioButton(kLightActivity, activityBox);
  light_->setObjectName(QStringLiteral("Radio_Light"));
  moderate_ = new QRadioButton(kModerateActivity, activityBox);
  moderate_->setObjectName(QStringLiteral("Radio_Moderate"));
  heavy_ = new QRadioButton(kHeavyActivity, activityBox);
  heavy_->setObjectName(QStringLiteral("Radio_Heavy"));
  for (QRadioButton* b : {light_, moderate_, heavy_}) activityRow->addWidget(b);
  controls->addWidget(activityBox);
  auto* ageBox = new QGroupBox(QStringLiteral("年龄"), page);
  auto* ages = new QGridLayout(ageBox);
  ages->setSpacing(2);
  int i = 0;
  for (double age : driAges()) {
    auto* b = new QPushButton(driAgeCaption(age), ageBox);
    // A decimal point in the age becomes an underscore, which keeps the dot out of the object
    // name.
    b->setObjectName(QStringLiteral("Button_Age%1").arg(plainText(age).replace('.', '_')));
    b->setCheckable(true);
    // Buttons with the same parent release each other, so the age buttons need no button group.
    // They have to stay direct children of ageBox.
    b->setAutoExclusive(true);
    connect(b, &QPushButton::clicked, this, [this, age] { selectDriAge(age); });
    // Ages come in half years, so the doubled age makes a whole-number key: 0.5 becomes 1 and 18
    // becomes 36. showDriControls halves the key to get the age back.
    ageButtons_.insert(int(age * 2), b);
    ages->addWidget(b, i / 3, i % 3);
    ++i;
  }
  controls->addWidget(ageBox);
  group_ = new QCheckBox(QStringLiteral("孕妇、乳母"), page);
  group_->setObjectName(QStringLiteral("Check_Group"));
  auto* groupBox = new QGroupBox(page);
  auto* groupColumn = new QVBoxLayout(groupBox);
  groupColumn->addWidget(group_);
  auto* who = new QHBoxLayout;
  pregnant_ = new QRadioButton(QStringLiteral("孕妇"), groupBox);
  pregnant_->setObjectName(QStringLiteral("Radio_Pregnant"));
  lactating_ = new QRadioButton(QStringLiteral("乳母"), groupBox);
  lactating_->setObjectName(QStringLiteral("Radio_Lactating"));
  who->addWidget(pregnant_);
  who->addWidget(lactating_);
  groupColumn->addLayout(who);
  auto* stageRow = new QHBoxLayout;
  stageRow->addWidget(new QLabel(QStringLiteral("孕期:"), groupBox));
  // Radio buttons of one parent exclude each other by default. The stages share groupBox with the
  // two buttons above, so without their own group choosing a stage would clear the choice between
  // them.
  auto* stageGroup = new QButtonGroup(this);
  int s = 0;
  for (const char* caption : {"早期", "中期", "晚期"}) {
    auto* b = new QRadioButton(u(caption), groupBox);
    b->setObjectName(QStringLiteral("Radio_Stage%1").arg(s));
    stageGroup->addButton(b, s++);
    stages_.push_back(b);
    stageRow->addWidget(b);
  }
  groupColumn->addLayout(stageRow);
  controls->addWidget(groupBox);
  controls->addStretch(1);
  row->addLayout(controls);

  auto* right = new QVBoxLayout;
  auto* heading = title(QStringLiteral("中国居民膳食营养素参考摄入量"), 13, page);
  heading->setAlignment(Qt::AlignCenter);
  right->addWidget(heading);
  auto* per = new QLabel(QStringLiteral("（每人每日量）"), page);
  per->setAlignment(Qt::AlignCenter);
  right->addWidget(per);
  driTabs_ = new QTabWidget(page);
  driTabs_->setObjectName(QStringLiteral("PageControl_RNI"));
  const QStringList titles{QStringLiteral("营养素名称"), QStringLiteral("参考摄入量"),
                           QStringLiteral("范围及说明"), QStringLiteral("DRIs")};
  driCommon_ = makeGrid(QStringLiteral("Grid_Dri1"), titles, driTabs_);
  driOther_ = makeGrid(QStringLiteral("Grid_Dri2"), titles, driTabs_);
  for (QTableWidget* g : {driCommon_, driOther_}) setWidths(g, {150, 100, 110, 60});
  driTabs_->addTab(driCommon_, QStringLiteral("常用营养素"));
  driTabs_->addTab(driOther_, QStringLiteral("其它营养素"));
  right->addWidget(driTabs_, 1);
  row->addLayout(right, 1);

  // Clicks, not toggles: showing the choice sets the buttons again.
  auto show = [this] { showDriRow(); };
  for (QRadioButton* b : {male_, female_})
    connect(b, &QRadioButton::clicked, this, [this, b, show] {
      model_.setDriMale(b == male_);
      show();
    });
  for (QRadioButton* b : {light_, moderate_, heavy_})
    connect(b, &QRadioButton::clicked, this, [this, b, show] {
      // The caption doubles as the value given to the model, and showDriPerson compares it with
      // the same constants. Changing a button's text alone would break that match.
      model_.setDriActivity(b->text());
      show();
    });
  connect(group_, &QCheckBox::toggled, this, [this, show](bool on) {
    // Unlike clicked, toggled also fires when showDriGroup sets the box from code. The flag stops
    // that from being stored as a new choice and starting another refresh.
    if (showingDri_) return;
    model_.setDriGroup(on);
    show();
  });
  for (QRadioButton* b : {pregnant_, lactating_})
    connect(b, &QRadioButton::clicked, this, [this, b, show] {
      model_.setDriPregnant(b == pregnant_);
      show();
    });
  connect(stageGroup, &QButtonGroup::idClicked, this, [this, show](int id) {
    model_.setDriStage(id);
    show();
  });
  return page;
}

QWidget* QueryWindow::buildSimilarPage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("待查询食物名称"), page));
  auto* editRow = new QHBoxLayout;
  baseName_ = new QLineEdit(page);
  baseName_->setObjectName(QStringLiteral("Edit_BaseName"));
  connect(baseName_, &QLineEdit::returnPressed, this, [this] { searchBaseFood(); });
  auto* search = new QPushButton(QStringLiteral("查找"), page);
  search->setObjectName(QStringLiteral("Button_BaseSearch"));
  connect(search, &QPushButton::clicked, this, [this] { searchBaseFood(); });
  auto* clear = new QPushButton(QStringLiteral("清除"), page);
  clear->setObjectName(QStringLiteral("Button_BaseClear"));
  // Only the edit box is emptied; the list of found foods and the grids keep their content until
  // the next search.
  connect(clear, &QPushButton::clicked, baseName_, &QLineEdit::clear);
  // The whole width for the name, which may be long; the buttons below.
  left->addWidget(baseName_);
  editRow->addWidget(search);
  editRow->addWidget(clear);
  editRow->addStretch(1);
  left->addLayout(editRow);
  basePrompt_ = new QLabel(QStringLiteral("选择食物名称:"), page);
  basePrompt_->setObjectName(QStringLiteral("Label_Prompt"));
  left->addWidget(basePrompt_);
  baseList_ = new QListWidget(page);
  baseList_->setObjectName(QStringLiteral("List_Base"));
  connect(baseList_, &QListWidget::currentRowChanged, this, [this](int index) {
    // The row is -1 when the list has no current item, which is not an index the model could
    // select.
    if (index >= 0) selectBaseFood(index);
  });
  left->addWidget(baseList_, 1);
  auto* guide = new QLabel(QStringLiteral("操作顺序：\n1. 输入待查食物名称\n2. 右框选择食物名称\n"
                                          "3. 确定营养素关联选项（默认：能量）\n4. 点击查询按钮\n"
                                          "5. 右框列出相似食物，选择其中一个查看对比值"),
                           page);
  guide->setObjectName(QStringLiteral("Label_Guide"));
  left->addWidget(guide);
  row->addLayout(left, 2);

  auto* middle = new QVBoxLayout;
  similarTabs_ = new QTabWidget(page);
  similarTabs_->setObjectName(QStringLiteral("PageControl_XS"));
  auto* links = new QWidget(similarTabs_);
  links->setToolTip(QStringLiteral("选择所关联的营养素"));
  auto* linkGrid = new QGridLayout(links);
  int i = 0;
  const int shown = int(std::size(kSimilarNutrients)) - kHiddenSimilarNutrients;
  for (const Nutrient& n : kSimilarNutrients) {
    auto* c = new QCheckBox(u(n.name), links);
    c->setObjectName(QStringLiteral("Check_N%1").arg(n.position));
    // Position 4 is energy, the one nutrient ticked from the start, as the guide text on the left
    // says.
    c->setChecked(n.position == 4);
    if (i >= shown)
      c->setVisible(false);
    else
      linkGrid->addWidget(c, i / 3, i % 3);
    // Hidden boxes are recorded as well, so a nutrient's presence in this list does not mean that
    // the user can see it.
    nutrientChecks_.emplace_back(n.position, c);
    ++i;
  }
  auto* spinRow = new QHBoxLayout;
  spinRow->addWidget(new QLabel(QStringLiteral("相似度%"), links));
  similarity_ = new QSpinBox(links);
  similarity_->setObjectName(QStringLiteral("Spin_Similar"));
  similarity_->setRange(1, 100);
  similarity_->setValue(80);
  spinRow->addWidget(similarity_);
  spinRow->addStretch(1);
  // Rounds up to the first row below the check boxes: 21 boxes in threes fill rows 0 to 6, so the
  // percentage goes in row 7 and the stretch in row 8.
  linkGrid->addLayout(spinRow, (shown + 2) / 3, 0, 1, 3);
  linkGrid->setRowStretch((shown + 2) / 3 + 1, 1);
  similarTabs_->addTab(links, QStringLiteral("营养素关联"));
  auto* compare = new QWidget(similarTabs_);
  auto* compareColumn = new QVBoxLayout(compare);
  compareCategory_ = new QLabel(compare);
  compareCategory_->setObjectName(QStringLiteral("Label_Category"));
  compareColumn->addWidget(compareCategory_);
  auto* grids = new QHBoxLayout;
  // Like the list lambda of the ranking page, this sets the members through references, once for
  // the base food and once for the food compared with it.
  auto grid = [&](const QString& name, QLabel*& caption, QTableWidget*& g) {
    auto* box = new QVBoxLayout;
    caption = new QLabel(compare);
    caption->setObjectName(name + QStringLiteral("_Title"));
    box->addWidget(caption);
    g = makeGrid(name, {QStringLiteral("营养素"), QStringLiteral("含量")}, compare);
    box->addWidget(g, 1);
    grids->addLayout(box);
  };
  grid(QStringLiteral("Grid_Base"), baseGridTitle_, baseGrid_);
  grid(QStringLiteral("Grid_Compare"), compareGridTitle_, compareGrid_);
  compareColumn->addLayout(grids, 1);
  similarTabs_->addTab(compare, QStringLiteral("营养素对比"));
  connect(similarTabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    // Opening the comparison tab by hand shows the base food's category; without a base food the
    // label is left alone.
    if (tab == 1 && model_.baseFood()) compareCategory_->setText(model_.baseFood()->category1);
  });
  middle->addWidget(similarTabs_, 1);
  auto* query = new QPushButton(QStringLiteral("查询"), page);
  query->setObjectName(QStringLiteral("Button_Query"));
  connect(query, &QPushButton::clicked, this, [this] { QueryButtonClick(); });
  middle->addWidget(query);
  row->addLayout(middle, 4);

  auto* right = new QVBoxLayout;
  similarTitle_ = new QLabel(page);
  similarTitle_->setObjectName(QStringLiteral("Label_SimilarTitle"));
  right->addWidget(similarTitle_);
  similarList_ = new QListWidget(page);
  similarList_->setObjectName(QStringLiteral("List_Similar"));
  connect(similarList_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
    if (!name.isEmpty()) selectSimilarFood(name);
  });
  right->addWidget(similarList_, 1);
  row->addLayout(right, 2);
  return page;
}

QWidget* QueryWindow::buildGuidelinePage() {
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout(page);
  auto* topics = new QVBoxLayout;
  int widest = 0;
  for (int t = 0; t < 8; ++t) {
    // The heading goes in ahead of topic 1, which sets the way back to the guideline apart from
    // the seven topics under it.
    if (t == 1) topics->addWidget(new QLabel(QStringLiteral("专家解读："), page));
    auto* b = new QPushButton(u(kTopics[t]), page);
    b->setObjectName(QStringLiteral("Button_Topic%1").arg(t));
    // Measured bold: the column is as wide as its widest chosen topic, so
    // choosing another one moves neither the buttons nor the text.
    setTopicBold(b, true);
    widest = std::max(widest, b->sizeHint().width());
    setTopicBold(b, t == 0);
    connect(b, &QPushButton::clicked, this, [this, t] { TopicButtonClick(t); });
    topics_.push_back(b);
    topics->addWidget(b);
  }
  // Done only after the loop, since the widest topic is not known before all eight have been
  // measured.
  for (QPushButton* b : topics_) b->setFixedWidth(widest);
  topics->addStretch(1);
  row->addLayout(topics);
  guideline_ = new DocumentView(page);
  guideline_->setObjectName(QStringLiteral("Viewer_Guideline"));
  row->addWidget(guideline_, 1);
  return page;
}

QWidget* QueryWindow::buildDocumentPage(const QString& name, DocumentView*& view) {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  view = new DocumentView(page);
  view->setObjectName(name);
  column->addWidget(view);
  return page;
}

void QueryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (prepared_) return;
  // Set before the model starts, so another show event during the start cannot run it twice. It
  // stays set after a failure: the message appears, no page is prepared, and a later show does not
  // try again.
  prepared_ = true;
  if (prompter_.show(model_.start())) showPage(page_);
}

void QueryWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    // Escape is handled here in full, and the event is not passed on to QDialog.
    return;
  }
  // Enter belongs to the boxes of the pages, never to a default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void QueryWindow::showPage(int page) {
  // A number outside 0 to 7 is moved to the nearest page, so 9 opens page 7.
  page_ = std::clamp(page, 0, 7);
  pages_->setCurrentIndex(page_);
  // A click has already toggled its checkable button, and a click on the open page's button would
  // leave it unmarked. Clearing them all and marking one makes the toolbar follow page_ alone.
  for (QToolButton* b : pageButtons_) b->setChecked(false);
  if (QToolButton* b = pageButtons_.value(page_)) b->setChecked(true);
  preparePage(page_);
}

void QueryWindow::preparePage(int page) {
  // The model prepares its data first, as the page methods below read from it. If that fails, the
  // message is shown and the page's widgets keep what they had.
  if (!prompter_.show(model_.preparePage(page))) return;
  switch (page) {
    case FoodPage: showFoodPage(); break;
    case RankingPage: showRankingPage(); break;
    case IntakePage: showIntakePage(); break;
    case SimilarPage: showSimilarPage(); break;
    // The four guideline pages share one loader, which fills their document views together.
    default: loadGuidelineDocuments(); break;
  }
}

void QueryWindow::showFoodPage() {
  nameBox_->setEditText(kAllFoods);
  showAllFoodNames();
  nameBox_->setFocus();
}

void QueryWindow::showRankingPage() {
  for (QTableWidget* g : {mostGrid_, leastGrid_}) {
    // Drops the rows of an earlier visit, while the chosen nutrient, counts and category stay as
    // they were.
    g->setRowCount(0);
    setWidths(g, {263, 70});
  }
  // The lists fill once a nutrient, a count or a category is chosen.
  categoryBox_->setFocus();
}

void QueryWindow::showIntakePage() {
  driTabs_->setCurrentIndex(0);
  driCommon_->scrollToTop();
  driOther_->scrollToTop();
  showDriRow();
}

void QueryWindow::showSimilarPage() {
  // Only the tab goes back to the nutrient choice; the foods and values of an earlier query are
  // still there on return.
  similarTabs_->setCurrentIndex(0);
  setWidths(baseGrid_, {120, 96});
  setWidths(compareGrid_, {120, 96});
  baseName_->setFocus();
}

// ---- page 0 ----------------------------------------------------------------------

void QueryWindow::fillNameList(const QStringList& names) {
  // Replacing the items can change the current one, which would look like a choice by the user and
  // load a food's values.
  QSignalBlocker quiet(names_);
  names_->clear();
  names_->addItems(names);
}

void QueryWindow::showAllFoodNames() {
  fillNameList(model_.allFoodNames());
  // Every food is already listed, so the button has nothing to add until a search narrows the
  // list.
  listAll_->setEnabled(false);
}

void QueryWindow::SearchFoodNames() { searchFoodNames(); }

void QueryWindow::searchFoodNames() {
  const QString text = nameBox_->currentText();
  const auto names = model_.searchFoodNames(text);
  // A failed search leaves the old list standing. The outcome is passed to the prompter in both
  // cases, after the list has been updated.
  if (names) {
    fillNameList(names.value());
    listAll_->setEnabled(text.trimmed() != kAllFoods);
  }
  prompter_.show(names.outcome());
}

void QueryWindow::selectFoodName(const QString& name) {
  {
    QSignalBlocker quiet(nameBox_);
    nameBox_->setEditText(name);
  }
  // The composition labels belong to the food page, so on another page only the name box is
  // updated.
  if (page_ != FoodPage) return;
  const auto c = model_.composition(name);
  if (!c) return;
  edible_->setText(c->edible);
  // A value the food lacks shows blank, never the last food's value.
  for (int k = 0; k < calc::kNutrientCount; ++k)
    values_[size_t(k)]->setText(c->values[size_t(k)].value_or(QString()));
}

// ---- page 1 ----------------------------------------------------------------------

void QueryWindow::selectRankingNutrient(int position) {
  // Stored before ranking, because both the ranking and the unit in the grid headers read the
  // nutrient back from the model.
  model_.selectRankingNutrient(position);
  rankFoods();
}

void QueryWindow::fillRankingGrid(QTableWidget* grid, const std::vector<RankedFood>& foods) {
  // The headers are written anew with each list, as the unit in the second column depends on the
  // chosen nutrient.
  grid->setHorizontalHeaderLabels(
      {QStringLiteral("名称"), rankingUnitCaption(model_.rankingPosition())});
  grid->setRowCount(int(foods.size()));
  for (int r = 0; r < int(foods.size()); ++r) {
    grid->setItem(r, 0, cell(foods[size_t(r)].name));
    grid->setItem(r, 1, cell(plainText(foods[size_t(r)].value)));
  }
}

void QueryWindow::rankFoods() {
  // The count and category boxes tell of their changes while they are set.
  if (ranking_ || !mostGrid_) return;
  // Clears the flag on every way out of the method, including the early return on failure. Left
  // set, it would block all later rankings.
  struct Busy {
    bool& on;
    explicit Busy(bool& b) : on(b) { on = true; }
    ~Busy() { on = false; }
  } busy(ranking_);
  ProgressBarView bar(progress_);
  const auto ranking = model_.rank(mostBox_->currentText(), leastBox_->currentText(),
                                   categoryBox_->currentText(), &bar);
  // On failure both grids keep the lists of the last ranking, and only the message is shown.
  if (!ranking) {
    prompter_.show(ranking.outcome());
    return;
  }
  fillRankingGrid(mostGrid_, ranking.value().most);
  fillRankingGrid(leastGrid_, ranking.value().least);
}

// ---- page 2 ----------------------------------------------------------------------

void QueryWindow::selectDriAge(double age) {
  model_.selectDriAge(age);
  showDriRow();
}

void QueryWindow::showDriControls() {
  // Covers both helpers called below, since one of them sets the group box, whose toggled signal
  // would otherwise write back to the model.
  zelk::FlagGuard showing(showingDri_);
  const DriChoice& c = model_.dri().choice();
  const DriControls& e = model_.dri().controls();
  showDriPerson(c, e);
  for (auto it = ageButtons_.begin(); it != ageButtons_.end(); ++it) {
    it.value()->setEnabled(e.ageEnabled(it.key() / 2.0));
    // Compares the doubled whole numbers used as keys, not the ages. Checking one button releases
    // the one checked before.
    if (it.key() == int(c.age * 2)) it.value()->setChecked(true);
  }
  showDriGroup(c, e);
}

void QueryWindow::showDriPerson(const DriChoice& c, const DriControls& e) {
  (c.male ? male_ : female_)->setChecked(true);
  male_->setEnabled(e.maleEnabled);
  light_->setEnabled(e.lightEnabled);
  moderate_->setEnabled(e.moderateEnabled);
  heavy_->setEnabled(e.heavyEnabled);
  // An activity that is neither heavy nor moderate is shown as light, so one of the three buttons
  // is always marked.
  QRadioButton* activity = c.activity == kHeavyActivity      ? heavy_
                           : c.activity == kModerateActivity ? moderate_
                                                             : light_;
  activity->setChecked(true);
}

void QueryWindow::showDriGroup(const DriChoice& c, const DriControls& e) {
  group_->setChecked(c.group);
  pregnant_->setEnabled(c.group);
  lactating_->setEnabled(c.group);
  (c.pregnant ? pregnant_ : lactating_)->setChecked(true);
  for (size_t s = 0; s < stages_.size(); ++s) {
    // The stages are enabled by their own rule from the model, while the two buttons above follow
    // the group box. The stage number is the index of its button, 0 to 2.
    stages_[s]->setEnabled(e.stagesEnabled);
    if (int(s) == c.stage) stages_[s]->setChecked(true);
  }
}

void QueryWindow::showDriRow() {
  // The controls come first, so they show the stored choice even when no reference lines are found
  // for it. The tables are emptied before the lookup and then stay empty, not showing another
  // person's values.
  showDriControls();
  for (QTableWidget* g : {driCommon_, driOther_}) g->setRowCount(0);
  const auto lines = model_.driLines();
  if (!lines) return;
  // The tab is passed along because the tooltip explaining a DRI type depends on which of the two
  // tables it stands in.
  auto fill = [](QTableWidget* g, const std::vector<DriLine>& l, bool otherTab) {
    g->setRowCount(int(l.size()));
    for (int r = 0; r < int(l.size()); ++r) {
      const DriLine& d = l[size_t(r)];
      g->setItem(r, 0, cell(d.caption));
      g->setItem(r, 1, cell(d.value));
      g->setItem(r, 2, cell(d.note));
      auto* type = cell(d.type);
      type->setToolTip(driTypeHint(d.type, otherTab));
      g->setItem(r, 3, type);
    }
  };
  fill(driCommon_, lines->common, false);
  fill(driOther_, lines->other, true);
}

// ---- page 3 ----------------------------------------------------------------------

std::vector<int> QueryWindow::selectedNutrients() const {
  std::vector<int> out;
  for (const auto& [position, check] : nutrientChecks_)
    if (check->isChecked()) out.push_back(position);
  return out;
}

// Looks up the typed name, replaces the list of hits and clears the results of the former base
// food. On failure it returns before touching anything, so the earlier search stays visible.
void QueryWindow::searchBaseFood() {
  const auto found = model_.searchBaseFood(baseName_->text());
  if (!found) {
    prompter_.show(found.outcome());
    return;
  }
  {
    QSignalBlocker quiet(baseList_);
    baseList_->clear();
    baseList_->addItems(found.value().names);
  }
  baseGrid_->setRowCount(0);
  compareGrid_->setRowCount(0);
  {
    QSignalBlocker quiet(similarList_);
    similarList_->clear();
  }
  similarTitle_->clear();
  // Must come before the first hit is selected below: with the comparison tab still open,
  // selectBaseFood would start a similarity query at once.
  similarTabs_->setCurrentIndex(0);
  baseGridTitle_->setText(QStringLiteral("待查食物营养成分"));
  compareGridTitle_->setText(QStringLiteral("相似食物营养成分"));
  basePrompt_->setText(found.value().prompt);
  // The blocker has ended by now, so this signal is wanted: it makes the first hit the base food
  // through selectBaseFood. With no hits nothing is selected.
  if (!found.value().names.isEmpty()) baseList_->setCurrentRow(0);
  prompter_.show(found.outcome());
}

void QueryWindow::selectBaseFood(int index) {
  if (!model_.selectBaseFood(index)) return;
  baseName_->setText(model_.baseFood()->name);
  // With the comparison open, a new base food repeats the query so that its grid matches. On the
  // nutrient tab the user starts the query with the button.
  if (similarTabs_->currentIndex() == 1) showSimilarFoods();
}

void QueryWindow::QueryButtonClick() { showSimilarFoods(); }

void QueryWindow::showSimilarFoods() {
  // Ticks and percentage are read at this moment, so changing them has no effect until the next
  // query.
  const auto similar = model_.findSimilarFoods(selectedNutrients(), similarity_->value());
  if (!similar) {
    prompter_.show(similar.outcome());
    return;
  }
  const SimilarFoods& s = similar.value();
  fillNutrientGrid(baseGrid_, s.baseValues);
  {
    // Refilling the list must not count as choosing a similar food, which would switch the tab
    // through selectSimilarFood.
    QSignalBlocker quiet(similarList_);
    similarList_->clear();
    similarList_->addItems(s.names);
  }
  similarTitle_->setText(s.title);
  baseGridTitle_->setText(s.baseTitle);
}

void QueryWindow::fillNutrientGrid(QTableWidget* grid, const std::vector<NutrientLine>& lines) {
  grid->setRowCount(int(lines.size()));
  for (int r = 0; r < int(lines.size()); ++r) {
    grid->setItem(r, 0, cell(lines[size_t(r)].caption));
    grid->setItem(r, 1, cell(lines[size_t(r)].value));
  }
}

void QueryWindow::selectSimilarFood(const QString& name) {
  const auto compared = model_.compare(name, selectedNutrients());
  if (!compared) return;
  // Comes before the category is set: the tab change writes the base food's category into the
  // label, and the next line replaces it with the one from the comparison.
  similarTabs_->setCurrentIndex(1);
  compareCategory_->setText(compared->category);
  fillNutrientGrid(compareGrid_, compared->values);
  compareGridTitle_->setText(compared->title);
}

// ---- pages 4 to 7 ------------------------------------------------------------------

void QueryWindow::loadGuidelineDocuments() {
  const GuidelineDocumentSet docs = model_.loadGuidelineDocuments(page_);
  // Pairs each view with its document. The pointers refer to docs, which lives until the end of
  // this method.
  const std::pair<DocumentView*, const RtfDocument*> views[] = {
      {guideline_, &docs.guideline},
      {pagodaNotes_, &docs.pagodaNotes},
      {specificGroups_, &docs.specificGroups}};
  for (const auto& [view, doc] : views) {
    view->showDocument(*doc);
    view->setTextArea();
  }
  prompter_.show(docs.shownPage);
  // The view now holds the guideline itself, so topic 0 is marked. This also happens on a return
  // to these pages, where an earlier topic is not kept.
  for (size_t t = 0; t < topics_.size(); ++t) setTopicBold(topics_[t], t == 0);
}

void QueryWindow::TopicButtonClick(int topic) { showTopic(topic); }

void QueryWindow::showTopic(int topic) {
  for (size_t t = 0; t < topics_.size(); ++t) setTopicBold(topics_[t], int(t) == topic);
  const auto loaded = model_.topicDocument(topic);
  // A topic without its document leaves the view as it was.
  if (!loaded) return;
  // Two cases are kept apart: no result at all has already returned above, while a result that
  // failed empties the view, and its message follows.
  guideline_->showDocument(*loaded ? loaded->value() : RtfDocument{});
  guideline_->setTextArea();
  prompter_.show(loaded->outcome());
}

}  // namespace query
