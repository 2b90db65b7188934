#include "platform/workbook/WorkbookReader.h"

#include "platform/workbook/CellFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <charconv>
#include <unzip.h>

namespace workbook {

namespace {

// No part of a workbook we read is larger than this when unpacked; a
// bigger one is taken for a damaged or hostile file.
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;

// The parts of a zip archive, by name.
class ZipArchive {
 public:
  explicit ZipArchive(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
  ~ZipArchive() {
    if (zip_) unzClose(zip_);
  }
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool isOpen() const { return zip_ != nullptr; }

  // Empty optional when the part is missing or cannot be unpacked.
  std::optional<QByteArray> part(const QString& name) {
    if (!zip_ || unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return std::nullopt;
    if (qint64(info.uncompressed_size) > kMaxPartBytes) return std::nullopt;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    int n = 0;
    bool ok = true;
    while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
      if (bytes.size() + n > kMaxPartBytes) {
        ok = false;
        break;
      }
      bytes.append(buffer, n);
    }
    if (n < 0) ok = false;
    // The CRC is checked when the part is closed.
    if (unzCloseCurrentFile(zip_) != UNZ_OK) ok = false;
    if (!ok) return std::nullopt;
    return bytes;
  }

 private:
  unzFile zip_;
};

// The spreadsheet program writes characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString& text) {
  if (!text.contains(QLatin1String("_x"))) return text;
  static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
  QString out;
  qsizetype last = 0;
  auto it = escape.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

// The text of a string item (<si> or <is>): its <t> runs, without the
// phonetic runs (<rPh>). The reader stands on the item's start element.
QString readStringItem(QXmlStreamReader& xml) {
  QString text;
  const QString item = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("rPh")) ++phonetic;
      else if (xml.name() == QLatin1String("t")) {
        const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (phonetic == 0) text += t;
      }
    } else if (xml.isEndElement()) {
      if (xml.name() == QLatin1String("rPh")) --phonetic;
      else if (xml.name() == item) break;
    }
  }
  return decodeEscapes(text);
}

// The number a cell stores, as QString::toDouble reads its trimmed text.
// The plain decimal form spreadsheet programs write ("-12.5", "1E-10") is
// read straight from its characters, without Qt's locale machinery, which
// costs more than the rest of the cell; any other form, and a number out
// of range, goes to Qt.
std::optional<double> cellNumber(QStringView stored) {
  const QStringView t = stored.trimmed();
  char plain[64];
  const qsizetype n = t.size();
  qsizetype i = 0;
  const auto digits = [&] {
    const qsizetype from = i;
    for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i) plain[i] = char(t[i].unicode());
    return i > from;
  };
  bool simple = n > 0 && n < qsizetype(sizeof plain);
  if (simple && t[0] == u'-') plain[i++] = '-';
  simple = simple && digits();
  if (simple && i < n && t[i] == u'.') {
    plain[i++] = '.';
    simple = digits();
  }
  if (simple && i < n && (t[i] == u'e' || t[i] == u'E')) {
    plain[i++] = 'e';
    if (i < n && (t[i] == u'+' || t[i] == u'-')) plain[i] = char(t[i].unicode()), ++i;
    simple = digits();
  }
  if (simple && i == n) {
    double d = 0;
    const auto [end, ec] = std::from_chars(plain, plain + n, d);
    if (ec == std::errc() && end == plain + n) return d;
  }
  bool ok = false;
  const double d = t.toDouble(&ok);
  return ok ? std::optional<double>(d) : std::nullopt;
}

QString relationshipId(const QXmlStreamAttributes& attributes) {
  for (const auto& a : attributes)
    if (a.name() == QLatin1String("id") && a.namespaceUri().contains(QLatin1String("relationships")))
      return a.value().toString();
  return QString();
}

// Relationship targets by id, resolved against the folder of the part that
// owns them.
QHash<QString, QString> readRelationships(const QByteArray& xmlBytes, const QString& baseFolder,
                                          QString* sharedStrings, QString* officeDocument) {
  QHash<QString, QString> targets;
  QXmlStreamReader xml(xmlBytes);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
    const auto attributes = xml.attributes();
    if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
    const QString id = attributes.value(QLatin1String("Id")).toString();
    const QString type = attributes.value(QLatin1String("Type")).toString();
    QString target = attributes.value(QLatin1String("Target")).toString();
    target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                 : QDir::cleanPath(baseFolder + target);
    targets.insert(id, target);
    if (sharedStrings && type.endsWith(QLatin1String("/sharedStrings"))) *sharedStrings = target;
    if (officeDocument && type.endsWith(QLatin1String("/officeDocument"))) *officeDocument = target;
  }
  return targets;
}

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

}  // namespace

bool WorkbookReader::fail(Error error) {
  error_ = error;
  const QString shown = QDir::toNativeSeparators(path_);
  switch (error) {
    case Error::None: errorString_.clear(); break;
    case Error::Missing: errorString_ = QStringLiteral("找不到文件 %1").arg(shown); break;
    case Error::LegacyXls:
      errorString_ =
          QStringLiteral("%1 是 Excel 97-2003 工作簿（.xls），读取它需要的 FreeXL 库（libfreexl）没有安装。")
              .arg(shown);
      break;
    case Error::NotXlsx:
      errorString_ =
          QStringLiteral("%1 不是 Excel 工作簿，只能读取 .xlsx 或 .xls 格式的工作簿。").arg(shown);
      break;
    case Error::Damaged:
      errorString_ = QStringLiteral("工作簿 %1 已损坏，无法读取。").arg(shown);
      break;
  }
  return error == Error::None;
}

bool WorkbookReader::open(const QString& path) {
  path_ = path;
  names_.clear();
  parts_.clear();
  strings_.clear();
  xls_.reset();
  active_ = 0;
  fail(Error::None);

  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return fail(Error::Missing);
  const QByteArray head = file.read(8);
  file.close();
  static const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  if (head == ole) {
    XlsError why = XlsError::None;
    xls_ = readXlsWorkbook(path, &why);
    if (!xls_) return fail(why == XlsError::NoLibrary ? Error::LegacyXls : Error::Damaged);
    names_ = xls_->names;
    return true;
  }
  if (!head.startsWith("PK")) return fail(Error::NotXlsx);

  ZipArchive zip(path);
  if (!zip.isOpen()) return fail(Error::Damaged);
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  if (const auto rels = zip.part(QStringLiteral("_rels/.rels"))) {
    QString office;
    readRelationships(*rels, QString(), nullptr, &office);
    if (!office.isEmpty()) workbookPart = office;
  }
  const auto book = zip.part(workbookPart);
  if (!book) return fail(Error::NotXlsx);

  QString sharedPart;
  QHash<QString, QString> targets;
  if (const auto rels = zip.part(relsOf(workbookPart)))
    targets = readRelationships(*rels, folderOf(workbookPart), &sharedPart, nullptr);

  QXmlStreamReader xml(*book);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("workbookView")) {
      const int tab = xml.attributes().value(QLatin1String("activeTab")).toInt();
      if (tab > 0) active_ = tab;
    } else if (xml.name() == QLatin1String("sheet")) {
      names_ << xml.attributes().value(QLatin1String("name")).toString();
      parts_ << targets.value(relationshipId(xml.attributes()));
    }
  }
  if (xml.hasError() || names_.isEmpty()) return fail(Error::Damaged);
  if (active_ >= names_.size()) active_ = 0;

  if (!sharedPart.isEmpty()) {
    const auto shared = zip.part(sharedPart);
    if (!shared) return fail(Error::Damaged);
    QXmlStreamReader sst(*shared);
    while (!sst.atEnd()) {
      sst.readNext();
      if (sst.isStartElement() && sst.name() == QLatin1String("si")) strings_ << readStringItem(sst);
    }
    if (sst.hasError()) return fail(Error::Damaged);
  }
  return true;
}

std::optional<SheetCells> WorkbookReader::readSheet(int index) {
  if (index < 0 || index >= names_.size()) return std::nullopt;
  if (xls_) return xls_->sheets[size_t(index)];
  ZipArchive zip(path_);
  const auto bytes = parts_[index].isEmpty() ? std::nullopt : zip.part(parts_[index]);
  if (!bytes) {
    fail(Error::Damaged);
    return std::nullopt;
  }
  SheetCells sheet(names_[index]);
  QXmlStreamReader xml(*bytes);
  int row = 0;
  int column = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("row")) {
      const auto r = xml.attributes().value(QLatin1String("r"));
      row = r.isEmpty() ? row + 1 : r.toInt();
      column = 0;
      if (row < 1 || row > kMaxRows) break;
      continue;
    }
    if (xml.name() != QLatin1String("c")) continue;
    const auto attributes = xml.attributes();
    const auto reference = attributes.value(QLatin1String("r"));
    if (reference.isEmpty()) {
      ++column;
      if (row == 0) row = 1;
    } else if (!parseCellReference(reference, &row, &column)) {
      xml.raiseError(QStringLiteral("bad cell reference"));
      break;
    }
    const QStringView type = attributes.value(QLatin1String("t"));
    QString v;
    bool hasValue = false;
    CellValue value;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
      if (!xml.isStartElement()) continue;
      if (xml.name() == QLatin1String("v")) {
        v = xml.readElementText();
        hasValue = true;
      } else if (xml.name() == QLatin1String("is")) {
        value.kind = CellValue::Kind::String;
        value.text = readStringItem(xml);
      } else {
        xml.skipCurrentElement();
      }
    }
    if (type == QLatin1String("inlineStr")) {
      // already read
    } else if (!hasValue || v.isEmpty()) {
      continue;  // nothing stored, as for a formula never calculated
    } else if (type == QLatin1String("s")) {
      bool ok = false;
      const int i = v.trimmed().toInt(&ok);
      if (!ok || i < 0 || i >= strings_.size()) {
        xml.raiseError(QStringLiteral("bad shared string"));
        break;
      }
      value.kind = CellValue::Kind::String;
      value.text = strings_[i];
    } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
      value.kind = CellValue::Kind::String;
      value.text = decodeEscapes(v);
    } else if (type == QLatin1String("b")) {
      value.kind = CellValue::Kind::Boolean;
      value.number = v.trimmed() == QLatin1String("1") ? 1 : 0;
      value.text = value.number ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("e")) {
      value.kind = CellValue::Kind::Error;
      value.text = v;
    } else {
      const std::optional<double> d = cellNumber(v);
      if (!d) {
        xml.raiseError(QStringLiteral("bad number"));
        break;
      }
      // Its text is made when the cell is read.
      value.kind = CellValue::Kind::Number;
      value.number = *d;
    }
    if (value.kind != CellValue::Kind::Empty) sheet.set(row, column, value);
  }
  if (xml.hasError() || row > kMaxRows || row < 0) {
    fail(Error::Damaged);
    return std::nullopt;
  }
  return sheet;
}

}  // namespace workbook
