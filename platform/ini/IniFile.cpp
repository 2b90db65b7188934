#include "platform/ini/IniFile.h"

#include "platform/os/SaveFile.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <memory>
#include <sys/stat.h>
#include <time.h>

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

// ---- the parse cache ----------------------------------------------------------
//
// Every accessor reads one key, and a start reads some hundred of them: each
// file is parsed once and kept until it is written here or changes on disk.
// A change on disk is told by the file's identity, size and modification
// time. A time stamp is coarser than the clock, so a file written within
// a stamp's tick of being read could change again unseen: such an entry is
// checked against the file's bytes until its stamp is old enough. Only an
// edit in place that keeps the size could slip through that way, so large
// files, which a check would read again and again, go by the stamp alone.

struct Stamp {
  qint64 size = -1;
  qint64 mtimeNs = 0;
  quint64 inode = 0;
  quint64 device = 0;
  bool operator==(const Stamp&) const = default;
};

// False for a missing file or one that is no regular file.
bool stampOf(const QString& path, Stamp& out) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out.size = qint64(st.st_size);
  out.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.inode = quint64(st.st_ino);
  out.device = quint64(st.st_dev);
  return true;
}

qint64 nowNs() {
  timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Longer than the tick of any file system's time stamps.
constexpr qint64 kStampTickNs = 100'000'000;
constexpr qint64 kCheckedBytes = 1 << 20;

struct Entry {
  Stamp stamp;
  size_t hash = 0;
  bool settled = false;  // the stamp alone tells a change
  quint64 lastUse = 0;
  std::shared_ptr<IniDocument> doc;
};

constexpr int kCachedFiles = 16;

}  // namespace

struct IniCacheState {
  QMutex mutex;
  QHash<QString, Entry> entries;
  quint64 uses = 0;
};

namespace {

using Cache = IniCacheState;

bool readBytes(const QString& path, QByteArray& out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  out = f.readAll();
  return f.error() == QFileDevice::NoError;
}

void remember(Cache& c, const QString& path, const Stamp& stamp, size_t hash,
              std::shared_ptr<IniDocument> doc) {
  if (!c.entries.contains(path) && c.entries.size() >= kCachedFiles) {
    auto oldest = c.entries.begin();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
      if (it->lastUse < oldest->lastUse) oldest = it;
    c.entries.erase(oldest);
  }
  Entry& e = c.entries[path];
  e.stamp = stamp;
  e.hash = hash;
  e.settled = stamp.size > kCheckedBytes || nowNs() - stamp.mtimeNs > kStampTickNs;
  e.lastUse = ++c.uses;
  e.doc = std::move(doc);
}

// The parsed file at the resolved path, with the cache's mutex held. ok is
// false for a file that cannot be read; a missing file is an empty one.
std::shared_ptr<IniDocument> documentLocked(Cache& c, const QString& path, bool& ok) {
  ok = true;
  Stamp stamp;
  if (!stampOf(path, stamp)) {
    c.entries.remove(path);
    auto doc = std::make_shared<IniDocument>();
    ok = doc->load(path);
    return doc;
  }
  auto it = c.entries.find(path);
  if (it != c.entries.end() && it->stamp == stamp && it->settled) {
    it->lastUse = ++c.uses;
    return it->doc;
  }
  QByteArray bytes;
  if (!readBytes(path, bytes)) {
    c.entries.remove(path);
    ok = false;
    return std::make_shared<IniDocument>();
  }
  const size_t hash = qHash(bytes);
  if (it != c.entries.end() && it->stamp == stamp && it->hash == hash) {
    it->settled = stamp.size > kCheckedBytes || nowNs() - stamp.mtimeNs > kStampTickNs;
    it->lastUse = ++c.uses;
    return it->doc;
  }
  auto doc = std::make_shared<IniDocument>(IniDocument::fromBytes(bytes));
  Stamp after;
  // Written while it was read: not kept.
  if (stampOf(path, after) && after == stamp && qint64(bytes.size()) == stamp.size)
    remember(c, path, stamp, hash, doc);
  else
    c.entries.remove(path);
  return doc;
}

std::shared_ptr<const IniDocument> loaded(Cache& c, const QString& path, bool* ok = nullptr) {
  const QMutexLocker lock(&c.mutex);
  bool good = true;
  std::shared_ptr<const IniDocument> doc = documentLocked(c, resolved(path), good);
  if (ok) *ok = good;
  return doc;
}

// Reads, changes and writes the file as one step. `change` gives nothing
// for a change it refuses (false, nothing written), false when it found
// nothing to change (true, nothing written), true when it changed the file.
template <typename F>
bool modify(Cache& c, const QString& path, F&& change) {
  const QMutexLocker lock(&c.mutex);
  const QString p = resolved(path);
  bool ok = true;
  std::shared_ptr<IniDocument> doc = documentLocked(c, p, ok);
  if (!ok) return false;
  // Edited in place unless a reader still holds the cached one.
  const std::optional<Entry> kept = c.entries.contains(p) ? std::optional<Entry>(c.entries.take(p)) : std::nullopt;
  const bool shared = kept && doc.use_count() > 2;
  std::shared_ptr<IniDocument> edited = shared ? std::make_shared<IniDocument>(*doc) : doc;
  doc.reset();
  const std::optional<bool> changed = change(*edited);
  if (!changed || !*changed) {
    // Refused or nothing to do: the document is as it was.
    if (kept) c.entries.insert(p, *kept);
    return changed.has_value();
  }
  const QByteArray bytes = edited->toBytes();
  c.entries.remove(p);
  if (!os::saveFile(p, bytes)) return false;
  Stamp stamp;
  if (stampOf(p, stamp) && stamp.size == qint64(bytes.size())) remember(c, p, stamp, qHash(bytes), edited);
  return true;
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
  qsizetype size = 0;
  for (const Line& l : lines_) size += l.raw.size() + l.eol.size();
  out.reserve(size);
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

IniCache::IniCache() : state_(std::make_unique<IniCacheState>()) {}
IniCache::~IniCache() = default;

int IniCache::cachedFiles() const {
  const QMutexLocker lock(&state_->mutex);
  return int(state_->entries.size());
}

QString IniCache::readString(const QString& path, const QString& section, const QString& key,
                             const QString& defaultValue) {
  return loaded(*state_, path)->value(section, key).value_or(defaultValue);
}

bool IniCache::writeString(const QString& path, const QString& section, const QString& key,
                           const QString& value) {
  return writeStrings(path, section, {{key, value}});
}

bool IniCache::writeStrings(const QString& path, const QString& section,
                            const QList<std::pair<QString, QString>>& keyValues) {
  return modify(*state_, path, [&](IniDocument& doc) -> std::optional<bool> {
    // A refused key leaves the document as it was: with more than one key
    // the changes are made on a copy first.
    std::optional<IniDocument> copy;
    if (keyValues.size() > 1) copy = doc;
    IniDocument& target = copy ? *copy : doc;
    bool changed = false;
    for (const auto& [key, value] : keyValues) {
      // A key that already holds the value leaves the file as it is.
      if (const auto old = target.value(section, key); old && *old == value) continue;
      if (!target.setValue(section, key, value)) return std::nullopt;
      changed = true;
    }
    if (copy && changed) doc = std::move(*copy);
    return changed;
  });
}

int IniCache::readInt(const QString& path, const QString& section, const QString& key,
                      int defaultValue) {
  const auto v = loaded(*state_, path)->value(section, key);
  if (!v) return defaultValue;
  bool ok = false;
  const int n = v->toInt(&ok, 10);
  return ok ? n : defaultValue;
}

bool IniCache::writeInt(const QString& path, const QString& section, const QString& key,
                        int value) {
  return writeString(path, section, key, QString::number(value));
}

bool IniCache::readBool(const QString& path, const QString& section, const QString& key,
                        bool defaultValue) {
  return readInt(path, section, key, defaultValue ? 1 : 0) != 0;
}

bool IniCache::writeBool(const QString& path, const QString& section, const QString& key,
                         bool value) {
  return writeString(path, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniCache::keyExists(const QString& path, const QString& section, const QString& key) {
  return loaded(*state_, path)->value(section, key).has_value();
}

bool IniCache::sectionExists(const QString& path, const QString& section) {
  return loaded(*state_, path)->hasSection(section);
}

QStringList IniCache::readSection(const QString& path, const QString& section) {
  return loaded(*state_, path)->keys(section);
}

QStringList IniCache::readSections(const QString& path) {
  return loaded(*state_, path)->sections();
}

bool IniCache::eraseSection(const QString& path, const QString& section) {
  // Nothing to erase is no failure.
  return modify(*state_, path, [&](IniDocument& doc) -> std::optional<bool> {
    return doc.removeSection(section);
  });
}

bool IniCache::deleteKey(const QString& path, const QString& section, const QString& key) {
  return modify(*state_, path, [&](IniDocument& doc) -> std::optional<bool> {
    return doc.removeKey(section, key);
  });
}

}  // namespace ini
