/*
 * Finds resources below a root folder and serves texts from string tables and the Info dictionary,
 * each parsed on first use and then kept for the bundle's life. Both caches are filled under one
 * mutex and callers receive copies, so no reference to a cache outlives the lock. A file that
 * cannot be opened reads as empty text, so lookups fall back to their defaults instead of failing.
 */
#include "Bundle/Bundle.h"

#include "Bundle/StringsFileParser.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringDecoder>

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // String tables are UTF-8, or UTF-16 with a byte-order mark as the platform writes them.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // The decoder takes the byte order from the mark and drops the mark, so it does not end up
        // in front of the first key.
        QStringDecoder decoder(QStringDecoder::Utf16);
        return decoder(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

Bundle::Bundle(QString resourceRoot)
    : m_resourceRoot(std::move(resourceRoot))
{
    // Paths are built by plain appending, so the root must end in a slash.
    if (!m_resourceRoot.endsWith(u'/'))
        m_resourceRoot += u'/';
}

Bundle& Bundle::mainBundle()
{
    static Bundle bundle(QStringLiteral(":/"));
    return bundle;
}

QString Bundle::pathForResource(const QString& name, const QString& extension) const
{
    QString fileName = name;
    if (!extension.isEmpty())
        fileName += u'.' + extension;
    // The first hit wins: "logo" with "png" in the main bundle tries ":/logo.png",
    // ":/images/logo.png", then ":/strings/logo.png".
    for (const QString& folder : {QString(), QStringLiteral("images/"), QStringLiteral("strings/")}) {
        const QString path = m_resourceRoot + folder + fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

const QHash<QString, QString>& Bundle::table(const QString& name) const
{
    // Called with m_mutex held. Tables are read once and kept; QHash keeps references stable
    // for values that are never removed.
    auto found = m_tables.find(name);
    if (found == m_tables.end()) {
        const QString text = readText(m_resourceRoot + QStringLiteral("strings/") + name + QStringLiteral(".strings"));
        // An absent table is stored as an empty one, so its file is not tried again.
        found = m_tables.insert(name, parseStringsFile(text));
    }
    return found.value();
}

QString Bundle::localizedString(const QString& key, const QString& tableName, const QString& defaultValue) const
{
    const QString name = tableName.isEmpty() ? QStringLiteral("Localizable") : tableName;
    QMutexLocker locker(&m_mutex);
    const QHash<QString, QString>& entries = table(name);
    const auto found = entries.constFind(key);
    // An entry whose value is empty counts as found and answers the empty string, not the default.
    if (found != entries.constEnd())
        return found.value();
    return defaultValue.isEmpty() ? key : defaultValue;
}

QVariantMap Bundle::infoDictionary() const
{
    QMutexLocker locker(&m_mutex);
    if (!m_infoDictionary) {
        QVariantMap dictionary;
        const QHash<QString, QString> entries = parseStringsFile(readText(m_resourceRoot + QStringLiteral("Info.plist")));
        for (auto it = entries.begin(); it != entries.end(); ++it)
            dictionary.insert(it.key(), it.value());
        m_infoDictionary = dictionary;
    }
    return *m_infoDictionary;
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const
{
    return infoDictionary().value(key);
}
