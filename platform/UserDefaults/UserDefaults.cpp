/*
 * Keeps settings in two maps, values stored in a property list file and registered defaults held
 * in memory, with a stored value hiding a registered one. The typed getters go through
 * objectForKey() and convert what it finds. A change is made on a copy of the stored values,
 * handed to save(), and taken over in memory only if that succeeds; listeners are told after the
 * mutex is released. load() fills the stored values at construction and again in synchronize().
 */
#include "UserDefaults/UserDefaults.h"

#include "Bundle/Bundle.h"
#include "FileAccess/FileAccess.h"
#include "NotificationCenter/NotificationCenter.h"
#include "PropertyList/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

Q_LOGGING_CATEGORY(lcUserDefaults, "stavelo.userdefaults")

bool isStoredNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}

// The leading number of a string, as the platform's string-to-number conversions read it.
double leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // Collects the longest run of characters a number could contain, then shortens it from the end
    // until it converts. "12.5em" gives the run "12.5e", which fails, and then "12.5", which is
    // the result. Text with no leading number gives 0.
    while (end < trimmed.size() && (trimmed[end].isDigit() || (end == 0 && (trimmed[end] == u'-' || trimmed[end] == u'+'))
                                    || trimmed[end] == u'.' || trimmed[end] == u'e' || trimmed[end] == u'E'))
        ++end;
    for (; end > 0; --end) {
        bool ok = false;
        const double value = trimmed.left(end).toDouble(&ok);
        if (ok)
            return value;
    }
    return 0;
}

} // namespace

UserDefaults::UserDefaults(const QString& storageFolder, QObject* parent)
    : QObject(parent)
    , m_filePath(QDir(storageFolder).filePath(fileName()))
{
    // Keeps the outcome of this first load; synchronize() returns its own outcome and leaves this
    // one as it is.
    m_loadResult = load();
}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standardUserDefaults()
{
    // Thread-safe initialization of a function-local static.
    static UserDefaults defaults(defaultStorageFolder());
    return defaults;
}

QString UserDefaults::defaultStorageFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("stavelo"));
}

QString UserDefaults::fileName()
{
    // Named after the application's bundle identifier, as the platform names its preference files.
    QString identifier = Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
    // A slash would turn the file name into a path to some other folder.
    if (identifier.isEmpty() || identifier.contains(u'/'))
        identifier = QStringLiteral("org.stavelo.Stavelo");
    return identifier + QStringLiteral(".plist");
}

UserDefaults::LoadResult UserDefaults::load()
{
    LoadResult result;
    QVariantMap values;
    // A missing file is no error: the stored values are then empty and the result keeps its
    // initial state.
    if (QFile::exists(m_filePath)) {
        QString error;
        const std::optional<QByteArray> bytes =
            FileAccess::readFile(m_filePath, FileAccess::maximumDocumentBytes, &error);
        if (!bytes) {
            // Nothing is known of what the file holds, so nothing may replace it: the values this
            // program has stay, and changes are kept in memory only.
            result.isReadable = false;
            result.errorMessage = error;
            qCWarning(lcUserDefaults).noquote()
                << "Cannot read user defaults" << m_filePath << ":" << error << "; changes will not be stored";
            QMutexLocker locker(&m_mutex);
            m_isFileLeftAlone = true;
            return result;
        }
        const std::optional<QVariant> read = readPropertyList(*bytes, &error);
        // A list that parses but has another type at the top counts as damaged too, since keys can
        // only be looked up in a dictionary.
        if (read && read->metaType().id() == QMetaType::QVariantMap) {
            values = read->toMap();
        } else {
            // Start with no stored values rather than fail; the damaged file goes aside, so that
            // the next change does not destroy what may still be recovered from it.
            if (error.isEmpty())
                error = QStringLiteral("the top object is not a dictionary");
            result.isReadable = false;
            result.isDamaged = true;
            result.errorMessage = error;
            result.damagedFileKeptAs = keepDamagedFile();
            qCWarning(lcUserDefaults).noquote() << "Ignoring damaged user defaults" << m_filePath << ":" << error
                                                << "; kept as" << result.damagedFileKeptAs;
        }
    }
    QMutexLocker locker(&m_mutex);
    // Replaces the stored values whole instead of merging, so a key that is absent from the file
    // has no stored value after a reload.
    m_values = values;
    return result;
}

QString UserDefaults::keepDamagedFile() const
{
    // Moved, never copied: a copy would write through a link planted at a kept name. Each damaged
    // file keeps a name of its own, as the move never replaces anything.
    constexpr int maximumKeptFiles = 1000;
    // Takes the first free number: with .damaged-1 and .damaged-2 present the file becomes
    // .damaged-3. The result is empty if a move fails for another reason than a taken name, or if
    // all 1000 names are taken.
    for (int number = 1; number <= maximumKeptFiles; ++number) {
        const QString keptPath = m_filePath + QStringLiteral(".damaged-%1").arg(number);
        QString error;
        switch (FileAccess::moveToNewName(m_filePath, keptPath, &error)) {
        case FileAccess::NewFile::Placed: return keptPath;
        case FileAccess::NewFile::NameTaken: continue;
        case FileAccess::NewFile::Failed:
            qCWarning(lcUserDefaults).noquote() << "Cannot keep damaged user defaults" << m_filePath << ":" << error;
            return {};
        }
    }
    return {};
}

// Call with the mutex held. It takes the proposed values as an argument, so that the caller can
// leave m_values untouched when it returns false.
bool UserDefaults::save(const QVariantMap& values) const
{
    QString error;
    const QByteArray bytes = writeBinaryPropertyList(values, &error);
    // Even an empty dictionary has a non-empty binary form, so no bytes means the values could not
    // be written as a property list.
    if (bytes.isEmpty()) {
        qCWarning(lcUserDefaults).noquote() << "Cannot store user defaults:" << error;
        return false;
    }
    // Success is reported so that the caller still takes the change over in memory. The check
    // comes after the conversion, so values that cannot be converted are refused in this case too.
    if (m_isFileLeftAlone)
        return true;
    // The settings folder may not exist before the first save.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (!FileAccess::writeFile(m_filePath, bytes, &error)) {
        qCWarning(lcUserDefaults).noquote() << "Cannot write user defaults" << m_filePath << ":" << error;
        return false;
    }
    return true;
}

// Merges into earlier registrations, the newer value winning for the same key. Nothing is saved or
// announced, so registrations have to be repeated in each run.
void UserDefaults::registerDefaults(const QVariantMap& registrationDictionary)
{
    QMutexLocker locker(&m_mutex);
    for (auto it = registrationDictionary.constBegin(); it != registrationDictionary.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_values.constFind(key);
    if (found != m_values.constEnd())
        return found.value();
    // A key that is neither stored nor registered gives an invalid QVariant, which the typed
    // getters turn into zero, false or an empty value.
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (isStoredNumber(value))
        return value.toDouble() != 0;
    if (isString(value)) {
        const QString text = value.toString().trimmed();
        // Only the first character after leading blanks decides: "Yes", "true" and "10" are true,
        // "no" and "0" are false.
        return !text.isEmpty() && QStringLiteral("YyTt123456789").contains(text[0]);
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    const int type = value.metaType().id();
    // The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (type == QMetaType::Float || type == QMetaType::Double)
        return qint64(value.toDouble());   // truncated, not rounded
    // Integers do not pass through double, which would lose digits beyond 2^53.
    if (isStoredNumber(value))
        return value.toLongLong();
    if (isString(value))
        return qint64(leadingNumber(value.toString()));
    return 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (isStoredNumber(value))
        return value.toDouble();
    if (isString(value))
        return leadingNumber(value.toString());
    return 0;
}

float UserDefaults::floatForKey(const QString& key) const
{
    return float(doubleForKey(key));
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // A number is returned as text, so 5 gives "5", but a Bool is left out and gives an empty
    // string.
    if (isString(value) || (isStoredNumber(value) && value.metaType().id() != QMetaType::Bool))
        return value.toString();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // This getter and the two after it convert nothing: a value of another type looks the same to
    // the caller as an absent key.
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObjectForKey(const QVariant& value, const QString& key)
{
    // Storing an invalid value means removing the key.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    {
        // The block ends before changed() is called, so that listeners can use the getters, which
        // lock the same mutex. If save() fails, memory keeps the old values and nobody is
        // notified. An equal value is not filtered out: it is saved and announced again.
        QMutexLocker locker(&m_mutex);
        QVariantMap values = m_values;
        values.insert(key, value);
        if (!save(values))
            return;
        m_values = values;
    }
    changed(key);
}

void UserDefaults::setBoolForKey(bool value, const QString& key)
{
    // The variant keeps its Bool type in memory, by which stringForKey() tells it from other
    // numbers.
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::setIntegerForKey(qint64 value, const QString& key)
{
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::setDoubleForKey(double value, const QString& key)
{
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::setFloatForKey(float value, const QString& key)
{
    setObjectForKey(QVariant(value), key);
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    {
        QMutexLocker locker(&m_mutex);
        // Only stored values count here, so removing a key that is merely registered writes and
        // announces nothing. Once a stored value is gone, the registered one shows through again.
        if (!m_values.contains(key))
            return;
        QVariantMap values = m_values;
        values.remove(key);
        if (!save(values))
            return;
        m_values = values;
    }
    changed(key);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker locker(&m_mutex);
    // Starts from the registered values, so that inserting the stored ones overrides them, in line
    // with objectForKey().
    QVariantMap all = m_registered;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

bool UserDefaults::synchronize()
{
    QVariantMap before;
    {
        // The lock is held just for the copy, because load() takes the mutex itself.
        QMutexLocker locker(&m_mutex);
        before = m_values;
    }
    const bool isReadable = load().isReadable;
    QVariantMap after;
    {
        QMutexLocker locker(&m_mutex);
        after = m_values;
    }
    // Comparing the whole maps gives one announcement however many keys differ, and none if the
    // file brought nothing new. An unreadable file leaves the values alone, whereas a damaged one
    // empties them, which is announced if there were any.
    if (before != after)
        changed(QString());
    return isReadable;
}

void UserDefaults::changed(const QString& key)
{
    // Call without the mutex and after m_values is updated, so that listeners read the new state.
    // The signal carries the key; the notification names only this object.
    Q_EMIT valueChanged(key);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NSUserDefaultsDidChangeNotification"), this);
}
