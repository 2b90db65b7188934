/*
 * Reads worksheet and shared string XML that arrives in chunks of any size. XmlScanner::feed
 * gathers the bytes, scan cuts off each complete tag or run of text and calls the handler's start,
 * end and text with it, and an incomplete token waits for the next chunk. SheetParser turns these
 * calls into cells, SharedStringsParser into the list of strings; a shared string is looked up as
 * its cell ends, so the list must be filled by then. The names and texts a handler gets may point
 * into the scanner's buffer and have to be copied to outlast the call.
 */
#include "platform/workbook/SheetXml.h"

#include "platform/workbook/CellFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

namespace workbook {

namespace {

// A tag, comment or section larger than this is taken for a hostile part:
// no sheet a spreadsheet program writes comes near it, and it bounds the
// bytes looked at again when a chunk leaves the token incomplete.
constexpr size_t kMaxTokenBytes = 1024 * 1024;
constexpr size_t kMaxAttributes = 256;

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool isNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}
inline bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
}

// Element names are matched without their prefix, since a writer may bind the namespace to one:
// "x:row" is "row".
std::string_view localName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool appendCodePoint(std::uint32_t c, std::string& out) {
  // Only what XML 1.0 allows gets through, which leaves out surrogates and most control
  // characters; U+20AC is written as E2 82 AC.
  const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                       (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  if (!allowed) return false;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal integer, as QString::toInt reads it; nullopt otherwise.
std::optional<qint64> integer(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  qint64 v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Attribute names are compared with their prefix, unlike element names. The pointer leads into the
// list, which the next tag clears.
const std::string_view* attribute(const std::vector<XmlScanner::Attribute>& attributes, std::string_view name) {
  for (const auto& a : attributes)
    if (a.name == name) return &a.value;
  return nullptr;
}

// An attribute's value with its entities decoded; empty when it is missing.
bool attributeValue(const std::vector<XmlScanner::Attribute>& attributes, std::string_view name,
                    std::string& out) {
  out.clear();
  const std::string_view* raw = attribute(attributes, name);
  // A missing attribute is no failure: callers see the empty text, and false means a malformed
  // entity only.
  if (!raw) return true;
  if (raw->find('&') == std::string_view::npos) {
    out.assign(*raw);
    return true;
  }
  return XmlScanner::decode(*raw, out);
}

// The number a cell stores, as QString::toDouble reads its trimmed text.
// The plain decimal form spreadsheet programs write ("-12.5", "1E-10") is
// read straight from its bytes, without Qt's locale machinery; any other
// form, and a number out of range, goes to Qt.
std::optional<double> cellNumber(std::string_view stored) {
  const std::string_view t = trimmed(stored);
  const size_t n = t.size();
  size_t i = 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  // Each step clears simple at the first departure from the plain form: "-12.5" passes, while "1."
  // and ".5" lack digits on one side and go to Qt.
  bool simple = n > 0 && n < 64;
  if (simple && t[0] == '-') ++i;
  simple = simple && digits();
  if (simple && i < n && t[i] == '.') {
    ++i;
    simple = digits();
  }
  if (simple && i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    simple = digits();
  }
  if (simple && i == n) {
    double d = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + n, d);
    if (ec == std::errc() && end == t.data() + n) return d;
  }
  bool ok = false;
  const double d = QString::fromUtf8(stored.data(), qsizetype(stored.size())).trimmed().toDouble(&ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

}  // namespace

// ---- XmlScanner ---------------------------------------------------------------

bool XmlScanner::decode(std::string_view raw, std::string& out) {
  out.clear();
  out.reserve(raw.size());
  const char* p = raw.data();
  const char* end = p + raw.size();
  while (p < end) {
    const char c = *p;
    if (c == '\r') {
      out += '\n';
      ++p;
      if (p < end && *p == '\n') ++p;
      continue;
    }
    if (c != '&') {
      out += c;
      ++p;
      continue;
    }
    // The longest reference without leading zeros, &#x10FFFF;, takes 10 bytes, so a window of 12
    // holds it and a stray & costs no search of the whole text.
    const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(std::min<std::ptrdiff_t>(end - p, 12))));
    if (!semi) return false;
    const std::string_view name(p + 1, size_t(semi - p - 1));
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      const auto [last, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (digits.empty() || ec != std::errc() || last != digits.data() + digits.size()) return false;
      if (!appendCodePoint(code, out)) return false;
    } else {
      return false;
    }
    p = semi + 1;
  }
  return true;
}

bool XmlScanner::feed(const char* data, size_t size, bool last) {
  if (failed_) return false;
  if (pos_ > 0) {
    // What the last scan consumed goes now. searched_ counts from the start of the waiting text,
    // so it stays right when the buffer moves.
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  buffer_.append(data, size);
  if (!bomChecked_) {
    static constexpr char bom[] = "\xEF\xBB\xBF";
    // With fewer than three bytes, all matching the start of the mark, it is too early to tell, so
    // the scan waits for more.
    if (buffer_.size() < 3 && !last && std::memcmp(buffer_.data(), bom, buffer_.size()) == 0) return true;
    bomChecked_ = true;
    if (buffer_.compare(0, 3, bom) == 0) pos_ = 3;
  }
  if (!scan(last)) return fail();
  // The document is whole only when nothing is left over and the root element has closed.
  if (last && (pos_ != buffer_.size() || !rootClosed_)) return fail();
  return true;
}

bool XmlScanner::scan(bool last) {
  const char* begin = buffer_.data();
  const char* end = begin + buffer_.size();
  const char* p = begin + pos_;
  while (p < end) {
    if (*p != '<') {
      // Text runs to the next tag; what was searched already is not again.
      const char* from = p + std::min<size_t>(searched_, size_t(end - p));
      const char* lt = static_cast<const char*>(std::memchr(from, '<', size_t(end - from)));
      if (!lt) {
        if (!last) {
          // Remembering how far no '<' was found keeps a long text in small chunks from being
          // searched from its start each time.
          searched_ = size_t(end - p);
          break;
        }
        lt = end;
      }
      searched_ = 0;
      // Text goes on only once its end is known, so an entity or a CR LF is never split between
      // two calls.
      if (!characters(std::string_view(p, size_t(lt - p)), false)) return false;
      p = lt;
      continue;
    }
    // n is the length of the token, 0 when its end has not arrived, or -1 when it is malformed or
    // the handler refused it. Two bytes are needed to tell which kind it is.
    std::ptrdiff_t n = 0;
    if (end - p >= 2) {
      if (p[1] == '/') n = endTag(p, end);
      else if (p[1] == '!' || p[1] == '?') n = special(p, end);
      else n = tag(p, end);
    }
    if (n < 0) return false;
    if (n == 0) {
      if (last || size_t(end - p) > kMaxTokenBytes) return false;
      break;
    }
    p += n;
  }
  pos_ = size_t(p - begin);
  return true;
}

// A tag that is not yet whole returns 0 and is read again from its start with the next chunk. So
// the handler, depth_ and open_ are touched only after the closing bracket has been seen.
std::ptrdiff_t XmlScanner::tag(const char* p, const char* end) {
  const char* q = p + 1;
  if (!isNameStart(*q)) return -1;
  while (q < end && isNameChar(*q)) ++q;
  if (q == end) return 0;
  const std::string_view qualified(p + 1, size_t(q - p - 1));
  attributes_.clear();
  for (;;) {
    const char* space = q;
    while (q < end && isSpace(*q)) ++q;
    if (q == end) return 0;
    if (*q == '>' || *q == '/') break;
    if (q == space || !isNameStart(*q)) return -1;
    const char* name = q;
    while (q < end && isNameChar(*q)) ++q;
    if (q == end) return 0;
    const std::string_view attributeName(name, size_t(q - name));
    while (q < end && isSpace(*q)) ++q;
    if (q == end) return 0;
    if (*q++ != '=') return -1;
    while (q < end && isSpace(*q)) ++q;
    if (q == end) return 0;
    const char quote = *q++;
    if (quote != '"' && quote != '\'') return -1;
    const char* close = static_cast<const char*>(std::memchr(q, quote, size_t(end - q)));
    if (!close) return 0;
    const std::string_view value(q, size_t(close - q));
    if (value.find('<') != std::string_view::npos) return -1;
    if (attributes_.size() >= kMaxAttributes) return -1;
    attributes_.push_back({attributeName, value});
    q = close + 1;
  }
  bool empty = false;
  if (*q == '/') {
    if (q + 1 == end) return 0;
    if (q[1] != '>') return -1;
    empty = true;
    q += 2;
  } else {
    ++q;
  }
  // One root, and a bounded nesting.
  if ((depth_ == 0 && rootSeen_) || depth_ >= size_t(kMaxDepth)) return -1;
  const std::string_view name = localName(qualified);
  if (name.empty()) return -1;
  rootSeen_ = true;
  if (!handler_.start(name, attributes_)) return -1;
  // An empty element reaches the handler as a start and an end, without entering open_ or changing
  // depth_.
  if (empty) {
    if (!handler_.end(name)) return -1;
    if (depth_ == 0) rootClosed_ = true;
  } else {
    // open_ only grows and its strings are reused; depth_ tells how many are in use. The name is
    // copied because the buffer it points into is cut at the next feed.
    if (open_.size() <= depth_) open_.emplace_back();
    open_[depth_].assign(qualified);
    ++depth_;
  }
  return q - p;
}

std::ptrdiff_t XmlScanner::endTag(const char* p, const char* end) {
  const char* q = p + 2;
  if (q == end) return 0;
  if (!isNameStart(*q)) return -1;
  while (q < end && isNameChar(*q)) ++q;
  const std::string_view qualified(p + 2, size_t(q - p - 2));
  while (q < end && isSpace(*q)) ++q;
  if (q == end) return 0;
  // The whole name is compared, prefix included, so a:c must be closed by a:c and not by c.
  if (*q != '>' || depth_ == 0 || open_[depth_ - 1] != qualified) return -1;
  --depth_;
  if (!handler_.end(localName(qualified))) return -1;
  if (depth_ == 0) rootClosed_ = true;
  return q + 1 - p;
}

std::ptrdiff_t XmlScanner::special(const char* p, const char* end) {
  const std::string_view rest(p, size_t(end - p));
  const auto through = [&](std::string_view open, std::string_view close) -> std::ptrdiff_t {
    // The search starts behind the opening mark, so the dashes of "<!-->" don't count as its end
    // as well.
    const size_t at = rest.find(close, open.size());
    return at == std::string_view::npos ? 0 : std::ptrdiff_t(at + close.size());
  };
  if (p[1] == '?') return through("<?", "?>");
  static constexpr std::string_view comment = "<!--", cdata = "<![CDATA[";
  // 1 when the token opens so, 0 when the bytes so far may still, -1 not.
  const auto opensAs = [&](std::string_view open) {
    const size_t n = std::min(rest.size(), open.size());
    if (rest.substr(0, n) != open.substr(0, n)) return -1;
    return n == open.size() ? 1 : 0;
  };
  // "<!" alone could still become either one, and gives 0 for both; "<!D" gives -1 for both and is
  // refused.
  const int isComment = opensAs(comment), isCdata = opensAs(cdata);
  if (isComment == 1) return through(comment, "-->");
  if (isCdata == 1) {
    const std::ptrdiff_t n = through(cdata, "]]>");
    if (n <= 0) return n;
    if (depth_ == 0) return -1;
    if (!characters(rest.substr(cdata.size(), size_t(n) - cdata.size() - 3), true)) return -1;
    return n;
  }
  if (isComment == 0 || isCdata == 0) return 0;
  // A document type declaration (and the entities it could define) is not
  // read.
  return -1;
}

bool XmlScanner::characters(std::string_view raw, bool cdata) {
  if (depth_ == 0) {
    if (cdata) return false;
    for (char c : raw)
      if (!isSpace(c)) return false;
    return true;
  }
  // Text with nothing to change is passed on as a view of the buffer; the rest is rewritten in
  // scratch_ first.
  const bool plain = raw.find('\r') == std::string_view::npos &&
                     (cdata || raw.find('&') == std::string_view::npos);
  if (plain) return handler_.text(raw);
  if (cdata) {
    scratch_.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\r') scratch_ += raw[i];
      else if (i + 1 >= raw.size() || raw[i + 1] != '\n') scratch_ += '\n';
    }
  } else if (!decode(raw, scratch_)) {
    return false;
  }
  return handler_.text(scratch_);
}

// ---- SheetParser --------------------------------------------------------------

bool SheetParser::start(std::string_view name, const std::vector<XmlScanner::Attribute>& attributes) {
  // depth_ counts the open elements, and each of the other depths holds the level its element
  // opened at, 0 for none. In worksheet, sheetData, row, c, v the cell is at 4 and the value at 5,
  // so end can tell what closes by its level.
  ++depth_;
  if (cellDepth_) {
    if (skipDepth_) return true;
    // A value holds text only.
    if (valueDepth_) return refuse(Stop::Malformed);
    if (inlineDepth_) {
      // The t elements inside rPh spell out a reading of the text and are not part of it; the
      // count keeps text from adding them.
      if (name == "rPh") ++phonetic_;
      else if (name == "t" && !textDepth_) textDepth_ = depth_;
      return true;
    }
    if (name == "v") {
      valueDepth_ = depth_;
      hasValue_ = true;
      value_.clear();
    } else if (name == "is") {
      inlineDepth_ = depth_;
      hasInline_ = true;
      inline_.clear();
      phonetic_ = 0;
    } else {
      skipDepth_ = depth_;
    }
    return true;
  }
  if (name == "row") {
    if (!attributeValue(attributes, "r", scratch_)) return refuse(Stop::Malformed);
    if (scratch_.empty()) {
      ++row_;
    } else {
      const std::optional<qint64> r = integer(scratch_);
      // A number outside int becomes 0 here and ends the sheet below, as a text that is no number
      // does.
      row_ = r && *r >= INT_MIN && *r <= INT_MAX ? int(*r) : 0;
    }
    column_ = 0;
    // A row out of the sheet ends it: refused beyond or before it, taken
    // as the end at row 0 (or a reference that is no number).
    if (row_ > kMaxRows || row_ < 0) return refuse(Stop::Malformed);
    if (row_ < 1) {
      // Returning false stops the scanner; ended_ marks this stop as an end and not a refusal.
      ended_ = true;
      return false;
    }
    return true;
  }
  if (name != "c") return true;
  if (!attributeValue(attributes, "r", scratch_)) return refuse(Stop::Malformed);
  if (scratch_.empty()) {
    // A cell without a reference follows the one before it: after C5 comes D5. After a row's
    // start, column_ is 0 and this gives column 1.
    ++column_;
    if (row_ == 0) row_ = 1;
  } else if (!parseCellReference(QString::fromLatin1(scratch_.data(), qsizetype(scratch_.size())), &row_, &column_)) {
    return refuse(Stop::Malformed);
  }
  if (!attributeValue(attributes, "t", scratch_)) return refuse(Stop::Malformed);
  // A cell without a type, or with one not listed, is read as a number.
  if (scratch_ == "s") type_ = Type::Shared;
  else if (scratch_ == "inlineStr") type_ = Type::Inline;
  else if (scratch_ == "str" || scratch_ == "d") type_ = Type::Text;
  else if (scratch_ == "b") type_ = Type::Boolean;
  else if (scratch_ == "e") type_ = Type::Error;
  else type_ = Type::Number;
  cellDepth_ = depth_;
  hasValue_ = hasInline_ = false;
  value_.clear();
  return true;
}

bool SheetParser::end(std::string_view name) {
  // depth is the level of the element that closes, as start recorded it, while depth_ already goes
  // back to its parent.
  const int depth = depth_--;
  if (!cellDepth_) return true;
  if (skipDepth_) {
    if (depth == skipDepth_) skipDepth_ = 0;
    return true;
  }
  if (depth == valueDepth_) {
    valueDepth_ = 0;
  } else if (inlineDepth_) {
    if (depth == textDepth_) textDepth_ = 0;
    else if (depth == inlineDepth_) inlineDepth_ = 0;
    else if (name == "rPh") --phonetic_;
  } else if (depth == cellDepth_) {
    cellDepth_ = 0;
    return finishCell();
  }
  return true;
}

bool SheetParser::text(std::string_view text) {
  if (!cellDepth_ || skipDepth_) return true;
  // A value can come in several pieces, as comments and CDATA sections split it, and inline text
  // in several runs, so both are appended to.
  if (valueDepth_) value_.append(text);
  else if (textDepth_ && phonetic_ == 0) inline_.append(text);
  return true;
}

bool SheetParser::finishCell() {
  CellValue value;
  // Inline text stands only in a cell of the inline type. In any other the stored value replaces
  // it, and without a value the cell is left out.
  if (hasInline_) {
    value.kind = CellValue::Kind::String;
    value.text = cellText(inline_);
  }
  if (type_ == Type::Inline) {
    // already read
  } else if (!hasValue_ || value_.empty()) {
    return true;  // nothing stored, as for a formula never calculated
  } else if (type_ == Type::Shared) {
    const std::optional<qint64> i = integer(value_);
    if (!i || *i < 0 || *i >= strings_.size()) return refuse(Stop::Malformed);
    value.kind = CellValue::Kind::String;
    value.text = strings_[qsizetype(*i)];
  } else if (type_ == Type::Text) {
    value.kind = CellValue::Kind::String;
    value.text = cellText(value_);
  } else if (type_ == Type::Boolean) {
    value.kind = CellValue::Kind::Boolean;
    value.number = trimmed(value_) == "1" ? 1 : 0;
    value.text = value.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  } else if (type_ == Type::Error) {
    value.kind = CellValue::Kind::Error;
    value.text = QString::fromUtf8(value_.data(), qsizetype(value_.size()));
  } else {
    const std::optional<double> d = cellNumber(value_);
    if (!d) return refuse(Stop::Malformed);
    // Its text is made when the cell is read.
    value.kind = CellValue::Kind::Number;
    value.number = *d;
  }
  if (value.kind == CellValue::Kind::Empty) return true;
  // Only rows with a filled cell count. A row is counted when it differs from the one counted
  // last, so rows that alternate count each time.
  if (row_ != countedRow_) {
    countedRow_ = row_;
    if (++rows_ > limits_.rows) return refuse(Stop::TooManyRows);
  }
  if (++cells_ > limits_.cells) return refuse(Stop::TooManyCells);
  sheet_.set(row_, column_, value);
  return true;
}

// ---- SharedStringsParser ------------------------------------------------------

bool SharedStringsParser::start(std::string_view name, const std::vector<XmlScanner::Attribute>&) {
  ++depth_;
  if (!itemDepth_) {
    if (name == "si") {
      itemDepth_ = depth_;
      item_.clear();
      phonetic_ = 0;
    }
  } else if (name == "rPh") {
    ++phonetic_;
  } else if (name == "t" && !textDepth_) {
    textDepth_ = depth_;
  }
  return true;
}

bool SharedStringsParser::end(std::string_view name) {
  const int depth = depth_--;
  if (!itemDepth_) return true;
  if (depth == textDepth_) {
    textDepth_ = 0;
  } else if (depth == itemDepth_) {
    itemDepth_ = 0;
    // Even an empty item adds a string, as cells refer to strings by position and a gap would
    // shift all that follow.
    strings_ << cellText(item_);
  } else if (name == "rPh") {
    --phonetic_;
  }
  return true;
}

bool SharedStringsParser::text(std::string_view text) {
  if (textDepth_ && phonetic_ == 0) item_.append(text);
  return true;
}

// ---- cell texts ---------------------------------------------------------------

QString cellText(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  // The spreadsheet program writes characters XML cannot hold as _xHHHH_.
  if (utf8.find("_x") == std::string_view::npos) return text;
  static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype last = 0;
  // Matches don't overlap, which lets a text hold the escape itself: in _x005F_x0041_ the first
  // match gives "_" and the rest, x0041_, has no underscore left to match, so the result is
  // _x0041_.
  auto it = escape.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

}  // namespace workbook
