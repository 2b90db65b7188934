#include "core/settings/OptionsTemplate.h"

#include "platform/ini/IniFile.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QStringList>

namespace zelk {
namespace {

void section(QStringList& out, const char* name) {
  out << QLatin1Char('[') + QString::fromUtf8(name) + QLatin1Char(']');
}

void key(QStringList& out, const QString& k, const QString& v) { out << k + QLatin1Char('=') + v; }
void key(QStringList& out, const char* k, const char* v) {
  key(out, QString::fromUtf8(k), QString::fromUtf8(v));
}

QStringList templateLines() {
  QStringList t;
  // The file opens with an empty marker section.
  t << QStringLiteral("[]");
  section(t, "Form");
  key(t, "Color", "260");
  key(t, "Skin", "BlueGlass");

  section(t, "ZElkOption");
  key(t, "Fielpath", "");
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 10}) key(t, QStringLiteral("Dialog%1").arg(n), QStringLiteral("1"));
  key(t, "Page", "0");
  key(t, "alter", "1");
  key(t, "Works", "10");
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

  section(t, "Option");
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

  section(t, "就餐人数");
  key(t, "Int", "1");
  section(t, "性别");
  key(t, "Name", "女");
  section(t, "年龄段");
  key(t, "Int", "18");
  key(t, "Name", "18～");
  section(t, "小于1岁体重");
  key(t, "Float", "6");
  section(t, "劳动强度");
  key(t, "Name", "轻体力");
  section(t, "孕妇Box");
  key(t, "Name", "False");
  section(t, "孕妇");
  key(t, "YQ", "早期");
  section(t, "乳母");
  key(t, "Name", "False");
  section(t, "重量单位");
  key(t, "Name", "g");
  key(t, "Int", "0");
  section(t, "能量单位");
  key(t, "Name", "Kcal");
  key(t, "Int", "0");
  section(t, "重量属性");
  key(t, "Int", "1");
  key(t, "Name", "净重");
  section(t, "三餐能量比");
  key(t, "EditBF", "25～30");
  key(t, "EditLC", "40");
  key(t, "EditSP", "30～35");
  section(t, "参考摄入量方式");
  key(t, "Int", "2");
  section(t, "修正碳水化合物");
  key(t, "Int", "1");
  section(t, "汇总天数");
  for (int n = 0; n <= 6; ++n) key(t, QStringLiteral("HZRS%1").arg(n), QStringLiteral("1"));
  section(t, "身高");
  key(t, "Int", "180");
  section(t, "体重");
  key(t, "Int", "60");
  section(t, "体重评价");
  key(t, "Name", "-");

  section(t, "IME");
  key(t, "Name", "微软拼音输入法");
  key(t, "Ime", "0");

  // Plant and animal shares in percent of the nine nutrients of the food
  // source page.
  section(t, "SWLY");
  static const int plant[9] = {73, 36, 95, 100, 56, 53, 32, 17, 53};
  for (int i = 0; i < 9; ++i) key(t, QStringLiteral("Z%1").arg(i), QString::number(plant[i]));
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

// Read through the accessors' cache: the start parses the file only once.
bool holdsSettings(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  for (const QString& s : ini::readSections(path))
    if (!s.isEmpty()) return true;
  return false;
}

}  // namespace

OptionsFileCheck EnsureOptionsFile(const QString& path) {
  OptionsFileCheck out;
  const QFileInfo fi(path);
  if (!fi.exists() && !fi.isSymLink()) {
    out.state = OptionsFileState::Missing;
  } else if (holdsSettings(path)) {
    return out;
  } else {
    out.state = OptionsFileState::Damaged;
    const QString bad = path + QStringLiteral(".bad");
    if (QFileInfo(bad).isDir() && !QFileInfo(bad).isSymLink()) QDir(bad).removeRecursively();
    QFile::remove(bad);
    out.keptBad = fi.isDir() && !fi.isSymLink() ? QDir().rename(path, bad) : QFile::rename(path, bad);
    if (!out.keptBad) return out;
  }
  out.renewed = writeOptionsTemplate(path);
  return out;
}

}  // namespace zelk
