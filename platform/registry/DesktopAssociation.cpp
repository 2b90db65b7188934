/*
 * Registers a file extension by writing two files below the user's data folder: a MIME definition
 * for that extension and a desktop entry shared by all registered extensions. The shared entry is
 * read before it is replaced, so types registered earlier survive, while its name and command
 * become those of the latest call. The cache tools are started after the writes, because they work
 * from what is in the folders.
 */
#include "platform/registry/DesktopAssociation.h"

#include "platform/os/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace reg {
namespace {

QString dataHome() {
  const QString env = qEnvironmentVariable("XDG_DATA_HOME");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// ".Zlk" and "zlk" both give "zlk". The type name, the glob and the XML file's name are all built
// from this word, so they agree however the caller spells the extension.
QString extensionWord(const QString& extension) {
  QString e = extension;
  while (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
  return e.toLower();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  // A folder that cannot be made is not reported here; the save below then fails and returns
  // false.
  QDir().mkpath(QFileInfo(path).absolutePath());
  return os::saveFile(path, bytes);
}

// The desktop tools only refresh caches; a missing or failing tool leaves the
// files in place, which the desktop reads on its next scan. The tool runs as
// a detached process with its channels on the null device, so the caller
// (the window thread at the first start) never waits for it.
void startIfPresent(const QString& tool, const QString& folder) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty()) return;
  QProcess p;
  p.setProgram(exe);
  p.setArguments({folder});
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  // The detached process outlives p, which is destroyed on return.
  p.startDetached();
}

QStringList existingMimeTypes(const QString& desktopPath) {
  QFile f(desktopPath);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    // The first MimeType line decides. "MimeType=a;b;" gives a and b: the empty part after the
    // last ';' is skipped, so joining the list again adds no empty type.
    if (line.startsWith(QLatin1String("MimeType=")))
      return line.mid(9).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  }
  return {};
}

QString escapeDesktopString(const QString& s) {
  QString out;
  for (QChar c : s) {
    if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
    else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
    else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
    else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
    else out += c;
  }
  return out;
}

}  // namespace

QString mimeTypeForExtension(const QString& extension) {
  return QStringLiteral("application/x-zelkor-") + extensionWord(extension);
}

// Two layers are applied in the reverse of the order in which a reader undoes them. For /opt/a$b
// the quoting gives "/opt/a\$b" and the string escapes then give "/opt/a\\$b"; a backslash in the
// path itself ends up as four.
QString desktopExecQuote(const QString& programPath) {
  // Inside the quotes '"', '`', '$' and '\' take a backslash; the whole
  // value then goes through the string escapes, and '%' is doubled so that
  // it is not read as a field code.
  QString quoted;
  for (QChar c : programPath) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
  return escapeDesktopString(quoted).replace(QLatin1Char('%'), QLatin1String("%%"));
}

bool registerDesktopFileType(const QString& extension, const QString& description,
                             const QString& programPath) {
  const QString word = extensionWord(extension);
  // An extension made of dots alone leaves no word to build a type or glob from.
  if (word.isEmpty() || programPath.isEmpty()) return false;
  const QString home = dataHome();
  if (home.isEmpty()) return false;
  const QString mime = mimeTypeForExtension(extension);

  // The arg call with several strings fills all places in one pass, so a description holding "%3"
  // is kept as text. Escaping stops '<' or '&' in it from breaking the XML.
  const QString xml =
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
          "  <mime-type type=\"%1\">\n"
          "    <comment>%2</comment>\n"
          "    <glob pattern=\"*.%3\"/>\n"
          "  </mime-type>\n"
          "</mime-info>\n")
          .arg(mime, description.toHtmlEscaped(), word.toHtmlEscaped());
  const QString mimeFolder = home + QStringLiteral("/mime");
  const bool mimeOk =
      writeFile(mimeFolder + QStringLiteral("/packages/zelkor-") + word + QStringLiteral(".xml"),
                xml.toUtf8());

  const QString appFolder = home + QStringLiteral("/applications");
  const QString desktopPath = appFolder + QStringLiteral("/zelkor.desktop");
  QStringList types = existingMimeTypes(desktopPath);
  // Registering the same extension again must not list its type twice.
  if (!types.contains(mime)) types << mime;
  QString name = description;
  name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=%1\n"
                            "Exec=%2 %f\n"
                            "MimeType=%3;\n"
                            "NoDisplay=true\n"
                            "Terminal=false\n")
                            .arg(escapeDesktopString(name.isEmpty() ? QStringLiteral("Zelkor") : name),
                                 desktopExecQuote(programPath), types.join(QLatin1Char(';')));
  const bool desktopOk = writeFile(desktopPath, entry.toUtf8());

  // Each tool depends on its own file alone, so one failed write does not hold back the other
  // refresh.
  if (mimeOk) startIfPresent(QStringLiteral("update-mime-database"), mimeFolder);
  if (desktopOk) startIfPresent(QStringLiteral("update-desktop-database"), appFolder);
  return mimeOk && desktopOk;
}

void refreshDesktopDatabases() {
  const QString home = dataHome();
  if (home.isEmpty()) return;
  startIfPresent(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"));
  startIfPresent(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"));
}

}  // namespace reg
