/*
 * Checks how the sound manager collects sound files from folders, finds and plays them by name or
 * index, and offers them in a menu. The fixture fills two temporary folders and adds them in
 * order, system before user, so the tests can rely on fixed indices; after a play call, sound()
 * tells which file was chosen. The last test checks the folder paths worked out from environment
 * variables.
 */
#include "Sound/TRVSoundManager.h"

#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    // Opening for writing creates an empty file, so the listing is tested on names alone, not on
    // audio content. A failure here leaves only this helper, not SetUp.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A system folder and a user folder with sounds and files that are not sounds.
class TRVSoundManagerFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        system = QDir(scratch.filePath(QStringLiteral("system")));
        user = QDir(scratch.filePath(QStringLiteral("user")));
        // A folder whose name ends like a sound file: neither it nor the file inside may be
        // listed. Making it also creates the system folder.
        ASSERT_TRUE(system.mkpath(QStringLiteral("Nested.wav")));
        ASSERT_TRUE(user.mkpath(QStringLiteral(".")));
        for (const char* name : {"Glass.aiff", "Basso.AIFF", "Ping.wav", "Pop.snd", "bell.oga", "notes.txt", "Tink.aif"})
            touch(system, QString::fromLatin1(name));
        touch(QDir(system.filePath(QStringLiteral("Nested.wav"))), QStringLiteral("Inner.wav"));
        for (const char* name : {"Glass.wav", "Hero.ogg"})
            touch(user, QString::fromLatin1(name));
        manager.addSoundsFromPath(system.path());
        // A folder that does not exist adds nothing and does not keep the next one from being
        // read.
        manager.addSoundsFromPath(scratch.filePath(QStringLiteral("missing")));
        manager.addSoundsFromPath(user.path());
    }

    QStringList names() const
    {
        QStringList names;
        for (const TRVSoundManagerData& data : manager.dataArray())
            names.append(data.soundName());
        return names;
    }

    QTemporaryDir scratch;
    QDir system;
    QDir user;
    TRVSoundManager manager;
};

} // namespace

TEST_F(TRVSoundManagerFolders, ListsSoundFilesOfBothFoldersSystemFirst)
{
    // Sorting ignores case and stays within each folder: "bell" comes between "Basso" and "Glass",
    // and the user's "Glass" follows as a second entry. The .txt and .aif files are left out.
    EXPECT_EQ(names(), (QStringList{"Basso", "bell", "Glass", "Ping", "Pop", "Glass", "Hero"}));
    ASSERT_EQ(manager.count(), 7u);
    EXPECT_EQ(manager.dataArray().at(2).soundFileName(), QStringLiteral("Glass.aiff"));
    EXPECT_EQ(manager.dataArray().at(5).soundFileName(), QStringLiteral("Glass.wav"));
    EXPECT_EQ(manager.getSoundNameAtIndex(6), QStringLiteral("Hero"));
    EXPECT_EQ(manager.indexOfSound(QStringLiteral("Glass")), 2);
    // Lookup is case-sensitive, and a name without a match gives 0. A caller cannot tell that from
    // a match on the first sound.
    EXPECT_EQ(manager.indexOfSound(QStringLiteral("glass")), 0);
}

TEST_F(TRVSoundManagerFolders, PlaysByIndexAndNameWithTheFirstSoundForAnUnknownName)
{
    manager.playSoundWithName(QStringLiteral("Hero"));
    EXPECT_EQ(manager.sound(), user.filePath(QStringLiteral("Hero.ogg")));
    manager.playSoundWithName(QStringLiteral("Submarine"));
    // The unknown name falls back to index 0, the first system sound.
    EXPECT_EQ(manager.sound(), system.filePath(QStringLiteral("Basso.AIFF")));
    manager.playSoundAtIndex(-1);
    manager.playSoundAtIndex(qint64(manager.count()));
    // Both -1 and 7 are outside 0 to 6, so the calls leave the last chosen sound in place.
    EXPECT_EQ(manager.sound(), system.filePath(QStringLiteral("Basso.AIFF")));
}

TEST_F(TRVSoundManagerFolders, MenuItemsAreTaggedWithTheirIndex)
{
    const std::unique_ptr<QMenu> menu = manager.getSoundMenu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 7);
    for (int index = 0; index < items.size(); ++index) {
        EXPECT_EQ(items.at(index)->text(), names().at(index));
        // The tag tells the two "Glass" items apart, which their text cannot.
        EXPECT_EQ(items.at(index)->data(), QVariant(qint64(index)));
    }
}

TEST(TRVSoundManager, PlayingFromAnEmptyListDoesNothing)
{
    TRVSoundManager manager;
    manager.playSoundWithName(QStringLiteral("Glass"));
    manager.playSoundAtIndex(0);
    // With no sounds there is no first one to fall back to, so nothing is chosen.
    EXPECT_EQ(manager.sound(), QString());
    EXPECT_TRUE(manager.getSoundMenu()->actions().isEmpty());
}

TEST(TRVSoundManager, FindsTheSoundThemeFoldersOfTheXdgBaseDirectories)
{
    {
        const TestSupport::ScopedEnvironment dataDirs("XDG_DATA_DIRS", "/opt/share:relative:/usr/share/");
        const TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", "/home/someone/data");
        // The relative entry is skipped, and the trailing slash of the last one does not lead to a
        // double slash. The order of the variable is kept.
        EXPECT_EQ(TRVSoundManager::systemSoundFolders(),
                  (QStringList{"/opt/share/sounds/freedesktop/stereo", "/usr/share/sounds/freedesktop/stereo"}));
        EXPECT_EQ(TRVSoundManager::userSoundFolder(), QStringLiteral("/home/someone/data/sounds"));
    }
    // Unset, the XDG Base Directory defaults hold.
    const TestSupport::ScopedEnvironment dataDirs("XDG_DATA_DIRS", QByteArray());
    const TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME", QByteArray());
    EXPECT_EQ(TRVSoundManager::systemSoundFolders(), (QStringList{"/usr/local/share/sounds/freedesktop/stereo",
                                                                  "/usr/share/sounds/freedesktop/stereo"}));
    // The user's folder is "sounds" directly below the data home, without the theme subfolders of
    // the system paths.
    EXPECT_EQ(TRVSoundManager::userSoundFolder(), QDir::homePath() + QStringLiteral("/.local/share/sounds"));
}
