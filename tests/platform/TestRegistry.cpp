/*
 * Exercises the registry store and the desktop file-type registration through the real files they
 * write. SetUp points two environment variables into a fresh temporary folder before a
 * RegistryTest body runs and TearDown puts the old values back, so a case starts with an empty
 * store and must write the keys it reads. Results are checked partly through the reg functions and
 * partly from outside, by the inode of the store file or the text of the generated files.
 */
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Points the store and the desktop data folder at a temporary folder.
class RegistryTest : public ::testing::Test {
 protected:
  // The old values are taken before they are overwritten; the other way round TearDown would
  // restore the temporary paths.
  void SetUp() override {
    oldRegistry_ = qgetenv("ZELK_REGISTRY");
    oldData_ = qgetenv("XDG_DATA_HOME");
    qputenv("ZELK_REGISTRY", (dir_.path() + QStringLiteral("/reg/registry.ini")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toLocal8Bit());
  }
  void TearDown() override {
    restore("ZELK_REGISTRY", oldRegistry_);
    restore("XDG_DATA_HOME", oldData_);
  }
  // qgetenv gives a null array for a variable that was not set, which is removed again; one set to
  // an empty text is put back as empty.
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull()) qunsetenv(name); else qputenv(name, value);
  }
  QTemporaryDir dir_;
  QByteArray oldRegistry_, oldData_;
};

}  // namespace

// Writing the text a value already holds leaves the store file as it is
// (each save replaces the file); any other text is written.
TEST_F(RegistryTest, AValueWrittenWithTheTextItHoldsLeavesTheStoreAlone) {
  using reg::Root;
  const QString key = QStringLiteral("Software\\ZELKOR");
  // Replacing a file gives the path another inode, so an unchanged number shows that no save took
  // place. 0 stands for a failed stat and is ruled out below, as two failures would compare equal.
  const auto inode = [] {
    struct stat st {};
    return ::stat(QFile::encodeName(reg::storePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(reg::writeString(Root::CurrentUser, key, QStringLiteral("Version Text"), QStringLiteral("2.1")));
  const ino_t first = inode();
  ASSERT_NE(first, ino_t(0));
  // Key and value name differ in case from the first write, so this holds only if names are
  // compared without case.
  EXPECT_TRUE(reg::writeString(Root::CurrentUser, QStringLiteral("software\\zelkor"), QStringLiteral("version text"),
                               QStringLiteral("2.1")));
  EXPECT_EQ(inode(), first);
  // Checked by reading back: a freed inode number may be used again, so it could not prove a
  // write.
  EXPECT_TRUE(reg::writeString(Root::CurrentUser, key, QStringLiteral("Version Text"), QStringLiteral("2.2")));
  EXPECT_EQ(reg::readString(Root::CurrentUser, key, QStringLiteral("Version Text")), QStringLiteral("2.2"));
  // An empty text is a value too, apart from a missing one.
  EXPECT_TRUE(reg::writeString(Root::CurrentUser, key, QStringLiteral("Empty"), QString()));
  EXPECT_TRUE(reg::readValue(Root::CurrentUser, key, QStringLiteral("Empty")).has_value());
}

TEST_F(RegistryTest, ValuesKeepTheOrderWritten) {
  using reg::Root;
  const QString key = QStringLiteral("Software\\ZELKOR\\Shell\\OpenFileList1");
  EXPECT_TRUE(reg::createKey(Root::CurrentUser, key));
  EXPECT_TRUE(reg::keyExists(Root::CurrentUser, key));
  EXPECT_TRUE(reg::valueNames(Root::CurrentUser, key).isEmpty());
  for (const char* n : {"NamePath02", "NamePath01", "NamePath03"})
    EXPECT_TRUE(reg::writeString(Root::CurrentUser, key, QLatin1String(n), QStringLiteral("/p/") + QLatin1String(n)));
  // The same value in another case: its text is replaced, but it keeps its second place and its
  // first spelling, NamePath01.
  EXPECT_TRUE(reg::writeString(Root::CurrentUser, key, QStringLiteral("namepath01"), QStringLiteral("/q")));
  EXPECT_EQ(reg::valueNames(Root::CurrentUser, key),
            QStringList({QStringLiteral("NamePath02"), QStringLiteral("NamePath01"), QStringLiteral("NamePath03")}));
  EXPECT_EQ(reg::readString(Root::CurrentUser, QStringLiteral("software\\zelkor\\shell\\openfilelist1"),
                            QStringLiteral("NAMEPATH01")),
            QStringLiteral("/q"));
  EXPECT_TRUE(reg::deleteValue(Root::CurrentUser, key, QStringLiteral("NamePath02")));
  EXPECT_TRUE(reg::deleteValue(Root::CurrentUser, key, QStringLiteral("NamePath09")));
  EXPECT_EQ(reg::valueNames(Root::CurrentUser, key).size(), 2);
  // The two roots are apart, and the unnamed value is "".
  EXPECT_TRUE(reg::writeString(Root::ClassesRoot, QStringLiteral(".Zlk"), QString(), QStringLiteral("Software\\ZELKOR")));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral(".zlk"), QString()), QStringLiteral("Software\\ZELKOR"));
  EXPECT_FALSE(reg::readValue(Root::CurrentUser, QStringLiteral(".Zlk"), QString()).has_value());
  EXPECT_FALSE(reg::writeString(Root::CurrentUser, key, QStringLiteral("x"), QStringLiteral("a\nb")));
  EXPECT_TRUE(reg::readString(Root::CurrentUser, key, QStringLiteral("NamePath03")).endsWith(QStringLiteral("03")));
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubkeys) {
  using reg::Root;
  ASSERT_TRUE(reg::writeString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR"), QString(), QStringLiteral("Zelkor")));
  ASSERT_TRUE(reg::writeString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR\\Shell\\Open"), QString(), QStringLiteral("&Open")));
  // A sibling that shares its first characters with the deleted key. Matching on the bare text
  // would take it too, so subkeys have to be told by the backslash after the name.
  ASSERT_TRUE(reg::writeString(Root::ClassesRoot, QStringLiteral("Software\\ZELKORX"), QString(), QStringLiteral("other")));
  EXPECT_TRUE(reg::deleteKey(Root::ClassesRoot, QStringLiteral("software\\zelkor")));
  EXPECT_FALSE(reg::keyExists(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR")));
  EXPECT_FALSE(reg::keyExists(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR\\Shell\\Open")));
  EXPECT_TRUE(reg::keyExists(Root::ClassesRoot, QStringLiteral("Software\\ZELKORX")));
}

TEST_F(RegistryTest, StoreFollowsTheEnvironment) {
  EXPECT_EQ(reg::storePath(), dir_.path() + QStringLiteral("/reg/registry.ini"));
  qunsetenv("ZELK_REGISTRY");
  EXPECT_TRUE(reg::storePath().endsWith(QStringLiteral("/Zelkor/registry.ini")));
}

TEST_F(RegistryTest, DesktopRegistrationOfFileTypes) {
  const QString program = QStringLiteral("/opt/my apps/ZELK");
  ASSERT_TRUE(reg::registerDesktopFileType(QStringLiteral(".Zlk"), QStringLiteral("Zelkor"), program));
  // Each type gets its own XML file, but both share one desktop file, so the second call has to
  // keep the type the first one entered. The extensions come out in lower case: .Zlk gives
  // zelkor-zlk.xml and *.zlk.
  ASSERT_TRUE(reg::registerDesktopFileType(QStringLiteral(".Ybq"), QStringLiteral("Zelkor"), program));
  const QString data = dir_.path() + QStringLiteral("/data");
  const QString xml = readText(data + QStringLiteral("/mime/packages/zelkor-zlk.xml"));
  EXPECT_TRUE(xml.contains(QStringLiteral("<mime-type type=\"application/x-zelkor-zlk\">")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<glob pattern=\"*.zlk\"/>")));
  EXPECT_TRUE(readText(data + QStringLiteral("/mime/packages/zelkor-ybq.xml")).contains(QStringLiteral("*.ybq")));
  const QString desktop = readText(data + QStringLiteral("/applications/zelkor.desktop"));
  EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/my apps/ZELK\" %f\n")));
  EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-zelkor-zlk;application/x-zelkor-ybq;\n")));
}

TEST(DesktopAssociation, ExecQuoting) {
  // Two escapes stack up: inside the quotes a dollar sign, double quote or backslash gets a
  // backslash, then each backslash is doubled for the desktop file. One backslash thus becomes
  // two, then four. A percent sign is doubled because %f and the like are field codes.
  const struct {
    const char* path;
    const char* exec;
  } cases[] = {
      {"/usr/bin/zelk", "\"/usr/bin/zelk\""},
      {"/a b/c", "\"/a b/c\""},
      {"/a$b", "\"/a\\\\$b\""},
      {"/x\"y", "\"/x\\\\\"y\""},
      {"/100%/z", "\"/100%%/z\""},
      {"/back\\slash", "\"/back\\\\\\\\slash\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reg::desktopExecQuote(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}
