#pragma once
// The shared archive component lends itself to one run of a library file:
// its settings and its error and restore handlers are kept when the run
// starts and put back when it ends, and errors of the run come back as
// results (the component's own error box stays silent).
#include "core/archive/Archive.h"

namespace zelk {

class ArchiveSettingsKept {
 public:
  explicit ArchiveSettingsKept(Archive& a)
      : a_(a),
        title_(a.BackupTitle()),
        mode_(a.BackupMode()),
        level_(a.CompressionLevel()),
        restoreMode_(a.RestoreMode()),
        maxSize_(a.MaxSize()),
        fullPath_(a.RestoreFullPath()),
        fileId_(a.SaveFileID()),
        atomic_(a.AtomicSave()),
        limits_(a.ReadLimits()),
        onError_(a.OnError),
        onRestore_(a.OnRestoreFile) {
    a_.OnError = [](Archive&, int, const QString&) {};
  }
  ~ArchiveSettingsKept() {
    a_.setBackupTitle(title_);
    a_.setBackupMode(mode_);
    a_.setCompressionLevel(level_);
    a_.setRestoreMode(restoreMode_);
    a_.setMaxSize(maxSize_);
    a_.setRestoreFullPath(fullPath_);
    a_.setSaveFileID(fileId_);
    a_.setAtomicSave(atomic_);
    a_.setReadLimits(limits_);
    a_.OnError = onError_;
    a_.OnRestoreFile = onRestore_;
  }
  ArchiveSettingsKept(const ArchiveSettingsKept&) = delete;
  ArchiveSettingsKept& operator=(const ArchiveSettingsKept&) = delete;

  Archive* operator->() { return &a_; }

 private:
  Archive& a_;
  QString title_;
  PackMode mode_;
  Compression level_;
  UnpackMode restoreMode_;
  qint64 maxSize_;
  bool fullPath_, fileId_, atomic_;
  Archive::Limits limits_;
  Archive::ErrorEvent onError_;
  Archive::RestoreFileEvent onRestore_;
};

}  // namespace zelk
