/*
 * Checks how a document's barcodes become files: the names they get, the bytes and colours
 * written, what comes back when a write fails, and the user interface that starts an export. The
 * pattern, writer and PDF tests call MyDocument directly and compare what it returns with what
 * lies in a temporary folder. ExportAccessoryTest drives the ExportViewController with a file
 * dialog it never runs, while ExportCommandTest goes the whole way from menu command through
 * folder panel and progress sheet to the alert on a document window. Both fixtures work on the
 * process-wide user defaults, so they reset the export keys before and after each test.
 */
#include "Documents/MyDocument.h"

#include "../Documents/EntryFixtures.h"
#include "../Documents/ShownAlert.h"
#include "Alerts/TRVAlert.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Canvas/BarcodeExport.h"
#include "Export/ExportViewController.h"
#include "Export/KWTPlaceholderTokenDelegate.h"
#include "ProgressSheet/TRVProgressDescriptor.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TestSupport.h"
#include "TokenField/TRVTokenField.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace EntryFixtures;

namespace {

// An upper bound, not a delay: the waits end as soon as their condition holds, so only a failing
// test spends the full ten seconds.
constexpr int exportWaitMilliseconds = 10000;

// Hidden files are listed too, so that a leftover dot file fails a comparison, but subfolders are
// not. Sorting by name makes the result comparable with a literal list whatever order the file
// system answers in.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Removing the stored values lets lookups fall back to the registered ones, so a test neither sees
// what an earlier one stored nor leaves anything behind for the next.
void resetExportDefaults()
{
    Preferences::registerDefaults();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (const QString& key :
         {STVExportFilenameExtension, STVExportFileTypeTag, STVExportResolutionTag, STVExportColorSpaceTag})
        defaults.removeObjectForKey(key);
}

} // namespace

TEST(ExportFilenamePattern, ExpandsTokensAndKeepsNamesInsideTheFolder)
{
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    // The longest content that goes into a name uncut; one character more and it is cut to this
    // length and gets an ellipsis.
    const QString thirtyTwo = forty.left(32);
    // The cut comes before the line breaks are replaced. In the row with "a\r\n" and forty digits,
    // the first 32 characters are "a", CR, LF and 29 digits; CR LF then becomes one space, which
    // leaves "a ", the 29 digits and the ellipsis. A content of 32 characters or fewer keeps its
    // breaks, as "a\nb" does.
    const struct
    {
        // Only labels the row in a failure message.
        const char* name;
        QString pattern, entryName, content, documentName, expected;
    } cases[] = {
        {"the default pattern", "Stavelo-@NAME@-@CONTENT@.pdf", "Box", "A1B2", "Doc", "Stavelo-Box-A1B2.pdf"},
        {"tokens in any case", "@name@+@Name@+@NAME@", "Box", "1", "Doc", "Box+Box+Box"},
        {"a long content is cut", "@CONTENT@", "n", forty, "Doc", thirtyTwo + QChar(0x2026)},
        {"32 characters stay whole", "@CONTENT@", "n", thirtyTwo, "Doc", thirtyTwo},
        {"a short content keeps its line breaks", "@CONTENT@", "n", "a\nb", "Doc", "a\nb"},
        {"a long content's line breaks become spaces", "@CONTENT@", "n", "a\r\n" + forty, "Doc",
         "a " + forty.left(29) + QChar(0x2026)},
        {"the document extension goes", "@DOCNAME@", "n", "1", "Labels.stvl", "Labels"},
        {"everywhere in the name", "@NAME@", "a.STVL b", "1", "Doc", "a b"},
        {"separators become underscores", "x/@NAME@", "A/B:C\\D", "1", "Doc", "x_A_B_C_D"},
        {"a NUL becomes an underscore", "@NAME@", QStringLiteral("a") + QChar(0) + "b", "1", "Doc", "a_b"},
        {"a leading dot passes", ".@NAME@", "n", "1", "Doc", ".n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto barcode = code128(row.entryName, row.content);
        EXPECT_EQ(
            MyDocument::execFilenamePatterWithFilenameForBarcode(row.pattern, QString(), *barcode, row.documentName),
            row.expected);
    }
    // The expected type is read from the barcode itself, so the test does not depend on the
    // wording of the type's name.
    const auto barcode = code128(QStringLiteral("n"), QStringLiteral("1"));
    EXPECT_EQ(MyDocument::execFilenamePatterWithFilenameForBarcode(QStringLiteral("@TYPE@"), QString(), *barcode, {}),
              barcode->barcodeName());
    // Without this, an empty type name would satisfy the comparison above, with both sides empty.
    EXPECT_FALSE(barcode->barcodeName().isEmpty());
}

TEST(ExportWriters, NameEachFileUniquelyAgainstTheFolderWithoutExtensions)
{
    QTemporaryDir folder;
    MyDocument document;
    const QString pattern = QStringLiteral("Stavelo-@NAME@-@CONTENT@.pdf");
    // Three barcodes of equal name and content give the same file name three times, so the names
    // must differ through their suffix: none, then " copy", then " copy 1".
    const MyDocument::BarcodeList barcodes = {code128("X", "1"), code128("X", "1"), code128("X", "1")};
    const QList<QUrl> urls = document.exportBarcodesAsPDF(barcodes, QUrl::fromLocalFile(folder.path()), pattern);
    const QStringList expected = {"Stavelo-X-1.pdf", "Stavelo-X-1 copy.pdf", "Stavelo-X-1 copy 1.pdf"};
    // Stops here on a wrong count, because the loop indexes the list up to 2.
    ASSERT_EQ(urls.size(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(urls.at(index), QUrl::fromLocalFile(folder.filePath(expected.at(index))));
    // The returned order is that of the barcodes, the listed one is by name: a space sorts before
    // a dot, so "copy 1.png" style names come ahead of "copy.pdf", and the plain name comes last.
    EXPECT_EQ(filesIn(folder.path()),
              QStringList({"Stavelo-X-1 copy 1.pdf", "Stavelo-X-1 copy.pdf", "Stavelo-X-1.pdf"}));
    EXPECT_TRUE(QFile(folder.filePath("Stavelo-X-1.pdf")).open(QIODevice::ReadOnly));

    QTemporaryDir other;
    // An empty PNG is enough to take the name: names are compared without their extension, so
    // "Stavelo-X-1.png" forces the PDF to "Stavelo-X-1 copy.pdf" although "Stavelo-X-1.pdf" is
    // free.
    QFile png(other.filePath("Stavelo-X-1.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.close();
    document.exportBarcodesAsPDF({barcodes.first()}, QUrl::fromLocalFile(other.path()), pattern);
    EXPECT_TRUE(QFile::exists(other.filePath("Stavelo-X-1 copy.pdf")));
}

TEST(ExportWriters, GiveTheSameNamesOrderProgressAndBytesOnOneThreadAndOnAll)
{
    // 200 barcodes under five names, one of which the folder already holds.
    MyDocument::BarcodeList barcodes;
    // The index modulo 5 gives each of the five names forty times, while the content differs for
    // each barcode, so that two files swapped between threads would show in their bytes.
    for (int index = 0; index < 200; ++index)
        barcodes.append(code128(QStringLiteral("Item %1").arg(index % 5), QStringLiteral("C%1").arg(index)));
    const MyDocument::ExportSettings settings{BarcodeExport::PNG, 72, BarcodeExport::calibratedRGBColorSpaceName(),
                                              QStringLiteral("@NAME@.png")};
    // What one export leaves to compare. It owns its folder, so both runs start from the same
    // state and neither sees the other's names.
    struct Run
    {
        QTemporaryDir folder;
        QStringList names;
        QList<QByteArray> bytes;
        double progress = 0;
    };
    // An ASSERT in here only leaves the lambda, not the test; the size checks after the two runs
    // catch a run that stopped early.
    auto exportWith = [&](int threadCount, Run& run) {
        // Taken under another extension than the export's, so that the first "Item 0" already has
        // to become a copy.
        QFile taken(run.folder.filePath("Item 0.pdf"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.close();
        TRVProgressDescriptor progress(QString(), QString(), 1, 200, false);
        MyDocument::ExportFailureList notWritten;
        // The thread count is the only thing that differs between the runs: 1 for a single thread,
        // 0 for as many as the export chooses.
        const QList<QUrl> urls = MyDocument::writeBarcodesToFolder(
            barcodes, QUrl::fromLocalFile(run.folder.path()), settings, QString(), &progress, &notWritten, threadCount);
        EXPECT_TRUE(notWritten.isEmpty());
        run.progress = progress.currentValue();
        // Reads the files in the order of the returned URLs, so names and bytes at one index
        // belong to the barcode at that index.
        for (const QUrl& url : urls) {
            run.names.append(url.fileName());
            QFile file(url.toLocalFile());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << url.fileName().toStdString();
            run.bytes.append(file.readAll());
        }
    };
    Run oneThread;
    Run allThreads;
    exportWith(1, oneThread);
    exportWith(0, allThreads);

    ASSERT_EQ(oneThread.names.size(), 200);
    // A set drops duplicates, so 200 left means that no two barcodes were given the same file.
    EXPECT_EQ(QSet<QString>(oneThread.names.cbegin(), oneThread.names.cend()).size(), 200);
    // "Item 0" starts at " copy" because of the planted PDF, and its second barcode, at index 5,
    // gets " copy 1". The other four names start without a suffix.
    EXPECT_EQ(
        oneThread.names.mid(0, 6),
        QStringList({"Item 0 copy.png", "Item 1.png", "Item 2.png", "Item 3.png", "Item 4.png", "Item 0 copy 1.png"}));
    // Index 197 is 5 * 39 + 2, the fortieth "Item 2". The first has no suffix, the second is "
    // copy" and the third " copy 1", so the fortieth is " copy 38".
    EXPECT_EQ(oneThread.names.at(197), QStringLiteral("Item 2 copy 38.png"));
    // The 200 exported files and the planted "Item 0.pdf".
    EXPECT_EQ(filesIn(oneThread.folder.path()).size(), 201);
    EXPECT_EQ(oneThread.progress, 200);

    EXPECT_EQ(allThreads.names, oneThread.names);
    EXPECT_EQ(allThreads.progress, oneThread.progress);
    // The loop below reads both lists at the same index, so their sizes must agree first.
    ASSERT_EQ(allThreads.bytes.size(), oneThread.bytes.size());
    for (qsizetype index = 0; index < oneThread.bytes.size(); ++index) {
        // Two files that could not be read would compare equal as empty arrays; this keeps such a
        // pair from passing.
        EXPECT_FALSE(oneThread.bytes.at(index).isEmpty());
        EXPECT_EQ(allThreads.bytes.at(index), oneThread.bytes.at(index)) << oneThread.names.at(index).toStdString();
    }
}

TEST(ExportWriters, KeepHostileNamesInsideTheFolderAndListFilesNotWritten)
{
    // The export folder sits inside a private one, so that a file escaping it would show there.
    QTemporaryDir parent;
    ASSERT_TRUE(QDir(parent.path()).mkdir("export"));
    const QDir folder(parent.filePath("export"));
    MyDocument document;
    // The NUL is added as a QChar because it has to sit inside the string. It and the slash each
    // become an underscore, which turns "a", NUL, "/b" into "a__b".
    const QString content = QStringLiteral("a") + QChar(0) + QStringLiteral("/b");
    // Shows that this content can be encoded at all, so that a file missing below points to its
    // name and not to the barcode.
    EXPECT_FALSE(BarcodeExport::dataForBarcode(code128("../x", content).get(), BarcodeExport::PNG, 72,
                                               BarcodeExport::calibratedRGBColorSpaceName())
                     .isEmpty());
    document.exportBarcodesAsImage({code128("../x", content)}, QUrl::fromLocalFile(folder.path()),
                                   QStringLiteral("@NAME@-@CONTENT@.png"), BarcodeExport::PNG, 72,
                                   BarcodeExport::calibratedRGBColorSpaceName());
    // The slash of "../x" becomes an underscore, so the dots are no longer a path step. The name
    // still starts with a dot, which makes the file hidden; filesIn lists it only because it asks
    // for hidden files.
    EXPECT_EQ(filesIn(folder.path()), QStringList({".._x-a__b.png"}));
    // Lists more kinds of entry than filesIn, so that a stray folder or a broken link beside the
    // export folder would show as well.
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"export"}));

    // A "folder" that is a regular file takes no files; the names come back as not written, each
    // with its barcode and the reason.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    MyDocument::ExportFailureList notWritten;
    const QList<QUrl> urls =
        document.exportBarcodesAsEPS({code128("a", "1"), code128("b", "2")}, QUrl::fromLocalFile(plain.fileName()),
                                     QStringLiteral("@NAME@.eps"), &notWritten);
    // The URLs count the barcodes and not the successes: a file that failed is still in this list,
    // and only the failure list tells the two apart.
    EXPECT_EQ(urls.size(), 2);
    // Guards the indexing in the loop below.
    ASSERT_EQ(notWritten.size(), 2);
    for (int index = 0; index < 2; ++index) {
        const QString name = index == 0 ? QStringLiteral("a") : QStringLiteral("b");
        EXPECT_EQ(notWritten.at(index).fileName, name + QStringLiteral(".eps"));
        EXPECT_EQ(notWritten.at(index).barcodeName, name);
        // The system's own text for ENOTDIR, passed on as the reason.
        EXPECT_EQ(notWritten.at(index).reason, QStringLiteral("Not a directory"));
    }
}

// A file that another program makes at the chosen name after the folder was read, before the
// export's file gets the name, stays as that program wrote it; the export takes the next free name
// and answers it.
TEST(ExportWriters, NeverReplaceAFileMadeAtTheirNameMeanwhile)
{
    QTemporaryDir folder;
    const MyDocument::ExportSettings settings{BarcodeExport::PNG, 72, BarcodeExport::calibratedRGBColorSpaceName(),
                                              QStringLiteral("@NAME@.png")};
    // Counts the calls of the hook below. With one thread the calls come one after another, so a
    // plain int is enough.
    int madeMeanwhile = 0;
    MyDocument::ExportFailureList notWritten;
    // The last argument is called with the path a finished file is about to get. The first call is
    // for X.png, and making that file there is what forces the export on to "X copy.png".
    const QList<QUrl> urls = MyDocument::writeBarcodesToFolder(
        {code128("X", "1"), code128("Y", "2")}, QUrl::fromLocalFile(folder.path()), settings, QString(), nullptr,
        &notWritten, 1, [&madeMeanwhile](const QString& path) {
            // Only the first name is taken away. Otherwise the retry for X and the name for Y
            // would be lost in the same way.
            if (madeMeanwhile++ > 0)
                return;
            QFile other(path);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("the other program's");
        });
    EXPECT_TRUE(notWritten.isEmpty());
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls.at(0).fileName(), QStringLiteral("X copy.png"));
    EXPECT_EQ(urls.at(1).fileName(), QStringLiteral("Y.png"));
    QFile other(folder.filePath("X.png"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "the other program's");
    // A size can be read only from a file that decodes as an image, so the returned URLs lead to
    // real exports and not to the other program's text.
    for (const QUrl& url : urls)
        EXPECT_TRUE(QImage(url.toLocalFile()).size().isValid()) << url.fileName().toStdString();
    EXPECT_EQ(filesIn(folder.path()), QStringList({"X copy.png", "X.png", "Y.png"}));
}

// An export killed midway leaves its hidden staging folder with the files staged in it; the next
// export into that folder removes it, and nothing else: not a name of another form, not a file or a
// link of that name, not a folder that holds anything but staged files or is another user's, and
// not the folder of an export going on now, which is newer than this process or holds it locked.
// While it runs, an export holds its own staging folder locked.
TEST(ExportWriters, RemoveOnlyStagingFoldersThatKilledExportsLeft)
{
    // The suffix counts as the export's own only with six letters or digits: "abc12" has five,
    // "abc1234" has seven and "ab_c12" an underscore. The other rows that stay have a proper name
    // and one thing each that speaks against removal: a new folder, a foreign file, a subfolder, a
    // link, a new file, a lock or another owner. An empty folder, as in the second row, is removed
    // like one with staged files.
    const struct
    {
        const char* name;
        // In the folder: a stale staged file, or with "+" a new one, "/" a folder, "@" a link.
        QStringList contents;
        // Whether the folder and its entries must still be there after the export.
        bool stays;
        // The age of the folder itself; the age of an entry is set by its own marker.
        bool isStale = true;
        bool isLocked = false;
        bool isOtherUsers = false;
    } rows[] = {
        {".stavelo-export-abc123", {"0", "17"}, false},
        {".stavelo-export-Qwerty", {}, false},
        {".stavelo-export-abc12", {"0"}, true},
        {".stavelo-export-abc1234", {"0"}, true},
        {".stavelo-export-ab_c12", {"0"}, true},
        {".stavelo-export-fresh1", {"0"}, true, false},
        {".stavelo-export-notes1", {"0", "notes.txt"}, true},
        {".stavelo-export-inner1", {"0", "1/"}, true},
        {".stavelo-export-links1", {"0", "1@"}, true},
        {".stavelo-export-newer1", {"0", "1+"}, true},
        {".stavelo-export-locked", {"0"}, true, true, true},
        {".stavelo-export-others", {"0"}, true, true, false, true},
    };
    // Only root can give a folder to another user.
    const bool canGiveAway = ::geteuid() == 0;
    QTemporaryDir outside;
    QTemporaryDir folder;
    // Access and modification time, both in 2001 and so well before this process started, which is
    // what the age of a leftover is measured against.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets the time of a link itself and not of its target, so that links can be aged like files
    // and folders.
    auto makeStale = [&longAgo](const QString& path) {
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), longAgo, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // Strips the marker, so "1/" , "1@" and "1+" all stand for an entry named "1", while "17" and
    // "notes.txt" are taken whole.
    auto stagedEntryName = [](const QString& entry) {
        return entry.endsWith(u'/') || entry.endsWith(u'@') || entry.endsWith(u'+') ? entry.chopped(1) : entry;
    };
    // lstat does not follow links, so a link counts as present even when its target is gone. A
    // check that followed it would mistake a broken link for a removed one.
    auto isThere = [](const QString& path) {
        struct stat status = {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    };
    // The file is closed before its time is set, because buffered data written out later would
    // move the modification time to now.
    auto plantFile = [&](const QString& path, bool isStale) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("staged");
        file.close();
        if (isStale) {
            ASSERT_TRUE(makeStale(path));
        }
    };
    const QString linkTarget = outside.filePath("0");
    plantFile(linkTarget, true);
    // A link of that name to a folder a killed export would have left, and a file of that name.
    const QString stagedElsewhere = outside.filePath("staged");
    ASSERT_TRUE(QDir(outside.path()).mkdir("staged"));
    plantFile(stagedElsewhere + "/0", true);
    // Aged after the file was put in, since making an entry in a folder updates the folder's own
    // modification time.
    ASSERT_TRUE(makeStale(stagedElsewhere));
    const QString linkName = folder.filePath(".stavelo-export-link01");
    ASSERT_TRUE(QFile::link(stagedElsewhere, linkName));
    ASSERT_TRUE(makeStale(linkName));
    const QString fileName = folder.filePath(".stavelo-export-file01");
    plantFile(fileName, true);
    // A save's unfinished file is not the export's to remove.
    const QString unfinishedSave = folder.filePath(".stavelo-0123456789xyz");
    plantFile(unfinishedSave, true);

    // The descriptors stay open until the export is over, because closing one gives up its lock.
    std::vector<int> locks;
    for (const auto& row : rows) {
        // The loop that checks the rows skips the same ones; a row left out only here would be
        // reported as wrongly removed.
        if (row.isOtherUsers && !canGiveAway)
            continue;
        const QString path = folder.filePath(row.name);
        ASSERT_TRUE(QDir(folder.path()).mkdir(row.name));
        for (const QString& entry : row.contents) {
            const QString entryPath = path + u'/' + stagedEntryName(entry);
            if (entry.endsWith(u'/')) {
                ASSERT_TRUE(QDir(path).mkdir(stagedEntryName(entry)));
                // The subfolder is old too, so that its being a folder, and not its age, is what
                // keeps the row.
                ASSERT_TRUE(makeStale(entryPath));
            } else if (entry.endsWith(u'@')) {
                ASSERT_TRUE(QFile::link(linkTarget, entryPath));
                ASSERT_TRUE(makeStale(entryPath));
            } else {
                // A "+" leaves the file with the present time; a plain entry is aged.
                plantFile(entryPath, !entry.endsWith(u'+'));
            }
        }
        if (row.isOtherUsers) {
            // Only an account that is not the one running the test is needed; the row fails if the
            // system has no "nobody".
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_TRUE(nobody);
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        // Comes after the entries were made, as each new entry sets the folder's time to now. Aged
        // earlier, the folder would look new and stay for the wrong reason.
        if (row.isStale) {
            ASSERT_TRUE(makeStale(path));
        }
        if (row.isLocked) {
            // As an export going on in another program holds it, through an open folder of its own.
            const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            // flock belongs to the open file description, not to the process, so this lock stands
            // in the way of the export even though both run in the same process.
            ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
            locks.push_back(descriptor);
        }
    }
    // Taken just before the export, so that a folder not in this list can be recognised as the one
    // the export made.
    const QStringList planted = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const MyDocument::ExportSettings settings{BarcodeExport::PNG, 72, BarcodeExport::calibratedRGBColorSpaceName(),
                                              QStringLiteral("@NAME@.png")};
    QStringList ownStagingFolders;
    bool isOwnStagingFolderLocked = false;
    MyDocument::ExportFailureList notWritten;
    // The hook runs while the staged file waits for its final name, which is the moment when the
    // export's staging folder exists and can be looked at.
    MyDocument::writeBarcodesToFolder(
        {code128("X", "1")}, QUrl::fromLocalFile(folder.path()), settings, QString(), nullptr, &notWritten, 1,
        [&](const QString&) {
            for (const QString& name : QDir(folder.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                if (!planted.contains(name))
                    ownStagingFolders.append(name);
            // Avoids first() on an empty list. The count is asserted after the export, where a
            // wrong one ends the test.
            if (ownStagingFolders.size() != 1)
                return;
            // A second open gives a description of its own, so the attempt to lock it meets the
            // export's lock as another program's would.
            const int descriptor = ::open(QFile::encodeName(folder.filePath(ownStagingFolders.first())).constData(),
                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // EWOULDBLOCK is the answer when someone else holds the lock; another error must not
            // count as locked. The order matters, since errno is read straight after the flock
            // that failed.
            isOwnStagingFolderLocked =
                descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            // Closing also gives back the lock in case the attempt got it.
            if (descriptor >= 0)
                ::close(descriptor);
        });
    // Released only now, so that the locked row was held throughout the export.
    for (const int descriptor : locks)
        ::close(descriptor);
    EXPECT_TRUE(notWritten.isEmpty());
    EXPECT_TRUE(QImage(folder.filePath("X.png")).size().isValid());
    ASSERT_EQ(ownStagingFolders.size(), 1) << ownStagingFolders.join(u' ').toStdString();
    EXPECT_TRUE(ownStagingFolders.first().startsWith(".stavelo-export-")) << ownStagingFolders.first().toStdString();
    EXPECT_TRUE(isOwnStagingFolderLocked);
    // A finished export takes its own staging folder away.
    EXPECT_FALSE(isThere(folder.filePath(ownStagingFolders.first())));

    for (const auto& row : rows) {
        if (row.isOtherUsers && !canGiveAway)
            continue;
        SCOPED_TRACE(row.name);
        const QString path = folder.filePath(row.name);
        // Both directions are checked: leftovers are gone, and folders that only resemble them are
        // still there.
        EXPECT_EQ(isThere(path), row.stays);
        for (const QString& entry : row.contents)
            EXPECT_EQ(isThere(path + u'/' + stagedEntryName(entry)), row.stays) << entry.toStdString();
    }
    EXPECT_TRUE(QFileInfo(linkName).isSymLink());
    // The link has a leftover's name and points to a folder that looks like one. Neither the link
    // nor what lies behind it may be touched.
    EXPECT_TRUE(isThere(stagedElsewhere + "/0"));
    EXPECT_TRUE(isThere(linkTarget));
    EXPECT_TRUE(isThere(fileName));
    EXPECT_TRUE(isThere(unfinishedSave));
}

// A new EAN-13 gets the default colours, device CMYK black bars on device CMYK white: PDF sets
// them with DeviceCMYK's k operator (ISO 32000-1, 8.6.8), EPS with setcmykcolor, and no RGB
// colour operator is left for them. A colour given in RGB stays RGB.
TEST(ExportWriters, WriteCmykColoursAsDeviceCmykAndRgbAsRgb)
{
    DocumentModel::registerClass();
    MyDocument document;
    const std::shared_ptr<KWTGenericBarcode> standard = document.addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(standard);
    // Twelve digits; the thirteenth of an EAN-13 is the check digit, which follows from the
    // others.
    standard->setContent(QStringLiteral("400638133393"));
    // The first row below relies on this default, so a changed default stops the test here and not
    // in a puzzling PDF comparison.
    ASSERT_EQ(standard->barColor(), QColor::fromCmykF(0, 0, 0, 1));
    // Works on a copy, so the colour is the only difference between the rows and the barcode in
    // the document keeps its default for the first row.
    const auto copyIn = [&](const QColor& colour) {
        std::shared_ptr<KWTGenericBarcode> barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(standard->copy());
        barcode->setBarColor(colour);
        return barcode;
    };
    const struct
    {
        const char* name;
        std::shared_ptr<KWTGenericBarcode> barcode;
        const char* pdfBars;
        const char* epsBars;
        // Whether an RGB operator must appear; where it is false, one must not.
        bool setsRgb;
    } cases[] = {
        {"default", standard, "0 0 0 1 k", "0 0 0 1 setcmykcolor", false},
        {"CMYK cyan", copyIn(QColor::fromCmykF(1, 0, 0, 0)), "1 0 0 0 k", "1 0 0 0 setcmykcolor", false},
        {"RGB", copyIn(QColor::fromRgbF(0, 0, 1)), "0 0 1 rg", "0 0 1 rg", true},
    };
    // Finds the pattern only between white space or line ends, so "1 0 0 0 k" is not found in "0.1
    // 0 0 0 k". The argument is a regular expression, which is why the callers escape literal
    // operands. Latin-1 maps each byte to one character, so binary data in the text cannot upset
    // the search.
    const auto has = [](const QByteArray& text, const QString& pattern) {
        return QRegularExpression(QStringLiteral(R"((?:^|\s)%1(?:\s|$))").arg(pattern),
                                  QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(text))
            .hasMatch();
    };
    // The PDF operators for fill and stroke, and PostScript's own operator.
    const QString rgbOperator = QStringLiteral("(?:rg|RG|setrgbcolor)");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QList<QUrl> pdfs = document.exportBarcodesAsPDF({row.barcode}, QUrl::fromLocalFile(folder.path()),
                                                              QStringLiteral("@NAME@.pdf"));
        // Goes into the folder that already holds the PDF of the same name. As names are compared
        // without extension, the EPS cannot count on the plain name; the test therefore opens the
        // returned URL.
        const QList<QUrl> epss = document.exportBarcodesAsEPS({row.barcode}, QUrl::fromLocalFile(folder.path()),
                                                              QStringLiteral("@NAME@.eps"));
        ASSERT_EQ(pdfs.size(), 1);
        ASSERT_EQ(epss.size(), 1);
        QFile pdfFile(pdfs.first().toLocalFile());
        QFile epsFile(epss.first().toLocalFile());
        ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly) && epsFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> pages = TestSupport::pdfPageContents(pdfFile.readAll());
        // One barcode makes one page, and first() below needs it.
        ASSERT_EQ(pages.size(), 1);
        // The bars, then the caption's text in its embedded font (BT … ET), all in the bar colour.
        EXPECT_TRUE(has(pages.first(), QRegularExpression::escape(QLatin1String(row.pdfBars))))
            << pages.first().toStdString();
        EXPECT_TRUE(pages.first().contains("BT"));
        EXPECT_EQ(has(pages.first(), rgbOperator), row.setsRgb) << pages.first().toStdString();
        // The page itself, after the prolog that defines rg.
        const QByteArray eps = epsFile.readAll();
        const QByteArray epsPage = eps.mid(eps.indexOf("%%EndPageSetup"));
        EXPECT_TRUE(has(epsPage, QRegularExpression::escape(QLatin1String(row.epsBars)))) << epsPage.toStdString();
        EXPECT_EQ(has(epsPage, rgbOperator), row.setsRgb);
    }
}

// Every PDF the application writes is PDF 1.4 and lists its objects in a cross-reference table
// (ISO 32000-1, 7.5.4), the form in which the device CMYK colours are written into the file, so
// that the default colours arrive as DeviceCMYK (k) on whatever cairo wrote the file.
TEST(PdfFiles, AreVersion14WithACrossReferenceTableAndTheirDeviceCmykColours)
{
    DocumentModel::registerClass();
    MyDocument document;
    const std::shared_ptr<KWTGenericBarcode> first = document.addNewBarcode(QStringLiteral("EAN13"));
    const std::shared_ptr<KWTGenericBarcode> second = document.addNewBarcode(QStringLiteral("Code128"));
    ASSERT_TRUE(first && second);
    first->setContent(QStringLiteral("400638133393"));
    second->setContent(QStringLiteral("STAVELO"));
    document.makeWindowControllers();
    document.showWindows();
    QTemporaryDir folder;
    // A file that cannot be opened gives an empty array and is not dropped, so it fails the
    // version check below instead of going unnoticed.
    const auto fileContents = [](const QStringList& paths) {
        QList<QByteArray> contents;
        for (const QString& path : paths) {
            QFile file(path);
            contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return contents;
    };
    // The type decides between a file for each barcode and one document for both. The contents are
    // read before the call returns, so a later export into the same folder cannot change them.
    const auto mailed = [&](int type) {
        return fileContents(MyDocument::writeMailAttachments(
            {first, second}, {type, 72, BarcodeExport::calibratedRGBColorSpaceName(), QStringLiteral("@NAME@.pdf")},
            folder.path(), QStringLiteral("Labels"), nullptr, nullptr));
    };
    QStringList exported;
    for (const QUrl& url : document.exportBarcodesAsPDF({first, second}, QUrl::fromLocalFile(folder.path()),
                                                        QStringLiteral("@NAME@.pdf")))
        exported.append(url.toLocalFile());
    // The pasteboard export takes no barcodes as an argument; it works on the selection, which is
    // why the clipboard route expects one page and not two.
    document.selectEntrys({first});
    document.exportToPasteboard();
    // The page count is for each file: two barcodes make either two files of one page or one file
    // of two pages.
    const struct
    {
        const char* route;
        QList<QByteArray> files;
        int pages;
    } routes[] = {
        {"a file a barcode", fileContents(exported), 1},
        {"PDF document", {MyDocument::pdfDocumentForBarcodes({first, second}, nullptr)}, 2},
        {"mail, a file a barcode", mailed(BarcodeExport::PDF), 1},
        {"mail, one document", mailed(MyDocument::sendEmailPDFDocumentTag), 2},
        {"clipboard", {QApplication::clipboard()->mimeData()->data(QStringLiteral("application/pdf"))}, 1},
    };
    const QRegularExpression cmykBlack(QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"));
    const QRegularExpression rgbOperator(QStringLiteral(R"((?:^|\s)(?:rg|RG)\s)"));
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        // With no files the loop below would check nothing and the route would pass.
        ASSERT_FALSE(route.files.isEmpty());
        for (const QByteArray& pdf : route.files) {
            EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n")) << pdf.left(8).toStdString();
            EXPECT_TRUE(TestSupport::pdfCrossReferencesMatch(pdf));
            const QList<QByteArray> pages = TestSupport::pdfPageContents(pdf);
            ASSERT_EQ(pages.size(), route.pages);
            // Checked page by page, so that a second barcode in the wrong colour is not hidden by
            // the first.
            for (const QByteArray& page : pages) {
                EXPECT_TRUE(QString::fromLatin1(page).contains(cmykBlack)) << page.toStdString();
                EXPECT_FALSE(QString::fromLatin1(page).contains(rgbOperator)) << page.toStdString();
            }
        }
    }
}

class ExportAccessoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is a member and so was made before this reset. The tests expect the
        // registered defaults once it has been given the panel.
        resetExportDefaults();
        controller.setOpenPanel(&panel);
    }
    void TearDown() override { resetExportDefaults(); }
    // Reaches the control by its key; the cast gives null if the key leads to something other than
    // a combo box.
    QComboBox* popup(const char* key)
    {
        return qobject_cast<QComboBox*>(controller.valueForKey(key).value<QWidget*>());
    }
    // Picks the item by its tag, stored as item data, and then calls the handler itself, as a
    // user's choice would lead to it. A tag that no item has gives index -1, which clears the
    // selection.
    void choose(const char* key, int tag)
    {
        QComboBox* box = popup(key);
        box->setCurrentIndex(box->findData(tag));
        controller.exportPopupChanged();
    }
    // isHidden tells whether the control itself was hidden. isVisible would be false for all of
    // them as long as the view is not on screen.
    bool shown(const char* key) { return !controller.valueForKey(key).value<QWidget*>()->isHidden(); }

    // Declared before the controller, so it is destroyed after it and the controller never holds a
    // panel that is gone.
    QFileDialog panel;
    ExportViewController controller;
};

TEST_F(ExportAccessoryTest, StartsWithTheRegisteredDefaultsAndTakesOnlyFolders)
{
    EXPECT_EQ(controller.exportFileType(), BarcodeExport::PDF);
    EXPECT_EQ(controller.exportFileExtension(), QStringLiteral("pdf"));
    for (const char* key : {"exportImageResolutionPopup", "exportImageResolutionTitle", "exportImageColorSpacePopup",
                            "exportImageColorSpaceTitle"})
        EXPECT_FALSE(shown(key)) << key;
    // The pattern comes without ".pdf"; the extension follows from the chosen file type.
    EXPECT_EQ(controller.filenameWithExtensions(), QStringLiteral("Stavelo-@NAME@-@CONTENT@"));
    // The stored resolution 0 matches no item: the pop-up stays at 300 dpi.
    EXPECT_EQ(controller.exportResolution(), 300u);
    EXPECT_EQ(panel.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel.testOption(QFileDialog::ShowDirsOnly));
    // Repeated after a change of type, because the panel must go on taking folders whichever
    // format is chosen.
    choose("exportFileTypePopup", BarcodeExport::PNG);
    EXPECT_EQ(panel.fileMode(), QFileDialog::Directory);
}

TEST_F(ExportAccessoryTest, KeepsTheColourSpaceInLineWithTheType)
{
    choose("exportFileTypePopup", BarcodeExport::TIFF);
    // Tag 1 is the device CMYK item, the same number that is stored under the colour space
    // default.
    choose("exportImageColorSpacePopup", 1);
    EXPECT_EQ(controller.exportColorSpaceName(), BarcodeExport::deviceCMYKColorSpaceName());
    choose("exportImageResolutionPopup", 600);

    // EPS hides both pop-ups but leaves their choices alone: back at TIFF, CMYK and 600 dpi are
    // still set.
    choose("exportFileTypePopup", BarcodeExport::EPS);
    EXPECT_FALSE(shown("exportImageColorSpacePopup"));
    EXPECT_FALSE(shown("exportImageResolutionPopup"));
    choose("exportFileTypePopup", BarcodeExport::TIFF);
    EXPECT_EQ(controller.exportColorSpaceName(), BarcodeExport::deviceCMYKColorSpaceName());
    EXPECT_EQ(controller.exportResolution(), 600u);

    // JPEG, unlike EPS, changes the choice: it moves the colour space to RGB and locks it. Going
    // back to TIFF unlocks the pop-up but does not bring CMYK back.
    choose("exportFileTypePopup", BarcodeExport::JPEG);
    EXPECT_EQ(controller.exportColorSpaceName(), BarcodeExport::calibratedRGBColorSpaceName());
    EXPECT_FALSE(popup("exportImageColorSpacePopup")->isEnabled());
    EXPECT_TRUE(popup("exportImageResolutionPopup")->isEnabled());
    choose("exportFileTypePopup", BarcodeExport::TIFF);
    EXPECT_TRUE(popup("exportImageColorSpacePopup")->isEnabled());
    EXPECT_EQ(controller.exportColorSpaceName(), BarcodeExport::calibratedRGBColorSpaceName());
}

TEST_F(ExportAccessoryTest, StoresOnlyWhenThePanelClosesWithOK)
{
    choose("exportFileTypePopup", BarcodeExport::GIF);
    // The choice so far lives in the controller only, and the stored tag still reads 0.
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(STVExportFileTypeTag), 0);
    controller.openPanelDidClose();
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(STVExportFileTypeTag), BarcodeExport::GIF);
    // The resolution was not touched, yet 300 is stored: what the pop-up shows is written, not the
    // 0 that was there before.
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(STVExportResolutionTag), 300);
    // A second controller has only the defaults to go by, so this shows that the stored type is
    // read again.
    ExportViewController next;
    QFileDialog nextPanel;
    next.setOpenPanel(&nextPanel);
    EXPECT_EQ(next.exportFileType(), BarcodeExport::GIF);
}

TEST_F(ExportAccessoryTest, ThePaletteOffersTheFourTokensForDraggingIntoThePattern)
{
    auto* palette = controller.view()->findChild<TRVTokenField*>();
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->objectValue().size(), 4);
    // The hyphen belongs to the token, so that a token dropped after other text is already set off
    // from it.
    EXPECT_EQ(palette->displayStringAt(0), QStringLiteral("-@NAME@"));
    EXPECT_EQ(palette->displayStringAt(3), QStringLiteral("-@TYPE@"));
    EXPECT_EQ(palette->styleAt(0), TRVTokenField::RoundedTokenStyle);
    // Shows that the style depends on the text and not on the position: the same index is a
    // rounded token for a placeholder and plain text for a typed word.
    palette->setObjectValue({QStringLiteral("typed")});
    EXPECT_EQ(palette->styleAt(0), TRVTokenField::PlainTextTokenStyle);
    auto* tokenDelegate = controller.view()->findChild<KWTPlaceholderTokenDelegate*>();
    ASSERT_TRUE(tokenDelegate);
    // Puts the four tokens back after "typed" replaced them; the drag below needs "-@NAME@" at
    // index 0 again.
    tokenDelegate->awakeFromNib();

    auto* field = qobject_cast<QLineEdit*>(controller.exportFilenameExtension());
    field->setText(QStringLiteral("Stavelo"));
    controller.view()->resize(400, 200);
    // The field gets its real width only when the view is laid out, and the drop position is
    // computed from that width.
    controller.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.view()));
    // The events only point to the data, so it has to outlive both of them.
    std::unique_ptr<QMimeData> data(palette->mimeDataForToken(0));
    // Two pixels from the right edge, well past the end of "Stavelo", so the text lands behind the
    // last character and not inside the word.
    const QPointF end(field->width() - 2, field->height() / 2.0);
    // Sent before the drop, in the order a real drag delivers them.
    QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(end, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    EXPECT_EQ(field->text(), QStringLiteral("Stavelo-@NAME@"));
}

// A document with its window and three barcodes selected, exported through the panel.
class ExportCommandTest : public ::testing::Test
{
protected:
    // The barcodes go into the document's data before its windows are made. Their contents have
    // different lengths, so the file names are easy to tell apart.
    void SetUp() override
    {
        resetExportDefaults();
        DocumentModel::registerClass();
        barcodes = {code128("A", "1"), code128("B", "22"), code128("C", "333")};
        for (const auto& barcode : barcodes)
            document.documentModel()->realDataRoot()->addObject(barcode);
        document.makeWindowControllers();
        document.showWindows();
    }
    void TearDown() override { resetExportDefaults(); }
    // The alert on the document window after a run; null when none comes.
    TRVAlert* shownAlert() { return shownAlertOnWindow(*document.window(), exportWaitMilliseconds); }
    // Starts the export as the menu does: an action with the command's object name is validated,
    // then performed. The checks are EXPECTs because an ASSERT cannot return from a function with
    // a result; the answer can be null if no panel came.
    QFileDialog* openPanel(const KWTDataEntryList& selection)
    {
        document.selectEntrys(selection);
        QAction item;
        item.setObjectName(MyDocument::exportAction);
        EXPECT_TRUE(document.validateMenuItem(&item));
        document.performAction(&item);
        QFileDialog* panel = document.window()->findChild<QFileDialog*>();
        EXPECT_TRUE(panel && QTest::qWaitFor([panel] { return panel->isVisible(); }, exportWaitMilliseconds));
        // The panel is shown as a sheet, so the window has a presentation view while it is open.
        EXPECT_TRUE(TRVSheetPresentation::presentationViewForWindow(document.window()));
        return panel;
    }
    // Answers the panel with OK on the folder; follows the progress until the sheet has ended.
    std::shared_ptr<TRVProgressDescriptor> exportInto(QFileDialog* panel, const QString& folder)
    {
        panel->setDirectory(folder);
        panel->selectFile(folder);
        // QFileDialog makes accept protected; through the base class it can be called, and as it
        // is virtual the file dialog's own version runs.
        static_cast<QDialog*>(panel)->accept();
        std::shared_ptr<TRVProgressDescriptor> progress;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The controller exists only while the export runs. Keeping its descriptor in a
                // shared pointer lets the tests read the final values after it is gone.
                if (auto controller = document.progressWindowController())
                    progress = controller->currentProgressDescriptor();
                // True only once progress has been seen and the controller has gone, so the wait
                // cannot end before the export has begun.
                return progress && !document.progressWindowController();
            },
            exportWaitMilliseconds));
        // Waited for separately, because the window may still carry the sheet when the controller
        // has already gone.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); }, exportWaitMilliseconds));
        return progress;
    }

    MyDocument document;
    QList<std::shared_ptr<KWTGenericBarcode>> barcodes;
};

TEST_F(ExportCommandTest, WritesSeparatedCMYKTiffsAt300DpiUnderAProgressSheet)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Stored before the panel opens, so the accessory view starts with these values and the test
    // need not touch its pop-ups.
    defaults.setIntegerForKey(BarcodeExport::TIFF, STVExportFileTypeTag);
    defaults.setIntegerForKey(300, STVExportResolutionTag);
    defaults.setIntegerForKey(1, STVExportColorSpaceTag);
    QTemporaryDir folder;
    const auto progress = exportInto(openPanel({barcodes.at(0), barcodes.at(1), barcodes.at(2)}), folder.path());
    ASSERT_TRUE(progress);
    // The count runs from 1 to the number of barcodes, so at the end the current value equals the
    // maximum.
    EXPECT_EQ(progress->minValue(), 1.0);
    EXPECT_EQ(progress->maxValue(), 3.0);
    EXPECT_EQ(progress->currentValue(), 3.0);
    const QStringList expected = {"Stavelo-A-1.tiff", "Stavelo-B-22.tiff", "Stavelo-C-333.tiff"};
    EXPECT_EQ(filesIn(folder.path()), expected);
    for (const QString& name : expected) {
        QProcess tiffinfo;
        tiffinfo.start(QStringLiteral("tiffinfo"), {folder.filePath(name)});
        // Needs the tiffinfo tool on the machine; if it cannot be started, this wait fails.
        ASSERT_TRUE(tiffinfo.waitForFinished(exportWaitMilliseconds));
        const QString info = QString::fromUtf8(tiffinfo.readAllStandardOutput());
        // tiffinfo's word for CMYK data, so the colour space is read from the file by a program of
        // its own.
        EXPECT_TRUE(info.contains(QStringLiteral("separated"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Resolution: 300, 300 pixels/inch"))) << info.toStdString();
    }
    EXPECT_EQ(defaults.integerForKey(STVExportFileTypeTag), BarcodeExport::TIFF);
}

TEST_F(ExportCommandTest, CountsASingleBarcodeAsOneOfOne)
{
    QTemporaryDir folder;
    const auto progress = exportInto(openPanel({barcodes.at(1)}), folder.path());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->maxValue(), 1.0);
    EXPECT_EQ(progress->currentValue(), 1.0);
    // No type was stored here, so the export falls back to PDF.
    EXPECT_EQ(filesIn(folder.path()), QStringList({"Stavelo-B-22.pdf"}));
}

TEST_F(ExportCommandTest, CancelWritesNothingAndUndimsTheWindow)
{
    QTemporaryDir folder;
    QFileDialog* panel = openPanel({barcodes.at(0)});
    auto* typePopup = panel->findChild<QComboBox*>();
    ASSERT_TRUE(typePopup);
    panel->setDirectory(folder.path());
    panel->reject();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                exportWaitMilliseconds));
    // Lets anything the closing panel has queued run first; otherwise an export started late would
    // go unnoticed by the checks below.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    EXPECT_FALSE(document.progressWindowController());
}

TEST_F(ExportCommandTest, AnUnwritableFolderEndsTheSheetAndNamesTheFilesNotWritten)
{
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkdir(chosen));
    QFileDialog* panel = openPanel({barcodes.at(0), barcodes.at(1)});
    panel->setDirectory(folder.path());
    // The folder must still exist when it is selected; it is replaced by a file only afterwards.
    panel->selectFile(chosen);
    // The chosen folder turns into a regular file before the files are written.
    ASSERT_TRUE(QDir().rmdir(chosen));
    QFile plain(chosen);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // accept() in directory mode takes only an existing folder, which is no longer there. done()
    // closes the panel with OK without that check.
    static_cast<QDialog*>(panel)->done(QDialog::Accepted);
    // First waits for the progress to appear, then for it to go. The second wait alone would be
    // satisfied before the export had started.
    ASSERT_TRUE(QTest::qWaitFor([this] { return document.progressWindowController() != nullptr; }, exportWaitMilliseconds));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !document.progressWindowController(); }, exportWaitMilliseconds));
    TRVAlert* alert = shownAlert();
    ASSERT_TRUE(alert);
    // One paragraph a file, in the order of the barcodes: file name, barcode name in quotation
    // marks, reason.
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Stavelo-A-1.pdf (barcode \u201cA\u201d): Not a directory\n\n"
                             "Stavelo-B-22.pdf (barcode \u201cB\u201d): Not a directory"));
    alert->buttons().first()->click();
    // The file that took the folder's place is alone there, so nothing was written beside it
    // either.
    EXPECT_EQ(filesIn(folder.path()), QStringList({"chosen"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                                exportWaitMilliseconds));
}

// The alert names the first files not written with their barcodes and reasons and counts the
// others; long names lose their middle, so that the alert fits its screen.
TEST_F(ExportCommandTest, TheFilesNotWrittenAreToldWithTheirReasonsInAnAlertThatFitsTheScreen)
{
    // Longer than the 255 bytes that common Linux file systems allow for a name, so making the
    // file fails.
    const QString longName(300, u'N');
    // The first row gets its length from the barcode's name, the second from the pattern. Seven
    // failures exceed the five that are named, which leaves "And 2 more files."
    const struct
    {
        const char* name;
        QString pattern;
        QString barcodeName;
        int barcodeCount;
        QString lastLine;
    } rows[] = {
        {"a 300-character barcode name", QStringLiteral("@NAME@"), longName, 1, QString()},
        {"a long file-name pattern", QString(4000, u'p') + QStringLiteral("-@NAME@"), QStringLiteral("Box"), 7,
         QStringLiteral("And 2 more files.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UserDefaults::standardUserDefaults().setObjectForKey(row.pattern, STVExportFilenameExtension);
        // Holds only this row's barcodes. Those of an earlier row stay in the document, but they
        // are not selected and so not exported.
        KWTDataEntryList selection;
        for (int index = 0; index < row.barcodeCount; ++index) {
            const auto barcode = code128(row.barcodeName, QString::number(index));
            document.documentModel()->realDataRoot()->addObject(barcode);
            selection.push_back(barcode);
        }
        QTemporaryDir folder;
        QFileDialog* panel = openPanel(selection);
        panel->setDirectory(folder.path());
        panel->selectFile(folder.path());
        // Goes past the dialog's own accept, as in the test with the unwritable folder.
        static_cast<QDialog*>(panel)->done(QDialog::Accepted);
        TRVAlert* alert = shownAlert();
        ASSERT_TRUE(alert);
        const QStringList lines = alert->informativeText().split(QStringLiteral("\n\n"));
        // With one barcode this is 1 + 0 = 1 paragraph, with seven it is 5 + 1 = 6.
        ASSERT_EQ(lines.size(), std::min(row.barcodeCount, 5) + (row.lastLine.isEmpty() ? 0 : 1));
        for (qsizetype index = 0; index < std::min(row.barcodeCount, 5); ++index) {
            // The reason stands at the end and must come through whole, however much of the names
            // is cut.
            EXPECT_TRUE(lines.at(index).endsWith(QStringLiteral(": File name too long")))
                << lines.at(index).toStdString();
            // The beginning of the barcode's name survives the cut: 20 of the 300 characters, or
            // all of "Box".
            EXPECT_TRUE(lines.at(index).contains(QStringLiteral("barcode \u201c") + row.barcodeName.left(20)));
            // The names alone would take hundreds or thousands of characters; this bound keeps the
            // alert readable.
            EXPECT_LE(lines.at(index).size(), 200);
        }
        if (!row.lastLine.isEmpty()) {
            EXPECT_EQ(lines.last(), row.lastLine);
        }
        // The frame counts too, since a window whose contents just fit could still reach past the
        // screen.
        EXPECT_LE(alert->frameGeometry().width(), alert->screen()->availableGeometry().width());
        // The button has to lie within the alert, or the user could not dismiss it.
        EXPECT_TRUE(alert->rect().contains(alert->buttons().first()->geometry()));
        alert->buttons().first()->click();
        EXPECT_TRUE(filesIn(folder.path()).isEmpty());
        // The next row opens its panel on the same window, so this row's sheet must be gone first.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !TRVSheetPresentation::presentationViewForWindow(document.window()); },
                            exportWaitMilliseconds));
    }
}
