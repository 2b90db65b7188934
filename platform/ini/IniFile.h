#pragma once
// INI files with the semantics of the Windows profile API, which the program's
// settings files were always written by: section and key names match
// regardless of ASCII case, values are trimmed on read, a new key goes after
// the last key line of its section and a new section at the end of the file,
// and every byte that a write does not touch stays as it was.
//
// Reads and writes go through an IniCache that its owner hands over; a write
// rewrites the whole file through a temporary file beside it and a rename, so
// a reader never sees half a file. A missing file reads as defaults; a write
// creates the file but, like Windows, never its folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ini {

enum class Codec { Gbk, Utf8 };

// One INI file in memory. Lines are kept as their original bytes with their
// own line ends; only lines a change touches are rebuilt.
class IniDocument {
 public:
  explicit IniDocument(Codec codec = Codec::Gbk) : codec_(codec) {}

  static IniDocument fromBytes(const QByteArray& bytes, Codec codec = Codec::Gbk);
  // A missing file gives an empty document and true; an unreadable one false.
  bool load(const QString& nativePath);
  // Atomic: temporary file in the same folder, then rename. False when the
  // folder is missing or the file cannot be written.
  bool save(const QString& nativePath) const;
  QByteArray toBytes() const;

  std::optional<QString> value(const QString& section, const QString& key) const;
  // Refuses (false, nothing changed) names or values that would break the
  // line structure or have no form in the file's encoding.
  bool setValue(const QString& section, const QString& key, const QString& value);
  bool removeKey(const QString& section, const QString& key);
  bool removeSection(const QString& section);
  // Appends an empty section when none of that name exists.
  bool ensureSection(const QString& section);

  bool hasSection(const QString& section) const;
  QStringList sections() const;
  QStringList keys(const QString& section) const;

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    QByteArray raw;  // without the line end
    QByteArray eol;  // "\r\n", "\n" or empty on an unterminated last line
    Kind kind = Kind::Other;
    QString name;    // section or key name, trimmed
    QString value;   // key value, trimmed
  };

  void parse(Line& line) const;
  QString decode(const QByteArray& b) const;
  std::optional<QByteArray> encode(const QString& s) const;
  int findSection(const QString& section) const;  // index of the header line or -1
  int sectionEnd(int header) const;               // index past the section's last line
  int findKey(int header, const QString& key) const;
  void terminateLast();

  Codec codec_;
  std::vector<Line> lines_;
};

struct IniCacheState;

// The parsed INI files that reads and writes go through: each file is
// parsed once and kept until it is written through this cache or changes on
// disk. A run's context owns one, so two runs in one process keep their own;
// two caches over one file each tell the other's write by the file's stamp.
class IniCache {
 public:
  IniCache();
  ~IniCache();
  IniCache(const IniCache&) = delete;
  IniCache& operator=(const IniCache&) = delete;

  QString readString(const QString& path, const QString& section, const QString& key,
                     const QString& defaultValue = QString());
  // A key that already holds the value is not written again: the file is
  // left as it is.
  bool writeString(const QString& path, const QString& section, const QString& key,
                   const QString& value);
  // Several keys of a section in one write of the file; when one is refused,
  // none is written (false).
  bool writeStrings(const QString& path, const QString& section,
                    const QList<std::pair<QString, QString>>& keyValues);
  // The trimmed text as a decimal integer; the default when the key is missing
  // or its text is not a number.
  int readInt(const QString& path, const QString& section, const QString& key, int defaultValue);
  bool writeInt(const QString& path, const QString& section, const QString& key, int value);
  // True for any integer other than 0.
  bool readBool(const QString& path, const QString& section, const QString& key, bool defaultValue);
  // Writes "1" or "0".
  bool writeBool(const QString& path, const QString& section, const QString& key, bool value);

  bool keyExists(const QString& path, const QString& section, const QString& key);
  bool sectionExists(const QString& path, const QString& section);
  QStringList readSection(const QString& path, const QString& section);  // key names in file order
  QStringList readSections(const QString& path);
  bool eraseSection(const QString& path, const QString& section);
  bool deleteKey(const QString& path, const QString& section, const QString& key);

  // How many files the cache holds parsed.
  int cachedFiles() const;

 private:
  std::unique_ptr<IniCacheState> state_;
};

}  // namespace ini
