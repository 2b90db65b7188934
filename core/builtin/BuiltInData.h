#pragma once
// Turns the published data carried in data/*.csv (UTF-8) into the program's
// built-in tables: the food composition table, the dietary reference-intake
// table, the growth standard table, the food category table and the initial
// person table. Runs at build time (tools/makedata) and in tests; nothing in
// it reaches the network, and no value is made up: a cell the source leaves
// empty stays null.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace builtin {

// Output files (all in one folder).
inline const QString kFoodTableFile = QStringLiteral("SWCF.dat");
inline const QString kDriTableFile = QStringLiteral("RNI.dat");
inline const QString kGrowthTableFile = QStringLiteral("RyNT18.dat");
inline const QString kPersonTableFile = QStringLiteral("RyRNI.dat");
inline const QString kFoodCategoryTableFile = QStringLiteral("SWLBLast.dat");
// Where each output goes in an installation, one "file,destination,role" line each.
inline const QString kContentsFile = QStringLiteral("contents.csv");

// A CSV file: standard quoting, one header row.
struct Csv {
  QStringList header;
  std::vector<QStringList> rows;
  int column(const QString& name) const { return header.indexOf(name); }
};
std::optional<Csv> readCsv(const QString& path, QString* error = nullptr);

// The input files, all in dataDir: foods.csv, category_map.csv, dri.csv,
// dri_columns.csv, growth.csv, food_categories.csv.
struct Sources {
  QString dataDir;
  QString path(const QString& file) const;
};

// Each writer creates (replacing) its table in outDir.
bool writeFoodTable(const Sources& src, const QString& outDir, QString* error = nullptr);
bool writeDriTable(const Sources& src, const QString& outDir, QString* error = nullptr);
bool writeGrowthTable(const Sources& src, const QString& outDir, QString* error = nullptr);
bool writeFoodCategoryTable(const Sources& src, const QString& outDir, QString* error = nullptr);
bool writePersonTable(const Sources& src, const QString& outDir, QString* error = nullptr);
// All of the above plus the contents list.
bool writeAll(const Sources& src, const QString& outDir, QString* error = nullptr);

// The food name as stored: names longer than a day row's name field (28 GBK
// bytes) lose their bracketed other names first (given back in alias), then
// are cut, keeping a closing bracket for an open one.
QString storedFoodName(const QString& sourceName, QString* alias = nullptr);

// A name told apart from a food of the same name by its place of origin or
// its code, in the names' own bracket style: inside the name's closing
// parenthesis ("藜麦（散装，山西）"), else in a new one ("香米（泰国）"), and
// before the bracketed other names ("红心萝卜（041110）［心里美］").
QString qualifiedFoodName(const QString& name, const QString& qualifier);

// Value of a composition cell: empty gives nullopt, the symbols "Tr", "—"
// and the other composition markers give the marker value, a number with a
// footnote mark ("899*") gives the number. Anything else is an error.
std::optional<double> compositionValue(const QString& cell, bool* ok);

}  // namespace builtin
