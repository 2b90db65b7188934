#pragma once
// The main window's archive component BackupFile1, set up as the main window
// uses it: member list written, every file restored, by file name only. One
// belongs to each run (zelk::AppContext); tests reach its events there.
#include "core/archive/Archive.h"

namespace zelk {

class BackupFile : public Archive {
 public:
  BackupFile() {
    setBackupMode(bmAll);
    setCompressionLevel(clFastest);
    setRestoreMode(rmAll);
    setMaxSize(0);
    setSetArchiveFlag(true);
    setRestoreFullPath(false);
    setSaveFileID(true);
  }
};

}  // namespace zelk
