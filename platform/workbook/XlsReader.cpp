/*
 * Reads a whole .xls workbook into memory through FreeXL functions looked up at run time. freeXl()
 * resolves them once; readXlsWorkbook then opens the file, checks its sheet count and password
 * state, and walks the sheets, with valueOf converting each cell. FreeXL answers for the sheet
 * last selected, so select must come before dimensions and cell. A failure at any point discards
 * the sheets read so far, so the caller gets all of the workbook or none.
 */
#include "platform/workbook/XlsReader.h"

#include "platform/os/OnDemandLibrary.h"
#include "platform/workbook/CellFormat.h"

#include <freexl.h>

#include <QFile>
#include <QLibrary>

#include <mutex>

namespace workbook {
namespace {

// 4,194,304 cells for one sheet, not for the workbook: 65,536 rows by 64 columns just fits.
constexpr quint64 kMaxXlsCells = 4u << 20;

// FreeXL is loaded when the first .xls workbook is read, as libxlsxwriter
// is for the first one written: most runs read none.
struct FreeXl {
  // decltype takes only the type from freexl.h and does not use the function, so the program needs
  // no link to the library.
  decltype(&::freexl_open) open = nullptr;
  decltype(&::freexl_close) close = nullptr;
  decltype(&::freexl_get_info) info = nullptr;
  decltype(&::freexl_get_worksheet_name) sheetName = nullptr;
  decltype(&::freexl_select_active_worksheet) select = nullptr;
  decltype(&::freexl_worksheet_dimensions) dimensions = nullptr;
  decltype(&::freexl_get_cell_value) cell = nullptr;
  // One missing function counts as no library at all, so callers need not test each pointer.
  bool complete() const {
    return open && close && info && sheetName && select && dimensions && cell;
  }
};

// The outcome is kept for the life of the process: after a failed load, later calls return null
// without trying again. Threads that arrive during the load wait for it.
const FreeXl* freeXl() {
  static FreeXl api;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    static QLibrary lib;
    if (!os::LoadOnDemand(lib, QStringLiteral("freexl"), 1)) return;
    auto get = [](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib.resolve(name));
    };
    get(api.open, "freexl_open");
    get(api.close, "freexl_close");
    get(api.info, "freexl_get_info");
    get(api.sheetName, "freexl_get_worksheet_name");
    get(api.select, "freexl_select_active_worksheet");
    get(api.dimensions, "freexl_worksheet_dimensions");
    get(api.cell, "freexl_get_cell_value");
    loaded = api.complete();
  });
  return loaded ? &api : nullptr;
}

// Closes the workbook on every way out of readXlsWorkbook. It must not be copied, or h would be
// closed twice.
struct Handle {
  const FreeXl& api;
  const void* h = nullptr;
  ~Handle() {
    if (h) api.close(h);
  }
};

CellValue valueOf(const FreeXL_CellValue& v) {
  CellValue c;
  switch (v.type) {
    case FREEXL_CELL_INT:
      c.kind = CellValue::Kind::Number;
      c.number = v.value.int_value;
      c.text = generalNumberText(c.number);
      break;
    case FREEXL_CELL_DOUBLE:
      c.kind = CellValue::Kind::Number;
      c.number = v.value.double_value;
      c.text = generalNumberText(c.number);
      break;
    // FreeXL hands over dates and times as text, so they share the string branch. Null or empty
    // text leaves the cell as CellValue starts out.
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      if (v.value.text_value && *v.value.text_value) {
        c.kind = CellValue::Kind::String;
        c.text = QString::fromUtf8(v.value.text_value);
      }
      break;
    default: break;
  }
  return c;
}

}  // namespace

std::optional<XlsBook> readXlsWorkbook(const QString& path, XlsError* error) {
  auto failed = [error](XlsError e) {
    if (error) *error = e;
    return std::nullopt;
  };
  // Clears any value left from an earlier call; error itself may be null.
  if (error) *error = XlsError::None;
  const FreeXl* api = freeXl();
  if (!api) return failed(XlsError::NoLibrary);
  Handle book{*api};
  const QByteArray name = QFile::encodeName(path);
  if (api->open(name.constData(), &book.h) != FREEXL_OK || !book.h)
    return failed(XlsError::Damaged);
  unsigned int count = 0;
  if (api->info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    return failed(XlsError::Damaged);
  unsigned int password = 0;
  // The cells of an encrypted workbook cannot be read, and it is reported as Damaged too. If the
  // query itself fails, reading goes on.
  if (api->info(book.h, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    return failed(XlsError::Damaged);
  XlsBook out;
  // Sheet numbers are passed as unsigned short; without the second bound, number 65536 would wrap
  // round to sheet 0.
  for (unsigned int s = 0; s < count && s <= 0xFFFF; ++s) {
    const char* sheetName = nullptr;
    if (api->sheetName(book.h, static_cast<unsigned short>(s), &sheetName) != FREEXL_OK)
      return failed(XlsError::Damaged);
    const QString shown = sheetName ? QString::fromUtf8(sheetName) : QString();
    // Added for each sheet, even one without a name, so names and sheets keep the same order and
    // length.
    out.names << shown;
    SheetCells sheet(shown);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (api->select(book.h, static_cast<unsigned short>(s)) != FREEXL_OK ||
        api->dimensions(book.h, &rows, &columns) != FREEXL_OK)
      return failed(XlsError::Damaged);
    // Far beyond any sheet of foods; a damaged or hostile file may claim
    // the whole grid.
    if (rows > unsigned(kMaxRows) || columns > unsigned(kMaxColumns) ||
        quint64(rows) * columns > kMaxXlsCells)
      return failed(XlsError::Damaged);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue v{};
        if (api->cell(book.h, r, c, &v) != FREEXL_OK) return failed(XlsError::Damaged);
        const CellValue value = valueOf(v);
        // FreeXL counts from 0 and SheetCells is filled from 1, so cell 0, 0 is stored at 1, 1.
        // Empty cells are not stored.
        if (value.kind != CellValue::Kind::Empty) sheet.set(int(r) + 1, int(c) + 1, value);
      }
    }
    out.sheets.push_back(std::move(sheet));
  }
  return out;
}

}  // namespace workbook
