#include "platform/table/TablePages.h"

#include "platform/table/Table.h"
#include "platform/table/TableFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace db {
namespace {

// The file layout is SQLite's (sqlite.org/fileformat2.html). The reader
// gives up at the first thing it does not expect; giving up is never a
// verdict on the file.
class PageReader {
 public:
  PageReader(const QByteArray& bytes, const StoredRowRules& rules, StoredRecords* records = nullptr,
             bool keepRecords = true)
      : bytes_(bytes), rules_(rules), records_(records), keepRecords_(keepRecords) {}

  std::optional<long long> run() {
    if (!prepare() || !readHeader()) return std::nullopt;
    seen_.assign(size_t(pages_) + 1, 0);
    // The schema is a table of its own on page 1: its rows name the root
    // page of every other tree.
    dataRoot_ = 0;
    if (!walkTable(1, true)) return std::nullopt;
    if (dataRoot_ == 0 || !dataRootIsTable_) return std::nullopt;
    for (const auto& [root, isTable] : roots_) {
      if (root < 2 || root > pages_ || seen_[size_t(root)]) return std::nullopt;
      if (!(isTable ? walkTable(root, false) : walkIndex(root))) return std::nullopt;
    }
    // Every page belongs to a tree or an overflow chain: none is lost.
    for (uint32_t p = 1; p <= pages_; ++p)
      if (!seen_[size_t(p)]) return std::nullopt;
    return rows_;
  }

 private:
  static uint32_t get2(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
  static uint32_t get4(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }

  // An SQLite varint at p, not beyond end; its length in n, 0 when it runs
  // past the end.
  static uint64_t varint(const unsigned char* p, const unsigned char* end, int& n) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
      if (p + i >= end) {
        n = 0;
        return 0;
      }
      if (i == 8) {
        v = (v << 8) | p[i];
        n = 9;
        return v;
      }
      v = (v << 7) | (p[i] & 0x7f);
      if (!(p[i] & 0x80)) {
        n = i + 1;
        return v;
      }
    }
    n = 0;
    return 0;
  }

  const unsigned char* page(uint32_t n) const {
    return reinterpret_cast<const unsigned char*>(bytes_.constData()) + size_t(n - 1) * usable_;
  }

  bool readHeader() {
    const auto* h = reinterpret_cast<const unsigned char*>(bytes_.constData());
    if (bytes_.size() < 512 || std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    const uint32_t size = get2(h + 16) == 1 ? 65536u : get2(h + 16);
    if (size < 512 || size > 65536 || (size & (size - 1)) != 0) return false;
    // Rollback journal, no reserved bytes, the fixed payload fractions.
    if (h[18] != 1 || h[19] != 1 || h[20] != 0 || h[21] != 64 || h[22] != 32 || h[23] != 32) return false;
    usable_ = size;
    if (bytes_.size() % size != 0) return false;
    pages_ = uint32_t(bytes_.size() / size);
    // The page count kept in the header is the one SQLite uses.
    if (get4(h + 92) != get4(h + 24) || get4(h + 28) != pages_) return false;
    // No free pages, no auto-vacuum, UTF-8, a schema format SQLite writes.
    if (get4(h + 32) != 0 || get4(h + 36) != 0 || get4(h + 52) != 0 || get4(h + 64) != 0) return false;
    if (get4(h + 56) != 1) return false;
    const uint32_t format = get4(h + 44);
    if (format < 1 || format > 4) return false;
    return true;
  }

  bool markPage(uint32_t n) {
    if (n < 1 || n > pages_ || seen_[size_t(n)]) return false;
    seen_[size_t(n)] = 1;
    return true;
  }

  // A page's header and cells checked as quick_check checks them: the
  // cells and free blocks lie in the content area without overlapping and
  // the bytes between them are the fragments the header counts.
  struct Page {
    const unsigned char* data = nullptr;
    uint32_t hdr = 0;
    uint32_t cells = 0;
    bool leaf = false;
    uint32_t right = 0;
  };

  bool openPage(uint32_t n, bool table, Page& p) {
    p.data = page(n);
    p.hdr = n == 1 ? 100 : 0;
    const unsigned char flag = p.data[p.hdr];
    if (table ? (flag != 0x05 && flag != 0x0d) : (flag != 0x02 && flag != 0x0a)) return false;
    p.leaf = flag == 0x0d || flag == 0x0a;
    const uint32_t headerSize = p.leaf ? 8 : 12;
    p.cells = get2(p.data + p.hdr + 3);
    content_ = get2(p.data + p.hdr + 5);
    if (content_ == 0) content_ = 65536;
    const uint32_t first = p.hdr + headerSize + 2 * p.cells;
    if (first > content_ || content_ > usable_) return false;
    if (!p.leaf) {
      p.right = get4(p.data + p.hdr + 8);
      if (p.cells == 0) return false;
    }
    extents_.clear();
    for (uint32_t fb = get2(p.data + p.hdr + 1), last = 0; fb != 0;) {
      if (fb < content_ || fb + 4 > usable_ || (last && fb < last)) return false;
      const uint32_t size = get2(p.data + fb + 2);
      if (size < 4 || fb + size > usable_) return false;
      extents_.emplace_back(fb, fb + size);
      last = fb + size + 4;
      fb = get2(p.data + fb);
    }
    return true;
  }

  bool closePage(const Page& p) {
    std::sort(extents_.begin(), extents_.end());
    uint32_t at = content_, fragments = 0;
    for (const auto& [from, to] : extents_) {
      if (from < at) return false;
      fragments += from - at;
      at = to;
    }
    fragments += usable_ - at;
    return fragments == p.data[p.hdr + 7];
  }

  // The cell at the pointer's offset with a payload of `payload` bytes
  // after `head` header bytes: its extent recorded, its overflow chain
  // walked, and the whole payload where `out` asks for it.
  bool cellPayload(const Page& p, uint32_t offset, uint32_t head, uint64_t payload, bool table,
                   std::vector<unsigned char>* out, const unsigned char*& local) {
    const uint32_t u = usable_;
    const uint32_t maxLocal = table ? u - 35 : (u - 12) * 64 / 255 - 23;
    const uint32_t minLocal = (u - 12) * 32 / 255 - 23;
    uint64_t inPage = payload;
    bool overflow = false;
    if (payload > maxLocal) {
      const uint64_t surplus = minLocal + (payload - minLocal) % (u - 4);
      inPage = surplus <= maxLocal ? surplus : minLocal;
      overflow = true;
    }
    const uint64_t size = std::max<uint64_t>(head + inPage + (overflow ? 4 : 0), 4);
    if (offset + size > u) return false;
    extents_.emplace_back(offset, uint32_t(offset + size));
    local = p.data + offset + head;
    if (!overflow) return true;
    if (payload > uint64_t(bytes_.size())) return false;
    if (out) out->assign(local, local + inPage);
    uint64_t left = payload - inPage;
    uint32_t next = get4(local + inPage);
    while (left > 0) {
      if (!markPage(next)) return false;
      const unsigned char* o = page(next);
      const uint64_t take = std::min<uint64_t>(left, u - 4);
      if (out) out->insert(out->end(), o + 4, o + 4 + take);
      left -= take;
      next = get4(o);
    }
    if (next != 0) return false;
    if (out) local = out->data();
    return true;
  }

  // Keys in (low, high]: a table tree's rowids in order across its pages,
  // every leaf at one depth.
  bool walkTable(uint32_t root, bool schema) {
    leafDepth_ = -1;
    const bool data = !schema && root == dataRoot_;
    return walkTablePage(root, schema, data, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                         false, 0);
  }

  bool walkTablePage(uint32_t n, bool schema, bool data, int64_t low, int64_t high, bool hasLow, int depth) {
    if (depth > 40 || !markPage(n)) return false;
    Page p;
    if (!openPage(n, true, p)) return false;
    const unsigned char* end = p.data + usable_;
    const unsigned char* pointers = p.data + p.hdr + (p.leaf ? 8 : 12);
    if (p.leaf) {
      if (leafDepth_ < 0) leafDepth_ = depth;
      if (depth != leafDepth_) return false;
      int64_t last = low;
      bool any = hasLow;
      for (uint32_t i = 0; i < p.cells; ++i) {
        const uint32_t offset = get2(pointers + 2 * i);
        if (offset < content_ || offset > usable_ - 4) return false;
        int a = 0, b = 0;
        const uint64_t payload = varint(p.data + offset, end, a);
        if (!a) return false;
        const int64_t key = int64_t(varint(p.data + offset + a, end, b));
        if (!b || (any && key <= last) || key > high) return false;
        last = key;
        any = true;
        const unsigned char* record = nullptr;
        std::vector<unsigned char>* whole = (schema || data) ? &spill_ : nullptr;
        if (!cellPayload(p, offset, uint32_t(a + b), payload, true, whole, record)) return false;
        if (schema && !schemaRow(record, payload)) return false;
        if (data) {
          if (rows_ == 0) firstKey_ = key;
          lastKey_ = key;
          if (!(records_ ? keepingRow(record, payload) : dataRow<false>(record, payload))) return false;
        }
        if (!schema && !data && !wellFormed(record, payload)) return false;
      }
      return closePage(p);
    }
    // The child pages are walked after this page's own checks, which the
    // walk below would overwrite.
    std::vector<std::pair<uint32_t, int64_t>> children;
    children.reserve(p.cells);
    int64_t last = low;
    bool any = hasLow;
    for (uint32_t i = 0; i < p.cells; ++i) {
      const uint32_t offset = get2(pointers + 2 * i);
      if (offset < content_ || offset > usable_ - 4) return false;
      int a = 0;
      const int64_t key = int64_t(varint(p.data + offset + 4, end, a));
      if (!a || (any && key <= last) || key > high) return false;
      last = key;
      any = true;
      const uint32_t size = std::max<uint32_t>(4 + uint32_t(a), 4);
      if (offset + size > usable_) return false;
      extents_.emplace_back(offset, offset + size);
      children.emplace_back(get4(p.data + offset), key);
    }
    if (!closePage(p)) return false;
    const uint32_t right = p.right;
    int64_t from = low;
    bool fromSet = hasLow;
    for (const auto& [child, key] : children) {
      if (!walkTablePage(child, schema, data, from, key, fromSet, depth + 1)) return false;
      from = key;
      fromSet = true;
    }
    return walkTablePage(right, schema, data, from, high, fromSet, depth + 1);
  }

  // An index tree: its pages and cells as quick_check sees them (the order
  // of its keys is the index's own business).
  bool walkIndex(uint32_t root) {
    leafDepth_ = -1;
    return walkIndexPage(root, 0);
  }

  bool walkIndexPage(uint32_t n, int depth) {
    if (depth > 40 || !markPage(n)) return false;
    Page p;
    if (!openPage(n, false, p)) return false;
    const unsigned char* end = p.data + usable_;
    const unsigned char* pointers = p.data + p.hdr + (p.leaf ? 8 : 12);
    if (p.leaf) {
      if (leafDepth_ < 0) leafDepth_ = depth;
      if (depth != leafDepth_) return false;
    }
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < p.cells; ++i) {
      const uint32_t offset = get2(pointers + 2 * i);
      if (offset < content_ || offset > usable_ - 4) return false;
      const uint32_t skip = p.leaf ? 0 : 4;
      int a = 0;
      const uint64_t payload = varint(p.data + offset + skip, end, a);
      if (!a) return false;
      const unsigned char* record = nullptr;
      if (!cellPayload(p, offset, skip + uint32_t(a), payload, false, &spill_, record)) return false;
      if (!wellFormed(record, payload)) return false;
      if (!p.leaf) children.push_back(get4(p.data + offset));
    }
    if (!closePage(p)) return false;
    if (p.leaf) return true;
    children.push_back(p.right);
    for (uint32_t child : children)
      if (!walkIndexPage(child, depth + 1)) return false;
    return true;
  }

  // The serial types of a record, which must account for every byte of it.
  bool columns(const unsigned char* record, uint64_t payload) {
    types_.clear();
    const unsigned char* end = record + payload;
    int n = 0;
    const uint64_t headerSize = varint(record, end, n);
    if (!n || headerSize < uint64_t(n) || headerSize > payload) return false;
    uint64_t body = 0;
    for (const unsigned char* at = record + n; at < record + headerSize;) {
      int k = 0;
      const uint64_t t = varint(at, record + headerSize, k);
      if (!k || t == 10 || t == 11) return false;
      types_.push_back(t);
      body += length(t);
      at += k;
    }
    bodyStart_ = headerSize;
    return headerSize + body == payload;
  }

  static uint64_t length(uint64_t t) {
    static const uint8_t fixed[10] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    return t < 10 ? fixed[t] : (t - 12) / 2;
  }

  bool wellFormed(const unsigned char* record, uint64_t payload) { return columns(record, payload); }

  static int64_t integer(const unsigned char* p, uint64_t t) {
    if (t == 8) return 0;
    if (t == 9) return 1;
    const int bytes = int(length(t));
    int64_t v = int8_t(p[0]);
    for (int i = 1; i < bytes; ++i) v = v * 256 + p[i];
    return v;
  }

  // A real is stored big-endian: one load and a byte swap.
  static double real(const unsigned char* p) {
    uint64_t bits;
    std::memcpy(&bits, p, 8);
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  // The schema's rows: type, name, table, root page, SQL.
  bool schemaRow(const unsigned char* record, uint64_t payload) {
    if (!columns(record, payload) || types_.size() != 5) return false;
    const unsigned char* at = record + bodyStart_;
    QByteArray type, name;
    int64_t root = 0;
    for (size_t c = 0; c < 5; ++c) {
      const uint64_t t = types_[c];
      const uint64_t len = length(t);
      if (c == 0 || c == 1) {
        if (t < 13 || !(t & 1)) return false;
        (c == 0 ? type : name) = QByteArray(reinterpret_cast<const char*>(at), qsizetype(len));
      }
      if (c == 3) {
        if (t == 0) root = 0;
        else if (t >= 1 && t <= 9 && t != 7) root = integer(at, t);
        else return false;
      }
      at += len;
    }
    if (root <= 0) return true;
    const bool isTable = type == "table";
    if (!isTable && type != "index") return false;
    if (root > int64_t(pages_)) return false;
    roots_.emplace_back(uint32_t(root), isTable);
    if (isTable && name == detail::dataTable) {
      if (dataRoot_ != 0) return false;
      dataRoot_ = uint32_t(root);
      dataRootIsTable_ = true;
    }
    return true;
  }

  // SQLite's length() of a text: characters up to the first NUL, a byte
  // from 0xc0 on starting one that takes the continuation bytes after it.
  // The text's width as the engine counts it when it cuts a text to its
  // field (GBK bytes: one for ASCII, two for any other character of the
  // BMP), from its UTF-8 bytes.
  static bool fitsWidth(const unsigned char* p, uint64_t len, int width) {
    if (len <= uint64_t(width)) return true;
    uint64_t bytes = 0;
    for (uint64_t i = 0; i < len;) {
      const unsigned char c = p[i++];
      // A NUL, a character beyond the BMP or a byte that starts no
      // character: the SQL check's case that this reader leaves to it.
      if (c == 0 || c >= 0xf0 || (c & 0xc0) == 0x80) return false;
      if (c >= 0xc0)
        while (i < len && (p[i] & 0xc0) == 0x80) ++i;
      bytes += c < 0x80 ? 1 : 2;
    }
    return bytes <= uint64_t(width);
  }

  // What each field of the target asks of a stored value, worked out once.
  struct Column {
    FieldType type = FieldType::String;
    int width = 0;
    bool ranged = false;
    double min = 0, max = 0;
    bool keep = false, empty = false;
    // A float field that may hold a value: a real is checked by its range.
    bool takesReal = false;
    // A text the field may not hold, as stored (UTF-8); empty for none.
    QByteArray refused;
    // The field whose longest text is looked for.
    bool measured = false;
  };

  // Well-formed UTF-8: no stray or missing continuation byte, no overlong
  // form, no surrogate, nothing beyond U+10FFFF.
  static bool wellFormedUtf8(const unsigned char* p, uint64_t len) {
    for (uint64_t i = 0; i < len;) {
      const unsigned char c = p[i++];
      if (c < 0x80) continue;
      int more = 0;
      unsigned char lo = 0x80, hi = 0xbf;
      if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
      } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
      } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
      } else {
        return false;
      }
      if (uint64_t(more) > len - i || p[i] < lo || p[i] > hi) return false;
      ++i;
      for (int k = 1; k < more; ++k, ++i)
        if ((p[i] & 0xc0) != 0x80) return false;
    }
    return true;
  }

  void measure(const unsigned char* text, uint64_t len) {
    if (!measuredWell_) return;
    if (!wellFormedUtf8(text, len)) {
      measuredWell_ = false;
      return;
    }
    longest_ = std::max(longest_, len);
  }

  static bool refusedText(const QByteArray& refused, const unsigned char* text, uint64_t len) {
    return !refused.isEmpty() && len == uint64_t(refused.size()) && std::memcmp(text, refused.constData(), len) == 0;
  }

  bool prepare() {
    plan_.resize(rules_.target.size());
    for (size_t c = 0; c < plan_.size(); ++c) {
      Column& col = plan_[c];
      col.type = rules_.target[c].type;
      col.width = rules_.target[c].size;
      col.keep = std::find(rules_.keep.begin(), rules_.keep.end(), int(c)) != rules_.keep.end();
      col.empty = std::find(rules_.empty.begin(), rules_.empty.end(), int(c)) != rules_.empty.end();
      if (col.type == FieldType::Date || col.type == FieldType::DateTime) return false;
      col.takesReal = col.type == FieldType::Float && !col.empty;
    }
    for (const RefusedText& r : rules_.refused) {
      Column& col = plan_[size_t(r.field)];
      if ((col.type != FieldType::String && col.type != FieldType::Memo) || r.text.isEmpty()) return false;
      col.refused = r.text.toUtf8();
    }
    if (records_) {
      kept_.assign(plan_.size(), -1);
      for (size_t k = 0; k < records_->textFields.size(); ++k) {
        const int field = records_->textFields[k];
        if (field < 0 || field >= int(plan_.size())) return false;
        const Column& col = plan_[size_t(field)];
        if ((col.type != FieldType::String && col.type != FieldType::Memo) || kept_[size_t(field)] >= 0) return false;
        kept_[size_t(field)] = int(k);
      }
      if (keepRecords_) records_->spans.reserve(size_t(bytes_.size() / 64));
    }
    if (rules_.measured >= 0) {
      Column& col = plan_[size_t(rules_.measured)];
      if (col.type != FieldType::String && col.type != FieldType::Memo) return false;
      col.measured = true;
    }
    for (const FieldRange& r : rules_.ranges) {
      Column& col = plan_[size_t(r.field)];
      // Only numbers have a range.
      if (col.type != FieldType::Float && col.type != FieldType::Integer) return false;
      col.ranged = true;
      col.min = r.min;
      col.max = r.max;
    }
    return true;
  }

  // A row whose record and texts are kept: apart from the walk, which is
  // left as lean as a reader that keeps nothing needs it.
  [[gnu::noinline]] bool keepingRow(const unsigned char* record, uint64_t payload) {
    return dataRow<true>(record, payload);
  }

  // The record's header and its values read side by side: every serial
  // type accounts for its bytes, and the values are those the rules allow.
  // `Keeping`: records_ is given (a reader without it takes no step for it).
  template <bool Keeping>
  bool dataRow(const unsigned char* record, uint64_t payload) {
    const unsigned char* end = record + payload;
    int n = 0;
    const uint64_t headerSize = varint(record, end, n);
    if (!n || headerSize < uint64_t(n) || headerSize > payload) return false;
    const unsigned char* types = record + n;
    const unsigned char* typesEnd = record + headerSize;
    const unsigned char* at = typesEnd;
    // The kept texts of this record, null until a text is read.
    size_t keptAt = 0;
    if constexpr (Keeping) {
      keptAt = records_->texts.size();
      records_->texts.resize(keptAt + records_->textFields.size());
    }
    for (const Column& col : plan_) {
      if (types >= typesEnd) return false;
      uint64_t t = *types;
      if (t < 0x80) {
        ++types;
        // Most values of a day row are reals in float fields: they take the
        // short way, with the same checks as below.
        if (t == 7 && col.takesReal) {
          if (8 > end - at) return false;
          const double d = real(at);
          if (col.ranged ? !(d >= col.min && d <= col.max) : std::isnan(d)) return false;
          at += 8;
          continue;
        }
      } else {
        int k = 0;
        t = varint(types, typesEnd, k);
        if (!k) return false;
        types += k;
      }
      // The small serial types: null, integers of 1 to 8 bytes, a real,
      // the constants 0 and 1, and the two SQLite keeps for itself.
      static constexpr uint8_t kInteger = 1, kReal = 2, kReserved = 3;
      static constexpr uint8_t kClass[12] = {0, kInteger, kInteger, kInteger, kInteger, kInteger,
                                             kInteger, kReal, kInteger, kInteger, kReserved, kReserved};
      const uint8_t kind = t < 12 ? kClass[t] : 0;
      if (kind == kReserved) return false;
      const uint64_t len = length(t);
      if (len > uint64_t(end - at)) return false;
      const bool isNull = t == 0;
      const bool isInteger = kind == kInteger;
      if (isNull) {
        if (col.keep) return false;
        continue;
      }
      if (col.empty) return false;
      switch (col.type) {
        case FieldType::Float: {
          if (!isInteger && kind != kReal) return false;
          const double d = kind == kReal ? real(at) : double(integer(at, t));
          if (col.ranged ? !(d >= col.min && d <= col.max) : std::isnan(d)) return false;
          break;
        }
        case FieldType::Integer: {
          if (!isInteger) return false;
          const int64_t v = integer(at, t);
          if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
          if (col.ranged && !(double(v) >= col.min && double(v) <= col.max)) return false;
          break;
        }
        case FieldType::Boolean:
          if (!isInteger || (integer(at, t) != 0 && integer(at, t) != 1)) return false;
          break;
        case FieldType::String:
          if (t < 15 || !(t & 1) || !fitsWidth(at, len, col.width) || refusedText(col.refused, at, len)) return false;
          if (col.measured) measure(at, len);
          if constexpr (Keeping) keep(keptAt, size_t(&col - plan_.data()), at, len);
          break;
        case FieldType::Memo:
          if (t < 15 || !(t & 1) || refusedText(col.refused, at, len)) return false;
          if (col.measured) measure(at, len);
          if constexpr (Keeping) keep(keptAt, size_t(&col - plan_.data()), at, len);
          break;
        case FieldType::Blob:
        case FieldType::Graphic:
          if (t < 14 || (t & 1)) return false;
          break;
        default: return false;
      }
      at += len;
    }
    // Every byte accounted for, and no field more than the layout has.
    if (types != typesEnd || at != end) return false;
    if (Keeping && keepRecords_) {
      // A record in one page is named where it lies in the file.
      const char* from = reinterpret_cast<const char*>(record);
      if (from >= bytes_.constData() && from < bytes_.constData() + bytes_.size()) {
        records_->spans.push_back({from - bytes_.constData(), qsizetype(payload), false});
      } else {
        records_->spans.push_back({records_->spilled.size(), qsizetype(payload), true});
        records_->spilled.append(from, qsizetype(payload));
      }
    }
    ++rows_;
    return true;
  }

  // The text of a field whose texts are kept, as the engine's read gives it.
  void keep(size_t keptAt, size_t field, const unsigned char* text, uint64_t len) {
    if (field >= kept_.size() || kept_[field] < 0) return;
    records_->texts[keptAt + size_t(kept_[field])] =
        QString::fromUtf8(reinterpret_cast<const char*>(text), qsizetype(len));
  }

  const QByteArray& bytes_;
  const StoredRowRules& rules_;
  StoredRecords* records_ = nullptr;
  bool keepRecords_ = true;
  uint32_t usable_ = 0;
  uint32_t pages_ = 0;
  uint32_t content_ = 0;
  std::vector<char> seen_;
  std::vector<std::pair<uint32_t, uint32_t>> extents_;
  std::vector<std::pair<uint32_t, bool>> roots_;
  std::vector<uint64_t> types_;
  std::vector<Column> plan_;
  // Where each field's text goes among a record's kept texts (-1: nowhere).
  std::vector<int> kept_;
  std::vector<unsigned char> spill_;
  uint64_t bodyStart_ = 0;
  uint32_t dataRoot_ = 0;
  bool dataRootIsTable_ = false;
  int leafDepth_ = -1;
  long long rows_ = 0;
  int64_t firstKey_ = 0, lastKey_ = 0;
  bool measuredWell_ = true;
  uint64_t longest_ = 0;

 public:
  // The rows numbered 1 on, one after another, as an append numbers them
  // in an empty table (after run()).
  bool numberedInTurn() const { return rows_ == 0 || (firstKey_ == 1 && lastKey_ == rows_); }
  // The measured field's longest text in bytes, -1 when one is not
  // well-formed (after run()).
  long long longestMeasured() const { return measuredWell_ ? (long long)longest_ : -1; }
  // The page size, the page count and the root page of the data table
  // (after run()).
  uint32_t pageSize() const { return usable_; }
  uint32_t pageCount() const { return pages_; }
  uint32_t dataRoot() const { return dataRoot_; }
};

}  // namespace

namespace {

// `held`: tables of the engine may hold the file open, none in a batch.
std::optional<long long> readPages(const QString& filePath, const StoredRowRules& rules, PagesSeen* seen,
                                   StoredRecords* records, bool held = false) {
  bool madeAnew = false;
  if (rules.target.empty()) return std::nullopt;
  const auto outside = [&](int field) { return field < 0 || field >= int(rules.target.size()); };
  for (const FieldRange& r : rules.ranges)
    if (outside(r.field)) return std::nullopt;
  for (const RefusedText& r : rules.refused)
    if (outside(r.field)) return std::nullopt;
  if (rules.measured >= int(rules.target.size())) return std::nullopt;
  // One of our tables, without a password, of the target's fields: the
  // engine's own reading of the definitions, the file closed again before
  // its pages are read.
  try {
    const std::shared_ptr<detail::TableFile> file =
        detail::acquire(QFileInfo(filePath).canonicalFilePath());
    if ((held ? file->inBatch() : file.use_count() > 1) || file->hasPassword() ||
        file->fields().size() != rules.target.size())
      return std::nullopt;
    for (size_t i = 0; i < rules.target.size(); ++i) {
      const FieldDef& have = file->fields()[i];
      if (have.type != rules.target[i].type ||
          detail::foldName(have.name) != detail::foldName(rules.target[i].name))
        return std::nullopt;
    }
    madeAnew = seen && file->holdsDefinitions(rules.target, {});
  } catch (const Error&) {
    return std::nullopt;
  }
  QFile f(filePath);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (bytes.size() != f.size()) return std::nullopt;
  PageReader reader(bytes, rules, records, !held);
  const std::optional<long long> rows = reader.run();
  if (rows && records && !held) records->file = bytes;
  if (rows && seen) {
    seen->asAppended = madeAnew && reader.numberedInTurn();
    if (rules.measured >= 0) seen->longestMeasured = reader.longestMeasured();
  }
  return rows;
}

}  // namespace

std::optional<long long> pagesHoldRowsAsStored(const QString& filePath, const StoredRowRules& rules,
                                               PagesSeen* seen, StoredRecords* records) {
  if (seen) *seen = {};
  if (records) *records = StoredRecords{records->textFields, {}, {}, {}, {}, {}};
  const std::optional<long long> rows = readPages(filePath, rules, seen, records);
  if (records) {
    if (rows)
      records->fields = rules.target;
    else
      *records = StoredRecords{records->textFields, {}, {}, {}, {}, {}};
  }
  return rows;
}

std::optional<long long> textsOfPages(const QString& filePath, const StoredRowRules& rules,
                                      StoredRecords& texts) {
  texts = StoredRecords{texts.textFields, {}, {}, {}, {}, {}};
  const std::optional<long long> rows = readPages(filePath, rules, nullptr, &texts, true);
  if (rows)
    texts.fields = rules.target;
  else
    texts = StoredRecords{texts.textFields, {}, {}, {}, {}, {}};
  return rows;
}

bool appendRowsOfCheckedFile(const QString& fromPath, Table& to, long long rows) {
  std::shared_ptr<detail::TableFile> file = detail::acquire(QFileInfo(to.filePath()).canonicalFilePath());
  if (file->inBatch()) return false;
  if (to.isOpen()) to.checkBrowseMode();
  const QString data = QLatin1String(detail::dataTable);
  {
    detail::Query q = file->query(QStringLiteral("SELECT count(*) FROM main.%1").arg(data));
    if (!q.step() || q.int64(0) != 0) return false;
  }
  {
    detail::Query attach = file->query(QStringLiteral("ATTACH DATABASE ?1 AS zelk_from"));
    attach.bindRaw(1, QFileInfo(fromPath).canonicalFilePath());
    attach.run();
  }
  bool copied = false;
  try {
    file->exec(QStringLiteral("SAVEPOINT zelk_copy"));
    try {
      // The same statement as a whole copy of a table that passed the SQL
      // checks: SQLite moves each record without taking it apart.
      file->exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM zelk_from.%1").arg(data));
      copied = file->rowsChangedByLastStatement() == rows;
      if (!copied) file->exec(QStringLiteral("ROLLBACK TO zelk_copy"));
      file->exec(QStringLiteral("RELEASE zelk_copy"));
    } catch (...) {
      file->exec(QStringLiteral("ROLLBACK TO zelk_copy; RELEASE zelk_copy"));
      throw;
    }
  } catch (...) {
    file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
    throw;
  }
  file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
  if (copied) {
    file->bumpChanges();
    if (to.isOpen()) to.refresh();
  }
  return copied;
}

namespace {

void put2(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

void put4(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

uint32_t read4(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An SQLite varint of v at p; its length.
int putVarint(unsigned char* p, uint64_t v) {
  if (v > 0x00ffffffffffffffULL) {
    p[8] = static_cast<unsigned char>(v);
    v >>= 8;
    for (int i = 7; i >= 0; --i) {
      p[i] = static_cast<unsigned char>((v & 0x7f) | 0x80);
      v >>= 7;
    }
    return 9;
  }
  unsigned char buf[9];
  int n = 0;
  do {
    buf[n++] = static_cast<unsigned char>((v & 0x7f) | 0x80);
    v >>= 7;
  } while (v != 0);
  buf[0] &= 0x7f;
  for (int i = 0; i < n; ++i) p[i] = buf[n - 1 - i];
  return n;
}

int varintLength(uint64_t v) {
  unsigned char buf[9];
  return putVarint(buf, v);
}

// The pages of a table tree built from its rows in key order, as SQLite
// lays them out: leaves filled in turn, each level above them naming its
// children and the largest key under each, the top page at the root. Each
// page goes to `put` once it is whole, so that only one is held at a time.
class TreeBuilder {
 public:
  using Put = std::function<bool(uint32_t number, const QByteArray& page)>;
  TreeBuilder(uint32_t pageSize, uint32_t root, uint32_t firstNew, Put put)
      : size_(pageSize), root_(root), next_(firstNew), put_(std::move(put)), page_(qsizetype(pageSize), '\0') {}

  bool add(const char* record, qsizetype payload) {
    const int64_t key = rows_ + 1;
    const uint32_t cell = std::max<uint32_t>(
        uint32_t(varintLength(uint64_t(payload)) + varintLength(uint64_t(key)) + payload), 4);
    // A full leaf is put before the row that does not fit it.
    if (cells_ > 0 && used_ + 2 + cell > size_ && !putLeaf(next_++)) return false;
    unsigned char* p = page();
    if (cells_ == 0) {
      std::memset(p, 0, size_);
      p[0] = 0x0d;
      used_ = 8;
      content_ = size_;
    }
    const uint32_t at = content_ - cell;
    unsigned char* c = p + at;
    std::memset(c, 0, cell);
    c += putVarint(c, uint64_t(payload));
    c += putVarint(c, uint64_t(key));
    std::memcpy(c, record, size_t(payload));
    put2(p + 8 + 2 * cells_, at);
    ++cells_;
    used_ += 2 + cell;
    content_ = at;
    rows_ = key;
    return true;
  }

  // The last pages, once every row was added.
  bool finish() {
    if (leaves_.empty()) {
      // No rows or one leaf of them: the root is that leaf.
      if (cells_ == 0) {
        std::memset(page(), 0, size_);
        page()[0] = 0x0d;
        content_ = size_;
      }
      return putLeaf(root_);
    }
    if (!putLeaf(next_++)) return false;
    std::vector<Child> level = std::move(leaves_);
    while (level.size() > 1) {
      std::optional<std::vector<Child>> up = interiorLevel(level);
      if (!up) return false;
      level = std::move(*up);
    }
    return true;
  }

  // The last page number the tree took beyond the file's pages.
  uint32_t lastPage() const { return next_ - 1; }

 private:
  struct Child {
    uint32_t page = 0;
    int64_t key = 0;
  };

  unsigned char* page() { return reinterpret_cast<unsigned char*>(page_.data()); }

  bool putLeaf(uint32_t number) {
    unsigned char* p = page();
    put2(p + 3, cells_);
    put2(p + 5, content_ == 65536 ? 0 : content_);
    if (number != root_) leaves_.push_back({number, rows_});
    cells_ = 0;
    return put_(number, page_);
  }

  // The interior pages over a level of children, each holding as many of
  // them as fit (the last one as its right child); a last page that would
  // be left with a right child alone takes the one before it along. A
  // level of one page is the top, at the root.
  std::optional<std::vector<Child>> interiorLevel(const std::vector<Child>& children) {
    const auto cellSize = [](const Child& c) { return uint32_t(4 + varintLength(uint64_t(c.key))); };
    std::vector<std::pair<size_t, size_t>> spans;  // [from, to) of each page
    size_t from = 0;
    uint32_t used = 12;
    for (size_t i = from + 1; i < children.size(); ++i) {
      // Child i joins the page, the one before it becoming a cell.
      const uint32_t cell = 2 + cellSize(children[i - 1]);
      if (used + cell > size_) {
        spans.emplace_back(from, i);
        from = i;
        used = 12;
        continue;
      }
      used += cell;
    }
    spans.emplace_back(from, children.size());
    if (spans.size() > 1 && spans.back().second - spans.back().first == 1) {
      --spans[spans.size() - 2].second;
      --spans.back().first;
    }
    std::vector<Child> up;
    for (const auto& [first, end] : spans) {
      unsigned char* p = page();
      std::memset(p, 0, size_);
      p[0] = 0x05;
      uint32_t content = size_;
      uint32_t cells = 0;
      for (size_t i = first; i + 1 < end; ++i) {
        unsigned char cell[13];
        put4(cell, children[i].page);
        const uint32_t len = 4 + uint32_t(putVarint(cell + 4, uint64_t(children[i].key)));
        content -= len;
        std::memcpy(p + content, cell, len);
        put2(p + 12 + 2 * cells, content);
        ++cells;
      }
      put2(p + 3, cells);
      put2(p + 5, content);
      put4(p + 8, children[end - 1].page);
      const uint32_t number = spans.size() == 1 ? root_ : next_++;
      if (!put_(number, page_)) return std::nullopt;
      up.push_back({number, children[end - 1].key});
    }
    return up;
  }

  uint32_t size_;
  uint32_t root_;
  uint32_t next_;
  Put put_;
  QByteArray page_;
  int64_t rows_ = 0;
  std::vector<Child> leaves_;
  uint32_t cells_ = 0, used_ = 0, content_ = 0;
};

}  // namespace

bool writeRecordsInOrder(const StoredRecords& records, const std::vector<int>& order, Table& to) {
  if (to.isOpen() || records.fields.empty()) return false;
  for (const int r : order)
    if (r < 0 || size_t(r) >= records.size()) return false;
  const QString path = QFileInfo(to.filePath()).canonicalFilePath();
  // A journal beside the file would be played back over what is written.
  if (path.isEmpty() || QFileInfo::exists(path + QStringLiteral("-journal"))) return false;
  // A table made anew for the records' fields, without an index, that no
  // one else holds; the engine's connection is closed again before the
  // pages are written.
  try {
    const std::shared_ptr<detail::TableFile> file = detail::acquire(path);
    if (file.use_count() > 1 || file->inBatch() || file->fields() != records.fields ||
        !file->holdsDefinitions(records.fields, {}))
      return false;
  } catch (const Error&) {
    return false;
  }
  if (detail::findOpen(path)) return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray before = f.readAll();
  if (before.size() != f.size()) return false;
  f.close();
  // The file whole and its data table empty: one leaf without cells.
  StoredRowRules rules;
  rules.target = records.fields;
  PageReader reader(before, rules);
  if (reader.run() != 0) return false;
  const uint32_t size = reader.pageSize();
  const uint32_t root = reader.dataRoot();
  const auto* rootPage = reinterpret_cast<const unsigned char*>(before.constData()) + size_t(root - 1) * size;
  if (root < 2 || rootPage[0] != 0x0d || rootPage[3] != 0 || rootPage[4] != 0) return false;

  // Every record fits a leaf without an overflow page.
  for (const int r : order)
    if (records.spans[size_t(r)].length > qsizetype(size) - 35) return false;

  // The pages go where they belong as each is made (the new ones first,
  // the root after them), page 1 last with the header: one change more,
  // the new page count, valid for this change. A write that fails puts
  // back what stood before.
  if (!f.open(QIODevice::ReadWrite)) throw Error(QStringLiteral("Cannot write %1").arg(path));
  TreeBuilder tree(size, root, reader.pageCount() + 1, [&](uint32_t number, const QByteArray& page) {
    return f.seek(qint64(number - 1) * size) && f.write(page) == page.size();
  });
  bool written = true;
  for (const int r : order)
    if (written) written = tree.add(records.record(size_t(r)), records.spans[size_t(r)].length);
  written = written && tree.finish();
  if (written) {
    const uint32_t count = std::max(reader.pageCount(), tree.lastPage());
    QByteArray first = before.left(qsizetype(size));
    auto* head = reinterpret_cast<unsigned char*>(first.data());
    const uint32_t change = read4(head + 24) + 1;
    put4(head + 24, change);
    put4(head + 28, count);
    put4(head + 92, change);
    written = f.seek(0) && f.write(first) == first.size() && f.flush();
  }
  if (!written) {
    f.close();
    // What stood before is put back as best it can be.
    if (f.open(QIODevice::WriteOnly)) f.write(before);
    throw Error(QStringLiteral("Cannot write %1").arg(path));
  }
  f.close();
  return true;
}

}  // namespace db
