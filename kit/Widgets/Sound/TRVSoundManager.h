#pragma once

#include "Sound/TRVSoundManagerData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QMenu;
struct ca_context;

// The alert sounds installed on the machine, in the order found: the freedesktop.org sound theme's
// folders of the system, then the user's own sound folder. Sounds play through libcanberra without
// waiting for the end. The shared list is read once, when first asked for.
class TRVSoundManager
{
public:
    // File extensions of the sounds listed, compared ignoring case: the formats of the original
    // platform and those of the freedesktop.org Sound Theme Specification.
    static inline const QStringList acceptedExtensions = {QStringLiteral("AIFF"), QStringLiteral("WAV"),
                                                          QStringLiteral("SND"), QStringLiteral("OGA"),
                                                          QStringLiteral("OGG")};

    // An empty list; addSoundsFromPath() fills it.
    TRVSoundManager();
    ~TRVSoundManager();
    TRVSoundManager(const TRVSoundManager&) = delete;
    TRVSoundManager& operator=(const TRVSoundManager&) = delete;

    // The shared list, made with the sounds of systemSoundFolders() and then of userSoundFolder().
    static TRVSoundManager& getSharedSoundManager();
    // "sounds/freedesktop/stereo" under each folder of $XDG_DATA_DIRS, most important first: the
    // default theme that every sound theme falls back to.
    static QStringList systemSoundFolders();
    // "sounds" under $XDG_DATA_HOME.
    static QString userSoundFolder();

    // Appends the sound files of a folder, not of its subfolders; a missing or unreadable folder
    // adds nothing.
    void addSoundsFromPath(const QString& folderPath);
    const QList<TRVSoundManagerData>& dataArray() const { return m_dataArray; }
    quint64 count() const { return quint64(m_dataArray.size()); }
    QString getSoundNameAtIndex(qint64 index) const;
    // The index of the first sound of that name; 0 when none has it.
    qint64 indexOfSound(const QString& name) const;
    // Starts playing and returns at once. An index outside the list, negative included, plays nothing.
    void playSoundAtIndex(qint64 index);
    // A name not in the list plays the first sound; an empty list plays nothing.
    void playSoundWithName(const QString& name);
    // One item per sound in list order, titled with its name; the item's data is its index.
    std::unique_ptr<QMenu> getSoundMenu() const;
    // The file of the sound played last; empty before the first.
    QString sound() const { return m_sound; }

private:
    QList<TRVSoundManagerData> m_dataArray;
    QString m_sound;
    ca_context* m_context = nullptr;
};
