#pragma once
// Day files made byte by byte for the tests of opening: a saved day file
// read into its members and written back with any names, sizes and blocks,
// tables holding what our engine never stores, and a fixture with a saved
// day in the workspace.
#include "core/datamodule/DataModule.h"
#include "core/builtin/BuiltInData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/dayfiles/DayFiles.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "tests/core/DayFilesRig.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dayforge {

constexpr int kBlock = 16384;

struct Member {
  QByteArray name;     // as stored: a full lower-case path, or "FILE:LIST"
  uint32_t dos = 0;
  QByteArray bytes;    // the content, written in compressed blocks
  QByteArray blocks;   // when set: encoded blocks written instead of bytes
};

struct ForgedArchive {
  QByteArray title;
  int32_t total = 0;
  int32_t count = 0;              // as in the header; -1: the members' count
  std::vector<Member> members;    // the member list first, when there is one
};

inline void putI32(QByteArray& out, int32_t v) {
  const auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out += char((u >> (8 * i)) & 0xFF);
}

inline bool getI32(const QByteArray& b, qsizetype& pos, int32_t& v) {
  if (pos + 4 > b.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + pos);
  v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  pos += 4;
  return true;
}

// One block: a zlib stream (qCompress without its length prefix).
inline QByteArray encodeBlock(const QByteArray& plain) {
  QByteArray out;
  const QByteArray z = qCompress(plain, 1).mid(4);
  putI32(out, int32_t(z.size()));
  return out + z;
}

inline QByteArray encodeBlocks(const QByteArray& bytes) {
  QByteArray out;
  for (qsizetype at = 0; at < bytes.size(); at += kBlock) out += encodeBlock(bytes.mid(at, kBlock));
  return out;
}

// n blocks of 16384 zero bytes: a member that inflates to n * 16 KB from a
// few bytes per block.
inline QByteArray zeroBlocks(int n) {
  const QByteArray one = encodeBlock(QByteArray(kBlock, '\0'));
  QByteArray out;
  out.reserve(one.size() * n);
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

// Reads an archive written by the program (one volume).
inline std::optional<ForgedArchive> parse(const QByteArray& b) {
  ForgedArchive a;
  qsizetype pos = 0;
  int32_t len;
  if (!getI32(b, pos, len) || len < 0 || pos + len > b.size()) return std::nullopt;
  a.title = b.mid(pos, len);
  pos += len;
  if (!getI32(b, pos, a.total) || !getI32(b, pos, a.count)) return std::nullopt;
  for (;;) {
    if (!getI32(b, pos, len) || len < 0 || pos + len > b.size()) return std::nullopt;
    if (len == 0) break;
    Member m;
    m.name = b.mid(pos, len);
    pos += len;
    int32_t dos;
    if (!getI32(b, pos, dos) || b.mid(pos, 4) != QByteArray("EC2\0", 4)) return std::nullopt;
    m.dos = uint32_t(dos);
    pos += 4;
    for (;;) {
      int32_t n;
      if (!getI32(b, pos, n)) return std::nullopt;
      if (n == 0) break;
      const qsizetype size = n < 0 ? -qsizetype(n) : n;
      if (pos + size > b.size()) return std::nullopt;
      if (n < 0) {
        m.bytes += b.mid(pos, size);
      } else {
        QByteArray z("\0\0\x40\0", 4);
        z += b.mid(pos, size);
        m.bytes += qUncompress(z);
      }
      pos += size;
    }
    a.members.push_back(std::move(m));
  }
  return a;
}

inline QByteArray write(const ForgedArchive& a) {
  QByteArray out;
  putI32(out, int32_t(a.title.size()));
  out += a.title;
  putI32(out, a.total);
  int count = a.count;
  if (count < 0) {
    count = 0;
    for (const Member& m : a.members) count += m.name != "FILE:LIST";
  }
  putI32(out, count);
  for (const Member& m : a.members) {
    putI32(out, int32_t(m.name.size()));
    out += m.name;
    putI32(out, int32_t(m.dos));
    out += QByteArray("EC2\0", 4);
    out += m.blocks.isEmpty() ? encodeBlocks(m.bytes) : m.blocks;
    putI32(out, 0);
  }
  putI32(out, 0);
  return out;
}

// The member list of the members (the list itself left out), each line
// giving the member's real size unless sizes says otherwise.
inline QByteArray listOf(const std::vector<Member>& members, const std::vector<qint64>& sizes = {}) {
  QByteArray out;
  size_t i = 0;
  for (const Member& m : members) {
    if (m.name == "FILE:LIST") continue;
    const qint64 size = i < sizes.size() ? sizes[i] : m.bytes.size();
    out += m.name + '\t' + QByteArray::number(int32_t(m.dos)) + '=' + QByteArray::number(size) + "\r\n";
    ++i;
  }
  return out;
}

// The archive with its member list made anew from its other members.
inline ForgedArchive relisted(ForgedArchive a) {
  std::vector<Member> rest;
  for (Member& m : a.members)
    if (m.name != "FILE:LIST") rest.push_back(std::move(m));
  Member list{"FILE:LIST", 0, listOf(rest), {}};
  a.members.clear();
  a.members.push_back(list);
  a.members.insert(a.members.end(), rest.begin(), rest.end());
  a.count = -1;
  return a;
}

inline Member* find(ForgedArchive& a, const QByteArray& baseName) {
  for (Member& m : a.members)
    if (QFileInfo(QString::fromUtf8(m.name)).fileName() == QString::fromUtf8(baseName)) return &m;
  return nullptr;
}

inline void runSql(const QString& path, const QByteArray& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// The bytes of a table file after an SQL change (the file is written to a
// scratch folder first).
inline QByteArray changedTable(const QByteArray& table, const QString& scratch, const QByteArray& sql) {
  const QString path = QDir(scratch).filePath(QStringLiteral("changed.dat"));
  QFile::remove(path);
  {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(table);
  }
  runSql(path, sql);
  return readAll(path);
}

// Every file below a folder, names and bytes.
inline QByteArray folderHash(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (const QString& f : files) {
    h.addData(f.toUtf8());
    h.addData(QByteArray(1, '\0'));
    h.addData(readAll(f));
  }
  return h.result();
}

// A workspace with day 0 saved to UserFile/good.Zlk, and the routines to
// open crafted files as the file menu does.
class OpenFixture : public ::testing::Test, protected DayFilesRig {
 protected:
  QString working, temp, user, scratch;
  QString goodPath;
  QByteArray good;

  void SetUp() override {
    ctx.appDir = app.path();
    ctx.baseCaption = QStringLiteral("Zelkor 2.73");
    working = app.mkdir(QStringLiteral("Working"));
    temp = app.mkdir(QStringLiteral("Temp_"));
    // An opened day is set against the person of its settings: the
    // program's tables are laid out and the reference-intake table is in
    // Temp_, as the start restores it.
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    ASSERT_TRUE(QFile::copy(buildDir() + QStringLiteral("/builtin/") + builtin::kDriTableFile,
                            QDir(temp).filePath(zelk::scrambled::DriTableFile())));
    user = app.mkdir(QStringLiteral("UserFile"));
    scratch = app.mkdir(QStringLiteral("scratch"));
    makeDay();
    goodPath = QDir(user).filePath(QStringLiteral("good.Zlk"));
    dialogs->answer(goodPath);
    const zelk::SaveResult saved = files.SaveDay(0, true);
    ASSERT_EQ(saved, zelk::SaveResult::Saved) << saved.outcome().texts().join('|').toStdString();
    good = readAll(goodPath);
    ASSERT_FALSE(good.isEmpty());
    dialogs->clear();
  }

 public:
  static QVariantMap food(const QString& name, double amount, const QString& meal, const QString& dish) {
    return {{QStringLiteral("BH"), QStringLiteral("01")}, {QStringLiteral("Name"), name},
            {QStringLiteral("用量"), amount}, {nutrients::dayField(1), 120.5},
            {nutrients::dayField(2), 3.25}, {QStringLiteral("类别"), QStringLiteral("谷类")},
            {QStringLiteral("餐别"), meal}, {QStringLiteral("关联"), meal + dish}};
  }
  static QVariantMap dish(const QString& name, const QString& meal) {
    return {{QStringLiteral("饭菜名称"), name}, {QStringLiteral("餐别"), meal},
            {QStringLiteral("用量"), 100.0}, {QStringLiteral("关联"), meal + name}};
  }
  static void makeTable(const db::FieldDefs& defs, const QString& folder, const QString& file,
                        const std::vector<QVariantMap>& rows) {
    testsupport::MakeTable(defs, folder, file, rows);
  }
 protected:
  void makeDay() {
    makeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk0_M.dat"),
              {dish(QStringLiteral("米饭"), QStringLiteral("早餐")), dish(QStringLiteral("白菜汤"), QStringLiteral("午餐"))});
    makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"),
              {food(QStringLiteral("大米"), 80, QStringLiteral("早餐"), QStringLiteral("米饭")),
               food(QStringLiteral("白菜"), 100, QStringLiteral("午餐"), QStringLiteral("白菜汤"))});
    const QString ini = QDir(working).filePath(QStringLiteral("Zelk0.ini"));
    ctx.ini.writeString(ini, QStringLiteral("能量单位"), QStringLiteral("Name"),
                        QStringLiteral("Kcal"));
    ctx.ini.writeString(ini, QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(ini, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QStringLiteral("2"));
  }

  ForgedArchive goodArchive() const {
    std::optional<ForgedArchive> a = parse(good);
    EXPECT_TRUE(a.has_value());
    return a.value_or(ForgedArchive{});
  }
  QString put(const QString& name, const QByteArray& bytes) const {
    const QString path = QDir(user).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  // Opens the file as the file menu's Open does and gives the messages the
  // user gets: those shown on the way, then those the open gave back.
  QStringList open(const QString& path) {
    dialogs->clear();
    const zelk::Outcome opened = files.OpenDataFile(path, zelk::kOpenReplace, true);
    return dialogs->messages() + opened.texts();
  }
  QStringList foodNames() {
    db::Table t;
    t.bind(working, QStringLiteral("Zelk0_s.dat"));
    t.open();
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, t.fieldIndex(QStringLiteral("Name"))).toString();
    return out;
  }
};

}  // namespace dayforge
