/*
 * Gathers the texts for a report on the current dish, for dish labels and for the nutrition menu,
 * along with the label and menu options. The one-dish part reads the window's open tables
 * directly, at the cursor and in their current view. Labels and menu rows instead open a second
 * table on the same file through OwnRead and walk it by row number. Both pick dishes by the mark
 * in PrintBJ, and a dish's ingredients and descriptive texts are joined to it by the link column.
 * Blank values are told apart from zero before a number is formatted.
 */
#include "core/printing/DishReportFacts.h"

#include "core/datamodule/DataModule.h"
#include "core/datamodule/DishTotals.h"
#include "core/dishes/DishEditing.h"
#include "core/printing/DishMarks.h"
#include "core/routines/Attempt.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QHash>

namespace zelk::printing {

namespace {

using dayfields::kName;
using dayfields::kIngredientName;
using dayfields::kLink;
const QString kMark = QStringLiteral("PrintBJ");
using dayfields::kTotal;
const QString kLabelSection = QStringLiteral("PrintCYBQ");
const QString kMenuSection = QStringLiteral("CYBasePrintEdit");

// A table of its own on the file another table is bound to.
struct OwnRead {
  db::Table t;
  // The other table's session, database name and table name are taken over, but not its filter or
  // cursor, so row numbers here do not match those of the window's table.
  explicit OwnRead(const db::Table& like) : t(QString(), like.session()) {
    t.bind(like.databaseName(), like.tableName());
    t.open();
  }
  // A column the table lacks gives an invalid QVariant instead of a failure, so callers handle it
  // like a null cell.
  QVariant at(int row, const QString& field) const {
    const int i = t.fieldIndex(field);
    return i < 0 ? QVariant() : t.valueAt(row, i);
  }
  // A null cell and a missing column both come out as an empty string.
  QString text(int row, const QString& field) const { return at(row, field).toString(); }
};

QString numberText(const QVariant& v) {
  return IsBlankValue(v) ? QString() : ShortestText(v.toDouble());
}

// The withAmount flag decides two things: whether 用量 is filled, and how a blank value is shown.
// ReadMenuDishes passes false, ReadMenuExtraFoods true.
MenuRow menuRow(const OwnRead& r, int row, const QString& fifthField, bool withAmount) {
  MenuRow out;
  out.name = r.text(row, kName);
  if (withAmount) out.amount = numberText(r.at(row, QStringLiteral("用量")));
  // The first four slots are fixed; the last follows the nutrient chosen in the menu settings, so
  // the slot order must match the menu's columns.
  const QString fields[5] = {QStringLiteral("Y02"), QStringLiteral("Y03"), QStringLiteral("Y04"),
                             QStringLiteral("Y05"), fifthField};
  // A dish's total without data is unknown; an extra food not computed yet
  // shows nothing.
  for (int i = 0; i < 5; ++i)
    out.values[size_t(i)] =
        withAmount ? numberText(r.at(row, fields[i])) : DishValueText(r.at(row, fields[i]));
  return out;
}

}  // namespace

// ---- the one-dish report -----------------------------------------------------------

const std::array<QString, kOneDishNutrients>& OneDishNutrientFields() {
  // Position carries the meaning: ReadCurrentDish puts the value of field i into slot i. The order
  // is not ascending (Y16 stands before Y10), so sorting the list would put figures under the
  // wrong captions.
  static const std::array<QString, kOneDishNutrients> kFields{
      QStringLiteral("Y02"), QStringLiteral("Y03"), QStringLiteral("Y04"), QStringLiteral("Y05"),
      QStringLiteral("Y06"), QStringLiteral("Y08"), QStringLiteral("Y12"), QStringLiteral("Y13"),
      QStringLiteral("Y16"), QStringLiteral("Y10"), QStringLiteral("Y18"), QStringLiteral("Y20"),
      QStringLiteral("Y26"), QStringLiteral("Y28")};
  return kFields;
}

// The dish comes from the master table's cursor row, while the ingredients are read by row index,
// which needs no cursor movement. Whichever rows the ingredient table shows at that moment are
// taken, so it must already be showing those of the current dish. A dish without ingredients still
// gives a result, with an empty list.
std::optional<OneDishFacts> ReadCurrentDish(DishLibraryTables& lib) {
  db::Table& m = lib.dishes;
  db::Table& s = lib.ingredients;
  if (!m.isOpen() || !s.isOpen() || m.isEmpty()) return std::nullopt;
  OneDishFacts f;
  f.name = m.field(kName).asString();
  f.margin = QString::number(m.field(dayfields::kMargin).asInteger());
  f.price = m.field(QStringLiteral("售价")).asString();
  f.total = ShortestText(m.field(kTotal).asFloat());
  for (int i = 0; i < kOneDishNutrients; ++i)
    f.nutrients[size_t(i)] = DishValueText(m.field(OneDishNutrientFields()[size_t(i)]).value());
  // Column positions are looked up once before the loop; a negative one marks a missing column,
  // which the cell helper below turns into an empty text.
  const int name = s.fieldIndex(kIngredientName);
  const int amount = s.fieldIndex(QStringLiteral("用量"));
  const int price = s.fieldIndex(dayfields::kUnitPrice);
  for (int r = 0; r < s.recordCount(); ++r) {
    auto cell = [&](int column) {
      return column < 0 ? QString() : db::TableModel::defaultText(s.valueAt(r, column));
    };
    f.ingredients.push_back({cell(name), cell(amount), cell(price)});
  }
  return f;
}

// ---- labels --------------------------------------------------------------------------

LabelSettings ReadLabelSettings(const AppContext& ctx) {
  LabelSettings s;
  // Any stored number other than 1 counts as 2, and a missing one as 1; the weight basis below
  // follows the same rule.
  s.bottomMode = ReadOptionInt(ctx, QStringLiteral("WordDot"), QStringLiteral("bottomMode"), 1) == 1 ? 1 : 2;
  s.weightBasis = ReadOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), 1) == 1 ? 1 : 2;
  s.referenceWeight = ReadReferenceWeight(ctx);
  const QString font1 = ReadOptionString(ctx, kLabelSection, QStringLiteral("FontName1"));
  const QString size1 = ReadOptionString(ctx, kLabelSection, QStringLiteral("Size1"));
  // Font name and size are taken only as a pair. With a stored name but no Size1, the else branch
  // writes both defaults and so replaces the stored name too.
  if (!font1.isEmpty() && !size1.isEmpty()) {
    s.nameFont = font1;
    bool ok = false;
    const int size = size1.trimmed().toInt(&ok);
    // A size that is present but unusable, such as "abc" or "0", becomes 36 for this read only;
    // the stored text is left alone.
    s.nameSize = ok && size > 0 ? size : 36;
  } else {
    // The struct still holds its initial values here, so these are the defaults being stored. The
    // result is not checked: the settings are usable even if the write fails.
    WriteNameFont(ctx, s.nameFont, s.nameSize);
  }
  const QString font2 = ReadOptionString(ctx, kLabelSection, QStringLiteral("FontName2"));
  if (!font2.isEmpty())
    s.otherFont = font2;
  else
    WriteOtherFont(ctx, s.otherFont);
  return s;
}

// Writes the same two-way choice that ReadLabelSettings applies, so only 1 or 2 is passed on for
// storing.
bool WriteBottomMode(const AppContext& ctx, int mode) {
  return WriteOptionInt(ctx, QStringLiteral("WordDot"), QStringLiteral("bottomMode"), mode == 1 ? 1 : 2);
}

bool WriteWeightBasis(const AppContext& ctx, int basis) {
  return WriteOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), basis == 1 ? 1 : 2);
}

// The size is written only once the name has been stored; a failed first write skips the second
// and returns false.
bool WriteNameFont(const AppContext& ctx, const QString& name, int size) {
  return WriteOptionString(ctx, kLabelSection, QStringLiteral("FontName1"), name) &&
         WriteOptionInt(ctx, kLabelSection, QStringLiteral("Size1"), size);
}

bool WriteOtherFont(const AppContext& ctx, const QString& name) {
  return WriteOptionString(ctx, kLabelSection, QStringLiteral("FontName2"), name);
}

// With weight basis 2, a total of 400 and a reference weight of 100, an energy of 340 becomes 100
// / 400 * 340 = 85, and a protein value of 18.5 becomes 4.625, printed as 4.6. With basis 1 the
// same dish prints 340 and 18.5.
std::array<QString, 4> FillLabelValues(const QVariant& total, const std::array<QVariant, 4>& values,
                                       int weightBasis, int referenceWeight) {
  std::array<QString, 4> out;
  // A blank total counts as 0, so values that do have data then print as "0".
  const double t = IsBlankValue(total) ? 0.0 : total.toDouble();
  for (int k = 0; k < 4; ++k) {
    const QVariant& v = values[size_t(k)];
    // Tested before the total, so a value without data keeps its dash even when the total is 0.
    if (IsBlankValue(v)) {
      out[size_t(k)] = kNoDishValue;
      continue;
    }
    // Also keeps the division for basis 2 away from a zero total.
    if (t <= 0) {
      out[size_t(k)] = QStringLiteral("0");
      continue;
    }
    double x = v.toDouble();
    if (weightBasis == 2) x = double(referenceWeight) / t * x;
    out[size_t(k)] = ShortestText(k == 0 ? RoundDecimals(1, x) : RoundDecimals(10, x));
  }
  return out;
}

// A closed dish table gives a cancelled outcome, whereas a closed ingredient or text table only
// leaves its part of each label empty. When a read fails partway, the labels collected so far are
// dropped and the failure is returned.
Result<std::vector<DishLabel>> ReadDishLabels(DishLibraryTables& lib,
                                              const LabelSettings& settings) {
  db::Table& master = lib.dishes;
  if (!master.isOpen()) return Outcome::cancelled();
  std::vector<DishLabel> labels;
  Outcome read = attempt([&] {
    OwnRead m(master);
    // Built in one pass and looked up per dish, which avoids scanning the ingredient table again
    // for each label.
    QHash<QString, QString> firstIngredient;
    if (lib.ingredients.isOpen()) {
      OwnRead s(lib.ingredients);
      for (int r = 0; r < s.t.recordCount(); ++r) {
        const QString link = s.text(r, kLink);
        // Without this test insert would replace the earlier entry and the last ingredient would
        // win. If a link has two rows, the name in the first one stays, even when it is empty.
        if (!firstIngredient.contains(link))
          firstIngredient.insert(link, s.text(r, kIngredientName));
      }
    }
    struct Texts {
      QString taste, auxiliary, feature;
    };
    // Holds the descriptive texts by link, again keeping the first row found for each.
    QHash<QString, Texts> texts;
    if (lib.texts.isOpen()) {
      OwnRead t(lib.texts);
      for (int r = 0; r < t.t.recordCount(); ++r) {
        const QString link = t.text(r, kLink);
        if (!texts.contains(link))
          texts.insert(link, {t.text(r, QStringLiteral("口味")), t.text(r, QStringLiteral("Field_辅料")),
                              t.text(r, QStringLiteral("Field_特点"))});
      }
    }
    for (int r = 0; r < m.t.recordCount(); ++r) {
      if (m.text(r, kMark) != kPrintMark) continue;
      DishLabel l;
      l.name = m.text(r, kName);
      const QString link = m.text(r, kLink);
      // A link without an entry gives an empty string, and likewise an empty Texts below, so such
      // a dish still gets its label.
      l.mainIngredient = firstIngredient.value(link);
      const Texts x = texts.value(link);
      l.taste = x.taste;
      l.auxiliary = x.auxiliary;
      l.feature = x.feature;
      l.values = FillLabelValues(m.at(r, kTotal),
                                 {m.at(r, QStringLiteral("Y02")), m.at(r, QStringLiteral("Y03")),
                                  m.at(r, QStringLiteral("Y04")), m.at(r, QStringLiteral("Y05"))},
                                 settings.weightBasis, settings.referenceWeight);
      labels.push_back(std::move(l));
    }
  });
  if (!read) return read;
  return labels;
}

// ---- the dish nutrition menu ---------------------------------------------------------

MenuSettings ReadMenuSettings(const AppContext& ctx) {
  MenuSettings s;
  auto text = [&ctx](const char* key) { return ReadOptionString(ctx, kMenuSection, QString::fromLatin1(key)); };
  s.fifthNutrient = text("YYName");
  // An empty or unknown stored name falls back to the first entry, so FifthNutrientField can find
  // whatever is returned here.
  if (!FifthNutrientNames().contains(s.fifthNutrient)) s.fifthNutrient = FifthNutrientNames().first();
  // The comparison is exact: "true" or "1" counts as off.
  s.extraFoods = text("FJSWBox1") == QStringLiteral("True");
  s.textBlock = text("FJSWBox2") == QStringLiteral("True");
  s.title = text("Title");
  s.extraTitle = text("FJSMTitle1");
  s.textTitle = text("FJSMTitle2");
  auto margin = [&ctx](const char* key) {
    const int v = ReadOptionInt(ctx, kMenuSection, QString::fromLatin1(key), 10);
    // Out-of-range margins are replaced, not clamped: 250 gives 10, not 200.
    return v >= 1 && v <= 200 ? v : 10;
  };
  s.top = margin("TopPrint");
  s.bottom = margin("BottomPrint");
  s.left = margin("LeftPrint");
  s.right = margin("RightPrint");
  return s;
}

const QStringList& FifthNutrientNames() {
  static const QStringList kNames{QStringLiteral("维生素C"), QStringLiteral("钙"),
                                  QStringLiteral("磷"), QStringLiteral("铁")};
  return kNames;
}

// The two lists are parallel and must be changed together: "铁" is at index 3 and gives kFields[3],
// "Y26". An unknown name has index -1 and takes entry 0.
QString FifthNutrientField(const QString& name) {
  static const QStringList kFields{QStringLiteral("Y16"), QStringLiteral("Y20"),
                                   QStringLiteral("Y21"), QStringLiteral("Y26")};
  const qsizetype i = FifthNutrientNames().indexOf(name);
  return kFields[i < 0 ? 0 : i];
}

// A marked dish with an empty name is left out. A closed table gives no rows, which callers cannot
// tell from a library without marks.
std::vector<MenuRow> ReadMenuDishes(DishLibraryTables& lib, const QString& fifthField) {
  std::vector<MenuRow> rows;
  if (!lib.dishes.isOpen()) return rows;
  OwnRead m(lib.dishes);
  for (int r = 0; r < m.t.recordCount(); ++r)
    if (m.text(r, kMark) == kPrintMark && !m.text(r, kName).isEmpty())
      rows.push_back(menuRow(m, r, fifthField, false));
  return rows;
}

std::vector<MenuRow> ReadMenuExtraFoods(PrintTables& tables, const QString& fifthField) {
  std::vector<MenuRow> rows;
  db::Table& foods = tables.menuFoods;
  if (!foods.isOpen()) return rows;
  OwnRead e(foods);
  // The limit counts rows taken, not rows visited, so a nameless row among the first five makes
  // room for a later one.
  for (int r = 0; r < e.t.recordCount() && rows.size() < 5; ++r)
    if (!e.text(r, kName).isEmpty()) rows.push_back(menuRow(e, r, fifthField, true));
  return rows;
}

// One attempt covers both reads, so a failure in the extra foods also discards the dishes already
// read and no half-filled menu is returned.
Result<MenuRows> ReadMenuRows(DishLibraryTables& lib, PrintTables& tables,
                              const QString& fifthField, bool withFoods) {
  return attempt([&] {
    MenuRows rows;
    rows.dishes = ReadMenuDishes(lib, fifthField);
    if (withFoods) rows.foods = ReadMenuExtraFoods(tables, fifthField);
    return rows;
  });
}

}  // namespace zelk::printing
