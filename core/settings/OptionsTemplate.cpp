/*
 * Holds the default content of the options file and makes sure a usable file stands at a given
 * path. The defaults are built as a flat list of INI lines, which the GBK helpers either encode to
 * bytes or write to disk. The check sorts the path into missing, usable or damaged; a usable file
 * is left alone, and a damaged one is moved aside to a ".bad" name before the defaults take its
 * place. Nothing is written over something that could not be moved.
 */
#include "core/settings/OptionsTemplate.h"

#include "core/settings/IniKeys.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringList>

namespace zelk {
namespace {

void section(QStringList& out, const QString& name) {
  out << QLatin1Char('[') + name + QLatin1Char(']');
}
void section(QStringList& out, const char* name) { section(out, QString::fromUtf8(name)); }

// The const char* overloads decode UTF-8, so Chinese literals can be passed directly; conversion
// to GBK happens only when the finished lines are encoded.
void key(QStringList& out, const QString& k, const QString& v) { out << k + QLatin1Char('=') + v; }
void key(QStringList& out, const QString& k, const char* v) { key(out, k, QString::fromUtf8(v)); }
void key(QStringList& out, const char* k, const char* v) { key(out, QString::fromUtf8(k), v); }

// A key belongs to the last section line before it, so moving a key() call past a section() call
// changes where the setting is stored. Names such as kInt and kName recur under many sections and
// depend on this.
QStringList templateLines() {
  using namespace inikeys;
  QStringList t;
  // The file opens with an empty marker section.
  t << QStringLiteral("[]");
  section(t, "Form");
  key(t, "Color", "260");
  key(t, "Skin", "BlueGlass");

  section(t, kZElkOption);
  key(t, "Fielpath", "");
  // The numbers jump from 7 to 10; the SaveAlter loop below uses the same set.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10}) key(t, QStringLiteral("Dialog%1").arg(n), QStringLiteral("1"));
  key(t, kPage, "0");
  key(t, "alter", "1");
  key(t, kWorks, "10");
  key(t, "JC1", "0");
  key(t, "JC2", "1");
  key(t, "JC3", "1");
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10})
    key(t, QStringLiteral("SaveAlter%1").arg(n), QStringLiteral("0"));

  section(t, "MDbBox");
  key(t, "MDBase", "1");

  section(t, "Windows");
  key(t, "Top", "87");
  key(t, "Left", "65");
  key(t, "Width", "1150");
  key(t, "Height", "850");
  key(t, "Splitter", "290");
  key(t, "Rdies", "");

  section(t, kOption);
  key(t, "Week", "0");
  key(t, "Window", "0");
  key(t, "WindowsOnOff", "1");
  key(t, "SaveDefault", "0");
  key(t, "SWCBCheck", "1");
  key(t, "SaveCBSort", "1");
  // Shipped off: the program contacts no server until the user turns the
  // automatic update on.
  key(t, "UpData", "0");
  key(t, "AutoRNI", "1");
  key(t, "HelpShow", "1");
  key(t, "DataServer", "1");
  key(t, "Reset", "");

  section(t, kDiners);
  key(t, kInt, "1");
  section(t, kSex);
  key(t, kName, "女");
  section(t, kAgeBand);
  key(t, kInt, "18");
  key(t, kName, "18～");
  section(t, kInfantWeight);
  key(t, kFloat, "6");
  section(t, kActivity);
  key(t, kName, "轻体力");
  section(t, kPregnantBox);
  key(t, kName, "False");
  section(t, kPregnant);
  key(t, kPregnancyStage, "早期");
  section(t, kLactating);
  key(t, kName, "False");
  section(t, kWeightUnit);
  key(t, kName, "g");
  key(t, kInt, "0");
  section(t, kEnergyUnit);
  key(t, kName, "Kcal");
  key(t, kInt, "0");
  section(t, kWeightBasis);
  key(t, kInt, "1");
  key(t, kName, "净重");
  section(t, kMealRatios);
  key(t, kRatioKeys[0], "25～30");
  key(t, kRatioKeys[1], "40");
  key(t, kRatioKeys[2], "30～35");
  section(t, kMethod);
  key(t, kInt, "2");
  section(t, kCarbohydrateCorrection);
  key(t, kInt, "1");
  section(t, kSummaryDays);
  // Gives seven entries, HZRS0 to HZRS6, each with one diner.
  for (int n = 0; n <= 6; ++n)
    key(t, kSummaryDinersCount + QString::number(n), QStringLiteral("1"));
  section(t, kHeight);
  key(t, kInt, "180");
  section(t, kWeight);
  key(t, kInt, "60");
  section(t, kWeightEvaluation);
  key(t, kName, "-");

  section(t, "IME");
  key(t, "Name", "微软拼音输入法");
  key(t, "Ime", "0");

  // Plant and animal shares in percent of the nine nutrients of the food
  // source page.
  section(t, "SWLY");
  static const int plant[9] = {73, 36, 95, 100, 56, 53, 32, 17, 53};
  for (int i = 0; i < 9; ++i) key(t, QStringLiteral("Z%1").arg(i), QString::number(plant[i]));
  // The D values are derived from the same table so that each pair adds up to 100: Z0 is 73 and D0
  // is 27, Z3 is 100 and D3 is 0.
  for (int i = 0; i < 9; ++i) key(t, QStringLiteral("D%1").arg(i), QString::number(100 - plant[i]));

  section(t, "CYBase");
  key(t, "CyDBName", "");
  key(t, "CYZL", "100");
  key(t, "XZZL", "1");

  section(t, "PrintCYBQ");
  key(t, "FontName1", "");
  key(t, "Size1", "36");
  key(t, "FontName2", "");
  key(t, "Size2", "");

  section(t, "SWCFPath");
  key(t, "path", "");

  section(t, "SwCf");
  key(t, "GridFix", "0");
  // Keys yys1 to yys28 start as 1, except yys9 and yys28, which start as 0.
  for (int n = 1; n <= 28; ++n)
    key(t, QStringLiteral("yys%1").arg(n), (n == 9 || n == 28) ? QStringLiteral("0") : QStringLiteral("1"));

  section(t, "ButtonMov");
  key(t, "Default1", "0");
  key(t, "Default2", "1");

  section(t, "SWLRButton");
  key(t, "Default1", "1");
  key(t, "Default2", "0");
  key(t, "Default3", "0");

  section(t, "WordDot");
  key(t, "FileName", "YGCP01.dot");
  key(t, "FilePath", "");
  key(t, "Footer", "");
  key(t, "bottomMode", "1");
  return t;
}

}  // namespace

QByteArray OptionsTemplateBytes() { return gbk::encodeLines(templateLines()); }

bool writeOptionsTemplate(const QString& path) { return gbk::writeLines(path, templateLines()); }

namespace {

// A file counts as usable when it has at least one section with a name. The nameless "[]" that
// opens the template is not enough, so a file cut off after that line is treated as damaged, as is
// an empty file or a folder at the path.
bool holdsSettings(ini::IniCache& cache, const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  for (const QString& s : cache.readSections(path))
    if (!s.isEmpty()) return true;
  return false;
}

}  // namespace

OptionsFileCheck EnsureOptionsFile(ini::IniCache& cache, const QString& path) {
  OptionsFileCheck out;
  const QFileInfo fi(path);
  // exists() follows links and is false for a link whose target is gone. The isSymLink() test
  // sends such a link to the damaged branch, where it is moved aside, instead of calling the path
  // missing.
  if (!fi.exists() && !fi.isSymLink()) {
    out.state = OptionsFileState::Missing;
  } else if (holdsSettings(cache, path)) {
    // Returns the default-constructed result: no file was touched.
    return out;
  } else {
    out.state = OptionsFileState::Damaged;
    const QString bad = path + QStringLiteral(".bad");
    // Only one ".bad" copy is kept, and the older one must go first because QFile::rename does not
    // overwrite. A real folder needs recursive removal; a link to a folder is left to
    // QFile::remove, which takes away the link and not the target's content.
    if (QFileInfo(bad).isDir() && !QFileInfo(bad).isSymLink()) QDir(bad).removeRecursively();
    QFile::remove(bad);
    // The same distinction applies to the damaged item: a real folder is renamed through QDir, a
    // file or link through QFile.
    out.keptBad = fi.isDir() && !fi.isSymLink() ? QDir().rename(path, bad) : QFile::rename(path, bad);
    // When the move failed, the damaged item is still at the path, so stopping here keeps the
    // template from overwriting it.
    if (!out.keptBad) return out;
  }
  // Reached for a missing file or after a successful move, so the path is free; renewed tells
  // whether the write worked.
  out.renewed = writeOptionsTemplate(path);
  return out;
}

}  // namespace zelk
