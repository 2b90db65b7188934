// libxlsxwriter is loaded when the first workbook is written, not at every
// start of the program: it brings libcrypto along, and most runs write no
// workbook. The functions the writer calls are defined here under the
// library's own names and pass each call on to the loaded library; the
// declarations of xlsxwriter.h check that they match. Without the library
// no workbook can be made (workbook_new gives null), so no other call is
// reached.
#include <xlsxwriter.h>

#include "platform/os/OnDemandLibrary.h"

#include <QLibrary>
#include <QString>

#include <mutex>

namespace {

QLibrary* library() {
  static QLibrary* loaded = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    static QLibrary lib;
    if (!os::LoadOnDemand(lib, QStringLiteral("xlsxwriter"), 4)) return;
    loaded = &lib;
  });
  return loaded;
}

// The library's function of this name and type; null without the library.
template <typename F>
F resolved(const char* name) {
  QLibrary* lib = library();
  return lib ? reinterpret_cast<F>(lib->resolve(name)) : nullptr;
}

}  // namespace

// Each forwarder resolves its function once; `missing` is what a call gives
// when the library or the function is not there.
#define ZELK_FORWARD(ret, name, params, args, missing)                  \
  ret name params {                                                     \
    static const auto f = resolved<decltype(&::name)>(#name);           \
    if (!f) return missing;                                             \
    return f args;                                                      \
  }
#define ZELK_FORWARD_VOID(name, params, args)                           \
  void name params {                                                    \
    static const auto f = resolved<decltype(&::name)>(#name);           \
    if (f) f args;                                                      \
  }

extern "C" {

ZELK_FORWARD(lxw_workbook*, workbook_new, (const char* filename), (filename), nullptr)
ZELK_FORWARD(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook), LXW_ERROR_CREATING_XLSX_FILE)
ZELK_FORWARD(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname),
             (workbook, sheetname), nullptr)
ZELK_FORWARD(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook), nullptr)
ZELK_FORWARD(lxw_error, worksheet_write_blank,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format),
             (worksheet, row, col, format), LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD(lxw_error, worksheet_write_string,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
             (worksheet, row, col, string, format), LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD(lxw_error, worksheet_write_number,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
             (worksheet, row, col, number, format), LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD(lxw_error, worksheet_set_row,
             (lxw_worksheet * worksheet, lxw_row_t row, double height, lxw_format* format),
             (worksheet, row, height, format), LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD(lxw_error, worksheet_set_column,
             (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
              lxw_format* format),
             (worksheet, first_col, last_col, width, format), LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD(lxw_error, worksheet_merge_range,
             (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
              lxw_col_t last_col, const char* string, lxw_format* format),
             (worksheet, first_row, first_col, last_row, last_col, string, format),
             LXW_ERROR_NULL_PARAMETER_IGNORED)
ZELK_FORWARD_VOID(worksheet_activate, (lxw_worksheet * worksheet), (worksheet))
ZELK_FORWARD(char*, lxw_strerror, (lxw_error error_num), (error_num),
             const_cast<char*>("libxlsxwriter could not be loaded"))
ZELK_FORWARD_VOID(format_set_align, (lxw_format * format, uint8_t alignment), (format, alignment))
ZELK_FORWARD_VOID(format_set_text_wrap, (lxw_format * format), (format))
ZELK_FORWARD_VOID(format_set_pattern, (lxw_format * format, uint8_t index), (format, index))
ZELK_FORWARD_VOID(format_set_num_format, (lxw_format * format, const char* num_format), (format, num_format))
ZELK_FORWARD_VOID(format_set_font_size, (lxw_format * format, double size), (format, size))
ZELK_FORWARD_VOID(format_set_font_name, (lxw_format * format, const char* font_name), (format, font_name))
ZELK_FORWARD_VOID(format_set_border, (lxw_format * format, uint8_t style), (format, style))
ZELK_FORWARD_VOID(format_set_bold, (lxw_format * format), (format))
ZELK_FORWARD_VOID(format_set_bg_color, (lxw_format * format, lxw_color_t color), (format, color))

}  // extern "C"
