/*
 * Tests a barcode document from end to end: saving, reopening, autosaving, reverting, closing, and
 * editing one barcode for another application over a link. The tests drive a real controller
 * against a temporary folder, while scripted panels stand in for the dialogs and record which
 * questions came up. Entries are built in memory and put under the document's root. The result is
 * then checked in the live tree, in a second document that reads the written file, or on the
 * pasteboard of a scripted link. Documents opened through the controller have a window. Those a
 * test makes on its stack serve only to produce or read data.
 */
#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/DocumentLink.h"
#include "Documents/DocumentWindow.h"
#include "EntryFixtures.h"
#include "WindowMenuItem.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "LiveLink/LinkBackData.h"
#include "Outline/TRVOutlineView.h"
#include "ScrollView/TRVClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "PropertyList/PropertyList.h"
#include "ShownAlert.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace EntryFixtures;

namespace {

// The File menu's Revert to Saved item of the document's window.
class MyDocumentAnsweringPanels : public DocumentPanels
{
public:
    // Path that the save panel hands back. It stays empty until a test sets it, so a test that
    // saves an untitled document through saveDocument() has to fill it in first.
    QString saveAnswer;
    // The three answers start as Cancel, so a question a test did not plan for changes nothing,
    // and a test that wants another outcome has to say so.
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    QStringList errors;
    // The counters and lists add up over a whole test. A test that loops has to reset them or
    // compare with the running total.
    int saveChangesQuestions = 0;
    int changedFileQuestions = 0;
    ChangedFileAnswer changedFileAnswer = ChangedFileAnswer::Cancel;
    RevertAnswer revertAnswer = RevertAnswer::Cancel;
    QStringList revertQuestions;   // the documents' names

    // Opening by panel yields no files; the tests pass a path straight to the controller instead.
    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override { return saveAnswer; }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString&) override
    {
        ++saveChangesQuestions;
        return saveChangesAnswer;
    }
    // Keeps the message and drops the second text.
    void presentError(QWidget*, const QString& message, const QString&) override { errors << message; }
    ChangedFileAnswer askToSaveOverChangedFile(QWidget*, const QString&) override
    {
        ++changedFileQuestions;
        return changedFileAnswer;
    }
    RevertAnswer askToRevertToSaved(QWidget*, const QString& displayName) override
    {
        revertQuestions << displayName;
        return revertAnswer;
    }
};

// The other application's side of a link.
class FakeLink : public DocumentLink
{
public:
    // Lives inside the link, and pasteboard() hands out a plain pointer to it, so the link has to
    // outlive any use of that pointer. The tests hold the link in a shared pointer while its
    // document is open.
    QMimeData board;
    // A guarded pointer: it turns null by itself when the object is destroyed, so reading it after
    // a document has closed does not touch freed memory.
    QPointer<QObject> represented;
    int editsSent = 0;
    bool closed = false;
    // A link whose pasteboard is gone, or whose other end no longer takes edits.
    bool hasPasteboard = true;
    bool takesEdits = true;

    QMimeData* pasteboard() override { return hasPasteboard ? &board : nullptr; }
    QObject* representedObject() const override { return represented; }
    void setRepresentedObject(QObject* object) override { represented = object; }
    QString sourceName() const override { return QStringLiteral("Price tag"); }
    QString sourceApplicationName() const override { return QStringLiteral("Layouter"); }
    // Counts only the edits that were taken. With takesEdits off it returns false before the
    // count, so editsSent stays 0 for a refused edit.
    bool sendEdit() override
    {
        if (!takesEdits)
            return false;
        ++editsSent;
        return true;
    }
    // Only notes the call; the pasteboard and the represented object stay as they are, so a test
    // can still look at them afterwards.
    void closeLink() override { closed = true; }
};

// What the other application puts on the link's pasteboard for one barcode.
QByteArray linkBackDataFor(const QByteArray& appData)
{
    // Wraps the bytes as they are, without looking into them. That lets one helper build both a
    // usable link, from the keyed archive of a barcode, and one whose contents cannot be read as
    // an archive.
    return writeBinaryPropertyList(LinkBackData::linkBackDataWithServerName(QStringLiteral("Layouter"), appData));
}

// Gives each test its own controller, folder and panels. GoogleTest makes a new fixture object for
// every test, so documents, counters and files do not carry over, whereas static state such as the
// screen resolution factor does and has to be reset by the test that sets it.
class MyDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DocumentModel::registerClass();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can take a usable
        // folder for granted.
        ASSERT_TRUE(folder.isValid());
        controller.registerDocumentType(MyDocument::documentType());
        auto answering = std::make_unique<MyDocumentAnsweringPanels>();
        // The plain pointer has to be taken before the move, which leaves the unique pointer
        // empty. From then on the controller owns the panels, and this pointer is good for as long
        // as the controller keeps them.
        panels = answering.get();
        controller.setPanels(std::move(answering));
        // Tests that need an autosave run it themselves with autosaveAllDocuments(), at the point
        // where they want to look at its effect.
        controller.setAutosavingDelay(0);
    }

    MyDocument* newDocument()
    {
        // The cast gives null if the controller made no document or one of another class. The
        // controller keeps the document, so callers must not delete it; they close it or leave it
        // to the fixture.
        return qobject_cast<MyDocument*>(controller.openUntitledDocumentAndDisplay(true, nullptr));
    }

    // Only joins the folder and the name. The file need not exist, which the test of a missing
    // file relies on.
    QString path(const QString& name) const { return folder.filePath(name); }

    void writeFile(const QString& name, const QByteArray& data) const
    {
        QFile file(path(name));
        // A failure here marks the test as failed but returns only from this helper, so the caller
        // goes on. The file is flushed and closed when it goes out of scope at the end.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Members are destroyed in reverse order, so the controller and its documents go while the
    // folder still exists. Moving the folder below the controller would take the files away first.
    QTemporaryDir folder;
    DocumentController controller;
    MyDocumentAnsweringPanels* panels = nullptr;
};

} // namespace

// Writes a nested tree with a selection and a window frame, drops the document completely, and
// reads the file into a new one. The selected barcode sits inside a group, so restoring it means
// finding it again below the top level.
TEST_F(MyDocumentTest, SaveCloseAndReopenRestoreTreeAttributesAndTheSelectedEntry)
{
    // On a 72-dpi screen the stored zoom is real size already, so reopening changes nothing (on
    // another screen the first selection zooms again and marks the document changed).
    MyDocument::setScreenResolutionFactor([](const QWidget*) { return QSizeF(1, 1); });
    // The factor is static and would otherwise reach later tests. The guard also runs when an
    // ASSERT leaves the test early.
    const auto restoreFactor = qScopeGuard([] { MyDocument::setScreenResolutionFactor({}); });
    MyDocument* document = newDocument();
    ASSERT_TRUE(document);
    auto shelf = group(QStringLiteral("Shelf"));
    auto selected = code128(QStringLiteral("Selected"), QStringLiteral("ABC-123"));
    document->documentModel()->realDataRoot()->addObjects({code128(QStringLiteral("First"), QStringLiteral("1")), shelf});
    shelf->addObject(selected);
    document->selectEntrys({selected});
    document->window()->setGeometry(40, 50, 720, 480);
    // Given without an extension on purpose; the save has to complete it.
    panels->saveAnswer = path(QStringLiteral("Shelf"));

    ASSERT_TRUE(document->saveDocument());
    const QString fileName = path(QStringLiteral("Shelf.stvl"));   // the type's extension is added
    EXPECT_EQ(document->fileName(), fileName);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->displayName(), QStringLiteral("Shelf"));
    document->close();
    // Objects handed to deleteLater() wait for an event loop, and none runs here. Sending the
    // deferred deletions by hand makes sure the old document is gone before the file is opened
    // again, so nothing below can come from it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(controller.documents().isEmpty());

    QString error;
    auto* reopened = qobject_cast<MyDocument*>(controller.openDocumentWithContentsOfFile(fileName, true, &error));
    ASSERT_TRUE(reopened) << error.toStdString();
    const KWTDataEntryPtr root = reopened->documentModel()->realDataRoot();
    EXPECT_EQ(root->subObjectNames(), (QStringList{QStringLiteral("First"), QStringLiteral("Shelf")}));
    ASSERT_EQ(root->objectAtIndex(1)->objectCount(), 1);
    // The lists compare entries by pointer, so the selection and the preview have to refer to this
    // very object in the tree read back, not to an equal copy.
    const KWTDataEntryPtr readSelected = root->objectAtIndex(1)->objectAtIndex(0);
    EXPECT_EQ(reopened->selectedEntrys(), KWTDataEntryList{readSelected});
    EXPECT_EQ(reopened->previewBarcode(), readSelected);
    EXPECT_EQ(reopened->window()->geometry(), QRect(40, 50, 720, 480));
    // The test sets neither the zoom nor the rulers; these are the values a new document writes.
    EXPECT_EQ(reopened->documentModel()->objectForKey(DocumentModel::zoomPopupTagKey).toLongLong(), 100);
    EXPECT_EQ(reopened->documentModel()->objectForKey(DocumentModel::rulersVisibleKey), QVariant(false));
    EXPECT_FALSE(reopened->isDocumentEdited());
    EXPECT_EQ(controller.recentDocumentFileNames().value(0), fileName);
}

// A document saved at 150 % with a barcode selected is opened on screens of 100 and 96 dots per
// inch: the preview zooms as saved, yet nothing changed, so refreshing the window, autosaving and
// closing write nothing and ask nothing.
TEST_F(MyDocumentTest, ADocumentSavedAtAZoomOpensUnchangedAndClosesWithoutAQuestion)
{
    // The factor is dots per inch over 72. At 96 it is 1.3333, so a saved zoom of 150 % has to
    // give a scale of 2.0; at 100 it is 1.3889 and the scale is 2.0833. Both passes use the same
    // file name, and the second writes over the first one's file.
    for (const double dotsPerInch : {100.0, 96.0}) {
        SCOPED_TRACE(dotsPerInch);
        const double screenFactor = dotsPerInch / 72.0;
        MyDocument::setScreenResolutionFactor([screenFactor](const QWidget*) { return QSizeF(screenFactor, screenFactor); });
        const auto restoreFactor = qScopeGuard([] { MyDocument::setScreenResolutionFactor({}); });
        const QString fileName = path(QStringLiteral("Zoomed.stvl"));
        QString error;
        {
            // The block keeps this pointer from being used further down, where the deferred
            // deletion has already destroyed the document.
            MyDocument* document = newDocument();
            auto barcode = code128(QStringLiteral("Selected"), QStringLiteral("ABC-123"));
            document->documentModel()->realDataRoot()->addObject(barcode);
            document->selectEntrys({barcode});
            QComboBox* zoom = document->zoomPopupButton();
            // Looks the entry up by its stored value, not by its text. Choosing an index from code
            // emits no activated() signal, so the test calls the handler itself, as a choice by
            // the user would.
            zoom->setCurrentIndex(zoom->findData(150));
            document->zoomFactorPopupChanged(zoom);
            ASSERT_TRUE(document->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
            document->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes as saved, to compare with after the autosave.
        const QByteArray saved = file.readAll();
        file.close();
        // Asking is counted over both passes, so the count starts again here to cover only the
        // reopened document.
        panels->saveChangesQuestions = 0;

        auto* opened = qobject_cast<MyDocument*>(controller.openDocumentWithContentsOfFile(fileName, true, &error));
        ASSERT_TRUE(opened) << error.toStdString();
        ASSERT_TRUE(opened->previewBarcode());
        EXPECT_DOUBLE_EQ(opened->previewScrollView()->contentView()->scale(Qt::Horizontal), 1.5 * screenFactor);
        // Several rounds, because a refresh that wrote the zoom back into the document would mark
        // it as edited, perhaps not on the first call.
        for (int refresh = 0; refresh < 3; ++refresh)
            opened->updateUI();   // as the window's activations do
        EXPECT_FALSE(opened->isDocumentEdited());
        // A save puts a new file in the old one's place, even with the same bytes.
        const auto fileNumber = [&fileName] {
            // Looks the path up anew on each call and returns the file's inode number, or 0 if
            // there is no such file. Equal bytes alone would not show that nothing was written,
            // since a rewrite of an unchanged document can produce the same bytes under a new
            // inode.
            struct stat status;
            return ::stat(QFile::encodeName(fileName).constData(), &status) == 0 ? status.st_ino : ino_t(0);
        };
        const ino_t savedFileNumber = fileNumber();
        controller.autosaveAllDocuments();
        EXPECT_EQ(fileNumber(), savedFileNumber);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
        file.close();
        // Would ask through the panels if the document counted as edited; the untouched counter
        // below shows that it did not.
        EXPECT_TRUE(opened->canCloseDocument());
        EXPECT_EQ(panels->saveChangesQuestions, 0);
        opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Puts a frame into the file that no window should take over as it is, and checks where the window
// ends up. A frame beside the screen keeps its size and height above the bottom and moves in; one
// larger than the screen shrinks to the available area.
TEST_F(MyDocumentTest, ASavedWindowFrameOffEveryScreenOrTooLargeOpensOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Saved frames count y upwards from the bottom of the primary screen.
    const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
    // The window of the first row is 400 by 300 and stands 100 above the bottom, so it needs 400
    // in height and has to fit in the width. On a smaller screen the expected frame would not
    // hold.
    ASSERT_GE(screen.width(), 500);
    ASSERT_GE(screen.height(), 400);
    // Take a screen of 1920 by 1080 at the origin. Its right() is 1919, so the first frame is
    // saved at x 2519 and has to open at 1920 - 400 = 1520. Its top, counted downwards as Qt does,
    // is 1080 - 100 - 300 = 680.
    const struct {
        const char* name;
        QRectF saved;
        QRect opened;
    } rows[] = {
        {"to the right of the screen", QRectF(screen.right() + 600, 100, 400, 300),
         QRect(screen.x() + screen.width() - 400, screenBottom - 100 - 300, 400, 300)},
        {"a billion points wide and high", QRectF(0, 0, 1e9, 1e9), screen},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A document saved without a window keeps the frame it was given.
        MyDocument saved;
        saved.documentModel()->setObjectForKey(stringFromRect(row.saved), DocumentModel::windowFrameKey);
        QString error;
        writeFile(QStringLiteral("framed.stvl"), saved.dataOfType(MyDocument::typeName, &error));

        auto* opened = qobject_cast<MyDocument*>(controller.openDocumentWithContentsOfFile(path(QStringLiteral("framed.stvl")), true, &error));
        ASSERT_TRUE(opened) << error.toStdString();
        const QRect geometry = opened->window()->geometry();
        EXPECT_EQ(geometry.size(), row.opened.size());
        // The platform may push a window at the screen's edge in by the width of its frame.
        EXPECT_LE((geometry.topLeft() - row.opened.topLeft()).manhattanLength(), 4);
        // Closed before the next row, which writes its own frame into the same file name.
        opened->close();
    }
}

// Checks which attributes an untouched document without a window puts in its file: the zoom, but
// neither a window frame nor a selection.
TEST_F(MyDocumentTest, AnEmptySelectionAndNoWindowWriteNoSuchKeys)
{
    MyDocument document;
    QString error;
    const QByteArray data = document.dataOfType(MyDocument::typeName, &error);
    // Read as a bare model, without a document around it, so the attributes are those in the data
    // and not something a document filled in after reading.
    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_FALSE(read->documentAttributes().contains(DocumentModel::windowFrameKey));
    EXPECT_FALSE(read->documentAttributes().contains(DocumentModel::selectedEntryKey));
    EXPECT_TRUE(read->documentAttributes().contains(DocumentModel::zoomPopupTagKey));
    EXPECT_EQ(read->realDataRoot()->objectCount(), 0);
}

TEST_F(MyDocumentTest, ARemovedSelectedEntryIsNotWritten)
{
    MyDocument* document = newDocument();
    auto removed = code128(QStringLiteral("Removed"), QStringLiteral("1"));
    document->documentModel()->realDataRoot()->addObjects({code128(QStringLiteral("Kept"), QStringLiteral("2")), removed});
    document->selectEntrys({removed});
    QString error;
    // This first write happens while the entry is still selected, so the selection can get into
    // the document's attributes. The write after the removal has to take it out again; without the
    // first one, the test would not notice a leftover key.
    ASSERT_FALSE(document->dataOfType(MyDocument::typeName, &error).isEmpty());
    document->documentModel()->realDataRoot()->removeObject(removed);   // the selection empties

    const QByteArray data = document->dataOfType(MyDocument::typeName, &error);
    EXPECT_FALSE(document->documentModel()->documentAttributes().contains(DocumentModel::selectedEntryKey));
    EXPECT_FALSE(data.contains("Removed"));   // the archive's strings are stored as bytes
}

// Four ways for a file to be refused: cut in half, a sound archive whose root is a barcode and not
// a document, good contents under an extension that is not registered, and no file at all. Each
// has to give an error that names the file and leave the open document alone.
TEST_F(MyDocumentTest, RefusedFilesOpenNoDocumentAndChangeNothing)
{
    MyDocument* open = newDocument();
    open->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Kept"), QStringLiteral("1")));
    QString error;
    const QByteArray whole = open->dataOfType(MyDocument::typeName, &error);
    writeFile(QStringLiteral("truncated.stvl"), whole.left(whole.size() / 2));
    writeFile(QStringLiteral("barcode.stvl"), KeyedArchiver::archivedDataWithRootObject(code128(QStringLiteral("B"), QStringLiteral("2"))));
    writeFile(QStringLiteral("whole.txt"), whole);   // not a type the application reads

    for (const char* name : {"truncated.stvl", "barcode.stvl", "whole.txt", "missing.stvl"}) {
        SCOPED_TRACE(name);
        // Cleared so that the message of the previous file cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(controller.openDocumentWithContentsOfFile(path(QString::fromLatin1(name)), true, &error));
        EXPECT_TRUE(error.startsWith(DocumentController::couldNotOpenMessage(QString::fromLatin1(name)))) << error.toStdString();
        EXPECT_EQ(controller.documents(), QList<Document*>{open});
        EXPECT_EQ(open->documentModel()->realDataRoot()->subObjectNames(), QStringList{QStringLiteral("Kept")});
    }
}

// A tree that holds one entry in two places (as an undone move between documents used to leave it)
// would be written as a file that does not open.
TEST_F(MyDocumentTest, ATreeHoldingAnEntryTwiceIsSavedWithItOnceAtItsFirstPlaceAndSaysSo)
{
    MyDocument* document = newDocument();
    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    auto tin = code128(QStringLiteral("Tin"), QStringLiteral("1"));
    auto shelf = group(QStringLiteral("Shelf"));
    root->addObjects({tin, shelf});
    shelf->addObject(code128(QStringLiteral("Jar"), QStringLiteral("2")));
    // Leaves the entry under the root as well, so the tree now holds it twice: at index 0 of the
    // root and at index 1 of the group. Read from the top, the place in the root comes first, so
    // that one stays and the one in the group goes.
    shelf->insertObjectsAtIndex({tin}, 1);
    const QString fileName = path(QStringLiteral("twice.stvl"));
    QString error;

    ASSERT_TRUE(document->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    TRVAlert* alert = shownAlertOnWindow(*document->window(), 5000);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), Bundle::mainBundle().localizedString(
                                        QStringLiteral("AEntriesInSeveralPlacesSavedTitle"), QStringLiteral("DocumentStrings")));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("“Tin”"))) << alert->informativeText().toStdString();
    // The document holds what it wrote.
    EXPECT_EQ(root->subObjectNames(), (QStringList{QStringLiteral("Tin"), QStringLiteral("Shelf")}));
    EXPECT_EQ(shelf->subObjectNames(), QStringList{QStringLiteral("Jar")});
    // The entry has to point back to the place that was kept; the tree and the entry's own idea of
    // its parent must agree.
    EXPECT_EQ(tin->parent(), root);
    EXPECT_FALSE(document->isDocumentEdited());
    // Reading into a separate document shows that the file opens, and that the single place is in
    // the file and not only in the tree in memory.
    MyDocument reread;
    ASSERT_TRUE(reread.readFromFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    const KWTDataEntryPtr readRoot = reread.documentModel()->realDataRoot();
    EXPECT_EQ(readRoot->subObjectNames(), (QStringList{QStringLiteral("Tin"), QStringLiteral("Shelf")}));
    EXPECT_EQ(readRoot->objectAtIndex(1)->subObjectNames(), QStringList{QStringLiteral("Jar")});

    // Told once: the next autosave finds nothing more to tell.
    alert->buttons().front()->click();
    // Gives the autosave something to write. Without a change, the absence of an alert would prove
    // nothing, since no save need have taken place.
    tin->setName(QStringLiteral("Tin 2"));
    controller.autosaveAllDocuments();
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(shownAlertOnWindow(*document->window(), 0), nullptr);
}

// The fixture's barcode "Tin" stands at the top and again in the group below it.
TEST_F(MyDocumentTest, AFileListingAnEntryTwiceOpensWithItAtItsFirstPlaceAsAChangeAndSaysSo)
{
    const QString fileName = path(QStringLiteral("entry-in-two-places.stvl"));
    // Works on a copy, because the document that opens it may be written back to the same path.
    ASSERT_TRUE(QFile::copy(TestSupport::dataPath(QStringLiteral("app/documents/entry-in-two-places/entry-in-two-places.stvl")),
                            fileName));
    QString error;
    auto* document = qobject_cast<MyDocument*>(controller.openDocumentWithContentsOfFile(fileName, true, &error));
    ASSERT_TRUE(document) << error.toStdString();

    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    ASSERT_EQ(root->subObjectNames(), (QStringList{QStringLiteral("Tin"), QStringLiteral("Shelf")}));
    EXPECT_EQ(root->objectAtIndex(1)->subObjectNames(), QStringList{QStringLiteral("Jar")});
    EXPECT_EQ(root->objectAtIndex(0)->parent(), root);
    TRVAlert* alert = shownAlertOnWindow(*document->window(), 5000);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), Bundle::mainBundle().localizedString(
                                        QStringLiteral("AEntriesInSeveralPlacesOpenedTitle"), QStringLiteral("DocumentStrings")));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("“Tin”"))) << alert->informativeText().toStdString();
    // The tree in memory no longer matches the file, which still lists the entry twice, so the
    // document has to count as edited for the repair to be saved.
    EXPECT_TRUE(document->isDocumentEdited());

    // What the reading found is told, not kept: the entry goes once the tree lets it go.
    alert->buttons().front()->click();
    // A weak pointer watches the entry without keeping it alive. Once the root lets go and the
    // queued events have run, any strong reference left over from opening the file would show as
    // an entry that has not expired.
    const std::weak_ptr<KWTDataEntry> tin = root->objectAtIndex(0);
    root->removeObject(root->objectAtIndex(0));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(tin.expired());
}

// The same bytes are refused under another type name and accepted under the right one, so the
// refusal comes from the name and not from the data.
TEST_F(MyDocumentTest, RefusesDataOfAnotherTypeName)
{
    MyDocument document;
    QString error;
    const QByteArray data = document.dataOfType(MyDocument::typeName, &error);
    EXPECT_FALSE(document.readFromData(data, QStringLiteral("Other Format"), &error));
    EXPECT_TRUE(document.readFromData(data, MyDocument::typeName, &error));
}

// Once a document has a file, an autosave writes to that file without a panel and clears the
// edited mark.
TEST_F(MyDocumentTest, AutosavesInPlace)
{
    MyDocument* document = newDocument();
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("One"), QStringLiteral("1")));
    QString error;
    ASSERT_TRUE(document->saveToFile(path(QStringLiteral("auto.stvl")), MyDocument::typeName, &error));
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Two"), QStringLiteral("2")));
    ASSERT_TRUE(document->isDocumentEdited());

    controller.autosaveAllDocuments();

    EXPECT_FALSE(document->isDocumentEdited());
    MyDocument reread;
    ASSERT_TRUE(reread.readFromFile(path(QStringLiteral("auto.stvl")), MyDocument::typeName, &error)) << error.toStdString();
    EXPECT_EQ(reread.documentModel()->realDataRoot()->subObjectNames(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
}

// Two windows on one file, as two programs would have it: the second to save asks, and while the
// user has not answered, autosave writes nothing either.
TEST_F(MyDocumentTest, TheSecondOfTwoDocumentsOnOneFileAsksBeforeSaving)
{
    MyDocument* first = newDocument();
    first->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("One"), QStringLiteral("1")));
    QString error;
    const QString fileName = path(QStringLiteral("shared.stvl"));
    ASSERT_TRUE(first->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    // Makes the document and adds it in two steps, which gives a second document on the path while
    // the first is still open.
    auto* second = qobject_cast<MyDocument*>(
        controller.addDocument(controller.makeDocumentWithContentsOfFile(fileName, MyDocument::typeName, &error)));
    ASSERT_TRUE(second) << error.toStdString();

    first->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("First"), QStringLiteral("2")));
    // The first document may save again without a question, because the last write to the file was
    // its own. It is this save that changes the file behind the second one's back.
    ASSERT_TRUE(first->saveDocument());
    second->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Second"), QStringLiteral("3")));
    // The scripted answer is Cancel, so the save reports failure. The count of 1 further down
    // covers this call and the autosave after it, which therefore asked nothing.
    EXPECT_FALSE(second->saveDocument());
    controller.autosaveAllDocuments();

    EXPECT_EQ(panels->changedFileQuestions, 1);
    EXPECT_TRUE(second->isDocumentEdited());
    MyDocument reread;
    ASSERT_TRUE(reread.readFromFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    EXPECT_EQ(reread.documentModel()->realDataRoot()->subObjectNames(),
              (QStringList{QStringLiteral("One"), QStringLiteral("First")}));
}

// Changes the tree, the selection and the search after saving, then reverts. The tree, the
// selection and the edited mark have to come back as saved, the filter has to go, and there must
// be nothing left to undo, since the undo steps refer to the tree that was replaced.
TEST_F(MyDocumentTest, RevertShowsTheSavedTreeAndForgetsTheUndoSteps)
{
    MyDocument* document = newDocument();
    auto saved = code128(QStringLiteral("Saved"), QStringLiteral("1"));
    document->documentModel()->realDataRoot()->addObject(saved);
    document->selectEntrys({saved});
    QString error;
    ASSERT_TRUE(document->saveToFile(path(QStringLiteral("revert.stvl")), MyDocument::typeName, &error));
    document->addNewBarcode(QStringLiteral("Code128"));
    document->setSearchString(QStringLiteral("Saved"));

    ASSERT_TRUE(document->revertDocumentToSaved(&error)) << error.toStdString();

    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    EXPECT_EQ(root->subObjectNames(), QStringList{QStringLiteral("Saved")});
    EXPECT_FALSE(document->documentModel()->isFiltered());
    // Compared with the entry of the tree read back, not with the one selected before: reverting
    // makes new objects.
    EXPECT_EQ(document->selectedEntrys(), KWTDataEntryList{root->objectAtIndex(0)});
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
}

// After a Revert the outline walks the groups it showed open, to open them again in the tree read
// back: the tree it showed stays until then, also where the outline has not been laid out since a
// group opened (a command that comes before the window is next painted).
TEST_F(MyDocumentTest, RevertReadsNoEntryOfTheTreeItLeaves)
{
    MyDocument* document = newDocument();
    {
        // The block lets go of this pointer before the revert. If the test still held the group,
        // the group could not expire and the check further down would pass whatever the document
        // did.
        const auto shelf = group(QStringLiteral("Shelf"));
        shelf->addObject(code128(QStringLiteral("Saved"), QStringLiteral("1")));
        document->documentModel()->realDataRoot()->addObject(shelf);
    }
    QString error;
    ASSERT_TRUE(document->saveToFile(path(QStringLiteral("revert.stvl")), MyDocument::typeName, &error));
    TRVOutlineView* outline = document->barcodeOutlineView();
    // Empties the selection, so that it is not the selection that keeps the shown group alive.
    document->selectEntrys({});
    outline->expand(outline->model()->index(0, 0));
    // The outline walks the rows it shows as it reloads: the tree they belong to must still be there.
    const std::weak_ptr<KWTDataEntry> shownGroup = document->documentModel()->realDataRoot()->objectAtIndex(0);
    int reloads = 0;
    int reloadsWithoutTheShownTree = 0;
    // Emitted before the model drops its rows, which is the moment the outline still depends on
    // the old entries. The group is watched through a weak pointer, so the test does not keep it
    // alive itself.
    QObject::connect(outline->model(), &QAbstractItemModel::modelAboutToBeReset, outline, [&] {
        ++reloads;
        reloadsWithoutTheShownTree += shownGroup.expired() ? 1 : 0;
    });

    ASSERT_TRUE(document->revertDocumentToSaved(&error)) << error.toStdString();

    // Makes sure the handler ran at all; with no reload, the zero below would mean nothing.
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(reloadsWithoutTheShownTree, 0);
    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    ASSERT_EQ(root->objectCount(), 1);
    EXPECT_EQ(root->objectAtIndex(0)->subObjectNames(), QStringList{QStringLiteral("Saved")});
}

// Goes through Revert three times: cancelled, confirmed, and chosen as the answer to a file that
// changed on disk. Only the first two may ask the revert question.
TEST_F(MyDocumentTest, RevertToSavedAsksFirstAndCancelKeepsTheChangesWithTheirUndo)
{
    MyDocument* document = newDocument();
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Saved"), QStringLiteral("1")));
    const QString fileName = path(QStringLiteral("revert.stvl"));
    QString error;
    ASSERT_TRUE(document->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    // The name is copied, as it is needed for comparison after the new barcode has joined the
    // tree.
    const QString added = document->addNewBarcode(QStringLiteral("Code128"))->name();
    QAction* revert = windowMenuItem(*document->window(), "FileRevert");
    ASSERT_TRUE(revert);
    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();

    revert->trigger();
    // The panel is given the display name, which is the file name without its extension.
    EXPECT_EQ(panels->revertQuestions, QStringList{QStringLiteral("revert")});
    EXPECT_EQ(root->subObjectNames(), (QStringList{QStringLiteral("Saved"), added}));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(document->undoManager().undoActionName(),
              Bundle::mainBundle().localizedString(QStringLiteral("NewBarcodeUndoName"), QStringLiteral("DocumentStrings")));

    panels->revertAnswer = DocumentPanels::RevertAnswer::Revert;
    revert->trigger();
    EXPECT_EQ(panels->revertQuestions.size(), 2);
    // The root is fetched again through the document, because the pointer taken before the revert
    // still refers to the old tree.
    EXPECT_EQ(document->documentModel()->realDataRoot()->subObjectNames(), QStringList{QStringLiteral("Saved")});
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager().canUndo());

    // Revert as the answer to a file changed elsewhere has been asked for already.
    document->addNewBarcode(QStringLiteral("Code128"));
    MyDocument elsewhere;
    // Another document writes to the same path, so this one finds a file that is no longer the one
    // it last read or wrote.
    elsewhere.documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Elsewhere"), QStringLiteral("2")));
    ASSERT_TRUE(elsewhere.saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    panels->changedFileAnswer = DocumentPanels::ChangedFileAnswer::Revert;
    // Reverting replaces the changes instead of saving them, so saveDocument() returns false
    // although the user's choice was carried out.
    EXPECT_FALSE(document->saveDocument());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    EXPECT_EQ(panels->revertQuestions.size(), 2);
    EXPECT_EQ(document->documentModel()->realDataRoot()->subObjectNames(), QStringList{QStringLiteral("Elsewhere")});
}

// Follows one menu action through the states of a document. It is enabled only when there is both
// a file to go back to and a change to give up. The menu is not opened in between, so the state
// has to be current whenever it is read.
TEST_F(MyDocumentTest, RevertToSavedNeedsAFileWithChanges)
{
    MyDocument* document = newDocument();
    QAction* revert = windowMenuItem(*document->window(), "FileRevert");
    ASSERT_TRUE(revert);
    EXPECT_FALSE(revert->isEnabled());   // never saved
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("One"), QStringLiteral("1")));
    EXPECT_FALSE(revert->isEnabled());   // changed, yet no file to go back to
    QString error;
    ASSERT_TRUE(document->saveToFile(path(QStringLiteral("revert.stvl")), MyDocument::typeName, &error));
    EXPECT_FALSE(revert->isEnabled());   // nothing to go back from
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Two"), QStringLiteral("2")));
    EXPECT_TRUE(revert->isEnabled());
}

// An untitled document has no file of its own to autosave to, so its contents go to a separate
// file. It stays untitled and edited, since the user has not saved it, and closing it removes the
// separate file.
TEST_F(MyDocumentTest, AnUntitledDocumentAutosavesBesideTheUsersFilesUntilClosed)
{
    MyDocument* document = newDocument();
    document->documentModel()->realDataRoot()->addObject(code128(QStringLiteral("Draft"), QStringLiteral("1")));

    controller.autosaveAllDocuments();

    const QString autosaved = document->autosavedContentsFileName();
    ASSERT_FALSE(autosaved.isEmpty());
    EXPECT_TRUE(document->fileName().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    MyDocument reread;
    QString error;
    ASSERT_TRUE(reread.readFromFile(autosaved, MyDocument::typeName, &error)) << error.toStdString();
    EXPECT_EQ(reread.documentModel()->realDataRoot()->subObjectNames(), QStringList{QStringLiteral("Draft")});
    document->close();
    EXPECT_FALSE(QFile::exists(autosaved));
}

// Follows one edit over the link: the barcode is read from the pasteboard when the document is
// made, changed in the tree, and put back on the same pasteboard by Save. Nothing may be written
// to disk on the way.
TEST_F(MyDocumentTest, ALiveLinkDocumentEditsTheBarcodeAndSendsItBackWithoutAFile)
{
    auto link = std::make_shared<FakeLink>();
    // The data has to be there before initWithLinkBack(), which reads the barcode from it.
    link->board.setData(LinkBackData::pasteboardType,
                        linkBackDataFor(KeyedArchiver::archivedDataWithRootObject(code128(QStringLiteral("Tag"), QStringLiteral("OLD")))));

    std::unique_ptr<MyDocument> made = MyDocument::initWithLinkBack(link);
    ASSERT_TRUE(made);
    auto* document = static_cast<MyDocument*>(controller.addDocument(std::move(made)));
    document->showWindows();
    EXPECT_EQ(link->represented, document);
    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    ASSERT_EQ(root->objectCount(), 1);
    EXPECT_EQ(document->selectedEntrys(), KWTDataEntryList{root->objectAtIndex(0)});
    // Made from the link's source name and application name, as there is no file to take a name
    // from.
    EXPECT_EQ(document->displayName(), QStringLiteral("Price tag (Layouter)"));

    std::dynamic_pointer_cast<KWTGenericBarcode>(root->objectAtIndex(0))->setContent(QStringLiteral("NEW"));
    ASSERT_TRUE(document->saveDocument());

    EXPECT_EQ(link->editsSent, 1);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(document->fileName().isEmpty());
    // Save took the link and not the save panel, so the folder is still as empty as when the test
    // began.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(link->board.hasFormat(QStringLiteral("application/pdf")));
    // Undoes the wrapping step by step, from the property list to the application data to the
    // barcode, as the receiving side would. The content at the end shows that the edit went out
    // and not the barcode that came in.
    const std::optional<QVariant> sent = readPropertyList(link->board.data(LinkBackData::pasteboardType));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->toMap().value(LinkBackData::serverNameKey), QVariant(QStringLiteral("Stavelo")));
    const std::optional<QByteArray> appData = LinkBackData::appDataOfLinkBackData(*sent);
    ASSERT_TRUE(appData);
    const auto sentBarcode = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(*appData, {QStringLiteral("KWTGenericBarcode")});
    ASSERT_TRUE(sentBarcode);
    EXPECT_EQ(sentBarcode->content(), QStringLiteral("NEW"));

    // Closing the document ends the link and takes the document off it, so that the link does not
    // refer to an object that is about to go.
    document->close();
    EXPECT_TRUE(link->closed);
    EXPECT_FALSE(link->represented);
}

// Save sends a size typed without Return along, as it writes it into a file.
TEST_F(MyDocumentTest, ALiveLinkSaveSendsTheSizeTypedWithoutReturn)
{
    auto link = std::make_shared<FakeLink>();
    link->board.setData(LinkBackData::pasteboardType,
                        linkBackDataFor(KeyedArchiver::archivedDataWithRootObject(
                            code128(QStringLiteral("Tag"), QStringLiteral("OLD")))));
    auto* document = static_cast<MyDocument*>(controller.addDocument(MyDocument::initWithLinkBack(link)));
    document->showWindows();
    // Keyboard focus and shortcuts need an active window, and activation takes effect only after
    // the window system has answered. Without the wait, the keys below could go astray.
    document->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->window()));
    auto* heightBox = document->outlet<QComboBox>(QStringLiteral("barcodeHeightComboBox"));
    heightBox->setFocus(Qt::TabFocusReason);
    // Selects the old height so that the typed text replaces it instead of being added to it.
    heightBox->lineEdit()->selectAll();
    QTest::keyClicks(heightBox, QStringLiteral("42 pt"));

    // Sent to the field while it still has the focus and the text has not been confirmed. Save
    // therefore has to take over the pending value first; otherwise the barcode would go out with
    // its old height.
    QTest::keyClick(heightBox, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(link->editsSent, 1);
    const std::optional<QVariant> sent = readPropertyList(link->board.data(LinkBackData::pasteboardType));
    ASSERT_TRUE(sent);
    const std::optional<QByteArray> appData = LinkBackData::appDataOfLinkBackData(*sent);
    ASSERT_TRUE(appData);
    const auto sentBarcode =
        KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(*appData, {QStringLiteral("KWTGenericBarcode")});
    ASSERT_TRUE(sentBarcode);
    EXPECT_FLOAT_EQ(float(sentBarcode->height()), 42.0f);
    document->close();
}

TEST_F(MyDocumentTest, ALiveLinkWindowKeepsItsSelectionAndSaysWhyItSendsNothingWithoutAPreviewedBarcode)
{
    auto link = std::make_shared<FakeLink>();
    link->board.setData(LinkBackData::pasteboardType,
                        linkBackDataFor(KeyedArchiver::archivedDataWithRootObject(code128(QStringLiteral("Tag"), QStringLiteral("OLD")))));
    auto* document = static_cast<MyDocument*>(controller.addDocument(MyDocument::initWithLinkBack(link)));
    document->showWindows();
    // The window is there for the one barcode of the link, so the controls for adding and removing
    // entries are off.
    EXPECT_FALSE(document->addBarcodeButton()->isEnabled());
    EXPECT_FALSE(document->removeBarcodeButton()->isEnabled());
    EXPECT_FALSE(document->actionButton()->isEnabled());

    TRVOutlineView* outline = document->barcodeOutlineView();
    const KWTDataEntryList selection = document->selectedEntrys();
    ASSERT_EQ(selection.size(), 1u);
    // A point 3 pixels above the bottom edge lies below the single row, in the empty part of the
    // outline. A click there must not clear the selection, since Save sends the selected barcode.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(5, outline->viewport()->height() - 3));
    EXPECT_EQ(document->selectedEntrys(), selection);

    // A group put into the tree by hand (no command adds one here); with it selected the preview
    // shows no barcode.
    auto added = group(QStringLiteral("Added"));
    document->documentModel()->realDataRoot()->addObject(added);
    ASSERT_EQ(document->selectedEntrys(), KWTDataEntryList{added});
    // Empties the pasteboard, so that any barcode data found there later must have come from one
    // of the saves below.
    link->board.clear();
    const auto linkString = [](const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
    };
    // Save tells why nothing went: the barcode is there, but not shown; then there is none at all.
    const struct
    {
        // The rows build on each other: the first leaves the barcode in the tree with the group
        // selected, the second removes it for good. Swapping them would leave no barcode for the
        // first message.
        const char* name;
        bool removesTheBarcode;
        const char* textKey;
    } saves[] = {{"a group selected", false, "ALinkSelectABarcodeText"},
                 {"no barcode left", true, "ALinkNoBarcodeText"}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        if (save.removesTheBarcode)
            document->documentModel()->realDataRoot()->removeObject(selection.front());
        EXPECT_FALSE(document->saveDocument());
        EXPECT_EQ(link->editsSent, 0);
        EXPECT_FALSE(link->board.hasFormat(LinkBackData::pasteboardType));
        EXPECT_TRUE(document->isDocumentEdited());
        TRVAlert* alert = shownAlertOnWindow(*document->window(), 1000);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), linkString("ALinkNothingToSendTitle").replace(QStringLiteral("%@"), QStringLiteral("Layouter")));
        EXPECT_EQ(alert->informativeText(), linkString(save.textKey).replace(QStringLiteral("%@"), QStringLiteral("Layouter")));
        // The alert has to be dismissed and its events handled before the next pass, or the search
        // for an alert would find this one again.
        alert->buttons().front()->click();
        QCoreApplication::processEvents();
    }
    document->close();
}

// Whatever keeps Save from sending, it says why in an alert and keeps the edited mark, so that the
// user knows the edit is still only in the window.
TEST_F(MyDocumentTest, ALiveLinkSaveThatSendsNothingSaysWhy)
{
    const auto linkString = [](const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
    };
    // Each row breaks a different step: drawing the barcode, getting at the pasteboard, and
    // handing over the edit. The other conditions stay good, so the message can only be about the
    // one that failed.
    const struct
    {
        const char* name;
        double moduleWidthMillimetres;
        bool hasPasteboard;
        bool takesEdits;
        const char* textKey;
    } saves[] = {
        // 95 modules of 50 mm: a page wider than a PDF page holds.
        {"too wide to draw", 50, true, true, "ALinkNotDrawnText"},
        {"no pasteboard", 0.33, false, true, "ALinkNoLinkText"},
        {"the edit not taken", 0.33, true, false, "ALinkNotSentText"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        auto link = std::make_shared<FakeLink>();
        auto sent =
            std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("EAN13")));
        // The twelve data digits; the thirteenth of an EAN-13 is a check digit calculated from
        // them.
        sent->setContent(QStringLiteral("400638133393"));
        link->board.setData(LinkBackData::pasteboardType,
                            linkBackDataFor(KeyedArchiver::archivedDataWithRootObject(sent)));
        auto* document = static_cast<MyDocument*>(controller.addDocument(MyDocument::initWithLinkBack(link)));
        document->showWindows();
        ASSERT_EQ(document->selectedEntrys().size(), 1u);
        // The document works on the object it read from the archive, so the change has to be made
        // to that one. Changing the barcode that was archived above would have no effect on the
        // document.
        const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(document->selectedEntrys().front());
        ASSERT_TRUE(barcode);
        // Converts millimetres to points, 72 to the inch of 25.4 mm: 50 mm gives about 141.7
        // points and 0.33 mm about 0.94. The call also makes the document edited, which the check
        // after the save relies on.
        barcode->setBarWidth(save.moduleWidthMillimetres * 72.0 / 25.4);
        // Set only now, because making the document needs a link that still has its pasteboard.
        link->hasPasteboard = save.hasPasteboard;
        link->takesEdits = save.takesEdits;

        EXPECT_FALSE(document->saveDocument());

        EXPECT_EQ(link->editsSent, 0);
        EXPECT_TRUE(document->isDocumentEdited());
        TRVAlert* alert = shownAlertOnWindow(*document->window(), 1000);
        // Not fatal, so that a missing alert still lets the document be closed at the end of the
        // pass.
        EXPECT_NE(alert, nullptr);
        if (alert) {
            EXPECT_EQ(alert->messageText(),
                      linkString("ALinkNothingToSendTitle").replace(QStringLiteral("%@"), QStringLiteral("Layouter")));
            QVariantList arguments{QStringLiteral("Layouter")};
            // Only the row with 50 mm goes over 1. Its text has a second placeholder, which takes
            // the reason that the export gives for the same barcode; the other two texts name just
            // the application.
            if (save.moduleWidthMillimetres > 1)
                arguments << MyDocument::exportRefusal(*barcode, QString(), 0, 0).reason;
            EXPECT_EQ(alert->informativeText(), stringWithFormat(linkString(save.textKey), arguments));
            alert->buttons().front()->click();
            QCoreApplication::processEvents();
        }
        document->close();
    }
}

// The wrapping is in order, but what it holds is no archive. The caller gets null and an error
// text, and the link is left as it was: not closed, and with no document set on it.
TEST_F(MyDocumentTest, ALinkWithoutABarcodeMakesNoDocument)
{
    auto link = std::make_shared<FakeLink>();
    link->board.setData(LinkBackData::pasteboardType, linkBackDataFor(QByteArrayLiteral("not an archive")));
    QString error;
    EXPECT_FALSE(MyDocument::initWithLinkBack(link, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(link->represented);
    EXPECT_FALSE(link->closed);
}

// The entries themselves move into the new document, not copies: the group's parent is the new
// root, and its contents come along without being listed. The document is edited from the start,
// as no file holds these entries yet.
TEST_F(MyDocumentTest, BarcodesHandedOverAreAppendedInOrderAsAChange)
{
    auto shelf = group(QStringLiteral("Shelf"));
    shelf->addObject(code128(QStringLiteral("Inside"), QStringLiteral("1")));
    MyDocument document(KWTDataEntryList{code128(QStringLiteral("A"), QStringLiteral("2")), shelf});
    EXPECT_EQ(document.documentModel()->realDataRoot()->subObjectNames(), (QStringList{QStringLiteral("A"), QStringLiteral("Shelf")}));
    EXPECT_EQ(shelf->parent(), document.documentModel()->realDataRoot());
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(MyDocumentTest, NewBarcodeGoesToTheSelectedGroupElseTheSelectionsParentElseTheRoot)
{
    MyDocument* document = newDocument();
    const KWTDataEntryPtr root = document->documentModel()->realDataRoot();
    auto shelf = group(QStringLiteral("Shelf"));
    auto inShelf = code128(QStringLiteral("In shelf"), QStringLiteral("1"));
    auto loose = code128(QStringLiteral("Loose"), QStringLiteral("2"));
    root->addObjects({shelf, loose});
    shelf->addObject(inShelf);
    // The class's own default bar height, as the "DefaultParameter" pane stores it.
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(77.5f, DefaultBarcode::heightKey, QStringLiteral("Code128"));

    struct Case { const char* what; KWTDataEntryList selection; KWTDataEntryPtr parent; };
    const Case cases[] = {
        {"nothing selected", {}, root},
        {"a group", {shelf}, shelf},
        {"a barcode in a group", {inShelf}, shelf},
        {"a barcode at the top", {loose}, root},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Set anew in each pass, because adding a barcode selects it.
        document->selectEntrys(test.selection);
        const qsizetype before = test.parent->objectCount();
        const std::shared_ptr<KWTGenericBarcode> made = document->addNewBarcode(QStringLiteral("Code128"));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->parent(), test.parent);
        EXPECT_DOUBLE_EQ(made->height(), 77.5);
        EXPECT_EQ(test.parent->objectCount(), before + 1);
        EXPECT_EQ(document->selectedEntrys(), KWTDataEntryList{made});
        // Takes the new barcode out again, so every case starts from the same tree. For the group
        // that means 1 entry, 2 after adding, and 1 after the undo.
        document->undoManager().undo();
        EXPECT_EQ(test.parent->objectCount(), before);
    }

    document->selectEntrys({});
    // Two barcodes added one after the other have to get different names that share the same
    // localized ending.
    const QString first = document->addNewBarcode(QStringLiteral("Code128"))->name();
    const QString second = document->addNewBarcode(QStringLiteral("Code128"))->name();
    EXPECT_TRUE(first.endsWith(Bundle::mainBundle().localizedString(QStringLiteral("NewBarcodeName"), QStringLiteral("DocumentStrings"))));
    EXPECT_NE(first, second);
    // A class that is no barcode gives null instead of an entry, although the name is one the tree
    // itself uses for groups.
    EXPECT_FALSE(document->addNewBarcode(QStringLiteral("KWTDataGroupEntry")));
}

TEST_F(MyDocumentTest, TheNewBarcodeMenuFollowsTheClassListAndNeedsADocument)
{
    QMenu menu;
    // Filled while no document is open, so the barcode items start out disabled. An empty name in
    // the class list stands for a separator, which is why menu and list have the same length and
    // can be compared index by index.
    fillNewBarcodeMenu(&menu, &controller);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), barcodeClassNames().size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        SCOPED_TRACE(barcodeClassNames().at(index).toStdString());
        EXPECT_EQ(items.at(index)->isSeparator(), barcodeClassNames().at(index).isEmpty());
        if (!items.at(index)->isSeparator()) {
            EXPECT_EQ(items.at(index)->data().toString(), barcodeClassNames().at(index));
            EXPECT_FALSE(items.at(index)->isEnabled());
        }
    }

    MyDocument* document = newDocument();
    // The menu is not filled again: these are the same actions, and they have to notice by
    // themselves that a document has appeared.
    EXPECT_TRUE(items.front()->isEnabled());
    // The item carries its class name as data, and the barcode it adds to the open document has to
    // be of that class.
    items.front()->trigger();
    ASSERT_EQ(document->documentModel()->realDataRoot()->objectCount(), 1);
    EXPECT_EQ(document->documentModel()->realDataRoot()->objectAtIndex(0)->className(), barcodeClassNames().front());
}
