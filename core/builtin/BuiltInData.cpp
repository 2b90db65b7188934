/*
 * Turns CSV source data into the program's built-in tables. readCsv parses a file into a header
 * and rows, needColumns and cell guard and read the cells, and each table writer checks them and
 * hands a row-writing function to fillTable, which creates the table and catches engine errors.
 * The reference intakes pass through readDriRows, whose result serves both their own table and the
 * targets of the preset persons. writeAll runs the writers in turn and stops at the first failure,
 * leaving the error text with the caller.
 */
#include "core/builtin/BuiltInData.h"

#include "core/intake/ReferenceIntakes.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/SaveFile.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <cmath>
#include <map>

namespace builtin {

namespace {

using layouts::Layout;
using Value = std::optional<double>;

bool fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// Columns of foods.csv holding NutrientIndex 0..37.
const char* const kFoodColumns[nutrients::kCount] = {
    "water_g",           "energy_kcal",     "protein_g",       "fat_g",
    "carbohydrate_g",    "dietary_fiber_g", "cholesterol_mg",  "vitamin_A_ugRAE",
    "vitamin_D_ug",      "vitamin_E_mg",    "vitamin_K_ug",    "vitamin_B1_mg",
    "vitamin_B2_mg",     "vitamin_B6_mg",   "vitamin_B12_ug",  "vitamin_C_mg",
    "pantothenic_acid_mg", "folate_ug",     "niacin_mg",       "calcium_mg",
    "phosphorus_mg",     "potassium_mg",    "sodium_mg",       "magnesium_mg",
    "chlorine_mg",       "iron_mg",         "iodine_ug",       "zinc_mg",
    "selenium_ug",       "copper_mg",       "fluorine_mg",     "chromium_ug",
    "manganese_mg",      "molybdenum_ug",   "nicotinamide_mg", "choline_mg",
    "biotin_ug",         "soy_isoflavones_mg",
};

// Rows of the reference-intake table by record number 1..27: the group
// column of dri.csv and the label stored in `Age`.
struct DriGroup {
  const char* group;
  const char* label;
};
// The position is the contract: entry i is record i + 1, and DriRowNumber picks records by number,
// so entry 19 (label 18) is row 20, the pregnancy stages are 24 to 26 and lactation is 27.
// Reordering would hand people another group's intakes.
const DriGroup kDriGroups[] = {
    {"0", "0"},   {"0.5", "0.5"}, {"1", "1"},   {"2", "2"},   {"3", "3"},   {"4", "4"},
    {"5", "5"},   {"6", "6"},     {"7", "7"},   {"8", "8"},   {"9", "9"},   {"10", "10"},
    {"11", "11"}, {"12", "12"},   {"13", "13"}, {"14", "14"}, {"15", "15"}, {"16", "16"},
    {"17", "17"}, {"18", "18"},   {"50", "50"}, {"65", "65"}, {"80", "80"},
    {"pregnant_early", "孕早期"}, {"pregnant_middle", "孕中期"}, {"pregnant_late", "孕晚期"},
    {"lactating", "乳母"},
};
constexpr int kDriRows = 27;

std::optional<Csv> load(const Sources& src, const QString& file, QString* error) {
  return readCsv(src.path(file), error);
}

// Has to run before cell() is used, because cell() gives an empty text for an unknown column and a
// missing column would pass for blank data. Stops at the first name not found.
bool needColumns(const Csv& csv, const QString& file, const QStringList& names, QString* error) {
  for (const QString& n : names)
    if (csv.column(n) < 0) return fail(error, file + QStringLiteral(": no column ") + n);
  return true;
}

QString cell(const Csv& csv, const QStringList& row, const QString& column) {
  const int i = csv.column(column);
  return i >= 0 && i < row.size() ? row[i].trimmed() : QString();
}

// Plain number or empty; anything else is an error.
bool plainNumber(const QString& text, Value* out) {
  // An empty cell succeeds with no value; callers tell it from a refused one by the return value
  // alone, since out is left untouched on failure.
  if (text.isEmpty()) {
    *out = std::nullopt;
    return true;
  }
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

// Text fits its field, or the import stops: a silently cut code or category
// would break every lookup by it.
bool fits(const QString& text, int width, const QString& what, QString* error) {
  // Widths count GBK bytes, where a Chinese character takes two: a field of 18 holds nine of them.
  if (gbk::byteLength(text) <= width) return true;
  return fail(error, QStringLiteral("%1 \"%2\" is longer than %3 bytes").arg(what, text).arg(width));
}

// Runs the writes of one table; an engine error is its failure.
template <typename Fn>
bool fillTable(Layout layout, const QString& outDir, const QString& file, QString* error, Fn&& fn) {
  // Two kinds of failure are told apart: an engine error leaves no result and is reported here
  // with the file name, while false from fn means that fn has filled in the error text itself.
  // Nothing here removes the new table file after either.
  QString message;
  if (!QDir().mkpath(outDir)) return fail(error, QStringLiteral("cannot create ") + outDir);
  if (!layouts::createTable(layout, outDir, file, &message)) return fail(error, file + QStringLiteral(": ") + message);
  const zelk::Result<bool> filled = zelk::attempt([&] {
    db::Table t;
    t.bind(outDir, file);
    t.open();
    const bool ok = fn(t);
    t.close();
    return ok;
  });
  if (!filled) return fail(error, file + QStringLiteral(": ") + filled.outcome().failure().text);
  return filled.value();
}

// Without a value the field is left unset, which keeps "no data" distinct from a measured zero.
void setOptional(db::Table& t, const QString& field, const Value& v) {
  if (v) t.setValue(field, *v);
}

void setText(db::Table& t, const QString& field, const QString& text) {
  if (!text.isEmpty()) t.setValue(field, text);
}

// ---- reference intakes -----------------------------------------------------

struct DriRow {
  QString label;
  std::map<QString, Value> values;     // float columns
  std::map<QString, QString> texts;    // text columns
  Value get(const QString& column) const {
    auto it = values.find(column);
    return it == values.end() ? std::nullopt : it->second;
  }
};

bool readDriRows(const Sources& src, std::vector<DriRow>* out, QString* error) {
  const auto dri = load(src, QStringLiteral("dri.csv"), error);
  if (!dri) return false;
  const auto map = load(src, QStringLiteral("dri_columns.csv"), error);
  if (!map) return false;
  if (!needColumns(*map, QStringLiteral("dri_columns.csv"), {QStringLiteral("column"), QStringLiteral("sources")}, error) ||
      !needColumns(*dri, QStringLiteral("dri.csv"), {QStringLiteral("group")}, error))
    return false;

  const db::FieldDefs fields = layouts::driFields();
  auto fieldOf = [&](const QString& name) -> const db::FieldDef* {
    for (const db::FieldDef& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  };

  struct Mapping {
    QString column;
    QStringList sources;
    bool text;
  };
  std::vector<Mapping> mappings;
  QSet<QString> seen;
  for (const QStringList& r : map->rows) {
    const QString column = cell(*map, r, QStringLiteral("column"));
    const db::FieldDef* f = fieldOf(column);
    // Age is refused as a mapped column because its label comes from kDriGroups.
    if (!f || column == QStringLiteral("Age"))
      return fail(error, QStringLiteral("dri_columns.csv: unknown column ") + column);
    // Values are kept by column name, so a second entry would silently replace the first.
    if (seen.contains(column)) return fail(error, QStringLiteral("dri_columns.csv: column twice: ") + column);
    seen.insert(column);
    // Sources are tried in the order written: "a|b" uses b only where a is blank.
    const QStringList sources = cell(*map, r, QStringLiteral("sources")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (sources.isEmpty()) return fail(error, QStringLiteral("dri_columns.csv: no source for ") + column);
    if (!needColumns(*dri, QStringLiteral("dri.csv"), sources, error)) return false;
    mappings.push_back({column, sources, f->type == db::FieldType::String});
  }

  if (static_cast<int>(dri->rows.size()) != kDriRows)
    return fail(error, QStringLiteral("dri.csv: %1 rows, expected %2").arg(dri->rows.size()).arg(kDriRows));
  out->clear();
  for (int i = 0; i < kDriRows; ++i) {
    const QStringList& r = dri->rows[i];
    const QString group = cell(*dri, r, QStringLiteral("group"));
    // Record numbers come from the position alone, so a row out of order stops the import.
    if (group != QString::fromUtf8(kDriGroups[i].group))
      return fail(error, QStringLiteral("dri.csv: row %1 is group %2, expected %3")
                             .arg(i + 1).arg(group, QString::fromUtf8(kDriGroups[i].group)));
    DriRow row;
    row.label = QString::fromUtf8(kDriGroups[i].label);
    for (const Mapping& m : mappings) {
      QString text;
      for (const QString& s : m.sources) {
        text = cell(*dri, r, s);
        if (!text.isEmpty()) break;
      }
      Value v;
      // Columns stored as text must hold a number or nothing too, but keep the source's spelling:
      // "2.50" stays "2.50" and does not become 2.5.
      if (!plainNumber(text, &v))
        return fail(error, QStringLiteral("dri.csv: group %1, %2: not a number: %3").arg(group, m.column, text));
      if (m.text) {
        if (!text.isEmpty()) row.texts[m.column] = text;
      } else {
        // A blank is kept as an entry without a value; setOptional and driRowValues pass over it
        // later.
        row.values[m.column] = v;
      }
    }
    out->push_back(std::move(row));
  }
  return true;
}

// ---- person rows -------------------------------------------------------------

// The three person rows of a new installation, the records the program
// starts on for the four methods: the settings template's person (female, 18～, light activity,
// one diner, 180 cm, 60 kg, kilocalories) and the first choice of the
// school-lunch and label methods. Their targets are what the settings window
// computes for them.
struct PersonPreset {
  const char* name;
  intake::Method method;
  const char* sex;
  const char* ageText;
  const char* ageBand;
  const char* activity;
  int band;  // the method's age band index
};
const PersonPreset kPersons[] = {
    {"Names", intake::Method::Dri, "女", "18", "18～", "轻体力", 14},
    {"XSYY", intake::Method::SchoolLunch, "男", "7", "6～8", "轻体力", 0},
    {"YYBQ", intake::Method::NutritionLabel, "女", "18", "18～", "", 0},
};

intake::Person presetPerson(const PersonPreset& preset) {
  intake::Person p;
  p.method = preset.method;
  p.diners = 1;
  p.sex = QString::fromUtf8(preset.sex);
  p.activity = QString::fromUtf8(preset.activity);
  p.energyUnit = intake::EnergyUnit::Kcal;
  p.ageBand = preset.band;
  // Every preset gets the same body measures; writePersonTable stores height and weight only for
  // the Dri method.
  p.height = 180;
  p.weight = 60;
  p.infantWeight = 6;
  return p;
}

// recordNumber counts from 1, as selectDriRow does. Blank values are not passed on, so they stay
// not set instead of turning into zero.
intake::DriRowValues driRowValues(const DriRow& row, int recordNumber) {
  intake::DriRowValues v;
  v.row = recordNumber;
  v.age = row.label;
  for (const auto& [column, value] : row.values)
    if (value) v.set(column, *value);
  for (const auto& [column, text] : row.texts) v.setText(column, text);
  return v;
}

// ---- contents ------------------------------------------------------------------

bool writeContents(const QString& outDir, QString* error) {
  const QStringList lines = {
      QStringLiteral("file,destination,role"),
      kFoodTableFile + QStringLiteral(",carried archive NewDateComp and SdbFile\\DiVedozodera.des,built-in food composition table (restored into Temp_\\)"),
      kDriTableFile + QStringLiteral(",SdbFile\\DiVedozodera.des,reference-intake table (restored into Temp_\\)"),
      kGrowthTableFile + QStringLiteral(",SdbFile\\rynt18.dat,growth standard table"),
      kPersonTableFile + QStringLiteral(",SdbFile\\RyRNI.dat,person table with the rows Names XSYY YYBQ"),
      kFoodCategoryTableFile + QStringLiteral(",SdbFile\\SWLBLast.dat,food main and sub categories"),
  };
  if (!os::saveFile(QDir(outDir).filePath(kContentsFile), lines.join(QLatin1Char('\n')).toUtf8() + '\n'))
    return fail(error, QStringLiteral("cannot write ") + kContentsFile);
  return true;
}

}  // namespace

// ---- CSV -------------------------------------------------------------------------

std::optional<Csv> readCsv(const QString& path, QString* error) {
  // Reads the whole file as UTF-8 and walks it once by character, gathering fields into records;
  // quoted is true between quotes, where commas and line breaks are plain data. The first record
  // becomes the header, and every other one must have as many fields.
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    fail(error, QStringLiteral("cannot read ") + path);
    return std::nullopt;
  }
  QString text = QString::fromUtf8(f.readAll());
  // A byte order mark left in place would become part of the first header name, and that column
  // would not be found.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  // Set by a quote or a comma, so that a line made of just "" is a record with one empty field
  // while a blank line is none.
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        // Two quotes inside quotes stand for one: "x ""y""" in the file gives x "y".
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    // A quote opens quoting in the middle of a field too and adds no character: ab"c,d"e becomes
    // the one field abc,de.
    if (c == QLatin1Char('"')) {
      quoted = true;
      any = true;
    } else if (c == QLatin1Char(',')) {
      record << field;
      field.clear();
      any = true;
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      // A carriage return followed by a line feed is one line end; a lone one of either also ends
      // the record.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      if (any || !field.isEmpty()) {
        record << field;
        records.push_back(record);
      }
      record.clear();
      field.clear();
      any = false;
    } else {
      field += c;
    }
  }
  if (quoted) {
    fail(error, path + QStringLiteral(": unterminated quote"));
    return std::nullopt;
  }
  if (any || !field.isEmpty()) {
    record << field;
    records.push_back(record);
  }
  if (records.empty()) {
    fail(error, path + QStringLiteral(": no header"));
    return std::nullopt;
  }
  Csv csv;
  csv.header = records.front();
  for (QString& h : csv.header) h = h.trimmed();
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].size() != csv.header.size()) {
      // The number reported counts records with the header as 1, so blank lines and line breaks
      // inside quotes are not counted.
      fail(error, QStringLiteral("%1: line %2 has %3 fields, the header %4")
                      .arg(path).arg(i + 1).arg(records[i].size()).arg(csv.header.size()));
      return std::nullopt;
    }
    csv.rows.push_back(records[i]);
  }
  return csv;
}

QString Sources::path(const QString& file) const { return QDir(dataDir).filePath(file); }

// ---- foods ---------------------------------------------------------------------

QString storedFoodName(const QString& sourceName, QString* alias) {
  // Shortens in steps and stops as soon as the name fits 28 bytes: as given, then without its
  // bracketed other names, which move to the alias, then cut. A name that fits at once keeps its
  // brackets and gets an empty alias.
  constexpr int kWidth = 28;  // `Name` of a day food row
  if (alias) alias->clear();
  if (gbk::byteLength(sourceName) <= kWidth) return sourceName;

  QString name = sourceName;
  QStringList others;
  const QChar open(0xFF3B), close(0xFF3D);  // ［ ］
  // The search restarts from the front, because each removal shifts the text: 甲［乙］［丙］ leaves 甲 and
  // collects 乙 and 丙. An opening bracket without its partner ends the loop and stays in the name.
  for (qsizetype b = name.indexOf(open); b >= 0; b = name.indexOf(open)) {
    const qsizetype e = name.indexOf(close, b);
    if (e < 0) break;
    others << name.mid(b + 1, e - b - 1);
    name.remove(b, e - b + 1);
  }
  if (alias) *alias = others.join(QStringLiteral("，"));
  if (gbk::byteLength(name) <= kWidth) return name;

  const QString closeParen = QStringLiteral("）");
  QString cut = gbk::truncate(name, kWidth);
  // More opening than closing parentheses mean that the cut fell inside one. The name is cut anew
  // at 28 - 2 = 26 bytes, so that the closing one added below still fits.
  if (cut.count(QStringLiteral("（")) > cut.count(closeParen)) {
    cut = gbk::truncate(name, kWidth - gbk::byteLength(closeParen));
    // A cut list ends at its last whole item, not at a separator.
    while (cut.endsWith(QStringLiteral("，")) || cut.endsWith(QStringLiteral("、")) ||
           cut.endsWith(QLatin1Char(',')))
      cut.chop(1);
    cut += closeParen;
  }
  return cut;
}

QString qualifiedFoodName(const QString& name, const QString& qualifier) {
  // The qualifier goes before the first ［, since storedFoodName takes the bracketed parts out of
  // long names. It joins a parenthesis that ends the name, else opens its own: with 丙, 甲（乙）
  // becomes 甲（乙，丙） and 甲［乙］ becomes 甲（丙）［乙］.
  const qsizetype others = name.indexOf(QChar(0xFF3B));  // ［
  QString head = others < 0 ? name : name.left(others);
  const QString tail = others < 0 ? QString() : name.mid(others);
  const QString closeParen = QStringLiteral("）");
  if (head.endsWith(closeParen)) head.insert(head.size() - 1, QStringLiteral("，") + qualifier);
  else head += QStringLiteral("（") + qualifier + closeParen;
  return head + tail;
}

// No value comes back both for a blank cell and for an unreadable one; only ok tells them apart,
// so callers must test it. Known markers give their own stored value, and other text has to be a
// number of zero or more.
std::optional<double> compositionValue(const QString& cellText, bool* ok) {
  *ok = true;
  QString c = cellText.trimmed();
  if (c.isEmpty()) return std::nullopt;
  const nutrients::Marker m = nutrients::markerFromText(c);
  if (m != nutrients::Marker::None) return nutrients::markerValue(m);
  if (c.endsWith(QLatin1Char('*'))) c.chop(1);  // footnote mark of the printed table
  bool number = false;
  const double d = c.toDouble(&number);
  if (!number || !std::isfinite(d) || d < 0) {
    *ok = false;
    return std::nullopt;
  }
  return d;
}

// Works in three passes: load the category mapping, make the source names unique, then write a row
// per food with its stored name. Naming needs the whole list beforehand, because whether a name is
// shared depends on all rows.
bool writeFoodTable(const Sources& src, const QString& outDir, QString* error) {
  const auto foods = load(src, QStringLiteral("foods.csv"), error);
  if (!foods) return false;
  const auto map = load(src, QStringLiteral("category_map.csv"), error);
  if (!map) return false;

  QStringList needed = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("edible_pct"),
                        QStringLiteral("main_category"), QStringLiteral("sub_category"),
                        QStringLiteral("pagoda_group"), QStringLiteral("remark")};
  for (const char* c : kFoodColumns) needed << QString::fromUtf8(c);
  // The order matters: 0 to 2 are the source's categories and form the key, 3 to 5 are the stored
  // ones.
  const QStringList mapColumns = {QStringLiteral("main_category"), QStringLiteral("sub_category"),
                                  QStringLiteral("pagoda_group"), QStringLiteral("类别1"),
                                  QStringLiteral("类别2"), QStringLiteral("类别3")};
  if (!needColumns(*foods, QStringLiteral("foods.csv"), needed, error) ||
      !needColumns(*map, QStringLiteral("category_map.csv"), mapColumns, error))
    return false;

  struct Categories {
    QString main, sub, pagoda;
  };
  QHash<QString, Categories> categories;
  // A control character parts the three names, so that "ab" + "c" and "a" + "bc" give different
  // keys.
  auto key = [](const QString& a, const QString& b, const QString& c) {
    return a + QChar(0x1F) + b + QChar(0x1F) + c;
  };
  for (const QStringList& r : map->rows) {
    Categories c{cell(*map, r, mapColumns[3]), cell(*map, r, mapColumns[4]), cell(*map, r, mapColumns[5])};
    if (!fits(c.main, 18, QStringLiteral("类别1"), error) || !fits(c.sub, 16, QStringLiteral("类别2"), error) ||
        !fits(c.pagoda, 10, QStringLiteral("类别3"), error))
      return false;
    // When the file maps the same three categories twice, the later row wins.
    categories.insert(key(cell(*map, r, mapColumns[0]), cell(*map, r, mapColumns[1]), cell(*map, r, mapColumns[2])), c);
  }

  // Foods that share a name in the source: the first keeps it (the food that
  // entry by name has always found, so stored days keep meaning it), every
  // further one gets its place of origin, or its code where the origin is
  // missing or shared, so that each built-in name names one food.
  std::vector<QString> givenNames;
  QHash<QString, std::vector<size_t>> byName;
  for (size_t i = 0; i < foods->rows.size(); ++i) {
    givenNames.push_back(cell(*foods, foods->rows[i], QStringLiteral("name")));
    byName[givenNames.back()].push_back(i);
  }
  QSet<QString> sourceNames(givenNames.begin(), givenNames.end());
  for (const std::vector<size_t>& group : std::as_const(byName)) {
    if (group.size() < 2) continue;
    QHash<QString, int> regions;
    // The first food counts too. With origins 北京, 上海, 上海 in a group, 上海 counts 2 and the second
    // and third food get their codes; with 北京, 上海 the second gets （上海）.
    for (size_t i : group) ++regions[cell(*foods, foods->rows[i], QStringLiteral("remark"))];
    for (size_t g = 1; g < group.size(); ++g) {
      const QStringList& r = foods->rows[group[g]];
      const QString region = cell(*foods, r, QStringLiteral("remark"));
      const QString plain = givenNames[group[g]];
      QString name = qualifiedFoodName(plain, region);
      // The code form is not compared again here; a clash it leaves is caught by the check on
      // stored names while writing.
      if (region.isEmpty() || regions.value(region) > 1 || sourceNames.contains(name))
        name = qualifiedFoodName(plain, cell(*foods, r, QStringLiteral("code")));
      givenNames[group[g]] = name;
      sourceNames.insert(name);
    }
  }

  // Names as stored; a shortened name never takes the name of another food.
  QSet<QString> shortened;
  QSet<QString> stored;
  // Walks givenNames in step with the rows, so it has to advance exactly once per food; an early
  // return in the loop below ends the whole table.
  size_t rowIndex = 0;

  return fillTable(Layout::FoodComposition, outDir, kFoodTableFile, error, [&](db::Table& t) {
    for (const QStringList& r : foods->rows) {
      const QString code = cell(*foods, r, QStringLiteral("code"));
      const QString where = QStringLiteral("foods.csv, food ") + code;
      if (code.isEmpty()) return fail(error, QStringLiteral("foods.csv: a food without code"));
      if (!fits(code, 8, where + QStringLiteral(" code"), error)) return false;

      const QString sourceName = givenNames[rowIndex++];
      QString alias;
      QString name = storedFoodName(sourceName, &alias);
      if (name != sourceName) {
        const QString base = name;
        const QString closeParen = QStringLiteral("）");
        const bool paren = base.endsWith(closeParen);
        const QString stem = paren ? base.chopped(1) : base;
        // The number goes inside a closing parenthesis, and the stem is cut to make room: with
        // "2）" taking 3 bytes, 28 - 3 = 25 remain for the stem. It counts up until neither a
        // source name nor another shortened name matches.
        for (int n = 2; sourceNames.contains(name) || shortened.contains(name); ++n) {
          const QString suffix = QString::number(n) + (paren ? closeParen : QString());
          name = gbk::truncate(stem, 28 - gbk::byteLength(suffix)) + suffix;
        }
        shortened.insert(name);
      }
      if (stored.contains(name)) return fail(error, QStringLiteral("%1: name \"%2\" twice").arg(where, name));
      stored.insert(name);

      const QString main = cell(*foods, r, QStringLiteral("main_category"));
      const QString sub = cell(*foods, r, QStringLiteral("sub_category"));
      const QString pagoda = cell(*foods, r, QStringLiteral("pagoda_group"));
      const auto cat = categories.constFind(key(main, sub, pagoda));
      if (cat == categories.constEnd())
        return fail(error, QStringLiteral("%1: no category mapping for %2 / %3 / %4").arg(where, main, sub, pagoda));

      std::array<Value, nutrients::kCount> values{};
      for (int k = 0; k < nutrients::kCount; ++k) {
        bool ok = false;
        const QString text = cell(*foods, r, QString::fromUtf8(kFoodColumns[k]));
        values[k] = compositionValue(text, &ok);
        if (!ok) return fail(error, QStringLiteral("%1, %2: unreadable value %3").arg(where, QString::fromUtf8(kFoodColumns[k]), text));
      }
      Value edible;
      const QString edibleText = cell(*foods, r, QStringLiteral("edible_pct"));
      if (!plainNumber(edibleText, &edible)) edible.reset();  // "—": the source gives no portion

      t.append();
      t.setValue(QStringLiteral("编号"), code);
      t.setValue(QStringLiteral("食物名称"), name);
      // The parsed number only decides whether there is a portion; what is stored is the source
      // text, cut to four bytes.
      if (edible) t.setValue(QStringLiteral("SBS"), gbk::truncate(edibleText, 4));
      for (int k = 0; k < nutrients::kCount; ++k) setOptional(t, nutrients::foodField(k), values[k]);
      t.setValue(QStringLiteral("类别1"), cat->main);
      t.setValue(QStringLiteral("类别2"), cat->sub);
      setText(t, QStringLiteral("类别3"), cat->pagoda);
      // Alias and origin may be cut to their width, unlike code and categories, whose excess
      // length stops the import.
      setText(t, QStringLiteral("别名"), gbk::truncate(alias, 50));
      setText(t, QStringLiteral("产地"), gbk::truncate(cell(*foods, r, QStringLiteral("remark")), 10));
      t.post();
    }
    return true;
  });
}

// ---- reference intakes, growth, categories, persons ------------------------------

bool writeDriTable(const Sources& src, const QString& outDir, QString* error) {
  // Rows are appended in the order of readDriRows, which makes the record number the row number
  // that DriRowNumber returns.
  std::vector<DriRow> rows;
  if (!readDriRows(src, &rows, error)) return false;
  const db::FieldDefs fields = layouts::driFields();
  return fillTable(Layout::Dri, outDir, kDriTableFile, error, [&](db::Table& t) {
    for (const DriRow& row : rows) {
      t.append();
      t.setValue(QStringLiteral("Age"), row.label);
      for (const auto& [column, v] : row.values) setOptional(t, column, v);
      for (const auto& [column, text] : row.texts) {
        // The width is looked up in the layout by column name; a text too long ends the import
        // before this row is posted.
        for (const db::FieldDef& f : fields)
          if (f.name == column && !fits(text, f.size, column, error)) return false;
        t.setValue(column, text);
      }
      t.post();
    }
    return true;
  });
}

bool writeGrowthTable(const Sources& src, const QString& outDir, QString* error) {
  const auto growth = load(src, QStringLiteral("growth.csv"), error);
  if (!growth) return false;
  if (!needColumns(*growth, QStringLiteral("growth.csv"),
                   {QStringLiteral("age"), QStringLiteral("sex"), QStringLiteral("height_cm"),
                    QStringLiteral("weight_kg"), QStringLiteral("energy_kcal")}, error))
    return false;
  return fillTable(Layout::Growth, outDir, kGrowthTableFile, error, [&](db::Table& t) {
    for (const QStringList& r : growth->rows) {
      const QString ageText = cell(*growth, r, QStringLiteral("age"));
      const QString sex = cell(*growth, r, QStringLiteral("sex"));
      bool ok = false;
      // "7" is taken, "7.5" is passed over before its other cells are looked at, so those are not
      // checked.
      const int age = ageText.toInt(&ok);
      // The table is looked up by whole years; half-year rows have no place.
      if (!ok) continue;
      Value height, weight, energy;
      if (!plainNumber(cell(*growth, r, QStringLiteral("height_cm")), &height) ||
          !plainNumber(cell(*growth, r, QStringLiteral("weight_kg")), &weight) ||
          !plainNumber(cell(*growth, r, QStringLiteral("energy_kcal")), &energy))
        return fail(error, QStringLiteral("growth.csv: age %1 %2: not a number").arg(ageText, sex));
      QString ageField;
      // The sex decides which age column is filled; the other stays unset in that row.
      if (sex == QStringLiteral("female")) ageField = QStringLiteral("Age0");
      else if (sex == QStringLiteral("male")) ageField = QStringLiteral("Age1");
      else return fail(error, QStringLiteral("growth.csv: unknown sex ") + sex);
      t.append();
      t.setValue(ageField, age);
      setOptional(t, QStringLiteral("SG_SD"), height);
      setOptional(t, QStringLiteral("TZ_SD"), weight);
      // Energy is rounded to a whole number, halves away from zero: 1812.5 becomes 1813.
      if (energy) t.setValue(QStringLiteral("NL_SD"), static_cast<int>(std::lround(*energy)));
      t.post();
    }
    return true;
  });
}

bool writeFoodCategoryTable(const Sources& src, const QString& outDir, QString* error) {
  const auto cats = load(src, QStringLiteral("food_categories.csv"), error);
  if (!cats) return false;
  if (!needColumns(*cats, QStringLiteral("food_categories.csv"), {QStringLiteral("类别1"), QStringLiteral("类别2")}, error))
    return false;
  return fillTable(Layout::FoodCategories, outDir, kFoodCategoryTableFile, error, [&](db::Table& t) {
    for (const QStringList& r : cats->rows) {
      const QString main = cell(*cats, r, QStringLiteral("类别1"));
      const QString sub = cell(*cats, r, QStringLiteral("类别2"));
      if (!fits(main, 18, QStringLiteral("类别1"), error) || !fits(sub, 16, QStringLiteral("类别2"), error)) return false;
      t.append();
      t.setValue(QStringLiteral("类别1"), main);
      setText(t, QStringLiteral("类别2"), sub);
      t.post();
    }
    return true;
  });
}

bool writePersonTable(const Sources& src, const QString& outDir, QString* error) {
  // The intakes are read from the source again, not from the table written before, so this writer
  // does not depend on writeDriTable having run.
  std::vector<DriRow> rows;
  if (!readDriRows(src, &rows, error)) return false;
  return fillTable(Layout::Person, outDir, kPersonTableFile, error, [&](db::Table& t) {
    for (const PersonPreset& p : kPersons) {
      const intake::Person person = presetPerson(p);
      // The row counts from 1, the vector from 0, hence driRow - 1 below: row 20 is rows[19].
      const int driRow = intake::selectDriRow(person).row;
      const auto targets =
          intake::computeReferenceIntakes(person, driRowValues(rows[driRow - 1], driRow)).stored();
      t.append();
      t.setValue(QStringLiteral("Name"), QString::fromUtf8(p.name));
      t.setValue(QStringLiteral("人数"), 1);
      t.setValue(QStringLiteral("性别"), QString::fromUtf8(p.sex));
      t.setValue(QStringLiteral("年龄"), QString::fromUtf8(p.ageText));
      t.setValue(QStringLiteral("年龄段"), QString::fromUtf8(p.ageBand));
      setText(t, QStringLiteral("劳动强度"), QString::fromUtf8(p.activity));
      if (p.method == intake::Method::Dri) {
        t.setValue(QStringLiteral("身高"), static_cast<int>(*person.height));
        t.setValue(QStringLiteral("体重"), *person.weight);
        t.setValue(QStringLiteral("健康评价"), QStringLiteral("-"));
      }
      for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k)
        t.setValue(nutrients::personField(k), targets[k]);
      t.post();
    }
    return true;
  });
}

bool writeAll(const Sources& src, const QString& outDir, QString* error) {
  // The contents list comes last, once every table has been written; a failure leaves the tables
  // finished before it in place.
  return writeFoodTable(src, outDir, error) && writeDriTable(src, outDir, error) &&
         writeGrowthTable(src, outDir, error) && writeFoodCategoryTable(src, outDir, error) &&
         writePersonTable(src, outDir, error) && writeContents(outDir, error);
}

}  // namespace builtin
