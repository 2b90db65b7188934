#pragma once
// GBK (code page 936) text: the encoding of every file the program reads or
// writes. Conversion goes through iconv; widths of text fields are counted in
// GBK bytes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace gbk {

// Encodes text as GBK. Characters without a GBK form are replaced by '?';
// use tryEncode() where that must be refused instead.
QByteArray encode(const QString& text);
std::optional<QByteArray> tryEncode(const QString& text);
bool canEncode(const QString& text);

// Decodes GBK bytes; invalid sequences become U+FFFD.
QString decode(const QByteArray& bytes);

// Number of GBK bytes the text takes (characters without a GBK form count 1).
int byteLength(const QString& text);

// Longest prefix of the text whose GBK form fits in maxBytes, cut on a
// character boundary.
QString truncate(const QString& text, int maxBytes);

// Reads or writes a whole text file in GBK with CRLF line ends. Reading
// accepts LF as well and gives the lines without their ends.
std::optional<QStringList> readLines(const QString& path);
bool writeLines(const QString& path, const QStringList& lines);
// The bytes writeLines writes.
QByteArray encodeLines(const QStringList& lines);

}  // namespace gbk
