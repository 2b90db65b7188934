#pragma once
// Writes an .xlsx workbook: sheets are filled in memory (Worksheet) and the
// whole file is written on save through libxlsxwriter, to a temporary file
// beside the target that then replaces it.
#include "platform/workbook/Worksheet.h"

#include <QString>
#include <memory>
#include <vector>

namespace workbook {

class WorkbookWriter {
 public:
  WorkbookWriter();
  ~WorkbookWriter();
  WorkbookWriter(const WorkbookWriter&) = delete;
  WorkbookWriter& operator=(const WorkbookWriter&) = delete;

  // Null, with the reason, for a name the spreadsheet program refuses:
  // empty, longer than 31 characters, with one of []:*?/\ , starting or
  // ending with an apostrophe, or already taken (in any case).
  Worksheet* addSheet(const QString& name, QString* error = nullptr);
  int sheetCount() const { return int(sheets_.size()); }
  Worksheet* sheet(int index) const;
  // The sheet shown when the workbook opens (the first one unless set).
  void setActiveSheet(int index) { active_ = index; }
  int activeSheet() const { return active_; }

  // False with a message naming the file when it cannot be written; an
  // existing file then stays as it was.
  bool save(const QString& path, QString* error = nullptr) const;

 private:
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  int active_ = 0;
};

// Why a sheet name is refused, or empty when it can be used.
QString sheetNameProblem(const QString& name);

}  // namespace workbook
