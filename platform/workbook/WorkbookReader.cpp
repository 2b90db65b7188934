/*
 * Opens a workbook by its first bytes and turns one sheet at a time into cells. An .xlsx is
 * followed as a chain of zip parts: the root relationships name the workbook part, whose own
 * relationships give the shared strings and the file of each sheet. open() must succeed first,
 * because readSheet() relies on the path, part names and shared strings it leaves behind. Sheets
 * and shared strings go chunk by chunk from ZipArchive::stream through XmlScanner to a handler,
 * while the small parts are held whole. An .xls is loaded entirely in open(), and readSheet() then
 * just picks from it.
 */
#include "platform/workbook/WorkbookReader.h"

#include "platform/workbook/CellFormat.h"
#include "platform/workbook/SheetXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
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
  // A copy would close the same zip handle twice.
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool isOpen() const { return zip_ != nullptr; }

  // Empty optional when the part is missing or cannot be unpacked.
  std::optional<QByteArray> part(const QString& name) {
    QByteArray bytes;
    const Read read = stream(name, [&bytes](const char* data, int n, qint64 size) {
      // The first chunk reserves the declared size, which stream() has already checked against
      // kMaxPartBytes, so a false header cannot ask for more.
      if (bytes.isEmpty()) bytes.reserve(qsizetype(size));
      bytes.append(data, n);
      return true;
    });
    if (read != Read::Whole) return std::nullopt;
    return bytes;
  }

  enum class Read { Whole, Stopped, Failed };
  // The part inflated chunk by chunk into the sink (data, bytes, the size
  // its header declares), never past that size nor kMaxPartBytes; Stopped
  // when the sink returned false, and Whole only once the CRC of the whole
  // part is right. inflated counts the bytes given to the sink.
  template <typename Sink>
  Read stream(const QString& name, Sink&& sink, qint64* inflated = nullptr) {
    if (inflated) *inflated = 0;
    // The 2 makes minizip ignore case when it matches the name.
    if (!zip_ || unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) return Read::Failed;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return Read::Failed;
    const qint64 declared = qint64(info.uncompressed_size);
    if (declared > kMaxPartBytes) return Read::Failed;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) return Read::Failed;
    // One buffer per thread, kept off the stack. The sink's data is overwritten by the next read,
    // so a sink must copy what it keeps and must not call stream() itself.
    static thread_local char buffer[65536];
    qint64 total = 0;
    int n = 0;
    Read read = Read::Whole;
    while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
      total += n;
      // Updated before the sink runs, because tell() reads this count from inside the sink. A part
      // of 100000 bytes read as 65536 and 34464 is reported as 65536, then 100000.
      if (inflated) *inflated = total;
      if (total > declared || total > kMaxPartBytes) {
        read = Read::Failed;
        break;
      }
      if (!sink(static_cast<const char*>(buffer), n, declared)) {
        read = Read::Stopped;
        break;
      }
    }
    // A break leaves n positive, so Stopped is kept here. The close below stands left of the && so
    // that it runs after a stop or failure too.
    if (n < 0) read = Read::Failed;
    // The CRC is checked when the part is closed after its last byte.
    if (unzCloseCurrentFile(zip_) != UNZ_OK && read == Read::Whole) read = Read::Failed;
    return read;
  }

 private:
  unzFile zip_;
};

// Matches on the namespace, since a file may choose its own prefix. In a sheet element with
// sheetId="1" and r:id="rId1" this gives rId1, and an empty string when there is no such
// attribute.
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
    // An external target lies outside the archive, so it has no part to read.
    if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
    const QString id = attributes.value(QLatin1String("Id")).toString();
    const QString type = attributes.value(QLatin1String("Type")).toString();
    QString target = attributes.value(QLatin1String("Target")).toString();
    // Zip names carry no leading slash. From the folder xl/, both "worksheets/sheet1.xml" and
    // "/xl/worksheets/sheet1.xml" become "xl/worksheets/sheet1.xml".
    target = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                 : QDir::cleanPath(baseFolder + target);
    targets.insert(id, target);
    if (sharedStrings && type.endsWith(QLatin1String("/sharedStrings"))) *sharedStrings = target;
    if (officeDocument && type.endsWith(QLatin1String("/officeDocument"))) *officeDocument = target;
  }
  return targets;
}

// Keeps the trailing slash, so a relative target can be appended directly; a part at the root
// gives an empty folder.
QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
// left(0) is empty and mid(0) is the whole name.
QString relsOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
         QStringLiteral(".rels");
}

}  // namespace

// Returns false for every real error, so callers can write return fail(...). The message uses
// path_, which must be set before.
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
    case Error::TooManyRows:
      errorString_ = QStringLiteral("工作簿 %1 的工作表行数过多，无法读取。").arg(shown);
      break;
    case Error::TooManyCells:
      errorString_ = QStringLiteral("工作簿 %1 的工作表单元格过多，无法读取。").arg(shown);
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
  bytesInflated_ = 0;
  rowsRead_ = 0;
  active_ = 0;
  fail(Error::None);

  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return fail(Error::Missing);
  // The content picks the reader, whatever the file's extension. A file shorter than the signature
  // cannot equal it and falls through to the PK test.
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
  // Used when the root relationships are absent or name no office document.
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
      // Appended together with the name, so names_ and parts_ share their indexes. An id without a
      // target leaves an empty part, which readSheet() refuses when that sheet is asked for.
      parts_ << targets.value(relationshipId(xml.attributes()));
    }
  }
  if (xml.hasError() || names_.isEmpty()) return fail(Error::Damaged);
  // names_ is not empty here, so active_ ends as a valid index: with three sheets, an activeTab of
  // 5 falls back to 0.
  if (active_ >= names_.size()) active_ = 0;

  if (!sharedPart.isEmpty()) {
    SharedStringsParser items(strings_);
    XmlScanner xml(items);
    const auto read = zip.stream(sharedPart, [&](const char* data, int n, qint64 size) {
      tell(size);
      return xml.feed(data, size_t(n), false);
    }, &bytesInflated_);
    // The closing feed tells the scanner that no bytes follow, which is how a document cut short
    // is noticed even when the zip part itself was whole.
    if (read != ZipArchive::Read::Whole || !xml.feed(nullptr, 0, true)) return fail(Error::Damaged);
  }
  return true;
}

std::optional<SheetCells> WorkbookReader::readSheet(int index, const SheetLimits& limits) {
  bytesInflated_ = 0;
  rowsRead_ = 0;
  if (index < 0 || index >= names_.size()) return std::nullopt;
  if (xls_) return xls_->sheets[size_t(index)];
  if (parts_[index].isEmpty()) {
    fail(Error::Damaged);
    return std::nullopt;
  }
  // The part is parsed as it is inflated, so that a sheet beyond the limits
  // is refused once it passes them, before the rest is inflated.
  ZipArchive zip(path_);
  SheetCells sheet(names_[index]);
  SheetParser cells(sheet, strings_, limits);
  XmlScanner xml(cells);
  const auto read = zip.stream(parts_[index], [&](const char* data, int n, qint64 size) {
    tell(size);
    return xml.feed(data, size_t(n), false);
  }, &bytesInflated_);
  // Stored before the checks below, so a refused sheet still reports how many rows were parsed.
  rowsRead_ = cells.rowsRead();
  const bool whole = read == ZipArchive::Read::Whole && xml.feed(nullptr, 0, true);
  // Tested before the general failure, because passing a limit also stops the stream and would
  // otherwise be reported as Damaged.
  if (cells.stop() == SheetParser::Stop::TooManyRows || cells.stop() == SheetParser::Stop::TooManyCells) {
    fail(cells.stop() == SheetParser::Stop::TooManyRows ? Error::TooManyRows : Error::TooManyCells);
    return std::nullopt;
  }
  // A row out of the sheet ends it where it stands.
  if (!whole && !(read == ZipArchive::Read::Stopped && cells.ended())) {
    fail(Error::Damaged);
    return std::nullopt;
  }
  return sheet;
}

void WorkbookReader::tell(qint64 total) {
  // Calling an empty std::function throws, and a caller may leave progress unset.
  if (progress) progress(bytesInflated_, total);
}

}  // namespace workbook
