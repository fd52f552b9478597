#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

// The user's settings: values stored by key in a binary property list (one in XML form is read
// too), over a registration domain of defaults that lives in memory only. Values are property-list
// values (see PropertyList/PropertyList.h) and keep their types on disk, so a float list reads
// back as floats.
// Every change is written at once, atomically, and announced by valueChanged() and by the
// notification "NSUserDefaultsDidChangeNotification" (sender: this object) of the default
// notification centre. Safe to use from any thread; the signal is emitted on the changing thread.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // Stores its values in <storageFolder>/<fileName>.
    explicit UserDefaults(const QString& storageFolder, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The shared instance, storing in defaultStorageFolder().
    static UserDefaults& standardUserDefaults();
    // $XDG_CONFIG_HOME/stavelo, or the platform's config folder plus /stavelo when that is unset.
    static QString defaultStorageFolder();
    static QString fileName();

    QString filePath() const { return m_filePath; }

    // What reading the stored values found. A file whose bytes were read and are no property list
    // holding a dictionary is damaged: the values start empty, and the file is moved aside to a new
    // name of its own, "<file name>.damaged-<n>" with the first number not taken, so that it is
    // read no more and no earlier one is replaced. A file that cannot be opened or read (no
    // permission, an I/O error) may be whole: the values start empty, the file stays where it is,
    // and changes are kept in memory only, never written over it, while this object lives.
    struct LoadResult
    {
        bool isReadable = true;
        bool isDamaged = false;    // read, but not a dictionary; false when it could not be read
        QString damagedFileKeptAs; // the damaged file's new path; empty when it could not be moved
        QString errorMessage;      // what is wrong with the damaged file, or why it could not be read
    };
    // What reading the file found when these defaults were made (at start-up, for the shared ones).
    const LoadResult& loadResult() const { return m_loadResult; }

    void registerDefaults(const QVariantMap& registrationDictionary);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant objectForKey(const QString& key) const;
    // Numbers convert between their kinds and from numeric strings; other values answer 0, false
    // or an empty value, as the platform's defaults do.
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // An invalid value removes the key. A value that a property list cannot hold is refused
    // (with a warning) and changes nothing.
    void setObjectForKey(const QVariant& value, const QString& key);
    void setBoolForKey(bool value, const QString& key);
    void setIntegerForKey(qint64 value, const QString& key);
    void setDoubleForKey(double value, const QString& key);
    void setFloatForKey(float value, const QString& key);
    void removeObjectForKey(const QString& key);

    // The registered defaults overlaid with the stored values.
    QVariantMap dictionaryRepresentation() const;

    // Rereads the file (changes made by another process). Answers false when the file is damaged,
    // and moves it aside as a damaged file at start-up is; or when it cannot be read, keeping the
    // values as they were and writing the file no more.
    bool synchronize();

Q_SIGNALS:
    void valueChanged(const QString& key);

private:
    LoadResult load();
    // Moves the damaged file to the first free "<file name>.damaged-<n>" (a name any entry holds,
    // a link leading nowhere included, is not free); its new path, else empty.
    QString keepDamagedFile() const;
    bool save(const QVariantMap& values) const;
    void changed(const QString& key);

    QString m_filePath;
    LoadResult m_loadResult;
    mutable QMutex m_mutex;
    QVariantMap m_registered;
    QVariantMap m_values;
    // The file could not be read once: what it holds is unknown, so it is never written over.
    bool m_isFileLeftAlone = false;
};
