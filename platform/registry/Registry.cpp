/*
 * Keeps registry keys as INI sections named by root and path, such as
 * HKEY_CURRENT_USER\Software\X. Each operation on a key or value stands alone: it loads the whole
 * store, works on that copy and, when something changed, saves the whole file. No document is kept
 * between calls. Operations that change the store give up when loading fails, while those that
 * only read go on with the document they got.
 */
#include "platform/registry/Registry.h"

#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace reg {
namespace {

// INI key names cannot be empty; the registry's unnamed value is kept as "@",
// as registry export files write it.
const QString kDefaultName = QStringLiteral("@");

// These two must stay inverse: storedName on the way into the document, shownName on the way out.
// A value named "@" is therefore the same as the unnamed one.
QString storedName(const QString& name) { return name.isEmpty() ? kDefaultName : name; }
QString shownName(const QString& name) { return name == kDefaultName ? QString() : name; }

QString rootName(Root root) {
  return root == Root::ClassesRoot ? QStringLiteral("HKEY_CLASSES_ROOT")
                                   : QStringLiteral("HKEY_CURRENT_USER");
}

// Empty parts drop out, so Software/X/ and \Software\X both become Software\X and reach the same
// section.
QString normalKey(const QString& key) {
  QStringList parts = QString(key).replace(QLatin1Char('/'), QLatin1Char('\\'))
                          .split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  return parts.join(QLatin1Char('\\'));
}

QString sectionOf(Root root, const QString& key) {
  const QString k = normalKey(key);
  return k.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + k;
}

ini::IniDocument loadStore(bool* ok = nullptr) {
  ini::IniDocument doc(ini::Codec::Utf8);
  const bool good = doc.load(storePath());
  // Callers that save must check this: saving after a failed load would replace the store with
  // whatever little was read.
  if (ok) *ok = good;
  return doc;
}

bool saveStore(const ini::IniDocument& doc) {
  const QString path = storePath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  return doc.save(path);
}

bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

QString storePath() {
#ifdef ZELK_TEST_HOOKS
  const QString env = qEnvironmentVariable("ZELK_REGISTRY");
  if (!env.isEmpty()) return env;
#endif
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Zelkor/registry.ini");
}

bool createKey(Root root, const QString& key) {
  bool ok = false;
  ini::IniDocument doc = loadStore(&ok);
  if (!ok) return false;
  const QString section = sectionOf(root, key);
  if (doc.hasSection(section)) return true;
  return doc.ensureSection(section) && saveStore(doc);
}

bool keyExists(Root root, const QString& key) { return loadStore().hasSection(sectionOf(root, key)); }

// An empty key stands for the root itself, so everything under that root goes. A missing key
// counts as deleted, and the file is not written.
bool deleteKey(Root root, const QString& key) {
  bool ok = false;
  ini::IniDocument doc = loadStore(&ok);
  if (!ok) return false;
  const QString section = sectionOf(root, key);
  // The closing backslash keeps siblings out: deleting A\B takes A\B\C along but leaves A\Bc.
  const QString below = section + QLatin1Char('\\');
  bool changed = false;
  for (const QString& s : doc.sections()) {
    if (sameKey(s, section) || s.startsWith(below, Qt::CaseInsensitive)) {
      while (doc.removeSection(s)) changed = true;
    }
  }
  return !changed || saveStore(doc);
}

std::optional<QString> readValue(Root root, const QString& key, const QString& name) {
  return loadStore().value(sectionOf(root, key), storedName(name));
}

QString readString(Root root, const QString& key, const QString& name,
                   const QString& defaultValue) {
  // The default stands in for a missing value only; a stored empty text comes back empty.
  return readValue(root, key, name).value_or(defaultValue);
}

// A missing value never equals the text, so writing an empty text to it still creates it.
bool writeString(Root root, const QString& key, const QString& name, const QString& value) {
  bool ok = false;
  ini::IniDocument doc = loadStore(&ok);
  if (!ok) return false;
  const QString section = sectionOf(root, key);
  // A value that already holds the text is not written again (each save
  // replaces the file and waits for the disk).
  if (doc.value(section, storedName(name)) == value) return true;
  if (!doc.setValue(section, storedName(name), value)) return false;
  return saveStore(doc);
}

bool deleteValue(Root root, const QString& key, const QString& name) {
  bool ok = false;
  ini::IniDocument doc = loadStore(&ok);
  if (!ok) return false;
  if (!doc.removeKey(sectionOf(root, key), storedName(name))) return true;
  return saveStore(doc);
}

QStringList valueNames(Root root, const QString& key) {
  QStringList names = loadStore().keys(sectionOf(root, key));
  for (QString& n : names) n = shownName(n);
  return names;
}

}  // namespace reg
