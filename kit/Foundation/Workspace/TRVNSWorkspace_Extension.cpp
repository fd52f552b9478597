/*
 * Builds xdg-email command lines and manages the desktop entries that start a program at login.
 * The login functions share no cached state: each call reads the autostart folder again, parses
 * the Exec key of its entries and compares the program named there with the given path. Adding a
 * program writes an entry through desktopEntryExecValue, and the later lookup reads it back
 * through desktopEntryExecArguments, so these two must stay exact inverses. Writing doubles
 * percent signs, quotes arguments and then escapes the whole value; reading undoes these steps in
 * the opposite order.
 */
#include "Workspace/TRVNSWorkspace_Extension.h"

#include "Bundle/StringFormat.h"
#include "FileAccess/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Used both to write new entries and to recognise the group when reading, so entries made here are
// found again.
const QString desktopEntryGroup = QStringLiteral("[Desktop Entry]");

// Characters that make an argument of an Exec key need quotes (Desktop Entry Specification,
// "The Exec key").
bool needsQuotes(const QString& argument)
{
    // An empty argument needs quotes as well, as it would otherwise vanish between the spaces of
    // the joined line.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (QChar character : argument) {
        if (reserved.contains(character))
            return true;
    }
    return false;
}

// Inside the quotes only the double quote, backtick, dollar sign and backslash get a backslash;
// desktopEntryExecArguments removes it before the same four. For example, a$b becomes "a\$b".
QString quotedArgument(const QString& argument)
{
    if (!needsQuotes(argument))
        return argument;
    QString quoted = QStringLiteral("\"");
    for (QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    return quoted + u'"';
}

// The escapes of string values, which a reader undoes before the quoting of arguments.
QString escapedStringValue(const QString& text)
{
    QString escaped;
    for (QChar character : text) {
        switch (character.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += character; break;
        }
    }
    return escaped;
}

// Works in a single pass, so a backslash produced by one escape never starts another: two
// backslashes followed by n give one backslash and the letter n, not a newline.
QString unescapedStringValue(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar character = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (character != u'\\' || i + 1 == value.size()) {
            text += character;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        case u'\\': text += u'\\'; break;
        // Unknown escapes keep their backslash, so that the unquoting step which follows still
        // sees it.
        default: text += character; text += next; break;
        }
    }
    return text;
}

// "%%" is a literal percent sign; any other field code ("%U", "%f") stands for what the launcher
// fills in and is no part of the program's path. An argument of field codes alone is left out.
void appendArgument(QStringList& arguments, const QString& argument)
{
    QString result;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // A percent sign and the character after it are consumed together: 50%% gives 50%, -x%U
        // gives -x, and %%U gives %U. A percent sign at the end is kept.
        if (argument.at(i) == u'%' && i + 1 < argument.size()) {
            if (argument.at(++i) == u'%')
                result += u'%';
            continue;
        }
        result += argument.at(i);
    }
    // An argument that was empty from the start, written as "", is kept; one that became empty by
    // losing its field codes is not.
    if (!result.isEmpty() || argument.isEmpty())
        arguments.append(result);
}

// The exec text is the raw value from the file, still escaped and quoted, until
// desktopEntryExecArguments splits it. The file path is kept so that removal can delete the entry.
struct AutostartEntry
{
    QString filePath;
    QString exec;
    bool hidden = false;
};

// The keys of the "Desktop Entry" group that tell what an autostart file starts.
std::optional<AutostartEntry> readAutostartEntry(const QString& filePath)
{
    // Gives nothing only when the file cannot be opened. A file without an Exec key yields an
    // entry with an empty exec, which startsApplication turns down.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    AutostartEntry entry{filePath, {}, false};
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Each header switches the group on or off, so an Exec key in another group, such as
            // one for an additional action, does not replace the main one.
            inGroup = line == desktopEntryGroup;
            continue;
        }
        if (!inGroup || line.startsWith(u'#'))
            continue;
        // Splits at the first equals sign only, so Exec=env A=b keeps env A=b as its value. When a
        // key is repeated, the last one wins.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Exec"))
            entry.exec = value;
        else if (key == QStringLiteral("Hidden"))
            entry.hidden = value == QStringLiteral("true");
    }
    return entry;
}

// Resolves links so that two names for one file compare equal. canonicalFilePath is empty for a
// file that does not exist; the cleaned absolute path then lets an entry for a deleted program
// still match its old path.
QString comparablePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Whether an entry starts the program: the first argument of its Exec key, found on the PATH when
// it has no folder, names the same file. Hidden entries count as deleted (Autostart Specification).
bool startsApplication(const AutostartEntry& entry, const QString& applicationPath)
{
    if (entry.hidden || entry.exec.isEmpty())
        return false;
    // Arguments after the program are ignored, so an entry that passes options still matches. A
    // value with an unclosed quote gives no arguments and matches nothing.
    const std::optional<QStringList> arguments = TRVNSWorkspaceExtension::desktopEntryExecArguments(entry.exec);
    if (!arguments || arguments->isEmpty())
        return false;
    QString program = arguments->first();
    if (!program.contains(u'/'))
        program = QStandardPaths::findExecutable(program);
    // Without this check, a name not found on the PATH would be passed on to the comparison as an
    // empty path.
    if (program.isEmpty())
        return false;
    return comparablePath(program) == comparablePath(applicationPath);
}

// A folder that does not exist gives an empty list, and files that cannot be read are left out.
// The order is by file name.
QList<AutostartEntry> autostartEntries()
{
    QList<AutostartEntry> entries;
    const QDir folder(TRVNSWorkspaceExtension::autostartFolder());
    const QStringList names = folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (std::optional<AutostartEntry> entry = readAutostartEntry(folder.filePath(name)))
            entries.append(*entry);
    }
    return entries;
}

// A file name for a new entry, after the program's name, that no entry has yet.
QString freeEntryFileName(const QDir& folder, const QString& applicationPath)
{
    QString base = QFileInfo(applicationPath).completeBaseName();
    // Keeps the file name to plain ASCII: My App becomes My_App.
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // A leading dot would make the file hidden, and autostartEntries does not list hidden files,
    // so the entry would never be found again.
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(QStringLiteral("application"));
    QString name = base + QStringLiteral(".desktop");
    // Numbering starts at 2: when My_App.desktop is taken, My_App-2.desktop is tried next, then
    // My_App-3.desktop. The name is only tested here, not reserved.
    for (int number = 2; folder.exists(name); ++number)
        name = QStringLiteral("%1-%2.desktop").arg(base).arg(number);
    return name;
}

} // namespace

namespace TRVNSWorkspaceExtension {

std::optional<QStringList> mailCommandArguments(const std::optional<QString>& address,
                                                const std::optional<QString>& subject,
                                                const std::optional<QString>& body, const QStringList& attachments)
{
    // An address beginning with a dash could be read as an option of its own. This is the only
    // case that returns no list; a missing or empty address just leaves --to out.
    if (address && address->startsWith(u'-'))
        return std::nullopt;
    // --to rather than a bare address: xdg-email encodes its value, where a bare "mailto:" address
    // would be taken as a whole URI with fields of its own.
    QStringList arguments{QStringLiteral("--utf8")};
    if (subject && !subject->isEmpty())
        arguments << QStringLiteral("--subject") << *subject;
    if (body && !body->isEmpty())
        arguments << QStringLiteral("--body") << *body;
    // Each path is a separate list element and is handed over without a shell, so spaces and
    // quotes in it need no escaping.
    for (const QString& path : attachments)
        arguments << QStringLiteral("--attach") << path;
    if (address && !address->isEmpty())
        arguments << QStringLiteral("--to") << *address;
    return arguments;
}

bool emailToSubjectBodyAttachments(const std::optional<QString>& address, const std::optional<QString>& subject,
                                   const std::optional<QString>& body, const QStringList& attachments)
{
    const std::optional<QStringList> arguments = mailCommandArguments(address, subject, body, attachments);
    // Reading *address here is valid because a refusal happens only when an address was given.
    if (!arguments) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("Error compiling mail to script: %@"),
                                                       {QStringLiteral("refused address %1").arg(*address)})));
        return false;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("Error running mail to script: %@"),
                                                       {QStringLiteral("xdg-email not found")})));
        return false;
    }
    // True means that xdg-email was started. It runs detached, so its exit status and any later
    // failure do not reach the caller.
    if (!QProcess::startDetached(program, *arguments)) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("Error running mail to script: %@"),
                                                       {QStringLiteral("xdg-email could not be started")})));
        return false;
    }
    return true;
}

// Only works out the path; addAppAsLoginItem creates the folder when it is needed.
QString autostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The Base Directory Specification ignores relative paths in its variables.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

bool isAppRegisteredAsLoginItem(const QString& applicationPath)
{
    const QList<AutostartEntry> entries = autostartEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const AutostartEntry& entry) {
        return startsApplication(entry, applicationPath);
    });
}

void addAppAsLoginItem(const QString& applicationPath)
{
    // Makes repeated calls harmless: a program that already has an active entry, under whatever
    // file name, gets no second one. A hidden entry does not count, so a new file is added beside
    // it.
    if (isAppRegisteredAsLoginItem(applicationPath))
        return;
    const QDir folder(autostartFolder());
    // The folder has to exist before the entry is written; mkpath with a dot creates the folder
    // itself and any missing parents.
    if (!folder.mkpath(QStringLiteral(".")))
        return;
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QFileInfo(applicationPath).completeBaseName();
    // The name is a plain string value and needs only the escapes, while the path also goes
    // through percent doubling and quoting. A newline in the name is written as \n and so cannot
    // begin another key.
    const QString text = desktopEntryGroup + QStringLiteral("\nType=Application\nName=") + escapedStringValue(name)
                         + QStringLiteral("\nExec=") + desktopEntryExecValue({applicationPath}) + u'\n';
    FileAccess::writeFile(folder.filePath(freeEntryFileName(folder, applicationPath)), text.toUtf8(), nullptr,
                          FileAccess::Links::Replace);
}

void removeAppFromLoginItem(const QString& applicationPath)
{
    // Loops over a list read beforehand, so deleting files does not disturb it. All matching
    // entries go, not just the first; hidden ones do not match and stay.
    for (const AutostartEntry& entry : autostartEntries()) {
        if (startsApplication(entry, applicationPath))
            QFile::remove(entry.filePath);
    }
}

// The order of steps matters. For /opt/a$b 5% the percent sign is doubled first, quoting gives
// "/opt/a\$b 5%%", and escaping the joined line gives "/opt/a\\$b 5%%". Reading turns the double
// backslash back into one, then drops it with the quotes, and finally reduces %% to %.
QString desktopEntryExecValue(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments) {
        QString text = argument;
        text.replace(u'%', QStringLiteral("%%"));
        quoted.append(quotedArgument(text));
    }
    return escapedStringValue(quoted.join(u' '));
}

std::optional<QStringList> desktopEntryExecArguments(const QString& value)
{
    // The string escapes have to go first, since the quoting rules apply to the text they stand
    // for.
    const QString text = unescapedStringValue(value);
    QStringList arguments;
    QString current;
    // Kept apart from the text in current, so that "" counts as an argument though it adds no
    // characters.
    bool inArgument = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (inQuotes) {
            if (character == u'"') {
                inQuotes = false;
            } else if (character == u'\\' && i + 1 < text.size()
                       && QStringLiteral("\"`$\\").contains(text.at(i + 1))) {
                // Steps over the escaped character, so that an escaped quote does not end the
                // quoted part. Before other characters the backslash is kept.
                current += text.at(++i);
            } else {
                current += character;
            }
        } else if (character == u' ' || character == u'\t' || character == u'\n') {
            // A run of several separators adds nothing, because the flag is already false after
            // the first.
            if (inArgument)
                appendArgument(arguments, current);
            current.clear();
            inArgument = false;
        } else if (character == u'"') {
            // A quote may open in the middle of an argument: a"b c"d gives the single argument ab
            // cd.
            inQuotes = true;
            inArgument = true;
        } else {
            current += character;
            inArgument = true;
        }
    }
    // An unclosed quote makes the whole value invalid, and no partial list is returned.
    if (inQuotes)
        return std::nullopt;
    // The last argument has no separator after it, so it is added here.
    if (inArgument)
        appendArgument(arguments, current);
    return arguments;
}

} // namespace TRVNSWorkspaceExtension
