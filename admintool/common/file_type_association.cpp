/*
 * Writes, reads and removes three linked pieces in the user's folders: a MIME package that maps a
 * file pattern to a type, a desktop entry that runs the program, and a line in mimeapps.list that
 * makes this entry the type's default. Reading follows the same chain: extension, type, desktop
 * id, desktop file, then the program in its Exec line. The tool's own file names derive from the
 * extension alone, and the package file records which type was registered, so the object holds
 * only the two base folders and the cache switch between calls.
 */
#include "admintool/common/file_type_association.h"

#include "admintool/common/wyn_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace wyn {

namespace {

// The brackets belong to the text because header lines are compared whole, after trimming.
const QString kDefaultSection = QStringLiteral("[Default Applications]");

// A file that cannot be opened gives the same empty list as an empty file. Empty lines at the end
// are dropped, so a caller that writes the lines back must add the final line feed itself.
QStringList readUtf8Lines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// QSaveFile fills a temporary file and replaces the target only at commit, so a failed write
// leaves the old content in place. The folder is made first because QSaveFile does not create it.
void writeUtf8(const QString& fileName, const QString& text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw WynError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The quoting of desktop entry Exec arguments, then the escaping of desktop entry strings.
QString execQuoted(const QString& program)
{
    // Two layers are applied, innermost first. For /opt/a$b the argument quoting gives "/opt/a\$b"
    // with its quotes, and doubling the backslashes then gives "/opt/a\\$b". Reading has to undo
    // them in the reverse order: unescapeDesktopString first, then programOfCommand.
    QString quoted;
    for (const QChar character : program) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

// Undoes the string escaping only and leaves the argument quoting to programOfCommand. A pair
// without a special meaning yields its second character, which is how a doubled backslash becomes
// one; a single backslash at the very end is kept.
QString unescapeDesktopString(const QString& value)
{
    QString text;
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar character = value.at(index);
        if (character != u'\\' || index + 1 == value.size()) {
            text += character;
            continue;
        }
        const QChar next = value.at(++index);
        switch (next.unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        default: text += next; break;
        }
    }
    return text;
}

// The value of a key of one section of a desktop-style file.
QString valueIn(const QStringList& lines, const QString& section, const QString& key)
{
    // The first match wins, and keys are compared case-sensitively. A missing key and an empty
    // value both give an empty text.
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == section;
            continue;
        }
        if (!inSection || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

QString iconWithoutIndex(const QString& icon)
{
    // Only a number at the very end is cut: "/opt/tool,1" becomes "/opt/tool", while a comma
    // elsewhere in the path stays.
    static const QRegularExpression index(QStringLiteral(",-?\\d+$"));
    QString name = icon;
    return name.remove(index);
}

} // namespace

FileTypeAssociation::FileTypeAssociation(const QString& dataHome, const QString& configHome)
    : m_dataHome(dataHome),
      m_configHome(configHome)
{}

QString FileTypeAssociation::defaultDataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString FileTypeAssociation::defaultConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString FileTypeAssociation::mimeTypeOf(const QString& typeName)
{
    QString subtype = typeName.toLower();
    subtype.replace(u'_', u'-');
    // For example, "FDB_auto_file" becomes "application/x-fdb-auto-file". The result holds only
    // characters that need no XML escaping, so registeredMimeType can read it back from the
    // package file unchanged.
    static const QRegularExpression invalid(QStringLiteral("[^a-z0-9.+-]"));
    subtype.replace(invalid, QStringLiteral("-"));
    return QStringLiteral("application/x-") + subtype;
}

QString FileTypeAssociation::normalisedExtension(const QString& extension)
{
    // Every dot goes, not just the leading one: ".fdb" gives "fdb", and ".tar.gz" gives "targz".
    // The case is kept here; the functions that build file names lower it.
    QString name = extension;
    return name.remove(u'.').trimmed();
}

QString FileTypeAssociation::packageFile(const QString& extension) const
{
    return QDir(m_dataHome)
        .filePath(QStringLiteral("mime/packages/wyn-%1.xml").arg(normalisedExtension(extension).toLower()));
}

QString FileTypeAssociation::desktopId(const QString& extension) const
{
    // Lower case makes "FDB" and "fdb" share one entry, wyn-fdb.desktop. This id is also what
    // mimeapps.list stores, so it must stay in step with desktopFile.
    return QStringLiteral("wyn-%1.desktop").arg(normalisedExtension(extension).toLower());
}

QString FileTypeAssociation::desktopFile(const QString& extension) const
{
    return QDir(m_dataHome).filePath(QStringLiteral("applications/") + desktopId(extension));
}

QString FileTypeAssociation::mimeAppsFile() const
{
    return QDir(m_configHome).filePath(QStringLiteral("mimeapps.list"));
}

void FileTypeAssociation::RegisterFileType(const QString& extension, const QString& typeName,
                                           const QString& description, const QString& program, const QString& icon)
{
    const QString name = normalisedExtension(extension);
    if (name.isEmpty() || program.isEmpty())
        return;
    const QString mimeType = mimeTypeOf(typeName.isEmpty() ? name + QStringLiteral("_auto_file") : typeName);
    // A weight above the default, so that this type wins over others claiming the same pattern.
    writeUtf8(packageFile(name),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"%1\">\n"
                             "    <comment>%2</comment>\n"
                             "    <glob pattern=\"*.%3\" weight=\"60\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n")
                  .arg(xmlEscaped(mimeType), xmlEscaped(description), xmlEscaped(name.toLower())));
    // The texts go into one arg call, which fills all the places at once, so a "%1" inside a
    // description is not taken for a place. "%f" has no digit and stays for the desktop to replace
    // with the opened file.
    QString entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\nMimeType=%3;\nNoDisplay=true\n")
            .arg(description.isEmpty() ? name : description, execQuoted(program), mimeType);
    const QString iconName = iconWithoutIndex(icon);
    // An icon that is the program itself gets no Icon line. That is the case for applyChoice,
    // whose "<program>,1" is reduced to the program's path.
    if (!iconName.isEmpty() && iconName != program)
        entry += QStringLiteral("Icon=%1\n").arg(iconName);
    // The desktop entry is written before mimeapps.list refers to it, and the caches are refreshed
    // last because the tools scan the folders written above.
    writeUtf8(desktopFile(name), entry);
    setDefaultApplication(mimeType, desktopId(name));
    refreshCaches();
}

void FileTypeAssociation::UnregisterFileType(const QString& extension)
{
    const QString name = normalisedExtension(extension);
    // The type is read from the package file, so this must happen before that file is removed
    // below. An empty result means that the tool has not registered the extension.
    const QString mimeType = registeredMimeType(name);
    if (name.isEmpty() || mimeType.isEmpty())
        return;
    QFile::remove(packageFile(name));
    QFile::remove(desktopFile(name));
    // The default is cleared only while it still names this tool's entry; a default chosen since
    // for another program stays.
    if (defaultDesktopId(mimeType) == desktopId(name))
        setDefaultApplication(mimeType, QString());
    refreshCaches();
}

QString FileTypeAssociation::GetAssociatedProgram(const QString& extension) const
{
    const QString name = normalisedExtension(extension);
    if (name.isEmpty())
        return {};
    // The tool's own type is tried first and comes straight from its package file, so the answer
    // does not depend on the MIME database having taken it in already.
    QStringList mimeTypes;
    const QString own = registeredMimeType(name);
    if (!own.isEmpty())
        mimeTypes.append(own);
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + name)) {
        if (!mimeTypes.contains(type.name()))
            mimeTypes.append(type.name());
    }
    // A type without a default, without a desktop file or without a usable Exec line is passed
    // over, and the next type is tried.
    for (const QString& mimeType : mimeTypes) {
        const QString id = defaultDesktopId(mimeType);
        const QString file = id.isEmpty() ? QString() : desktopFileOf(id);
        if (file.isEmpty())
            continue;
        const QString command = unescapeDesktopString(
            valueIn(readUtf8Lines(file), QStringLiteral("[Desktop Entry]"), QStringLiteral("Exec")));
        const QString program = programOfCommand(command);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

// The check for an empty program matters because an extension without an association also gives an
// empty text, and the two would compare equal.
bool FileTypeAssociation::isAssociatedWith(const QString& extension, const QString& program) const
{
    // Paths are case-sensitive here, unlike on the platform the rule comes from.
    return !program.isEmpty() && GetAssociatedProgram(extension) == program;
}

void FileTypeAssociation::applyChoice(const QString& extension, const QString& description, const QString& program,
                                      bool ticked)
{
    // Acting only on a difference keeps a repeated OK from rewriting files and running the cache
    // tools again.
    const bool associated = isAssociatedWith(extension, program);
    if (ticked && !associated)
        RegisterFileType(extension, QString(), description, program, program + QStringLiteral(",1"));
    else if (!ticked && associated)
        UnregisterFileType(extension);
}

QString FileTypeAssociation::programOfCommand(const QString& command)
{
    // For "/opt/a b" %f, quotes included, the result is /opt/a b. A backslash makes the next
    // character literal, so an escaped quote does not end the program.
    if (command.startsWith(u'"')) {
        QString program;
        for (qsizetype index = 1; index < command.size(); ++index) {
            const QChar character = command.at(index);
            if (character == u'"')
                break;
            if (character == u'\\' && index + 1 < command.size())
                program += command.at(++index);
            else
                program += character;
        }
        return program;
    }
    // An unquoted start with a later quote, such as tool "x y", gives tool; without quotes, tool
    // %f gives tool as well.
    const qsizetype quote = command.indexOf(u'"');
    if (quote >= 0)
        return command.left(quote).trimmed();
    return command.trimmed().section(u' ', 0, 0);
}

QString FileTypeAssociation::registeredMimeType(const QString& extension) const
{
    QFile file(packageFile(extension));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The pattern fits the mime-type element that RegisterFileType writes. Without a match the
    // captured text is empty, which callers take as not registered.
    static const QRegularExpression type(QStringLiteral("<mime-type\\s+type=\"([^\"]+)\""));
    return type.match(QString::fromUtf8(file.readAll())).captured(1);
}

QString FileTypeAssociation::defaultDesktopId(const QString& mimeType) const
{
    const QString value = valueIn(readUtf8Lines(mimeAppsFile()), kDefaultSection, mimeType);
    // The value may list several entries; for "a.desktop;b.desktop;" only a.desktop counts.
    return value.section(u';', 0, 0).trimmed();
}

QString FileTypeAssociation::desktopFileOf(const QString& desktopId) const
{
    // The given data folder comes first, because it may differ from the standard ones and holds
    // the entries this object writes.
    QStringList folders = {QDir(m_dataHome).filePath(QStringLiteral("applications"))};
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(desktopId);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

// Sets the type's line in the default section, or removes it when desktopId is empty. The other
// lines keep their order and text, as the file is shared with other programs.
void FileTypeAssociation::setDefaultApplication(const QString& mimeType, const QString& desktopId) const
{
    QStringList lines = readUtf8Lines(mimeAppsFile());
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.startsWith(u'[')) {
            // The first header after the default section marks its end. Once insertAt is set,
            // later lines no longer match, so the same type in another section, such as the added
            // associations, is left alone.
            if (sectionLine >= 0 && insertAt < 0)
                insertAt = index;
            if (line == kDefaultSection)
                sectionLine = index;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (sectionLine >= 0 && insertAt < 0 && equals > 0 && line.left(equals).trimmed() == mimeType) {
            if (desktopId.isEmpty())
                lines.removeAt(index);
            else
                lines[index] = mimeType + u'=' + desktopId + u';';
            writeUtf8(mimeAppsFile(), lines.join(u'\n') + u'\n');
            return;
        }
    }
    // There was no line to remove, so the file is not written at all.
    if (desktopId.isEmpty())
        return;
    const QString entry = mimeType + u'=' + desktopId + u';';
    if (sectionLine < 0) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(kDefaultSection);
        lines.append(entry);
    } else {
        // After the section's last entry, before the blank lines that part it from the next.
        qsizetype at = insertAt < 0 ? lines.size() : insertAt;
        // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, the
        // position moves from 3 to 2. The bound keeps it below the section's own header.
        while (at > sectionLine + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
    writeUtf8(mimeAppsFile(), lines.join(u'\n') + u'\n');
}

void FileTypeAssociation::refreshCaches() const
{
    if (!m_runCacheTools)
        return;
    const std::pair<QString, QString> tools[] = {
        {QStringLiteral("update-mime-database"), QDir(m_dataHome).filePath(QStringLiteral("mime"))},
        {QStringLiteral("update-desktop-database"), QDir(m_dataHome).filePath(QStringLiteral("applications"))}};
    for (const auto& [tool, folder] : tools) {
        const QString executable = QStandardPaths::findExecutable(tool);
        if (executable.isEmpty())
            continue;
        // Each tool is waited for at most ten seconds, and its result is not examined. A tool
        // still running then is killed when the QProcess is destroyed at the end of the pass.
        QProcess process;
        process.start(executable, {folder});
        process.waitForFinished(10000);
    }
}

} // namespace wyn
