#include "core/foods/WorkingFoodTable.h"

#include "core/context/AppContext.h"
#include "core/appfolder/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/FoodTables.h"
#include "core/routines/Attempt.h"
#include "core/archive/Archive.h"
#include "core/basedata/Folders.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>

#include <utility>

namespace zelk {

bool RestoreBaseDataArchive(const QString& appFolder, Archive& archive, bool withFoodTable) {
  const QString archivePath = winpath::resolveIn(appFolder, scrambled::DataArchiveFile());
  if (withFoodTable) return RestoreArchive(appFolder, archive, archivePath, folders::kTemp);
  // The handler set before hears every member still, and is back afterwards.
  struct PassOver {
    Archive& archive;
    Archive::RestoreFileEvent outer;
    QString foodTable;
    // Runs on every way out, an exception included; otherwise the archive would keep a handler
    // that refers to locals of a finished call.
    ~PassOver() { archive.OnRestoreFile = std::move(outer); }
  } passOver{archive, std::move(archive.OnRestoreFile), winpath::fileName(scrambled::FoodTableFile())};
  archive.OnRestoreFile = [&passOver](Archive& a, QString& fileName, const QDateTime& stored,
                                      bool& doRestore) {
    if (QFileInfo(fileName).fileName().compare(passOver.foodTable, Qt::CaseInsensitive) == 0)
      doRestore = false;
    // Called last and with doRestore by reference, so the outer handler sees the refusal and can
    // still change it.
    if (passOver.outer) passOver.outer(a, fileName, stored, doRestore);
  };
  return RestoreArchive(appFolder, archive, archivePath, folders::kTemp);
}

void BuildWorkingFoodTable(AppContext& ctx, FoodTables& foods) {
  ctx.foodTableFile = scrambled::FoodTableFile();
  // The base-data archive holds the same foods, so a failed extraction
  // still leaves a table to work with.
  if (!ExtractBuiltInData(ctx.appFolder(), ctx.carriedImage, ctx.backupFile1, kBuiltInResourceName,
                          kBuiltInResourceType, kCarriedArchiveFile + QStringLiteral(".tmp"),
                          false))
    RestoreBaseDataArchive(ctx.appFolder(), ctx.backupFile1, true);
  const bool opened = attempted([&] {
    OpenTableFile(foods.composition, folders::kTemp, winpath::fileName(ctx.foodTableFile), false);
  });
  // A failed open ends as a closed table and not as an exception.
  if (!opened) foods.composition.close();
}

}  // namespace zelk
