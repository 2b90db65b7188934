/*
 * Converts text between UTF-16 and GBK and measures, cuts, reads and writes it by its GBK form.
 * ASCII is copied directly, and every other character goes to iconv alone, so a failure affects
 * only the character it happens on. All the encoders share encodeImpl and differ only in what a
 * failure does; the line functions build on encode and decode. Each conversion holds the shared
 * lock for a whole text, so code that already holds it must not start another.
 */
#include "platform/text/Gbk.h"

#include "platform/os/SaveFile.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace gbk {
namespace {

// iconv descriptors are not thread-safe; conversions are short, so one lock
// around a shared pair is enough.
struct Converters {
  iconv_t toGbk = iconv_open("GBK", "UTF-8");
  iconv_t fromGbk = iconv_open("UTF-8", "GBK");
  std::mutex lock;
};

Converters& converters() {
  static Converters c;
  return c;
}

// Converts one code point; empty result when it has no GBK form.
QByteArray encodeOne(iconv_t cd, const QByteArray& utf8) {
  char out[8];
  char* in = const_cast<char*>(utf8.constData());
  size_t inLeft = size_t(utf8.size());
  char* o = out;
  size_t outLeft = sizeof out;
  // The call without buffers resets the shared descriptor, so nothing of an earlier failed
  // character carries over into this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) return {};
  return QByteArray(out, int(sizeof out - outLeft));
}

std::optional<QByteArray> encodeImpl(const QString& text, bool replace) {
  QByteArray result;
  result.reserve(text.size() * 2);
  Converters& c = converters();
  std::lock_guard guard(c.lock);
  for (auto it = text.cbegin(); it != text.cend(); ++it) {
    const char16_t ch = it->unicode();
    if (ch < 0x80) {
      result.append(char(ch));
      continue;
    }
    QString one(*it);
    // A surrogate pair has to reach toUtf8 together, as half of one has no UTF-8 form of its own.
    if (it->isHighSurrogate() && it + 1 != text.cend()) one.append(*++it);
    QByteArray enc = encodeOne(c.toGbk, one.toUtf8());
    if (enc.isEmpty()) {
      if (!replace) return std::nullopt;
      enc = "?";
    }
    result.append(enc);
  }
  return result;
}

}  // namespace

// With replace set encodeImpl has no path that returns nullopt, so there is always a value to
// take.
QByteArray encode(const QString& text) { return *encodeImpl(text, true); }

std::optional<QByteArray> tryEncode(const QString& text) { return encodeImpl(text, false); }

bool canEncode(const QString& text) { return encodeImpl(text, false).has_value(); }

QString decode(const QByteArray& bytes) {
  QString result;
  result.reserve(bytes.size());
  Converters& c = converters();
  std::lock_guard guard(c.lock);
  int i = 0;
  const int n = bytes.size();
  while (i < n) {
    const unsigned char b = uchar(bytes[i]);
    if (b < 0x80) {
      result.append(QChar(b));
      ++i;
      continue;
    }
    // A failed pair uses up only its first byte, so the second is read afresh: 0xFF 0x41 gives
    // U+FFFD and then "A".
    if (i + 1 < n) {
      char buf[2] = {bytes[i], bytes[i + 1]};
      char* in = buf;
      size_t inLeft = 2;
      char out[8];
      char* o = out;
      size_t outLeft = sizeof out;
      iconv(c.fromGbk, nullptr, nullptr, nullptr, nullptr);
      if (iconv(c.fromGbk, &in, &inLeft, &o, &outLeft) != size_t(-1)) {
        result.append(QString::fromUtf8(out, int(sizeof out - outLeft)));
        i += 2;
        continue;
      }
    }
    // A lone byte of 0x80 is the euro sign in code page 936.
    result.append(b == 0x80 ? QChar(0x20AC) : QChar(QChar::ReplacementCharacter));
    ++i;
  }
  return result;
}

int byteLength(const QString& text) {
  int len = 0;
  for (auto it = text.cbegin(); it != text.cend(); ++it) {
    if (it->unicode() < 0x80) {
      ++len;
    } else if (it->isHighSurrogate()) {
      len += 4;  // four-byte forms of GB 18030 have no GBK form; count as wide
      if (it + 1 != text.cend()) ++it;
    } else {
      len += 2;
    }
  }
  return len;
}

QString truncate(const QString& text, int maxBytes) {
  int len = 0;
  int i = 0;
  while (i < text.size()) {
    const QChar ch = text[i];
    int w = ch.unicode() < 0x80 ? 1 : 2;
    int step = 1;
    if (ch.isHighSurrogate() && i + 1 < text.size()) {
      w = 4;
      step = 2;
    }
    // "A" followed by a two-byte character gives only "A" for maxBytes 2, since 1 + 2 is over; a
    // limit of 0 or less gives the empty text.
    if (len + w > maxBytes) break;
    len += w;
    i += step;
  }
  return text.left(i);
}

std::optional<QStringList> readLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QString text = decode(f.readAll());
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  // A closing line end leaves one empty piece after it, which is no line. Only one is dropped, so
  // "a\n\n" still gives "a" and an empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QByteArray encodeLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& l : lines) {
    out += encode(l);
    out += "\r\n";
  }
  return out;
}

bool writeLines(const QString& path, const QStringList& lines) { return os::saveFile(path, encodeLines(lines)); }

}  // namespace gbk
