/*
 * Turns the sheets held in memory into one .xlsx file through libxlsxwriter. save() opens a
 * library workbook on a temporary file, sends each Worksheet through writeSheet, closes the
 * workbook and renames the file over the target only if no step reported an error. One FormatCache
 * serves the whole save, so cells that look alike share a format across sheets. Positions count
 * from 1 in memory and from 0 in the library, hence the subtractions in writeSheet.
 */
#include "platform/workbook/WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <filesystem>
#include <xlsxwriter.h>

namespace workbook {

namespace {

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Alpha is dropped.
lxw_color_t rgb(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

// The formats of one workbook, one libxlsxwriter format per distinct look.
class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* book) : book_(book) {}

  // Null for an empty format, which the library takes as its default look. The formats belong to
  // the workbook, so none may be used after workbook_close. CellFormat::key() must tell apart
  // every property set here, or two looks would share one format.
  lxw_format* get(const CellFormat& f) {
    if (f.isEmpty()) return nullptr;
    const QString key = f.key();
    if (auto it = formats_.constFind(key); it != formats_.cend()) return *it;
    lxw_format* format = workbook_add_format(book_);
    if (f.bold && *f.bold) format_set_bold(format);
    if (f.fill) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, rgb(*f.fill));
    }
    if (f.border && *f.border == Border::Thin) format_set_border(format, LXW_BORDER_THIN);
    if (f.horizontal) {
      switch (*f.horizontal) {
        case HAlign::General: break;
        case HAlign::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case HAlign::Center: format_set_align(format, LXW_ALIGN_CENTER); break;
        case HAlign::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
      }
    }
    // format_set_align keeps horizontal and vertical alignment apart, so this call does not undo
    // the one above.
    if (f.vertical) {
      switch (*f.vertical) {
        case VAlign::Bottom: format_set_align(format, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case VAlign::Center: format_set_align(format, LXW_ALIGN_VERTICAL_CENTER); break;
        case VAlign::Top: format_set_align(format, LXW_ALIGN_VERTICAL_TOP); break;
      }
    }
    if (f.numberFormat) format_set_num_format(format, f.numberFormat->toUtf8().constData());
    if (f.fontSize && *f.fontSize > 0) format_set_font_size(format, *f.fontSize);
    if (f.fontName) format_set_font_name(format, f.fontName->toUtf8().constData());
    if (f.wrap && *f.wrap) format_set_text_wrap(format);
    formats_.insert(key, format);
    return format;
  }

 private:
  lxw_workbook* book_;
  QHash<QString, lxw_format*> formats_;
};

// Writes one sheet; the first libxlsxwriter error, or LXW_NO_ERROR.
lxw_error writeSheet(lxw_worksheet* ws, const Worksheet& sheet, FormatCache& formats) {
  lxw_error first = LXW_NO_ERROR;
  // Keeps the first error only; writing goes on after it, so one refused cell does not stop the
  // rest.
  const auto note = [&first](lxw_error e) {
    if (first == LXW_NO_ERROR) first = e;
  };
  for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it)
    note(worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(),
                              nullptr));
  // A row format shows in the cells that have no entry of their own; a cell written below brings
  // its own format.
  for (auto it = sheet.rowFormats().cbegin(); it != sheet.rowFormats().cend(); ++it)
    note(worksheet_set_row(ws, lxw_row_t(it.key() - 1), LXW_DEF_ROW_HEIGHT, formats.get(it.value())));
  // The merges first: libxlsxwriter fills a merged range with blanks in the
  // top-left cell's format, and the cells written after it keep their own.
  for (const CellRange& m : sheet.merges()) {
    // Worksheet::merge creates this cell when it is missing, so its format is there to be found
    // even for a range without values.
    const Cell* topLeft = sheet.cell(m.firstRow, m.firstColumn);
    note(worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1),
                               lxw_row_t(m.lastRow - 1), lxw_col_t(m.lastColumn - 1), "",
                               topLeft ? formats.get(topLeft->format) : nullptr));
  }
  // The key holds the row above the column, so the map gives the cells row by row, left to right.
  for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it) {
    const lxw_row_t row = lxw_row_t(Worksheet::rowOf(it.key()) - 1);
    const lxw_col_t col = lxw_col_t(Worksheet::columnOf(it.key()) - 1);
    const Cell& cell = it.value();
    lxw_format* format = formats.get(cell.format);
    if (const auto* text = std::get_if<QString>(&cell.value)) {
      // Always a string cell: a text beginning with "=" is not a formula.
      if (text->isEmpty())
        note(worksheet_write_blank(ws, row, col, format));
      else
        note(worksheet_write_string(ws, row, col, text->toUtf8().constData(), format));
    } else if (const auto* number = std::get_if<double>(&cell.value)) {
      note(worksheet_write_number(ws, row, col, *number, format));
    } else if (format) {
      // An empty cell is written only for its look, such as a fill or border.
      note(worksheet_write_blank(ws, row, col, format));
    }
  }
  return first;
}

}  // namespace

// The length counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
// as two of the 31.
QString sheetNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("工作表名称不能为空");
  if (name.size() > 31) return QStringLiteral("工作表名称“%1”超过 31 个字符").arg(name);
  static const QString forbidden = QStringLiteral("[]:*?/\\");
  // Reports the first forbidden character: "a/b:c" names the slash. Name and character go in with
  // one arg call, so a "%2" within the name is left alone.
  for (const QChar c : name)
    if (forbidden.contains(c))
      return QStringLiteral("工作表名称“%1”含有不能使用的字符 %2").arg(name, QString(c));
  if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
    return QStringLiteral("工作表名称“%1”不能以单引号开始或结束").arg(name);
  return QString();
}

WorkbookWriter::WorkbookWriter() = default;
WorkbookWriter::~WorkbookWriter() = default;

// The writer keeps ownership. The returned pointer stays good when more sheets are added, since
// the vector holds pointers and not the sheets themselves. A refused name adds nothing.
Worksheet* WorkbookWriter::addSheet(const QString& name, QString* error) {
  QString problem = sheetNameProblem(name);
  if (problem.isEmpty()) {
    for (const auto& s : sheets_)
      if (s->name().compare(name, Qt::CaseInsensitive) == 0)
        problem = QStringLiteral("工作表名称“%1”已经存在").arg(name);
  }
  if (!problem.isEmpty()) {
    if (error) *error = problem;
    return nullptr;
  }
  sheets_.push_back(std::make_unique<Worksheet>(name));
  return sheets_.back().get();
}

Worksheet* WorkbookWriter::sheet(int index) const {
  return index >= 0 && index < int(sheets_.size()) ? sheets_[size_t(index)].get() : nullptr;
}

bool WorkbookWriter::save(const QString& path, QString* error) const {
  const QFileInfo target(path);
  const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
  const auto fail = [&](const QString& why) {
    if (error)
      *error = why.isEmpty() ? QStringLiteral("无法写入文件 %1").arg(shown)
                             : QStringLiteral("无法写入文件 %1：%2").arg(shown, why);
    return false;
  };
  // libxlsxwriter would add a default sheet of its own to an empty workbook, so this has to be
  // caught here.
  if (sheets_.empty()) return fail(QStringLiteral("工作簿没有工作表"));
  if (!target.absoluteDir().exists()) return fail(QString());
  // The same folder keeps the rename within one file system. For "foods.xlsx" the name is like
  // ".foods.xlsx.aB3dEf".
  QTemporaryFile temporary(
      target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  if (!temporary.open()) return fail(QString());
  // Only the handle is closed, as the library opens the file by name. The object still deletes the
  // file on each early return below.
  temporary.close();
  // QTemporaryFile creates files for the owner alone, and the rename would carry that over to the
  // target.
  temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther);

  const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
  lxw_workbook* book = workbook_new(temporaryName.constData());
  if (!book) return fail(QString());
  FormatCache formats(book);
  lxw_error problem = LXW_NO_ERROR;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheets_[i]->name().toUtf8().constData());
    // No error code comes with a null sheet, so one is set here. The loop ends, but the workbook
    // must still be closed below.
    if (!ws) {
      problem = LXW_ERROR_SHEETNAME_ALREADY_USED;
      break;
    }
    const lxw_error e = writeSheet(ws, *sheets_[i], formats);
    if (e != LXW_NO_ERROR && problem == LXW_NO_ERROR) problem = e;
    // setActiveSheet does not check its index; one out of range matches no sheet, and the workbook
    // opens on the first.
    if (int(i) == active_) worksheet_activate(ws);
  }
  const lxw_error closed = workbook_close(book);  // frees the workbook in any case
  // The library puts the file together in workbook_close, so disk errors show up here. An earlier
  // error takes precedence.
  if (problem == LXW_NO_ERROR) problem = closed;
  if (problem != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(problem)));

  std::error_code code;
  // Replaces an existing target, which QFile::rename refuses to do. With the error code argument a
  // failure is reported and not thrown.
  std::filesystem::rename(temporaryName.toStdString(),
                          QFile::encodeName(target.absoluteFilePath()).toStdString(), code);
  if (code) return fail(QString());
  // The temporary name is gone after the rename, so there is nothing left to delete.
  temporary.setAutoRemove(false);
  return true;
}

}  // namespace workbook
