#include "core/archive/Archive.h"

#include "core/archive/BlockChecksum.h"
#include "core/routines/Prompter.h"
#include "platform/os/Slash.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace zelk {
namespace {

const char kMarker[4] = {'E', 'C', '2', '\0'};
const QByteArray kFileList = QByteArrayLiteral("FILE:LIST");
const QByteArray kNextDisk = QByteArrayLiteral("NEXT:DISK");

// Stored names are full paths; nothing this program writes comes near this,
// and it keeps a forged length from turning into a huge allocation.
constexpr int kMaxNameLength = 4096;
constexpr int kMaxTitleLength = 4096;
// The member list is the only member ever decoded into memory.
constexpr qint64 kMaxListBytes = 64 * 1024 * 1024;

int zlibLevel(Compression l) {
  switch (l) {
    case clFastest: return 1;
    case clNone: return 0;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
  }
  return 1;
}

void putInt(char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = char(u & 0xFF);
  p[1] = char((u >> 8) & 0xFF);
  p[2] = char((u >> 16) & 0xFF);
  p[3] = char((u >> 24) & 0xFF);
}

int32_t getInt(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                              (uint32_t(b[3]) << 24));
}

void processWindowMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Windows wildcard matching, case-insensitive: '*' any run, '?' one
// character; "*.*" takes names without an extension too.
bool wildcardMatch(const QString& pattern, const QString& name) {
  const QString p = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern.toLower();
  const QString n = name.toLower();
  qsizetype pi = 0, ni = 0, star = -1, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == QLatin1Char('?') || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == QLatin1Char('*')) {
      star = pi++;
      mark = ni;
    } else if (star >= 0) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == QLatin1Char('*')) ++pi;
  return pi == p.size();
}

struct Member {
  QString path;    // native path as found
  QString stored;  // lower-case full path, the name written into the archive
};

void collect(const QString& folder, const QString& pattern, bool recursive,
             const QString& archiveKey, QSet<QString>& seen, QList<Member>& out) {
  QDir dir(folder);
  if (recursive) {
    const QStringList subs = dir.entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs)
      collect(dir.filePath(s), pattern, true, archiveKey, seen, out);
  }
  const QStringList files =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& f : files) {
    if (!wildcardMatch(pattern, f)) continue;
    const QString path = QDir::cleanPath(QFileInfo(dir.filePath(f)).absoluteFilePath());
    const QString stored = path.toLower();
    if (stored == archiveKey || seen.contains(stored)) continue;
    seen.insert(stored);
    out.append({path, stored});
  }
}

// A specification is a path whose last component may hold wildcards. The
// recursion switch is taken only as a separate trailing "/s", since a native
// path is full of "/s" ("/srv", "/home/sam").
QList<Member> collectMembers(const QStringList& specs, const QString& archivePath) {
  const QString archiveKey =
      QDir::cleanPath(QFileInfo(archivePath).absoluteFilePath()).toLower();
  QSet<QString> seen;
  QList<Member> out;
  for (QString spec : specs) {
    spec = spec.trimmed();
    bool recursive = false;
    if (spec.size() > 2 && spec.endsWith(QLatin1String("/s"), Qt::CaseInsensitive) &&
        spec[spec.size() - 3].isSpace()) {
      recursive = true;
      spec = spec.left(spec.size() - 2).trimmed();
    }
    if (spec.isEmpty()) continue;
    const QFileInfo info(QFileInfo(spec).absoluteFilePath());
    const QString pattern = info.fileName();
    if (pattern.isEmpty()) continue;
    const QString folder = winpath::findCaseInsensitive(info.absolutePath());
    collect(folder, pattern, recursive, archiveKey, seen, out);
  }
  return out;
}

// The stored path's components below its drive; "." dropped, ".." refused
// so that no member can climb out of the target folder.
std::optional<QStringList> storedComponents(const QString& name) {
  QString s = name;
  if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter()) s.remove(0, 2);
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QStringList parts;
  for (const QString& p : s.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (p == QLatin1String(".")) continue;
    if (p == QLatin1String("..")) return std::nullopt;
    parts.append(p);
  }
  if (parts.isEmpty()) return std::nullopt;
  return parts;
}

std::optional<QString> lastComponent(const QString& name) {
  QString s = name;
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString last = s.section(QLatin1Char('/'), -1);
  if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") ||
      (last.size() == 2 && last[1] == QLatin1Char(':')))
    return std::nullopt;
  return last;
}

QStringList splitLines(const QByteArray& bytes) {
  QStringList lines = gbk::decode(bytes).split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------

void Archive::setBackupMode(PackMode m) {
  backupMode_ = m;
  if (m == bmIncremental) setArchiveFlag_ = true;
}

QString Archive::errorText(int code) {
  switch (code) {
    case beReadFile: return QStringLiteral("Cannot read file");
    case beOverwrite: return QStringLiteral("Overwriting file failed");
    case beReadArchive: return QStringLiteral("Cannot read archive");
    case beWriteArchive: return QStringLiteral("Cannot write to archive");
    case beInvalidArchive: return QStringLiteral("Invalid archive type");
    case beCompression: return QStringLiteral("Compression error");
    case beFileIdTemp: return QStringLiteral("Cannot create temporary file to save the file IDs");
  }
  return QString();
}

uint32_t Archive::toDosDateTime(const QDateTime& t) {
  if (!t.isValid()) return 0;
  QDateTime l = t.toLocalTime();
  QDate d = l.date();
  QTime tm = l.time();
  if (d.year() < 1980) {
    d = QDate(1980, 1, 1);
    tm = QTime(0, 0, 0);
  } else if (d.year() > 2107) {
    d = QDate(2107, 12, 31);
    tm = QTime(23, 59, 58);
  }
  const uint32_t date = (uint32_t(d.year() - 1980) << 9) | (uint32_t(d.month()) << 5) |
                        uint32_t(d.day());
  const uint32_t time =
      (uint32_t(tm.hour()) << 11) | (uint32_t(tm.minute()) << 5) | uint32_t(tm.second() / 2);
  return (date << 16) | time;
}

QDateTime Archive::fromDosDateTime(uint32_t dos) {
  const QDate d(int(dos >> 25) + 1980, int((dos >> 21) & 15), int((dos >> 16) & 31));
  const QTime t(int((dos >> 11) & 31), int((dos >> 5) & 63), int(dos & 31) * 2);
  if (!d.isValid() || !t.isValid()) return QDateTime();
  return QDateTime(d, t);
}

QString Archive::volumeName(const QString& archivePath, int volume) {
  const QString ext = QStringLiteral(".%1").arg(volume, 3, 10, QLatin1Char('0'));
  const qsizetype slash = archivePath.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = archivePath.lastIndexOf(QLatin1Char('.'));
  if (dot > slash) return archivePath.left(dot) + ext;
  return archivePath + ext;
}

void Archive::beginRun() {
  busy_ = true;
  error_ = beNone;
  goOn_ = true;
  total_ = 0;
  count_ = 0;
  processed_ = 0;
}

void Archive::setError(int code) {
  if (error_ == beNone) error_ = code;
  goOn_ = false;
}

void Archive::report() {
  if (error_ == beNone) return;
  if (OnError)
    OnError(*this, error_, errorText(error_));
  else if (prompter)
    prompter->error(errorText(error_));
  else
    qWarning("%s", qPrintable(errorText(error_)));
}

bool Archive::progress(const QString& fileName, qint64 done) {
  // An empty archive is done as soon as it starts.
  return progressPercent(
      fileName, total_ <= 0 ? 100 : int(qRound64(double(done) * 100.0 / double(total_))));
}

bool Archive::progressPercent(const QString& fileName, int percent) {
  if (OnProgress) OnProgress(*this, fileName, percent, goOn_);
  return goOn_;
}

bool Archive::askDisk(int disk) {
  if (OnNeedDisk) {
    OnNeedDisk(*this, disk, goOn_);
  } else if (!prompter) {
    goOn_ = false;
  } else {
    const QString text =
        QStringLiteral("Please insert disk %s and click OK to continue.")
            .replace(QLatin1String("%s"), QString::number(disk));
    if (prompter->message(PromptKind::Information, QString(), text, PromptButtons::OkCancel) !=
        PromptAnswer::Ok)
      goOn_ = false;
  }
  return goOn_;
}

// ---------------------------------------------------------------------------
// Writing

class BackupWriter {
 public:
  BackupWriter(Archive& owner, const QString& archivePath)
      : b_(owner), archivePath_(archivePath) {
    zs_ = {};
    zOk_ = deflateInit2(&zs_, zlibLevel(owner.level_), Z_DEFLATED, 15, 8,
                        Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~BackupWriter() {
    if (out_) discardVolume();
    if (zOk_) deflateEnd(&zs_);
  }

  bool openVolume(const QString& path) {
    if (b_.atomicSave_) {
      auto f = std::make_unique<QSaveFile>(path);
      if (!f->open(QIODevice::WriteOnly)) return fail(beWriteArchive);
      out_ = std::move(f);
    } else {
      auto f = std::make_unique<QFile>(path);
      if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(beWriteArchive);
      out_ = std::move(f);
    }
    blocksInVolume_ = 0;
    return true;
  }

  bool closeVolume() {
    if (!out_) return true;
    bool ok;
    if (auto* s = dynamic_cast<QSaveFile*>(out_.get())) {
      ok = s->commit();
    } else {
      ok = out_->flush();
      out_->close();
      ok = ok && out_->error() == QFileDevice::NoError;
    }
    out_.reset();
    return ok || fail(beWriteArchive);
  }

  // A failed run keeps what was written, except that an atomic save leaves
  // the previous archive untouched.
  void discardVolume() {
    if (!out_) return;
    if (auto* s = dynamic_cast<QSaveFile*>(out_.get()))
      s->cancelWriting();
    else
      out_->close();
    out_.reset();
  }

  bool writeHeader(const QByteArray& title, qint64 total, int count) {
    return writeInt(int32_t(title.size())) && write(title.constData(), title.size()) &&
           writeInt(int32_t(qBound<qint64>(qint64(0), total, qint64(INT_MAX)))) && writeInt(count);
  }

  bool writeEnd() { return writeInt(0); }

  // Stores one member: its name, date-time and blocks, going on in further
  // volumes when the current one fills up.
  bool store(QIODevice& src, const QByteArray& name, uint32_t dos, const QString& shownName) {
    if (!writeInt(int32_t(name.size())) || !write(name.constData(), name.size()) ||
        !writeInt(int32_t(dos)))
      return false;
    for (;;) {
      if (!write(kMarker, 4)) return false;
      bool volumeFull = false;
      while (!src.atEnd() && b_.goOn_) {
        // A fresh volume always takes at least one block, so a size below
        // the reserve cannot make the run spin through empty volumes.
        if (b_.maxSize_ > 0 && blocksInVolume_ > 0 &&
            out_->pos() >= b_.maxSize_ - Archive::VolumeReserve) {
          volumeFull = true;
          break;
        }
        const qint64 got = src.read(in_, Archive::BlockSize);
        if (got < 0) return fail(beReadFile);
        if (got == 0) break;
        if (!writeBlock(got)) return false;
        ++blocksInVolume_;
        b_.processed_ += got;
        processWindowMessages();
        b_.progress(shownName, b_.processed_);
      }
      if (!writeInt(0)) return false;
      if (!volumeFull) return true;
      ++volume_;
      const QByteArray next = kNextDisk + QByteArray::number(volume_).rightJustified(3, '0');
      if (!writeInt(int32_t(next.size())) || !write(next.constData(), next.size()) ||
          !closeVolume())
        return false;
      if (!b_.askDisk(volume_)) return false;
      if (!openVolume(Archive::volumeName(archivePath_, volume_))) return false;
    }
  }

 private:
  bool fail(int code) {
    b_.setError(code);
    return false;
  }

  bool write(const char* data, qint64 n) {
    if (n == 0) return true;
    return (out_ && out_->write(data, n) == n) || fail(beWriteArchive);
  }

  bool writeInt(int32_t v) {
    char buf[4];
    putInt(buf, v);
    return write(buf, 4);
  }

  // Every block is compressed on its own; a reset stream produces the same
  // bytes as a newly created one without allocating its tables again.
  bool writeBlock(qint64 got) {
    if (!zOk_ || deflateReset(&zs_) != Z_OK) return fail(beCompression);
    zs_.next_in = reinterpret_cast<Bytef*>(in_);
    zs_.avail_in = uInt(got);
    zs_.next_out = reinterpret_cast<Bytef*>(packed_);
    zs_.avail_out = Archive::BlockSize;
    const int r = deflate(&zs_, Z_FINISH);
    if (r == Z_STREAM_END) {
      const int32_t n = Archive::BlockSize - int32_t(zs_.avail_out);
      return writeInt(n) && write(packed_, n);
    }
    if (r == Z_OK || r == Z_BUF_ERROR) return writeInt(-int32_t(got)) && write(in_, got);
    return fail(beCompression);
  }

  Archive& b_;
  QString archivePath_;
  std::unique_ptr<QFileDevice> out_;
  int volume_ = 1;
  int blocksInVolume_ = 0;
  z_stream zs_;
  bool zOk_ = false;
  char in_[Archive::BlockSize];
  char packed_[Archive::BlockSize];
};

bool Archive::pack(const QStringList& fileSpecs, const QString& archivePath) {
  if (busy_) return false;
  beginRun();

  // The archive attribute has no counterpart on Linux: every file counts as
  // changed, so incremental mode stores all of them and clearing the flag
  // after storing changes nothing.
  const QList<Member> members = collectMembers(fileSpecs, archivePath);
  progressPercent(QString(), 0);

  QByteArray listText;
  for (const Member& m : members) {
    const QFileInfo fi(m.path);
    if (!fi.exists()) continue;
    total_ += fi.size();
    if (saveFileId_) {
      listText += gbk::encode(m.stored) + '\t' +
                  QByteArray::number(int32_t(toDosDateTime(fi.lastModified()))) + '=' +
                  QByteArray::number(fi.size()) + "\r\n";
    }
  }

  QTemporaryFile listFile(QDir::tempPath() + QStringLiteral("/FIDXXXXXX"));
  bool ok = true;
  if (saveFileId_) {
    if (!listFile.open() || listFile.write(listText) != listText.size() || !listFile.flush() ||
        !listFile.seek(0)) {
      setError(beFileIdTemp);
      ok = false;
    } else {
      total_ += listText.size();
    }
  }

  if (ok) {
    BackupWriter w(*this, archivePath);
    count_ = int(members.size());
    ok = w.openVolume(archivePath) && w.writeHeader(gbk::encode(title_), total_, count_);
    if (ok && saveFileId_)
      ok = w.store(listFile, kFileList, toDosDateTime(QDateTime::currentDateTime()), QString());
    for (const Member& m : members) {
      if (!ok || !goOn_) break;
      QFile src(m.path);
      const QFileInfo fi(m.path);
      // A member that vanished or cannot be read would otherwise be missing
      // from an archive reported as complete.
      if (!fi.isFile() || !src.open(QIODevice::ReadOnly)) {
        setError(beReadFile);
        ok = false;
        break;
      }
      ok = w.store(src, gbk::encode(m.stored), toDosDateTime(fi.lastModified()), m.stored);
    }
    ok = ok && goOn_ && w.writeEnd() && w.closeVolume() && goOn_;
  }
  if (saveFileId_) listFile.remove();
  ok = ok && error_ == beNone;
  progressPercent(QString(), 100);
  report();
  busy_ = false;
  return ok;
}

// ---------------------------------------------------------------------------
// Reading

// Every length read from an archive is checked against sane bounds and the
// bytes left in the volume before anything is allocated or skipped, so a
// damaged or forged archive ends the run with error 5 or 6.
class BackupReader {
 public:
  enum SinkKind { Skip, ToFile, ToMemory };
  struct Sink {
    SinkKind kind = Skip;
    QFile* file = nullptr;
    QString shownName;
    QByteArray memory;
    qint64 written = 0;  // bytes of this member so far
  };

  explicit BackupReader(Archive& owner) : b_(owner) {
    zs_ = {};
    // The blocks' zlib wrapping is read here (inflateBlock), so that their
    // checksum is worked out by BlockChecksum.
    zOk_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;
  }
  ~BackupReader() {
    if (zOk_) inflateEnd(&zs_);
  }

  bool open(const QString& path) {
    in_.close();
    in_.setFileName(path);
    inStart_ = inLen_ = inPos_ = 0;
    if (!in_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    size_ = in_.size();
    return true;
  }
  void close() { in_.close(); }

  bool readHeader(QString& title, qint64& total, int& count) {
    int32_t len;
    if (!readInt(len) || len < 0 || len > kMaxTitleLength) return fail(beInvalidArchive);
    QByteArray t;
    int32_t tot, cnt;
    if (!readBytes(t, len) || !readInt(tot) || !readInt(cnt)) return fail(beInvalidArchive);
    title = gbk::decode(t);
    total = tot;
    count = cnt;
    return true;
  }

  // The next entry name; an empty name is the end of the archive.
  bool readName(QByteArray& name) {
    int32_t len;
    if (!readInt(len) || len < 0 || len > kMaxNameLength) return fail(beInvalidArchive);
    name.clear();
    return len == 0 || readBytes(name, len) || fail(beInvalidArchive);
  }

  bool readDateTime(uint32_t& dos) {
    int32_t v;
    if (!readInt(v)) return fail(beInvalidArchive);
    dos = uint32_t(v);
    return true;
  }

  // The marker and the blocks of one member (or the rest of it in a later
  // volume), into the sink. A file's blocks are gathered and written in
  // large pieces; whatever was gathered is in the file when this returns.
  bool copyBlocks(Sink& sink) {
    const bool ok = copyBlocksGathered(sink);
    return flushOutput(sink) && ok;
  }

  bool fail(int code) {
    b_.setError(code);
    return false;
  }

 private:
  static constexpr qint64 kOutputChunk = 1024 * 1024;

  bool flushOutput(Sink& sink) {
    if (outUsed_ == 0) return true;
    const qint64 n = outUsed_;
    outUsed_ = 0;
    return (sink.file && sink.file->write(out_.get(), n) == n) || fail(beReadFile);
  }

  bool copyBlocksGathered(Sink& sink) {
    char marker[4];
    if (!readRaw(marker, 4) || memcmp(marker, kMarker, 4) != 0) return fail(beInvalidArchive);
    for (;;) {
      int32_t n;
      if (!readInt(n)) return fail(beInvalidArchive);
      if (n == 0) return true;
      if (n < -Archive::BlockSize || n > Archive::BlockSize) return fail(beInvalidArchive);
      const qint64 len = n < 0 ? -qint64(n) : qint64(n);
      if (len > size_ - pos()) return fail(beInvalidArchive);
      if (sink.kind == Skip) {
        if (!skip(len)) return fail(beInvalidArchive);
        continue;
      }
      const char* data = blockInPlace(len);
      if (!data) {
        if (!readRaw(packed_, len)) return fail(beInvalidArchive);
        data = packed_;
      }
      qint64 outLen = len;
      char* into = sink.kind == ToFile ? out_.get() + outUsed_ : plain_;
      if (n > 0) {
        if (!inflateBlock(data, len, into, outLen)) return fail(beCompression);
        data = into;
      }
      if (sink.kind == ToMemory) {
        const qint64 limit = b_.limits_.listBytes >= 0 ? std::min(b_.limits_.listBytes, kMaxListBytes)
                                                       : kMaxListBytes;
        if (sink.memory.size() + outLen > limit) return fail(beInvalidArchive);
        sink.memory.append(data, outLen);
        continue;
      }
      const Archive::Limits& limits = b_.limits_;
      if ((limits.memberBytes >= 0 && sink.written + outLen > limits.memberBytes) ||
          (limits.totalBytes >= 0 && b_.processed_ + outLen > limits.totalBytes))
        return fail(beInvalidArchive);
      if (data != into) std::memcpy(into, data, size_t(outLen));
      outUsed_ += outLen;
      if (outUsed_ >= kOutputChunk && !flushOutput(sink)) return false;
      sink.written += outLen;
      b_.processed_ += outLen;
      processWindowMessages();
      if (!b_.progress(sink.shownName, b_.processed_)) return false;
    }
  }

  // The volume is read in large pieces through its own buffer.
  static constexpr qint64 kInputChunk = 256 * 1024;
  qint64 pos() const { return inStart_ + inPos_; }

  bool readRaw(char* p, qint64 n) {
    if (n > size_ - pos()) return false;
    while (n > 0) {
      if (inPos_ == inLen_) {
        inStart_ += inLen_;
        inPos_ = 0;
        inLen_ = std::max<qint64>(in_.read(in_buf_.get(), kInputChunk), 0);
        if (inLen_ == 0) return false;
      }
      const qint64 k = std::min(n, inLen_ - inPos_);
      std::memcpy(p, in_buf_.get() + inPos_, size_t(k));
      inPos_ += k;
      p += k;
      n -= k;
    }
    return true;
  }

  // The next n bytes where they lie in the input buffer, passed over; null
  // when they run past it (the caller reads them into a block of its own).
  const char* blockInPlace(qint64 n) {
    if (n > inLen_ - inPos_) return nullptr;
    const char* p = in_buf_.get() + inPos_;
    inPos_ += n;
    return p;
  }

  bool skip(qint64 n) {
    if (n <= inLen_ - inPos_) {
      inPos_ += n;
      return true;
    }
    const qint64 target = pos() + n;
    if (!in_.seek(target)) return false;
    inStart_ = target;
    inLen_ = inPos_ = 0;
    return true;
  }

  bool readInt(int32_t& v) {
    char buf[4];
    if (!readRaw(buf, 4)) return false;
    v = getInt(buf);
    return true;
  }

  bool readBytes(QByteArray& out, qint64 n) {
    if (n > size_ - pos()) return false;
    out.resize(n);
    return readRaw(out.data(), n);
  }

  // One complete zlib stream that must end within one block's worth of
  // output. zlib decodes the last 258 bytes of its room symbol by symbol,
  // several times slower, so it is given that much more room than a block
  // may fill: the whole block is decoded on the fast path.
  // The stream is taken as zlib takes it: a header of deflate with a window
  // of at most 32 KB and no preset dictionary, the deflate data, and the
  // Adler-32 sum of the output (bytes after it are not looked at).
  static constexpr qint64 kInflateSlack = 258;
  bool inflateBlock(const char* packed, qint64 len, char* into, qint64& outLen) {
    if (!zOk_ || len < 2 || inflateReset(&zs_) != Z_OK) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(packed);
    const unsigned header = unsigned(in[0]) << 8 | in[1];
    if ((in[0] & 0x0F) != Z_DEFLATED || (in[0] >> 4) > 7 || header % 31 != 0 || (in[1] & 0x20))
      return false;
    zs_.next_in = const_cast<Bytef*>(in + 2);
    zs_.avail_in = uInt(len - 2);
    zs_.next_out = reinterpret_cast<Bytef*>(into);
    zs_.avail_out = uInt(Archive::BlockSize + kInflateSlack);
    if (inflate(&zs_, Z_FINISH) != Z_STREAM_END || zs_.avail_in < 4) return false;
    outLen = Archive::BlockSize + kInflateSlack - qint64(zs_.avail_out);
    if (outLen > Archive::BlockSize) return false;
    const unsigned char* sum = zs_.next_in;
    const uint32_t stored = uint32_t(sum[0]) << 24 | uint32_t(sum[1]) << 16 | uint32_t(sum[2]) << 8 | sum[3];
    return BlockChecksum(1, reinterpret_cast<const unsigned char*>(into), size_t(outLen)) == stored;
  }

  Archive& b_;
  QFile in_;
  qint64 size_ = 0;
  // The buffers are not cleared first: every byte is written before it is
  // read, and a small archive never touches (so never maps in) most of them.
  std::unique_ptr<char[]> in_buf_ = std::make_unique_for_overwrite<char[]>(size_t(kInputChunk));
  qint64 inStart_ = 0, inLen_ = 0, inPos_ = 0;
  z_stream zs_;
  bool zOk_ = false;
  char packed_[Archive::BlockSize];
  char plain_[Archive::BlockSize + kInflateSlack];
  // Room for a chunk and one more block, with the inflate's slack.
  std::unique_ptr<char[]> out_ = std::make_unique_for_overwrite<char[]>(
      size_t(kOutputChunk + Archive::BlockSize + kInflateSlack));
  qint64 outUsed_ = 0;
};

namespace {

// The names in a restore's target folder by their case-folded form, listed
// once per run: looking every member up on its own lists the folder again
// each time, which made archives with many members take minutes.
class FolderNames {
 public:
  explicit FolderNames(const QString& folder) : folder_(folder) {}

  // The folder's path of that name: an existing entry that differs only in
  // case, else the name itself (kept for later members of the same name).
  QString pathOf(const QString& name) {
    if (!listed_) {
      listed_ = true;
      const QStringList entries = QDir(folder_).entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
      for (const QString& e : entries) names_.insert(e.toCaseFolded(), e);
    }
    const QString key = name.toCaseFolded();
    auto it = names_.constFind(key);
    if (it == names_.constEnd()) it = names_.insert(key, name);
    return folder_ + it.value();
  }

 private:
  QString folder_;
  QHash<QString, QString> names_;
  bool listed_ = false;
};

bool isNextDisk(const QByteArray& name, int& disk, QString& digits) {
  if (name.size() != kNextDisk.size() + 3 || !name.startsWith(kNextDisk)) return false;
  const QByteArray d = name.mid(kNextDisk.size());
  bool ok = false;
  disk = d.toInt(&ok);
  digits = QString::fromLatin1(d);
  return ok && disk > 0 && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool Archive::unpack(const QString& archivePath, const QString& targetFolder) {
  if (busy_) return false;
  if (!QFileInfo(archivePath).isFile()) return false;
  beginRun();

  QString folder = targetFolder;
  if (!folder.isEmpty()) folder = winpath::findCaseInsensitive(winpath::slash(folder));
  FolderNames inFolder(folder);

  auto reader = std::make_unique<BackupReader>(*this);
  BackupReader& r = *reader;
  QString title;
  int headerCount = 0;
  if (!r.open(archivePath)) {
    setError(beReadArchive);
  } else {
    r.readHeader(title, total_, headerCount);
  }

  // The member being written stays open while its blocks go on in the next
  // volume; it is finished (handler, date-time, close) once they end.
  BackupReader::Sink sink;
  QFile target;
  QDateTime stored;
  QString targetName;
  bool complete = false;
  auto finish = [&] {
    if (sink.kind == BackupReader::ToFile) {
      if (complete) {
        ++count_;
        if (OnFileRestored) OnFileRestored(*this, targetName, target);
        if (!target.flush()) setError(beReadFile);
        if (stored.isValid()) target.setFileTime(stored, QFileDevice::FileModificationTime);
      }
      target.close();
    }
    sink = BackupReader::Sink();
    complete = false;
  };

  QString volumePath = archivePath;
  while (goOn_) {
    QByteArray rawName;
    if (!r.readName(rawName)) break;
    if (rawName.isEmpty()) break;
    int disk = 0;
    QString digits;
    if (isNextDisk(rawName, disk, digits)) {
      r.close();
      QString next;
      for (;;) {
        if (!askDisk(disk)) break;
        next = winpath::findCaseInsensitive(
            volumeName(volumePath, digits.toInt()));
        if (QFileInfo(next).isFile()) break;
      }
      if (!goOn_) break;
      volumePath = next;
      if (!r.open(volumePath)) {
        setError(beReadArchive);
        break;
      }
      complete = r.copyBlocks(sink);
      continue;
    }
    finish();
    uint32_t dos = 0;
    if (!r.readDateTime(dos)) break;
    if (rawName == kFileList) {
      complete = r.copyBlocks(sink);  // never restored as a file
      continue;
    }
    const QString name = gbk::decode(rawName);
    stored = fromDosDateTime(dos);

    // Windows matched names regardless of case; an existing file that
    // differs only in case is the same file.
    std::optional<QString> path;
    if (restoreFullPath_ || folder.isEmpty()) {
      if (auto parts = storedComponents(name))
        path = winpath::findCaseInsensitive((folder.isEmpty() ? QStringLiteral("/") : folder) +
                                            parts->join(QLatin1Char('/')));
    } else if (auto last = lastComponent(name)) {
      path = inFolder.pathOf(*last);
    }

    bool doRestore = true;
    // Every mode but rmAll looks at the file already there.
    if (path && restoreMode_ != rmAll) {
      const QFileInfo fi(*path);
      const bool exists = fi.isFile();
      const uint32_t age = exists ? toDosDateTime(fi.lastModified()) : 0;
      switch (restoreMode_) {
        case rmAll: doRestore = true; break;
        case rmNoOverwrite: doRestore = !exists; break;
        case rmNewer: doRestore = !(exists && age >= dos); break;
        case rmExisting: doRestore = exists; break;
        case rmExistingNewer: doRestore = exists && age < dos; break;
      }
    }
    QString chosen = path.value_or(QString());
    if (OnRestoreFile) OnRestoreFile(*this, chosen, stored, doRestore);
    if (!goOn_) break;  // stopped by the handler: the member is not read

    if (doRestore) {
      // A name that would leave the target folder, or a target that cannot
      // be created, fails the run; its blocks are skipped so that nothing
      // lands in the wrong place.
      // The folder is made only when the file cannot be opened without it:
      // nearly every member goes into a folder that is there.
      target.setFileName(chosen);
      auto openTarget = [&target] {
        return target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
      };
      if (chosen.isEmpty() ||
          (!openTarget() && (!QDir().mkpath(QFileInfo(chosen).absolutePath()) || !openTarget()))) {
        r.fail(beReadFile);
        BackupReader::Sink skip;
        r.copyBlocks(skip);
        break;
      }
      targetName = chosen;
      sink.kind = BackupReader::ToFile;
      sink.file = &target;
      sink.shownName = chosen;
    }
    complete = r.copyBlocks(sink);
  }
  finish();
  r.close();
  reader.reset();
  progressPercent(QString(), 100);
  report();
  busy_ = false;
  return error_ == beNone && goOn_;
}

bool Archive::ReadArchiveInfo(const QString& archivePath, QStringList* list, QString& title) {
  title.clear();
  total_ = 0;
  count_ = 0;
  if (list) list->clear();
  if (busy_ || !QFileInfo(archivePath).isFile()) return false;
  beginRun();
  auto reader = std::make_unique<BackupReader>(*this);
  BackupReader& r = *reader;
  bool ok = false;
  if (!r.open(archivePath)) {
    setError(beReadArchive);
  } else if (r.readHeader(title, total_, count_)) {
    ok = true;
    QByteArray name;
    uint32_t dos;
    if (list && r.readName(name) && name == kFileList && r.readDateTime(dos)) {
      BackupReader::Sink sink;
      sink.kind = BackupReader::ToMemory;
      if (r.copyBlocks(sink)) *list = splitLines(sink.memory);
    }
    ok = error_ == beNone;
  }
  report();
  busy_ = false;
  return ok;
}

}  // namespace zelk
