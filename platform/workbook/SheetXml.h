#pragma once
// The XML of a workbook's sheet and shared strings parts, read straight from
// their UTF-8 bytes as they are inflated: fed in chunks of any size, a token
// cut by a chunk's end is kept until the next one completes it. Only what
// the reader needs is made: the rows and cells of <sheetData> (a cell's r
// and t attributes, its <v> and its inline <is> string) and the <si> items
// of the shared strings, their <t> runs without the phonetic ones (<rPh>).
// Element names may carry a namespace prefix; attributes come in any order,
// quoted with ' or ". The five XML entities and character references are
// decoded, line ends read as "\n".
//
// What is no well-formed XML (a tag left open or closed out of turn, an
// unknown entity, text outside the root, a document type declaration, a
// truncated part) is refused, and so are nestings deeper than kMaxDepth:
// the work per byte is bounded, and nothing is read past what was fed.
#include "platform/workbook/CellFormat.h"
#include "platform/workbook/SheetCells.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

// The tokens of an XML document, told to a handler as they complete.
class XmlScanner {
 public:
  static constexpr int kMaxDepth = 256;

  struct Attribute {
    std::string_view name;   // as written, with its prefix
    std::string_view value;  // raw: see decode()
  };
  class Handler {
   public:
    virtual ~Handler() = default;
    // name without its prefix; the attributes live until the call returns.
    // False stops the document (the handler says why).
    virtual bool start(std::string_view name, const std::vector<Attribute>& attributes) = 0;
    virtual bool end(std::string_view name) = 0;
    // Character data inside the root, entities decoded.
    virtual bool text(std::string_view text) = 0;
  };

  explicit XmlScanner(Handler& handler) : handler_(handler) {}

  // Feeds the next bytes; last when no more follow. False once the
  // document is malformed or the handler stopped it; then it stays so.
  bool feed(const char* data, size_t size, bool last);
  bool failed() const { return failed_; }
  // The document ended well (the root closed, nothing but comments after).
  bool complete() const { return rootClosed_ && !failed_; }

  // Entities and character references of raw text decoded into out; false
  // for a malformed or unknown one. Line ends become "\n".
  static bool decode(std::string_view raw, std::string& out);

 private:
  // Tokens from pos_ on; stops at one the buffer does not hold whole.
  bool scan(bool last);
  // Each returns the bytes the token takes, 0 when it is incomplete, -1
  // when it is malformed.
  std::ptrdiff_t tag(const char* p, const char* end);
  std::ptrdiff_t endTag(const char* p, const char* end);
  std::ptrdiff_t special(const char* p, const char* end);
  bool characters(std::string_view raw, bool cdata);
  bool fail() {
    failed_ = true;
    return false;
  }

  Handler& handler_;
  std::string buffer_;
  size_t pos_ = 0;
  size_t searched_ = 0;  // bytes from pos_ on known to hold no '<'
  bool bomChecked_ = false;
  std::vector<std::string> open_;  // the names of the open elements
  size_t depth_ = 0;
  std::vector<Attribute> attributes_;
  std::string scratch_;
  bool rootSeen_ = false;
  bool rootClosed_ = false;
  bool failed_ = false;
};

// How far a sheet may go before it is refused: rows holding a cell, and
// cells.
struct SheetLimits {
  qint64 rows = kMaxRows;
  qint64 cells = qint64(kMaxRows) * 64;
};

// The cells of a worksheet part.
class SheetParser : public XmlScanner::Handler {
 public:
  enum class Stop { None, Malformed, TooManyRows, TooManyCells };

  SheetParser(SheetCells& sheet, const QStringList& sharedStrings, const SheetLimits& limits)
      : sheet_(sheet), strings_(sharedStrings), limits_(limits) {}

  bool start(std::string_view name, const std::vector<XmlScanner::Attribute>& attributes) override;
  bool end(std::string_view name) override;
  bool text(std::string_view text) override;

  Stop stop() const { return stop_; }
  // True when the rest of the part need not be read: a row reference out
  // of the sheet ended it, as spreadsheet programs stop there.
  bool ended() const { return ended_; }
  qint64 rowsRead() const { return rows_; }
  qint64 cellsRead() const { return cells_; }

 private:
  bool refuse(Stop why) {
    stop_ = why;
    return false;
  }
  bool finishCell();

  SheetCells& sheet_;
  const QStringList& strings_;
  SheetLimits limits_;
  Stop stop_ = Stop::None;
  bool ended_ = false;
  int row_ = 0;
  int column_ = 0;
  int countedRow_ = -1;  // the last row counted in rows_
  qint64 rows_ = 0;
  qint64 cells_ = 0;
  // The cell under way: its depths (0 outside), type and texts.
  enum class Type { Number, Shared, Inline, Text, Boolean, Error };
  int depth_ = 0;
  int cellDepth_ = 0;
  int skipDepth_ = 0;  // inside an element of the cell that is not read
  int valueDepth_ = 0;
  int inlineDepth_ = 0;
  int textDepth_ = 0;
  int phonetic_ = 0;
  Type type_ = Type::Number;
  bool hasValue_ = false;
  bool hasInline_ = false;
  std::string value_;
  std::string inline_;
  std::string scratch_;
};

// The shared strings part: one text per <si>.
class SharedStringsParser : public XmlScanner::Handler {
 public:
  explicit SharedStringsParser(QStringList& strings) : strings_(strings) {}

  bool start(std::string_view name, const std::vector<XmlScanner::Attribute>& attributes) override;
  bool end(std::string_view name) override;
  bool text(std::string_view text) override;

 private:
  QStringList& strings_;
  int depth_ = 0;
  int itemDepth_ = 0;
  int textDepth_ = 0;
  int phonetic_ = 0;
  std::string item_;
};

// UTF-8 bytes as a QString, with the _xHHHH_ escapes of characters XML
// cannot hold decoded.
QString cellText(std::string_view utf8);

}  // namespace workbook
