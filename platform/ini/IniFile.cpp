#include "platform/ini/IniFile.h"

#include "platform/os/SaveFile.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QFile>

namespace ini {
namespace {

// Windows folds only ASCII letters in profile names; other characters of
// the names must match exactly.
QChar foldAscii(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : c;
}

bool sameName(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

bool validSection(const QString& s) {
  return !hasLineBreak(s) && !s.contains(QLatin1Char(']')) && s.trimmed() == s;
}

bool validKey(const QString& k) {
  return !k.isEmpty() && !hasLineBreak(k) && !k.contains(QLatin1Char('=')) &&
         k.trimmed() == k && !k.startsWith(QLatin1Char('[')) && !k.startsWith(QLatin1Char(';'));
}

const QByteArray kCrLf("\r\n");

QString resolved(const QString& path) { return winpath::findCaseInsensitive(path); }

IniDocument loaded(const QString& path, bool* ok = nullptr) {
  IniDocument doc;
  const bool good = doc.load(resolved(path));
  if (ok) *ok = good;
  return doc;
}

}  // namespace

QString IniDocument::decode(const QByteArray& b) const {
  return codec_ == Codec::Gbk ? gbk::decode(b) : QString::fromUtf8(b);
}

std::optional<QByteArray> IniDocument::encode(const QString& s) const {
  if (codec_ == Codec::Gbk) return gbk::tryEncode(s);
  return s.toUtf8();
}

void IniDocument::parse(Line& line) const {
  line.kind = Kind::Other;
  line.name.clear();
  line.value.clear();
  const QString text = decode(line.raw).trimmed();
  if (text.startsWith(QLatin1Char('['))) {
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    line.kind = Kind::Section;
    line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    return;
  }
  if (text.startsWith(QLatin1Char(';'))) return;
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  if (eq <= 0) return;
  const QString key = text.left(eq).trimmed();
  if (key.isEmpty()) return;
  line.kind = Kind::Key;
  line.name = key;
  line.value = text.mid(eq + 1).trimmed();
}

IniDocument IniDocument::fromBytes(const QByteArray& bytes, Codec codec) {
  IniDocument doc(codec);
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype nl = bytes.indexOf('\n', start);
    Line line;
    if (nl < 0) {
      line.raw = bytes.mid(start);
      start = bytes.size();
    } else {
      line.raw = bytes.mid(start, nl - start);
      line.eol = "\n";
      if (line.raw.endsWith('\r')) {
        line.raw.chop(1);
        line.eol = kCrLf;
      }
      start = nl + 1;
    }
    doc.parse(line);
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

bool IniDocument::load(const QString& nativePath) {
  lines_.clear();
  QFile f(nativePath);
  if (!f.exists()) return true;
  if (!f.open(QIODevice::ReadOnly)) return false;
  const Codec codec = codec_;
  *this = fromBytes(f.readAll(), codec);
  return true;
}

QByteArray IniDocument::toBytes() const {
  QByteArray out;
  for (const Line& l : lines_) {
    out += l.raw;
    out += l.eol;
  }
  return out;
}

bool IniDocument::save(const QString& nativePath) const {
  return os::saveFile(nativePath, toBytes());
}

int IniDocument::findSection(const QString& section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) return int(i);
  return -1;
}

int IniDocument::sectionEnd(int header) const {
  size_t i = size_t(header) + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
  return int(i);
}

int IniDocument::findKey(int header, const QString& key) const {
  const int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i)
    if (lines_[size_t(i)].kind == Kind::Key && sameName(lines_[size_t(i)].name, key)) return i;
  return -1;
}

void IniDocument::terminateLast() {
  if (!lines_.empty() && lines_.back().eol.isEmpty()) lines_.back().eol = kCrLf;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
  const int header = findSection(section);
  if (header < 0) return std::nullopt;
  const int k = findKey(header, key);
  if (k < 0) return std::nullopt;
  return lines_[size_t(k)].value;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
  if (!validSection(section) || !validKey(key) || hasLineBreak(value)) return false;
  const int header = findSection(section);
  const int existing = header < 0 ? -1 : findKey(header, key);
  const QString keyText = existing >= 0 ? lines_[size_t(existing)].name : key;
  const auto keyLine = encode(keyText + QLatin1Char('=') + value);
  if (!keyLine) return false;

  Line line;
  line.raw = *keyLine;
  line.eol = kCrLf;
  parse(line);
  if (existing >= 0) {
    line.eol = lines_[size_t(existing)].eol;
    lines_[size_t(existing)] = std::move(line);
    return true;
  }
  if (header >= 0) {
    int after = header;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
      if (lines_[size_t(i)].kind == Kind::Key) after = i;
    if (lines_[size_t(after)].eol.isEmpty()) lines_[size_t(after)].eol = kCrLf;
    lines_.insert(lines_.begin() + after + 1, std::move(line));
    return true;
  }
  if (!ensureSection(section)) return false;
  lines_.push_back(std::move(line));
  return true;
}

bool IniDocument::ensureSection(const QString& section) {
  if (!validSection(section)) return false;
  if (findSection(section) >= 0) return true;
  const auto headerLine = encode(QLatin1Char('[') + section + QLatin1Char(']'));
  if (!headerLine) return false;
  terminateLast();
  Line head;
  head.raw = *headerLine;
  head.eol = kCrLf;
  parse(head);
  lines_.push_back(std::move(head));
  return true;
}

bool IniDocument::removeKey(const QString& section, const QString& key) {
  const int header = findSection(section);
  if (header < 0) return false;
  const int k = findKey(header, key);
  if (k < 0) return false;
  lines_.erase(lines_.begin() + k);
  return true;
}

bool IniDocument::removeSection(const QString& section) {
  const int header = findSection(section);
  if (header < 0) return false;
  lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
  return true;
}

bool IniDocument::hasSection(const QString& section) const { return findSection(section) >= 0; }

QStringList IniDocument::sections() const {
  QStringList out;
  for (const Line& l : lines_)
    if (l.kind == Kind::Section) out << l.name;
  return out;
}

QStringList IniDocument::keys(const QString& section) const {
  QStringList out;
  const int header = findSection(section);
  if (header < 0) return out;
  const int end = sectionEnd(header);
  for (int i = header + 1; i < end; ++i)
    if (lines_[size_t(i)].kind == Kind::Key) out << lines_[size_t(i)].name;
  return out;
}

QString readString(const QString& path, const QString& section, const QString& key,
                   const QString& defaultValue) {
  return loaded(path).value(section, key).value_or(defaultValue);
}

bool writeString(const QString& path, const QString& section, const QString& key,
                 const QString& value) {
  const QString p = resolved(path);
  bool ok = false;
  IniDocument doc = loaded(p, &ok);
  if (!ok || !doc.setValue(section, key, value)) return false;
  return doc.save(p);
}

int readInt(const QString& path, const QString& section, const QString& key, int defaultValue) {
  const auto v = loaded(path).value(section, key);
  if (!v) return defaultValue;
  bool ok = false;
  const int n = v->toInt(&ok, 10);
  return ok ? n : defaultValue;
}

bool writeInt(const QString& path, const QString& section, const QString& key, int value) {
  return writeString(path, section, key, QString::number(value));
}

bool readBool(const QString& path, const QString& section, const QString& key, bool defaultValue) {
  return readInt(path, section, key, defaultValue ? 1 : 0) != 0;
}

bool writeBool(const QString& path, const QString& section, const QString& key, bool value) {
  return writeString(path, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool keyExists(const QString& path, const QString& section, const QString& key) {
  return loaded(path).value(section, key).has_value();
}

bool sectionExists(const QString& path, const QString& section) {
  return loaded(path).hasSection(section);
}

QStringList readSection(const QString& path, const QString& section) {
  return loaded(path).keys(section);
}

QStringList readSections(const QString& path) { return loaded(path).sections(); }

bool eraseSection(const QString& path, const QString& section) {
  const QString p = resolved(path);
  bool ok = false;
  IniDocument doc = loaded(p, &ok);
  if (!ok) return false;
  if (!doc.removeSection(section)) return true;  // nothing to erase is no failure
  return doc.save(p);
}

bool deleteKey(const QString& path, const QString& section, const QString& key) {
  const QString p = resolved(path);
  bool ok = false;
  IniDocument doc = loaded(p, &ok);
  if (!ok) return false;
  if (!doc.removeKey(section, key)) return true;
  return doc.save(p);
}

}  // namespace ini
