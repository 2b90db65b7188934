#pragma once
// The program's one archive format: day and week files, dish and food
// library files and the built-in data are all archives written and read by
// Archive. Each member is a run of independently compressed blocks of at
// most 16384 bytes, so neither side ever holds a whole file in memory; an
// archive can be split into volumes for small removable media.
//
// Layout (32-bit little-endian integers, GBK texts without terminator):
//   header: title length, title, total bytes, file count
//   entry:  name length (0 ends), name, DOS date-time, "EC2\0",
//           blocks: n > 0 zlib stream of n bytes, n < 0 -n raw bytes, 0 ends
//   a volume ends with the entry "NEXT:DISK" + 3 digits (no date-time); the
//   next volume has no header and begins with the marker of the split file.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QFile;

namespace zelk {

class Prompter;

enum PackMode { bmAll, bmIncremental };
enum Compression { clFastest, clNone, clDefault, clMax };
enum UnpackMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

// Error codes reported through OnError (or an error message box).
enum ArchiveError {
  beNone = 0,
  beReadFile = 1,         // "Cannot read file"
  beOverwrite = 2,        // "Overwriting file failed"
  beReadArchive = 3,      // "Cannot read archive"
  beWriteArchive = 4,     // "Cannot write to archive"
  beInvalidArchive = 5,   // "Invalid archive type"
  beCompression = 6,      // "Compression error"
  beFileIdTemp = 7,       // "Cannot create temporary file to save the file IDs"
};

class Archive {
 public:
  using ProgressEvent =
      std::function<void(Archive& sender, const QString& fileName, int percent, bool& goOn)>;
  using NeedDiskEvent = std::function<void(Archive& sender, int disk, bool& goOn)>;
  using RestoreFileEvent = std::function<void(Archive& sender, QString& fileName,
                                              const QDateTime& stored, bool& doRestore)>;
  using FileRestoredEvent =
      std::function<void(Archive& sender, QString& fileName, QFile& stream)>;
  using ErrorEvent = std::function<void(Archive& sender, int code, const QString& text)>;

  static constexpr int BlockSize = 16384;
  // Room kept free at the end of a volume for one more block and the
  // volume's closing entry.
  static constexpr int VolumeReserve = 16484;

  Archive() = default;
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Stores the files matching the specifications (paths with wildcards; a
  // trailing " /s" searches every subfolder too). True when the archive was
  // written completely.
  bool pack(const QStringList& fileSpecs, const QString& archivePath);
  // Restores into the target folder (empty: to the stored paths). False at
  // once, without a message, when the archive does not exist.
  bool unpack(const QString& archivePath, const QString& targetFolder);
  // Reads the header title, total and count and, when a list is passed and
  // the archive begins with the member list, its lines. True when the header
  // could be read.
  bool ReadArchiveInfo(const QString& archivePath, QStringList* list, QString& title);

  QString Version() const { return QStringLiteral("5.10"); }
  void setVersion(const QString&) {}

  QString BackupTitle() const { return title_; }
  void setBackupTitle(const QString& t) { title_ = t; }
  PackMode BackupMode() const { return backupMode_; }
  void setBackupMode(PackMode m);
  Compression CompressionLevel() const { return level_; }
  void setCompressionLevel(Compression l) { level_ = l; }
  UnpackMode RestoreMode() const { return restoreMode_; }
  void setRestoreMode(UnpackMode m) { restoreMode_ = m; }
  qint64 MaxSize() const { return maxSize_; }
  void setMaxSize(qint64 bytes) { maxSize_ = bytes < 0 ? 0 : bytes; }
  bool SetArchiveFlag() const { return setArchiveFlag_; }
  void setSetArchiveFlag(bool on) { setArchiveFlag_ = on; }
  bool RestoreFullPath() const { return restoreFullPath_; }
  void setRestoreFullPath(bool on) { restoreFullPath_ = on; }
  bool SaveFileID() const { return saveFileId_; }
  void setSaveFileID(bool on) { saveFileId_ = on; }
  // Writes the archive to a temporary file beside the target and renames it
  // over the target only when the run succeeds, so a failed save never
  // leaves a damaged archive in place of a good one. With volumes each
  // volume is replaced when it is complete.
  bool AtomicSave() const { return atomicSave_; }
  void setAtomicSave(bool on) { atomicSave_ = on; }
  // Bounds for reading archives that come from outside (negative: none). A
  // member that would inflate beyond memberBytes, a restore whose members
  // together would inflate beyond totalBytes, or a member list beyond
  // listBytes ends the run with error 5 before the excess is written. A
  // handler may change them while the run goes on (OnRestoreFile: the bound
  // of the member about to be restored).
  struct Limits {
    qint64 memberBytes = -1;
    qint64 totalBytes = -1;
    qint64 listBytes = -1;
  };
  const Limits& ReadLimits() const { return limits_; }
  void setReadLimits(const Limits& l) { limits_ = l; }
  // Ends the run after the current step, as clearing continue in a progress
  // handler does: for the other handlers (a member refused by OnRestoreFile
  // is not read at all).
  void Stop() { goOn_ = false; }

  ProgressEvent OnProgress;
  NeedDiskEvent OnNeedDisk;
  RestoreFileEvent OnRestoreFile;
  FileRestoredEvent OnFileRestored;
  ErrorEvent OnError;
  // Where an error goes when no OnError is set, and the disk request when
  // no OnNeedDisk is; without one the error goes to the error output and no
  // disk comes.
  Prompter* prompter = nullptr;

  // State of the last run.
  qint64 TotalSize() const { return total_; }
  int FileCount() const { return count_; }
  int ErrorCode() const { return error_; }
  bool Busy() const { return busy_; }

  static QString errorText(int code);
  // DOS date-time (date in the high word) of a local time and back; times
  // outside 1980..2107 are clamped, an invalid value gives an invalid time.
  static uint32_t toDosDateTime(const QDateTime& t);
  static QDateTime fromDosDateTime(uint32_t dos);
  // The archive's path with the extension "." + three digits.
  static QString volumeName(const QString& archivePath, int volume);

 private:
  friend class BackupWriter;
  friend class BackupReader;

  // Every run starts with no error, nothing counted and nobody stopping it.
  void beginRun();
  void setError(int code);
  void report();
  bool progress(const QString& fileName, qint64 done);
  bool progressPercent(const QString& fileName, int percent);
  bool askDisk(int disk);

  QString title_;
  PackMode backupMode_ = bmAll;
  Compression level_ = clFastest;
  UnpackMode restoreMode_ = rmAll;
  qint64 maxSize_ = 0;
  bool setArchiveFlag_ = true;
  bool restoreFullPath_ = false;
  bool saveFileId_ = false;
  bool atomicSave_ = false;
  Limits limits_;

  qint64 total_ = 0;
  int count_ = 0;
  qint64 processed_ = 0;
  int error_ = beNone;
  bool goOn_ = true;
  bool busy_ = false;
};

}  // namespace zelk
