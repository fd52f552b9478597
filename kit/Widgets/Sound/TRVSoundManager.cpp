/*
 * Builds a list of sound files from the system's and the user's folders and plays one by index or
 * name through a libcanberra context. Names are looked up from the front of the list, so where two
 * folders hold a sound of the same name, the one added first is played. The list only grows, so an
 * index stays valid once given out. The context is made at the first play and destroyed with the
 * manager.
 */
#include "Sound/TRVSoundManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <canberra.h>

namespace {

// The folders of an XDG search path, or its defaults (XDG Base Directory Specification), leaving
// out relative entries as it asks.
QStringList xdgFolders(const char* variable, const QStringList& defaults)
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    // A variable holding nothing but relative entries counts as unset.
    return folders.isEmpty() ? defaults : folders;
}

} // namespace

TRVSoundManager::TRVSoundManager() = default;

TRVSoundManager::~TRVSoundManager()
{
    if (m_context)
        ca_context_destroy(m_context);
}

TRVSoundManager& TRVSoundManager::getSharedSoundManager()
{
    static TRVSoundManager* const shared = [] {
        auto* manager = new TRVSoundManager;
        for (const QString& folder : systemSoundFolders())
            manager->addSoundsFromPath(folder);
        manager->addSoundsFromPath(userSoundFolder());
        return manager;
    }();
    return *shared;
}

QStringList TRVSoundManager::systemSoundFolders()
{
    QStringList folders;
    const QStringList dataFolders =
        xdgFolders("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& folder : dataFolders)
        folders.append(folder + QStringLiteral("/sounds/freedesktop/stereo"));
    return folders;
}

QString TRVSoundManager::userSoundFolder()
{
    // The defaults hold one entry, so first() has something to return even with the variable
    // unset.
    const QStringList dataHome = xdgFolders("XDG_DATA_HOME", {QDir::homePath() + QStringLiteral("/.local/share")});
    return dataHome.first() + QStringLiteral("/sounds");
}

void TRVSoundManager::addSoundsFromPath(const QString& folderPath)
{
    const QDir folder(folderPath);
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        if (!acceptedExtensions.contains(entry.suffix(), Qt::CaseInsensitive))
            continue;
        TRVSoundManagerData data;
        // Only the last extension goes: "door.bell.ogg" is listed as "door.bell".
        data.setSoundName(entry.completeBaseName());
        data.setSoundFileName(entry.fileName());
        data.setSoundFilePath(entry.absoluteFilePath());
        m_dataArray.append(data);
    }
}

QString TRVSoundManager::getSoundNameAtIndex(qint64 index) const
{
    // Debug builds stop on a bad index; release builds return an empty name.
    Q_ASSERT(index >= 0 && index < m_dataArray.size());
    if (index < 0 || index >= m_dataArray.size())
        return {};
    return m_dataArray.at(index).soundName();
}

qint64 TRVSoundManager::indexOfSound(const QString& name) const
{
    for (qsizetype index = 0; index < m_dataArray.size(); ++index) {
        if (m_dataArray.at(index).soundName() == name)
            return index;
    }
    return 0;
}

void TRVSoundManager::playSoundAtIndex(qint64 index)
{
    if (index < 0 || index >= m_dataArray.size())
        return;
    // Set before the context is tried, so sound() names this file even when no context can be
    // made.
    m_sound = m_dataArray.at(index).soundFilePath();
    if (!m_context) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            // Left null, the pointer makes the next call try again.
            m_context = nullptr;
            return;
        }
        const QByteArray applicationName = QCoreApplication::applicationName().toUtf8();
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, applicationName.constData(), nullptr);
    }
    // Playing is asynchronous; a machine without sound output simply stays silent.
    const QByteArray fileName = QFile::encodeName(m_sound);
    // The properties are pairs of name and value, ended by the null pointer. The temporary made by
    // toUtf8() lives until the call returns.
    ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, fileName.constData(), CA_PROP_EVENT_DESCRIPTION,
                    m_dataArray.at(index).soundName().toUtf8().constData(), nullptr);
}

void TRVSoundManager::playSoundWithName(const QString& name)
{
    playSoundAtIndex(indexOfSound(name));
}

std::unique_ptr<QMenu> TRVSoundManager::getSoundMenu() const
{
    auto menu = std::make_unique<QMenu>();
    for (qsizetype index = 0; index < m_dataArray.size(); ++index)
        menu->addAction(m_dataArray.at(index).soundName())->setData(qint64(index));
    return menu;
}
