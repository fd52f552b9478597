/*
 * Checks that settings survive in a file, keep their types, and come through a file that is
 * damaged or cannot be opened. Nearly every test works in its own temporary folder and often opens
 * a second instance on it, so that what it reads must have come from the disk and not from the
 * first instance's memory. Loading happens in the constructor, so tests about a bad file put it in
 * place before they create the instance. The helpers go to the file directly, past the class under
 * test.
 */
#include "UserDefaults/UserDefaults.h"

#include "FileAccess/FileAccess.h"
#include "NotificationCenter/NotificationCenter.h"
#include "PropertyList/PropertyList.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Parses the file anew on each call. A file that cannot be opened and one that does not parse both
// give an invalid value, which toMap() turns into an empty map.
QVariant storedFileContents(const UserDefaults& defaults)
{
    QFile file(defaults.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readBinaryPropertyList(file.readAll()).value_or(QVariant());
}

// Replaces whatever the file held. The bytes are flushed when the local QFile is destroyed, so an
// instance created after the call sees them all. A failed ASSERT leaves only this helper, not the
// test that called it.
void writeUserDefaultsFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Gives the raw bytes without parsing, so a damaged file can be compared too. A file that cannot
// be opened gives an empty array.
QByteArray userDefaultsFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(UserDefaults, AFreshInstanceReadsBackEveryValueWithItsType)
{
    QTemporaryDir folder;
    // All three numbers are exact in both float and double, so comparing values alone would not
    // show that a float came back as a double.
    const QVariantList floats{0.5f, 1.25f, 72.0f};
    const QVariantMap nested{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("width"), 0.9354f}}},
                             {QStringLiteral("names"), QVariantList{QStringLiteral("EAN13"), QStringLiteral("QR")}}};
    {
        // The inner scope destroys the writing instance before the reading one is created.
        UserDefaults defaults(folder.path());
        defaults.setObjectForKey(floats, QStringLiteral("KWTSVFontHeightArrayKey"));
        defaults.setBoolForKey(true, QStringLiteral("Flag"));
        // The length is given because the first byte is zero: without it the text would end there
        // and the array would be empty.
        defaults.setObjectForKey(QByteArray("\x00\x01\xfe", 3), QStringLiteral("Data"));
        defaults.setObjectForKey(nested, QStringLiteral("Nested"));
        defaults.setFloatForKey(0.1f, QStringLiteral("Float"));
        defaults.setIntegerForKey(-3, QStringLiteral("Integer"));
    }
    const UserDefaults reread(folder.path());
    const QVariantList readFloats = reread.arrayForKey(QStringLiteral("KWTSVFontHeightArrayKey"));
    // Stops here on a wrong count, since the loop below would pass without checking anything on an
    // empty list.
    ASSERT_EQ(readFloats.size(), 3);
    for (const QVariant& value : readFloats)
        EXPECT_EQ(value.metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(readFloats, floats);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("Flag")), QVariant(true));
    EXPECT_EQ(reread.dataForKey(QStringLiteral("Data")), QByteArray("\x00\x01\xfe", 3));
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("Nested")), nested);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("Float")).metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(reread.floatForKey(QStringLiteral("Float")), 0.1f);
    EXPECT_EQ(reread.integerForKey(QStringLiteral("Integer")), -3);
}

TEST(UserDefaults, RegisteredDefaultsAnswerButAreNeverWritten)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    // One key has only a default and the other also gets a stored value, so both the fallback and
    // the precedence can be seen.
    defaults.registerDefaults({{QStringLiteral("Registered"), 7}, {QStringLiteral("Overridden"), QStringLiteral("default")}});
    defaults.setObjectForKey(QStringLiteral("mine"), QStringLiteral("Overridden"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Registered")), 7);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Overridden")), QStringLiteral("mine"));
    // The file is read straight after the set call, with no synchronize() between, so the change
    // must already be on disk. The key that has only a default must not be in it.
    EXPECT_EQ(storedFileContents(defaults).toMap(), (QVariantMap{{QStringLiteral("Overridden"), QStringLiteral("mine")}}));

    // The combined dictionary holds both sources, and the stored value wins where a key is in
    // both.
    const QVariantMap all = defaults.dictionaryRepresentation();
    EXPECT_EQ(all.value(QStringLiteral("Registered")), QVariant(7));
    EXPECT_EQ(all.value(QStringLiteral("Overridden")), QVariant(QStringLiteral("mine")));

    // Removing the stored value uncovers the registered default again.
    defaults.removeObjectForKey(QStringLiteral("Overridden"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Overridden")), QStringLiteral("default"));
    // The default that answers again after the removal must still not reach the file.
    EXPECT_EQ(storedFileContents(defaults).toMap(), QVariantMap());
}

TEST(UserDefaults, TypedGettersConvertLikeThePlatform)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    // Defaults are enough here, because the getters convert them in the same way as they look them
    // up, with no stored value in front.
    defaults.registerDefaults({{QStringLiteral("Number"), 2.75}, {QStringLiteral("Text"), QStringLiteral("12.5 pt")},
                               {QStringLiteral("Yes"), QStringLiteral("YES")}, {QStringLiteral("List"), QVariantList{1}}});
    // The fraction is cut off, not rounded: 2.75 gives 2, where rounding would give 3.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Number")), 2);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Number")), QStringLiteral("2.75"));
    // Only the leading number of the text counts, and the unit after it is ignored.
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("Text")), 12.5);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Yes")));
    // A number is true when it is not zero, and a missing key below is false.
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Number")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Missing")));
    // A list is neither text nor a dictionary, so both getters answer with an empty value instead
    // of a converted one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("List")).isEmpty());
    EXPECT_TRUE(defaults.dictionaryForKey(QStringLiteral("List")).isEmpty());
}

TEST(UserDefaults, ADamagedFileReadsAsEmptyWithAWarningAndIsKeptAside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    // The text begins with the header of a binary property list, so the file looks like one until
    // its contents are parsed.
    const QByteArray damaged("bplist00 this is not a property list");
    writeUserDefaultsFile(path, damaged);
    QString warning;
    // Qt takes the handler as a plain function pointer, so the lambda may not capture anything and
    // reaches the local string through this static pointer.
    static QString* captured = nullptr;
    captured = &warning;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            *captured += message;
    });
    // The handler is in place only around the constructor, which is where the file is loaded and
    // the warning given.
    UserDefaults defaults(folder.path());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_TRUE(warning.contains(path)) << warning.toStdString();
    EXPECT_FALSE(defaults.loadResult().isReadable);
    EXPECT_FALSE(defaults.loadResult().errorMessage.isEmpty());
    // The kept copy takes the full name of the file plus a number, counted from 1.
    EXPECT_EQ(defaults.loadResult().damagedFileKeptAs, path + QStringLiteral(".damaged-1"));
    EXPECT_EQ(userDefaultsFileBytes(path + QStringLiteral(".damaged-1")), damaged);

    // With the damaged file moved away its name is free again, so a change is written normally and
    // the next instance loads it without complaint.
    defaults.setBoolForKey(true, QStringLiteral("AfterDamage"));
    const UserDefaults reread(folder.path());
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("AfterDamage")));
    EXPECT_TRUE(reread.loadResult().isReadable);
}

// Each damage is told once: the next start finds no damaged file, and a later damage is kept
// beside the earlier one.
TEST(UserDefaults, EachDamagedFileIsKeptUnderANewNumberedName)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    // One damage for each format: a binary header followed by nonsense, and XML that breaks off
    // inside a key element.
    const QByteArray damages[] = {QByteArray("bplist00 first damage"), QByteArray("<plist><dict><key>Cut")};
    QStringList kept;
    for (const QByteArray& damage : damages) {
        writeUserDefaultsFile(path, damage);
        const UserDefaults damagedStart(folder.path());
        ASSERT_FALSE(damagedStart.loadResult().isReadable);
        kept << damagedStart.loadResult().damagedFileKeptAs;
        // The file was moved away by the instance before, so this one finds none at all, and a
        // missing file counts as readable.
        const UserDefaults nextStart(folder.path());
        EXPECT_TRUE(nextStart.loadResult().isReadable);
    }
    // The second round finds number 1 taken and goes on to 2, and the bytes checked below show
    // that the first copy was not overwritten.
    EXPECT_EQ(kept, (QStringList{path + QStringLiteral(".damaged-1"), path + QStringLiteral(".damaged-2")}));
    EXPECT_EQ(userDefaultsFileBytes(kept[0]), damages[0]);
    EXPECT_EQ(userDefaultsFileBytes(kept[1]), damages[1]);
}

// A file that cannot be opened may be whole: it is neither moved aside nor written over, the
// values start empty, and a change lives in memory only. Root reads every file whatever its mode,
// so the owner's read bit decides here, as it would for an ordinary user who owns the file.
TEST(UserDefaults, AFileThatCannotBeReadIsLeftAsItIsAndNeverWritten)
{
    // Declared first and so destroyed last: the check applies to the load in the constructor as
    // well as to the later synchronize().
    const FileAccess::ScopedOwnerReadBitCheck ownerReadBit;
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    QString error;
    // The contents are a valid property list, so the mode set below is the only thing that keeps
    // them from being read.
    const QByteArray stored = writeBinaryPropertyList(QVariantMap{{QStringLiteral("Kept"), 5}}, &error);
    writeUserDefaultsFile(path, stored);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);

    UserDefaults defaults(folder.path());
    EXPECT_FALSE(defaults.loadResult().isReadable);
    // Unreadable and damaged are told apart: only a damaged file is moved aside, so this flag has
    // to stay false here.
    EXPECT_FALSE(defaults.loadResult().isDamaged);
    EXPECT_EQ(defaults.loadResult().errorMessage, QStringLiteral("Permission denied"));
    EXPECT_TRUE(defaults.loadResult().damagedFileKeptAs.isEmpty());
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());

    defaults.setBoolForKey(true, QStringLiteral("Changed"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Changed")));
    // The refused write is reported by the return value, and the changed value must still be in
    // memory afterwards.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Changed")));
    // The helper needs the read permission back. Without it the helper would return an empty array
    // and the comparison would fail although the file is unchanged.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(userDefaultsFileBytes(path), stored);
    // Hidden and system entries are listed too, so a leftover temporary file or a dangling link
    // would also show up beside the settings file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{UserDefaults::fileName()});
}

// The damaged file is moved, never copied: a link at a kept name, one leading nowhere above all,
// is a taken name and is not written through.
TEST(UserDefaults, ADamagedFileIsNeverKeptThroughALinkAtAKeptName)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString path = folder.filePath(UserDefaults::fileName());
    const QString absentTarget = elsewhere.filePath(QStringLiteral("target"));
    const QString planted = path + QStringLiteral(".damaged-1");
    // The target does not exist, and QFile::exists() follows links, so that check alone would
    // report this name as free.
    ASSERT_TRUE(QFile::link(absentTarget, planted));
    const QByteArray damaged("bplist00 damaged");
    writeUserDefaultsFile(path, damaged);

    const UserDefaults defaults(folder.path());
    // The link occupies number 1, so the file must go to number 2.
    EXPECT_EQ(defaults.loadResult().damagedFileKeptAs, path + QStringLiteral(".damaged-2"));
    EXPECT_EQ(userDefaultsFileBytes(path + QStringLiteral(".damaged-2")), damaged);
    // The original name is gone, which shows a move and not a copy. The link must still point
    // where it did, and nothing may have been created at its target.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(planted).symLinkTarget(), absentTarget);
    EXPECT_FALSE(QFileInfo::exists(absentTarget));
}

// As the platform's own tools write settings in XML form.
TEST(UserDefaults, AValidXmlFileKeepsEveryKeyWithItsValueAndType)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(UserDefaults::fileName());
    // Holds an integer, a boolean, an array of reals, nested dictionaries, data, a date and a
    // string with characters outside ASCII, so each of these types is read once from XML.
    writeUserDefaultsFile(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>AutoSaveTimer</key>
	<integer>5</integer>
	<key>DefaultHighlightSheetsKey</key>
	<false/>
	<key>KWTSVFontHeightArrayKey</key>
	<array>
		<real>7.5</real>
		<real>12</real>
	</array>
	<key>KWTSV3DefaultBarcodeDictKey</key>
	<dict>
		<key>DefaultForAllKey</key>
		<dict>
			<key>fontName</key>
			<string>Helvetica</string>
		</dict>
	</dict>
	<key>STVLabelStorageKey</key>
	<data>AAEC/w==</data>
	<key>UPPPUpdateDate</key>
	<date>2024-03-01T12:30:00Z</date>
	<key>STVSequenceFormatKey</key>
	<string>$$$$ – Ü</string>
</dict>
</plist>
)");
    const UserDefaults defaults(folder.path());
    EXPECT_TRUE(defaults.loadResult().isReadable);
    // The C++ types matter as much as the values: an integer is expected as qint64, and a real as
    // double even when it is written without a fraction, as 12 is.
    const QVariantMap expected{
        {QStringLiteral("AutoSaveTimer"), QVariant(qint64(5))},
        {QStringLiteral("DefaultHighlightSheetsKey"), QVariant(false)},
        {QStringLiteral("KWTSVFontHeightArrayKey"), QVariantList{7.5, 12.0}},
        {QStringLiteral("KWTSV3DefaultBarcodeDictKey"),
         QVariantMap{{QStringLiteral("DefaultForAllKey"),
                      QVariantMap{{QStringLiteral("fontName"), QStringLiteral("Helvetica")}}}}},
        {QStringLiteral("STVLabelStorageKey"), QByteArray("\x00\x01\x02\xff", 4)},
        {QStringLiteral("UPPPUpdateDate"), QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC)},
        {QStringLiteral("STVSequenceFormatKey"), QStringLiteral("$$$$ – Ü")},
    };
    const QVariantMap read = defaults.dictionaryRepresentation();
    EXPECT_EQ(read, expected);
    // Comparing variants converts between number types, so a 5 held as int would equal the
    // expected qint64. The types are therefore compared separately.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(read.value(it.key()).metaType(), it.value().metaType()) << it.key().toStdString();
    // The loop sees only that the outer value is a list, so the type of an element needs its own
    // check. On an empty list value(0) gives an invalid variant, which fails the check instead of
    // reading out of range.
    EXPECT_EQ(read.value(QStringLiteral("KWTSVFontHeightArrayKey")).toList().value(0).metaType(),
              QMetaType::fromType<double>());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged-1")));
}

TEST(UserDefaults, ValuesThatNoPropertyListHoldsAreRefused)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    // A point has no counterpart among the property list types, so the call must leave the key
    // without a value.
    defaults.setObjectForKey(QVariant::fromValue(QPointF(1, 2)), QStringLiteral("Point"));
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Point")).isValid());
}

TEST(UserDefaults, ChangesAreAnnouncedBySignalAndNotification)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    int notifications = 0;
    NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("NSUserDefaultsDidChangeNotification"), &defaults, [&](const Notification&) { ++notifications; });
    // Setting the value and removing it are one change each, so the signal and the notification
    // must both arrive twice.
    defaults.setIntegerForKey(5, QStringLiteral("Count"));
    defaults.removeObjectForKey(QStringLiteral("Count"));
    defaults.removeObjectForKey(QStringLiteral("Count"));   // nothing to remove: no change
    // Stops on a wrong count, because spy.at(0) below would be out of range if nothing had been
    // recorded.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Count"));
    EXPECT_EQ(notifications, 2);
}

TEST(UserDefaults, TheStandardInstanceStoresUnderTheConfigFolder)
{
    EXPECT_EQ(UserDefaults::defaultStorageFolder(), TestSupport::configFolder() + QStringLiteral("/stavelo"));
    // Equal addresses show that each call returns the same shared instance.
    EXPECT_EQ(&UserDefaults::standardUserDefaults(), &UserDefaults::standardUserDefaults());
    // The slash at the end matters: it requires the file to lie inside the folder, where a
    // neighbour whose name merely begins the same way would not do.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().filePath().startsWith(TestSupport::configFolder() + QStringLiteral("/stavelo/")));
}

TEST(UserDefaults, WritesFromManyThreadsAllLand)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it while the threads run.
        // The settings are shared by reference, which works because all threads are joined before
        // the object goes out of scope.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 10; ++i)
                defaults.setIntegerForKey(i, QStringLiteral("Thread%1Key%2").arg(t).arg(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The 4 threads write 10 different keys each, Thread0Key0 to Thread3Key9, so the file must
    // hold 40. A new instance does the counting: if one thread's write replaced the file without
    // another's key, fewer would be found.
    EXPECT_EQ(UserDefaults(folder.path()).dictionaryRepresentation().size(), 40);
}
