#include "DocumentController/DocumentController.h"
#include "FileAccess/FileAccess.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A document whose content is one line of text; "damaged" files do not read.
class TextDocument : public Document
{
public:
    QByteArray text;

    void edit(const QByteArray& newText)
    {
        text = newText;
        updateChangeCount(ChangeType::ChangeDone);
    }
    QByteArray dataOfType(const QString&, QString*) override { return "text:" + text; }
    bool readFromData(const QByteArray& data, const QString&, QString* errorMessage) override
    {
        if (!data.startsWith("text:")) {
            if (errorMessage)
                *errorMessage = QStringLiteral("not a text document");
            return false;
        }
        text = data.mid(5);
        return true;
    }
    bool autosavesInPlace() const override { return true; }

    // An edit in progress in one of the document's fields, which the field may refuse to end.
    std::optional<QByteArray> typed;
    bool refusesTyped = false;
    bool commitEditing() override
    {
        if (!typed)
            return true;
        if (refusesTyped)
            return false;
        edit(*std::exchange(typed, std::nullopt));
        return true;
    }
};

class AnsweringPanels : public DocumentPanels
{
public:
    QStringList openAnswer;
    QString saveAnswer;
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    ChangedFileAnswer changedFileAnswer = ChangedFileAnswer::Cancel;
    ReadOnlyFileAnswer readOnlyFileAnswer = ReadOnlyFileAnswer::Cancel;
    QStringList errors;
    int saveQuestions = 0;
    int changedFileQuestions = 0;
    int readOnlyFileQuestions = 0;
    // Each autosave problem told, with its reason; and the Save As each offered.
    QList<std::pair<AutosaveProblem, QString>> autosaveProblems;
    QList<std::function<void()>> autosaveSaveAs;

    RevertAnswer revertAnswer = RevertAnswer::Cancel;
    // The documents the unsaved-changes question was about, in turn.
    QStringList askedAbout;
    // What the user does in other windows while a panel is up, by the panel's number in the order
    // the panels came up (from 1).
    std::map<int, std::function<void()>> meanwhile;
    int panelsShown = 0;

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return openAnswer; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override
    {
        waitForAnswer();
        return saveAnswer;
    }
    // Answers by document, before the answers taken in turn, before saveChangesAnswer.
    QHash<QString, SaveChangesAnswer> saveChangesAnswerFor;
    QList<SaveChangesAnswer> nextSaveChangesAnswers;
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString& displayName) override
    {
        ++saveQuestions;
        askedAbout << displayName;
        waitForAnswer();
        if (const auto answer = saveChangesAnswerFor.constFind(displayName); answer != saveChangesAnswerFor.cend())
            return *answer;
        return nextSaveChangesAnswers.isEmpty() ? saveChangesAnswer : nextSaveChangesAnswers.takeFirst();
    }
    RevertAnswer askToRevertToSaved(QWidget*, const QString&) override
    {
        waitForAnswer();
        return revertAnswer;
    }
    void presentError(QWidget*, const QString& message, const QString&) override { errors << message; }
    ChangedFileAnswer askToSaveOverChangedFile(QWidget*, const QString&) override
    {
        ++changedFileQuestions;
        return changedFileAnswer;
    }
    ReadOnlyFileAnswer askToSaveReadOnlyFileElsewhere(QWidget*, const QString&) override
    {
        ++readOnlyFileQuestions;
        return readOnlyFileAnswer;
    }
    void reportAutosaveProblem(QWidget*, const QString&, AutosaveProblem problem, const QString& reason,
                               std::function<void()> saveAs) override
    {
        autosaveProblems.append({problem, reason});
        autosaveSaveAs.append(std::move(saveAs));
    }

private:
    // As a dialog does, the panel waits in an event loop of its own: what the user does meanwhile
    // runs there, and a document closed there is deleted there.
    void waitForAnswer()
    {
        const auto found = meanwhile.find(++panelsShown);
        if (found == meanwhile.end())
            return;
        const std::function<void()> action = std::move(found->second);
        meanwhile.erase(found);
        QEventLoop loop;
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &action] {
                action();
                // Queued after what the action left, which the loop delivers first.
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        loop.exec();
    }
};

class DocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        controller.registerDocumentType({QStringLiteral("Text Format"), {QStringLiteral("txd")},
                                         [] { return std::make_unique<TextDocument>(); }});
        auto answering = std::make_unique<AnsweringPanels>();
        panels = answering.get();
        controller.setPanels(std::move(answering));
        controller.setAutosavingDelay(0);
        controller.clearRecentDocuments();
    }

    TextDocument* newDocument() { return static_cast<TextDocument*>(controller.openUntitledDocumentAndDisplay(false, nullptr)); }

    QString writeFile(const QString& name, const QByteArray& data) const
    {
        const QString fileName = folder.filePath(name);
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        return fileName;
    }

    // A second document on a file that is open already, as another program would have it.
    TextDocument* openSecondDocument(const QString& fileName)
    {
        return static_cast<TextDocument*>(controller.addDocument(
            controller.makeDocumentWithContentsOfFile(fileName, QStringLiteral("Text Format"), nullptr)));
    }

    // Another program writes the file in place, leaving its size and inode, at a time of its own.
    static void rewriteInPlace(const QString& fileName, const QByteArray& data)
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(data);
        file.close();
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
    }

    // Another program writes the file in place and then puts its modification time back, as
    // archivers and sync tools do.
    static void rewriteKeepingTheTime(const QString& fileName, const QByteArray& data)
    {
        struct stat before = {};
        ASSERT_EQ(::stat(QFile::encodeName(fileName).constData(), &before), 0);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(data);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
    }

    static QByteArray contents(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Documents a, b and c on files that hold "old", opened in that order; those named in edited
    // then hold "new", unsaved.
    void openDocumentsEditing(const char* edited)
    {
        QFile::remove(folder.filePath(QStringLiteral("d.txd")));
        for (const char name : QByteArrayView("abc")) {
            const QString fileName = writeFile(QLatin1Char(name) + QStringLiteral(".txd"), "text:old");
            auto* document =
                static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
            ASSERT_TRUE(document);
            if (std::strchr(edited, name))
                document->edit("new");
        }
    }
    TextDocument* openDocumentNamed(char name) const
    {
        return static_cast<TextDocument*>(
            controller.documentForFileName(folder.filePath(QLatin1Char(name) + QStringLiteral(".txd"))));
    }
    // What the files of a, b, c and d hold, one word each: "new old old".
    QByteArray filesOnDisk() const
    {
        QByteArrayList words;
        for (const char name : QByteArrayView("abcd"))
            if (const QString fileName = folder.filePath(QLatin1Char(name) + QStringLiteral(".txd"));
                QFile::exists(fileName))
                words << contents(fileName).mid(5);
        return words.join(' ');
    }
    void closeAllDocuments()
    {
        for (Document* document : QList<Document*>(controller.documents()))
            document->close();
    }

    QTemporaryDir folder;
    DocumentController controller;
    AnsweringPanels* panels = nullptr;
};

} // namespace

TEST_F(DocumentControllerTest, KnowsItsTypesByNameAndExtension)
{
    EXPECT_EQ(controller.defaultType(), QStringLiteral("Text Format"));
    EXPECT_TRUE(controller.documentClassForType(QStringLiteral("Text Format")));
    EXPECT_FALSE(controller.documentClassForType(QStringLiteral("Other")));
    EXPECT_EQ(controller.typeForContentsOfFile(QStringLiteral("/a/b.TXD")), QStringLiteral("Text Format"));
    EXPECT_EQ(controller.typeForContentsOfFile(QStringLiteral("/a/b.txt")), QString());
    EXPECT_EQ(controller.nameFilters(), QStringList{QStringLiteral("Text Format (*.txd)")});
    EXPECT_EQ(DocumentController::sharedDocumentController(), &controller);
}

TEST_F(DocumentControllerTest, NumbersUntitledDocumentsAndReusesFreedNumbers)
{
    Document* first = newDocument();
    Document* second = newDocument();
    EXPECT_EQ(first->displayName(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->displayName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(controller.currentDocument(), second);
    first->close();
    EXPECT_EQ(newDocument()->displayName(), QStringLiteral("Untitled"));
}

TEST_F(DocumentControllerTest, OpensAFileOnceAndRemembersItNewestFirst)
{
    const QString one = writeFile(QStringLiteral("one.txd"), "text:1");
    const QString two = writeFile(QStringLiteral("two.txd"), "text:2");
    QString error;
    Document* opened = controller.openDocumentWithContentsOfFile(one, false, &error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(static_cast<TextDocument*>(opened)->text, "1");
    EXPECT_EQ(opened->displayName(), QStringLiteral("one"));
    EXPECT_FALSE(opened->isDocumentEdited());
    EXPECT_EQ(controller.openDocumentWithContentsOfFile(one, false, &error), opened);
    ASSERT_TRUE(controller.openDocumentWithContentsOfFile(two, false, &error));
    EXPECT_EQ(controller.documents().size(), 2);
    EXPECT_EQ(controller.recentDocumentFileNames(), (QStringList{two, one}));
}

TEST_F(DocumentControllerTest, KeepsAtMostTenRecentFiles)
{
    for (int number = 0; number < 12; ++number)
        controller.noteNewRecentDocumentFileName(folder.filePath(QStringLiteral("%1.txd").arg(number)));
    const QStringList recent = controller.recentDocumentFileNames();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.front(), folder.filePath(QStringLiteral("11.txd")));
    EXPECT_EQ(recent.back(), folder.filePath(QStringLiteral("2.txd")));
}

TEST_F(DocumentControllerTest, AFileThatDoesNotReadOpensNothing)
{
    const QString damaged = writeFile(QStringLiteral("damaged.txd"), "garbage");
    QString error;
    EXPECT_FALSE(controller.openDocumentWithContentsOfFile(damaged, false, &error));
    EXPECT_EQ(error, DocumentController::couldNotOpenMessage(damaged) + QStringLiteral("\nnot a text document"));
    EXPECT_TRUE(controller.documents().isEmpty());
    EXPECT_TRUE(controller.recentDocumentFileNames().isEmpty());

    panels->openAnswer = {damaged};
    controller.openDocument();
    EXPECT_EQ(panels->errors, QStringList{DocumentController::couldNotOpenMessage(damaged)});
}

// Open reads neither devices nor files far larger than any document: each is refused before it is read.
TEST_F(DocumentControllerTest, OpenRefusesFilesThatAreNotRegularOrTooLarge)
{
    const QString device = folder.filePath(QStringLiteral("device.txd"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    const QString large = writeFile(QStringLiteral("large.txd"), "text:");
    ASSERT_TRUE(QFile::resize(large, FileAccess::maximumDocumentBytes + 1));   // sparse: no disk space taken
    const struct
    {
        QString fileName;
        const char* reason;
    } rows[] = {{device, "Not a regular file"}, {large, "Larger than 256 MiB"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        QString error;
        EXPECT_FALSE(controller.openDocumentWithContentsOfFile(row.fileName, false, &error));
        EXPECT_EQ(error, DocumentController::couldNotOpenMessage(row.fileName) + u'\n' + QLatin1String(row.reason));
    }
    EXPECT_TRUE(controller.documents().isEmpty());
}

TEST_F(DocumentControllerTest, SavingAnUntitledDocumentAsksForAFileAndAddsTheExtension)
{
    TextDocument* document = newDocument();
    document->edit("hello");
    panels->saveAnswer = folder.filePath(QStringLiteral("greeting"));
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(document->fileName(), folder.filePath(QStringLiteral("greeting.txd")));
    EXPECT_EQ(contents(document->fileName()), "text:hello");
    EXPECT_FALSE(document->isDocumentEdited());

    panels->saveAnswer.clear();   // the user cancels Save As: nothing changes
    document->edit("changed");
    EXPECT_FALSE(document->saveDocumentAs());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(contents(document->fileName()), "text:hello");
}

TEST_F(DocumentControllerTest, AFailedSaveReportsAndKeepsTheChanges)
{
    TextDocument* document = newDocument();
    document->edit("unsaved");
    panels->saveAnswer = folder.filePath(QStringLiteral("missing folder/file.txd"));
    EXPECT_FALSE(document->saveDocument());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->fileName().isEmpty());
    EXPECT_EQ(panels->errors, QStringList{DocumentController::couldNotSaveMessage(QStringLiteral("Untitled"))});
}

TEST_F(DocumentControllerTest, ClosingAnEditedDocumentAsksFirst)
{
    struct Case { const char* what; DocumentPanels::SaveChangesAnswer answer; bool closes; QByteArray onDisk; };
    const Case cases[] = {
        {"cancel", DocumentPanels::SaveChangesAnswer::Cancel, false, "text:old"},
        {"don't save", DocumentPanels::SaveChangesAnswer::DontSave, true, "text:old"},
        {"save", DocumentPanels::SaveChangesAnswer::Save, true, "text:new"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const QString fileName = writeFile(QStringLiteral("close.txd"), "text:old");
        auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
        ASSERT_TRUE(document);
        document->edit("new");
        panels->saveChangesAnswer = test.answer;
        controller.setCurrentDocument(document);
        controller.closeCurrentDocument();
        EXPECT_EQ(controller.documents().contains(document), !test.closes);
        EXPECT_EQ(contents(fileName), test.onDisk);
        if (!test.closes)
            document->close();
    }
    // An unedited document closes without a question.
    panels->saveQuestions = 0;
    newDocument();
    EXPECT_TRUE(controller.closeAllDocumentsWithReview());
    EXPECT_EQ(panels->saveQuestions, 0);
    EXPECT_TRUE(controller.documents().isEmpty());
}

// A close nobody asked for (the end of the live link a document edits) waits for the questions and
// panels about the document to end, then goes on as it would have with none up; only a question
// about the document's changes that ended with them still unsaved in it keeps the document open.
TEST_F(DocumentControllerTest, AHeldCloseRunsOnceTheLastPanelEndsUnlessAQuestionKeptTheChanges)
{
    using Answer = DocumentPanels::SaveChangesAnswer;
    QPointer<TextDocument> document;
    std::optional<bool> openUnderFirstPanel;
    const auto isOpen = [&] { return document && controller.documents().contains(document.data()); };
    const std::function<void()> closeOnceAnswered = [&] { document->closeOnceAnswered(); };
    const std::function<void()> saveAs = [&] { document->saveDocumentAs(); };
    const std::function<void()> askToClose = [&] {
        if (document->canCloseDocument())
            document->close();
    };
    // Runs under the first panel, noting whether the document is still open afterwards.
    const auto underFirstPanel = [&](std::function<void()> action) -> std::function<void()> {
        return [&, action] {
            action();
            QCoreApplication::processEvents();
            openUnderFirstPanel = isOpen();
        };
    };
    const struct
    {
        const char* name;
        bool hasFile; // else untitled
        std::function<void()> start;
        std::map<int, std::function<void()>> meanwhile; // by panel, from 1
        Answer answer;
        bool savePanelChoosesAFile;
        std::optional<bool> openUnderFirstPanel;
        bool closes;
    } rows[] = {
        {"no panel", false, closeOnceAnswered, {}, Answer::Cancel, false, std::nullopt, true},
        {"one panel", false, saveAs, {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Cancel, false, true, true},
        {"a second panel raised from the first", false, saveAs,
         {{1, underFirstPanel(saveAs)}, {2, closeOnceAnswered}}, Answer::Cancel, false, true, true},
        {"the document closed meanwhile", false, saveAs, {{1, underFirstPanel([&] {
                                                               closeOnceAnswered();
                                                               document->close();
                                                           })}},
         Answer::Cancel, false, false, true},
        // A question about the changes that kept them keeps the document.
        {"close question, Cancel", false, askToClose, {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Cancel,
         false, true, false},
        {"close question, Don't Save", false, askToClose, {{1, underFirstPanel(closeOnceAnswered)}}, Answer::DontSave,
         false, true, true},
        {"close question, Save written", false, askToClose, {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Save,
         true, true, true},
        {"close question, Save cancelled in the save panel", false, askToClose,
         {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Save, false, true, false},
        {"revert question, Cancel", true, [&] { controller.revertDocumentToSaved(document); },
         {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Cancel, false, true, false},
        {"Quit's question, Cancel", false, [&] { controller.closeAllDocumentsWithReview(); },
         {{1, underFirstPanel(closeOnceAnswered)}}, Answer::Cancel, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        document = newDocument();
        if (row.hasFile) {
            ASSERT_TRUE(document->saveToFile(folder.filePath(QStringLiteral("held.txd")), QStringLiteral("Text Format"),
                                             nullptr));
        }
        document->edit("changed");
        int closes = 0;
        QObject::connect(document, &Document::documentClosed, [&closes] { ++closes; });
        panels->panelsShown = 0;
        panels->meanwhile = row.meanwhile;
        panels->saveChangesAnswer = row.answer;
        panels->saveAnswer = row.savePanelChoosesAFile ? folder.filePath(QStringLiteral("saved.txd")) : QString();
        openUnderFirstPanel.reset();

        row.start();
        TestSupport::deliverQueuedEvents();

        EXPECT_EQ(openUnderFirstPanel, row.openUnderFirstPanel);
        EXPECT_EQ(closes, row.closes ? 1 : 0);
        EXPECT_EQ(isOpen(), !row.closes);
        if (isOpen()) {
            EXPECT_TRUE(document->isDocumentEdited());
            document->close();
            TestSupport::deliverQueuedEvents();
        }
    }
}

// Quit asks about every edited document while all stay open: Cancel at a later question leaves
// the earlier answers undone, and only then are the documents saved and closed.
TEST_F(DocumentControllerTest, QuitAsksAboutEveryEditedDocumentBeforeItSavesOrClosesAny)
{
    using Answer = DocumentPanels::SaveChangesAnswer;
    const struct
    {
        const char* what;
        QList<Answer> answers;
        bool quits;
        QByteArray firstOnDisk;
        QByteArray secondOnDisk;
    } cases[] = {
        {"Save, then Cancel", {Answer::Save, Answer::Cancel}, false, "text:old", "text:old"},
        {"Don't Save, then Save", {Answer::DontSave, Answer::Save}, true, "text:old", "text:new"},
        {"Save, then Don't Save", {Answer::Save, Answer::DontSave}, true, "text:new", "text:old"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const QString first = writeFile(QStringLiteral("first.txd"), "text:old");
        const QString second = writeFile(QStringLiteral("second.txd"), "text:old");
        for (const QString& fileName : {first, second}) {
            auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
            ASSERT_TRUE(document);
            document->edit("new");
        }
        panels->saveQuestions = 0;
        panels->nextSaveChangesAnswers = test.answers;
        EXPECT_EQ(controller.closeAllDocumentsWithReview(), test.quits);
        EXPECT_EQ(panels->saveQuestions, 2);
        EXPECT_EQ(controller.documents().size(), test.quits ? 0 : 2);
        EXPECT_EQ(contents(first), test.firstOnDisk);
        EXPECT_EQ(contents(second), test.secondOnDisk);
        for (Document* document : QList<Document*>(controller.documents()))
            document->close();
    }
}

// Each question of Quit waits in an event loop of its own, where the user works on in the other
// windows: a document closed there is not touched again, one opened or edited there after Quit
// passed over it is asked about too, each document is asked about once, and a second Quit starts
// no second review. Answers: a and d Save, b and c Don't Save.
TEST_F(DocumentControllerTest, QuitAsksAboutEachDocumentOnceWhateverTheUserDoesUnderItsQuestions)
{
    using Answer = DocumentPanels::SaveChangesAnswer;
    const auto closeWithItsQuestion = [this](char name) {
        TextDocument* document = openDocumentNamed(name);
        if (document->canCloseDocument())
            document->close();
    };
    const struct
    {
        const char* what;
        const char* edited; // of a, b and c, before Quit
        int question; // the one during which the user acts
        std::function<void()> meanwhile;
        const char* askedAbout;
        const char* onDisk;
    } rows[] = {
        {"the last document closed during the first question", "abc", 1, [&] { closeWithItsQuestion('c'); }, "a c b",
         "new old old"},
        {"the middle document closed during the first question", "abc", 1, [&] { closeWithItsQuestion('b'); }, "a b c",
         "new old old"},
        {"a document opened and edited during the first question", "abc", 1,
         [this] {
             const QString fileName = writeFile(QStringLiteral("d.txd"), "text:old");
             static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr))
                 ->edit("new");
         },
         "a b c d", "new old old new"},
        {"Quit again during the first question", "abc", 1,
         [this] { EXPECT_FALSE(controller.closeAllDocumentsWithReview()); }, "a b c", "new old old"},
        {"a document passed over unedited, edited during a later question", "ac", 2,
         [this] { openDocumentNamed('b')->edit("new"); }, "a c b", "new old old"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        openDocumentsEditing(row.edited);
        panels->askedAbout.clear();
        panels->panelsShown = 0;
        panels->meanwhile = {{row.question, row.meanwhile}};
        panels->saveChangesAnswerFor = {{QStringLiteral("a"), Answer::Save},
                                        {QStringLiteral("b"), Answer::DontSave},
                                        {QStringLiteral("c"), Answer::DontSave},
                                        {QStringLiteral("d"), Answer::Save}};

        EXPECT_TRUE(controller.closeAllDocumentsWithReview());

        EXPECT_EQ(panels->askedAbout.join(u' '), QString::fromLatin1(row.askedAbout));
        EXPECT_EQ(filesOnDisk(), QByteArray(row.onDisk));
        EXPECT_TRUE(controller.documents().isEmpty());
        closeAllDocuments();
        TestSupport::deliverQueuedEvents();
    }
}

// Quit while a document's own question or panel is up would ask about it a second time, or close
// it under the question: it answers no and leaves every document to the user.
TEST_F(DocumentControllerTest, QuitWaitsWhileADocumentsOwnQuestionIsUp)
{
    const struct
    {
        const char* what;
        std::function<void(TextDocument& document)> ask;
        const char* askedAbout;
        qsizetype openAfterwards;
    } rows[] = {
        {"Close, Don't Save",
         [](TextDocument& document) {
             if (document.canCloseDocument())
                 document.close();
         },
         "c", 2},
        {"Revert to Saved", [this](TextDocument& document) { controller.revertDocumentToSaved(&document); }, "", 3},
        {"Save As, cancelled", [](TextDocument& document) { document.saveDocumentAs(); }, "", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        openDocumentsEditing("abc");
        panels->askedAbout.clear();
        panels->panelsShown = 0;
        panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::DontSave;
        panels->revertAnswer = DocumentPanels::RevertAnswer::Revert;
        panels->saveAnswer.clear();
        std::optional<bool> quits;
        panels->meanwhile = {{1, [this, &quits] { quits = controller.closeAllDocumentsWithReview(); }}};

        row.ask(*openDocumentNamed('c'));

        EXPECT_EQ(quits, false);
        EXPECT_EQ(panels->askedAbout.join(u' '), QString::fromLatin1(row.askedAbout));
        EXPECT_EQ(controller.documents().size(), row.openAfterwards);
        EXPECT_EQ(filesOnDisk(), "old old old");
        closeAllDocuments();
        TestSupport::deliverQueuedEvents();
    }
}

// Autosave leaves a document alone while a question about closing or reverting it is up, and every
// document while Quit asks about them, so that each answer applies to the changes it is about; once
// the answers are in, what is still open and edited is autosaved.
TEST_F(DocumentControllerTest, AutosaveWaitsForTheAnswerToAQuestionAboutClosingOrReverting)
{
    using Answer = DocumentPanels::SaveChangesAnswer;
    const auto closeA = [this] {
        TextDocument* document = openDocumentNamed('a');
        if (document->canCloseDocument())
            document->close();
    };
    const struct
    {
        const char* what;
        const char* edited;
        Answer answer;
        std::function<void()> ask;
        const char* whileAsked; // the files while the first question is up, after an autosave
        const char* askedAbout;
        const char* afterwards; // once the answers are in and autosave has had its turn
    } rows[] = {
        {"Close, Don't Save", "a", Answer::DontSave, closeA, "old old old", "a", "old old old"},
        {"Close, Cancel", "a", Answer::Cancel, closeA, "old old old", "a", "new old old"},
        {"Revert to Saved", "a", Answer::Cancel, [this] { controller.revertDocumentToSaved(openDocumentNamed('a')); },
         "old old old", "", "old old old"},
        {"Quit, Don't Save", "abc", Answer::DontSave, [this] { controller.closeAllDocumentsWithReview(); },
         "old old old", "a b c", "old old old"},
        {"Quit, Cancel", "abc", Answer::Cancel, [this] { controller.closeAllDocumentsWithReview(); }, "old old old",
         "a", "new new new"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        openDocumentsEditing(row.edited);
        panels->askedAbout.clear();
        panels->panelsShown = 0;
        panels->saveChangesAnswer = row.answer;
        panels->revertAnswer = DocumentPanels::RevertAnswer::Revert;
        QByteArray whileAsked;
        panels->meanwhile = {{1, [this, &whileAsked] {
                                  controller.autosaveAllDocuments();
                                  whileAsked = filesOnDisk();
                              }}};

        row.ask();
        TestSupport::deliverQueuedEvents();

        EXPECT_EQ(whileAsked, QByteArray(row.whileAsked));
        EXPECT_EQ(panels->askedAbout.join(u' '), QString::fromLatin1(row.askedAbout));
        EXPECT_EQ(filesOnDisk(), QByteArray(row.afterwards));
        closeAllDocuments();
        TestSupport::deliverQueuedEvents();
    }
}

// A question about closing one document holds back that document's autosave alone.
TEST_F(DocumentControllerTest, AnotherDocumentIsAutosavedWhileACloseQuestionIsUp)
{
    openDocumentsEditing("ab");
    panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::DontSave;
    QByteArray otherFileWhileAsked;
    panels->meanwhile = {{1, [this, &otherFileWhileAsked] {
                              controller.autosaveAllDocuments();
                              otherFileWhileAsked = contents(openDocumentNamed('b')->fileName());
                          }}};
    TextDocument* document = openDocumentNamed('a');
    ASSERT_TRUE(document->canCloseDocument());
    document->close();
    EXPECT_EQ(otherFileWhileAsked, "text:new");
    closeAllDocuments();
}

// Save, Save As, Close, Quit and Revert to Saved end the edit in progress before anything else; a
// refused edit stops them. Autosave leaves the edit alone.
TEST_F(DocumentControllerTest, CommandsEndTheEditInProgressFirstAndAutosaveLeavesIt)
{
    struct Command
    {
        const char* name;
        std::function<void(TextDocument& document)> run;
        const char* onDiskAfterTheEdit; // what the file holds once the edit was taken
        int saveQuestions; // the unsaved-changes questions asked then
    };
    const Command commands[] = {
        {"save", [](TextDocument& document) { document.saveDocument(); }, "text:typed", 0},
        {"save as",
         [this](TextDocument& document) {
             panels->saveAnswer = document.fileName();
             document.saveDocumentAs();
         },
         "text:typed", 0},
        {"close", [this](TextDocument&) { controller.closeCurrentDocument(); }, "text:old", 1},
        {"quit", [this](TextDocument&) { controller.closeAllDocumentsWithReview(); }, "text:old", 1},
        {"revert", [this](TextDocument&) { controller.revertDocumentToSaved(); }, "text:old", 0},
        {"autosave", [this](TextDocument&) { controller.autosaveAllDocuments(); }, "text:old", 0},
    };
    for (const bool refused : {false, true}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + (refused ? ", refused" : ""));
            const QString fileName = writeFile(QStringLiteral("edit.txd"), "text:old");
            auto* document =
                static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
            ASSERT_TRUE(document);
            controller.setCurrentDocument(document);
            document->typed = "typed";
            document->refusesTyped = refused;
            panels->saveQuestions = 0;

            command.run(*document);

            const bool isAutosave = std::string(command.name) == "autosave";
            const bool taken = !refused && !isAutosave;
            EXPECT_EQ(document->typed.has_value(), !taken);
            EXPECT_EQ(document->text, taken ? "typed" : "old");
            EXPECT_EQ(contents(fileName), taken ? QByteArray(command.onDiskAfterTheEdit) : QByteArray("text:old"));
            EXPECT_EQ(panels->saveQuestions, taken ? command.saveQuestions : 0);
            EXPECT_TRUE(controller.documents().contains(document));
            document->close();
        }
    }
}

TEST_F(DocumentControllerTest, RevertReadsTheFileAgain)
{
    const QString fileName = writeFile(QStringLiteral("revert.txd"), "text:saved");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    document->edit("unsaved");
    QString error;
    ASSERT_TRUE(document->revertDocumentToSaved(&error)) << error.toStdString();
    EXPECT_EQ(document->text, "saved");
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(DocumentControllerTest, AutosaveWritesEditedDocumentsInPlace)
{
    const QString fileName = writeFile(QStringLiteral("auto.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    const QString untouchedName = writeFile(QStringLiteral("untouched.txd"), "text:same");
    ASSERT_TRUE(controller.openDocumentWithContentsOfFile(untouchedName, false, nullptr));
    const QDateTime untouchedTime = QFileInfo(untouchedName).lastModified();
    document->edit("new");

    controller.autosaveAllDocuments();

    EXPECT_EQ(contents(fileName), "text:new");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(QFileInfo(untouchedName).lastModified(), untouchedTime);
}

// Two documents on one file: the second save asks before it writes over the first one's, and
// each answer does what it says. A document's own saves never ask.
TEST_F(DocumentControllerTest, SavingOverAFileAnotherProgramSavedAsksFirst)
{
    struct Case
    {
        const char* what;
        DocumentPanels::ChangedFileAnswer answer;
        QByteArray onDisk;
        QByteArray secondText;
        bool secondEdited;
    };
    const Case cases[] = {
        {"cancel", DocumentPanels::ChangedFileAnswer::Cancel, "text:first", "second", true},
        {"save anyway", DocumentPanels::ChangedFileAnswer::SaveAnyway, "text:second", "second", false},
        {"revert", DocumentPanels::ChangedFileAnswer::Revert, "text:first", "first", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const QString fileName = writeFile(QStringLiteral("shared.txd"), "text:old");
        auto* first = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
        TextDocument* second = openSecondDocument(fileName);
        ASSERT_TRUE(first && second);
        panels->changedFileQuestions = 0;
        first->edit("first");
        ASSERT_TRUE(first->saveDocument());
        first->edit("first");
        ASSERT_TRUE(first->saveDocument());
        EXPECT_EQ(panels->changedFileQuestions, 0);

        second->edit("second");
        panels->changedFileAnswer = test.answer;
        EXPECT_EQ(second->saveDocument(), test.answer == DocumentPanels::ChangedFileAnswer::SaveAnyway);
        EXPECT_EQ(panels->changedFileQuestions, 1);
        EXPECT_EQ(contents(fileName), test.onDisk);
        EXPECT_EQ(second->text, test.secondText);
        EXPECT_EQ(second->isDocumentEdited(), test.secondEdited);
        first->close();
        second->close();
    }
}

// Autosave has nobody to ask: it keeps the other program's file and the document's changes, and
// the next Save, or Close, asks.
TEST_F(DocumentControllerTest, AutosaveNeverWritesOverAFileChangedElsewhere)
{
    const QString fileName = writeFile(QStringLiteral("touched.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    rewriteInPlace(fileName, "text:OLD");
    document->edit("mine");

    controller.autosaveAllDocuments();
    EXPECT_EQ(contents(fileName), "text:OLD");
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(panels->changedFileQuestions, 0);

    EXPECT_FALSE(document->saveDocument());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::Save;
    controller.setCurrentDocument(document);
    controller.closeCurrentDocument();
    EXPECT_EQ(panels->changedFileQuestions, 2);
    EXPECT_TRUE(controller.documents().contains(document));
    EXPECT_EQ(contents(fileName), "text:OLD");

    // Reverting at close takes the file as it is: nothing is left to lose, and the document closes.
    panels->changedFileAnswer = DocumentPanels::ChangedFileAnswer::Revert;
    controller.closeCurrentDocument();
    EXPECT_FALSE(controller.documents().contains(document));
    EXPECT_EQ(contents(fileName), "text:OLD");
}

// Save As onto the document's own file asks like Save when someone else changed the file; onto
// another file it is the save panel's question alone.
TEST_F(DocumentControllerTest, SaveAsOntoItsOwnChangedFileAsksFirst)
{
    const QString fileName = writeFile(QStringLiteral("own.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    rewriteInPlace(fileName, "text:OLD");
    document->edit("mine");

    panels->saveAnswer = fileName;
    EXPECT_FALSE(document->saveDocumentAs());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    EXPECT_EQ(contents(fileName), "text:OLD");

    panels->saveAnswer = folder.filePath(QStringLiteral("elsewhere.txd"));
    ASSERT_TRUE(document->saveDocumentAs());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    EXPECT_EQ(contents(panels->saveAnswer), "text:mine");

    panels->changedFileAnswer = DocumentPanels::ChangedFileAnswer::SaveAnyway;
    panels->saveAnswer = fileName;
    document->edit("again");
    ASSERT_TRUE(document->saveDocumentAs());
    EXPECT_EQ(panels->changedFileQuestions, 1);   // the old file was never this document's since
    EXPECT_EQ(contents(fileName), "text:again");
}

TEST_F(DocumentControllerTest, ADocumentNamedUpToTheLengthLimitSavesAgainAndAgain)
{
    // 83 CJK characters of three bytes each and the extension: 253 of the 255 bytes a name may have.
    const QString name = QString(83, QChar(0x6587)) + QStringLiteral(".txd");
    ASSERT_EQ(QFile::encodeName(name).size(), 253);
    TextDocument* document = newDocument();
    document->edit("first");
    panels->saveAnswer = folder.filePath(name);
    ASSERT_TRUE(document->saveDocument());
    for (const char* text : {"second", "third"}) {
        document->edit(text);
        EXPECT_TRUE(document->saveDocument());
        EXPECT_EQ(contents(document->fileName()), QByteArray("text:") + text);
    }
    EXPECT_TRUE(panels->errors.isEmpty()) << panels->errors.join(u' ').toStdString();
}

// Tools that put a file's modification time back cannot put its change time back: the change
// shows, and the next Save asks. A document's own saves, one after the other, never ask.
TEST_F(DocumentControllerTest, AChangeWithItsModificationTimePutBackStillShows)
{
    const QString fileName = writeFile(QStringLiteral("kept time.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    rewriteKeepingTheTime(fileName, "text:OLD");
    EXPECT_TRUE(document->isFileChangedSinceLastReadOrWrite());

    document->edit("mine");
    panels->changedFileAnswer = DocumentPanels::ChangedFileAnswer::SaveAnyway;
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    document->edit("again");
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(panels->changedFileQuestions, 1);
    EXPECT_EQ(contents(fileName), "text:again");
}

// A file the user may not write (the owner's write bit stands in for the permission, which root
// would not be refused): autosave leaves it byte for byte and says why, once; Save says it is
// read-only and offers Save As, which saves elsewhere.
TEST_F(DocumentControllerTest, AReadOnlyFileIsLeftAsItIsAndSaveOffersSaveAs)
{
    const FileAccess::ScopedOwnerWriteBitCheck ownerWriteBit;
    const QString fileName = writeFile(QStringLiteral("protected.txd"), "text:old");
    ASSERT_EQ(::chmod(QFile::encodeName(fileName).constData(), 0444), 0);
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    document->edit("mine");

    controller.autosaveAllDocuments();
    controller.autosaveAllDocuments();
    EXPECT_EQ(contents(fileName), "text:old");
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_EQ(panels->autosaveProblems.size(), 1);
    EXPECT_EQ(panels->autosaveProblems.front().first, DocumentPanels::AutosaveProblem::ReadOnly);
    EXPECT_EQ(panels->autosaveProblems.front().second, QStringLiteral("Permission denied"));

    EXPECT_FALSE(document->saveDocument());
    EXPECT_EQ(panels->readOnlyFileQuestions, 1);
    EXPECT_EQ(contents(fileName), "text:old");
    EXPECT_TRUE(document->isDocumentEdited());

    panels->readOnlyFileAnswer = DocumentPanels::ReadOnlyFileAnswer::SaveAs;
    panels->saveAnswer = folder.filePath(QStringLiteral("elsewhere.txd"));
    EXPECT_TRUE(document->saveDocument());
    EXPECT_EQ(document->fileName(), panels->saveAnswer);
    EXPECT_EQ(contents(panels->saveAnswer), "text:mine");
    EXPECT_EQ(contents(fileName), "text:old");
    EXPECT_FALSE(document->isDocumentEdited());
}

// Each cause is told once until the document is saved; the changes stay, marked as changes.
TEST_F(DocumentControllerTest, AnAutosaveThatDoesNotWriteTellsOncePerCauseUntilSaved)
{
    using Problem = DocumentPanels::AutosaveProblem;
    const QString fileName = writeFile(QStringLiteral("elsewhere.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    rewriteInPlace(fileName, "text:OLD");
    document->edit("mine");
    controller.autosaveAllDocuments();
    document->edit("more");
    controller.autosaveAllDocuments();
    ASSERT_EQ(panels->autosaveProblems.size(), 1);
    EXPECT_EQ(panels->autosaveProblems.front().first, Problem::FileChanged);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(contents(fileName), "text:OLD");

    panels->changedFileAnswer = DocumentPanels::ChangedFileAnswer::SaveAnyway;
    ASSERT_TRUE(document->saveDocument());
    rewriteInPlace(fileName, "text:NEW");
    document->edit("later");
    controller.autosaveAllDocuments();
    ASSERT_EQ(panels->autosaveProblems.size(), 2);
    EXPECT_EQ(panels->autosaveProblems.back().first, Problem::FileChanged);

    // The alert's Save As saves the changes elsewhere.
    panels->saveAnswer = folder.filePath(QStringLiteral("kept.txd"));
    panels->autosaveSaveAs.back()();
    EXPECT_EQ(contents(panels->saveAnswer), "text:later");
    EXPECT_FALSE(document->isDocumentEdited());

    // A write that fails gives its reason.
    TextDocument* full = newDocument();
    full->setFileName(QStringLiteral("/dev/full"));
    full->edit("x");
    controller.autosaveAllDocuments();
    ASSERT_EQ(panels->autosaveProblems.size(), 3);
    EXPECT_EQ(panels->autosaveProblems.back(),
              std::make_pair(Problem::WriteFailed, QStringLiteral("No space left on device")));
    EXPECT_TRUE(full->isDocumentEdited());
}

// An untitled document autosaves into a folder of the program's own. When that folder cannot be
// made, or the file in it cannot be written, the window says so once for each cause, with the
// system's reason, and the document stays edited.
TEST_F(DocumentControllerTest, AnUntitledDocumentsAutosaveThatDoesNotWriteTellsOncePerCause)
{
    using Problem = DocumentPanels::AutosaveProblem;
    const TestSupport::ScopedEnvironment dataHome("XDG_DATA_HOME",
                                                  QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    const QString autosaveFolder = DocumentController::autosaveFolder();
    ASSERT_TRUE(autosaveFolder.startsWith(folder.path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(autosaveFolder).absolutePath()));
    QFile inTheWay(autosaveFolder);
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();

    TextDocument* document = newDocument();
    document->edit("draft");
    controller.autosaveAllDocuments();
    document->edit("more");
    controller.autosaveAllDocuments();
    ASSERT_EQ(panels->autosaveProblems.size(), 1);
    EXPECT_EQ(panels->autosaveProblems.front(),
              std::make_pair(Problem::FolderNotMade, QStringLiteral("Not a directory")));
    EXPECT_TRUE(document->autosavedContentsFileName().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());

    // With the folder there, the copy is written; a folder planted at its name then stops it.
    ASSERT_TRUE(QFile::remove(autosaveFolder));
    controller.autosaveAllDocuments();
    const QString autosaved = document->autosavedContentsFileName();
    ASSERT_EQ(contents(autosaved), "text:more");
    ASSERT_TRUE(QFile::remove(autosaved));
    ASSERT_TRUE(QDir().mkdir(autosaved));
    document->edit("last");
    controller.autosaveAllDocuments();
    controller.autosaveAllDocuments();
    ASSERT_EQ(panels->autosaveProblems.size(), 2);
    EXPECT_EQ(panels->autosaveProblems.back(), std::make_pair(Problem::WriteFailed, QStringLiteral("Is a directory")));
    EXPECT_TRUE(document->isDocumentEdited());
    document->close();
}

// A save killed before its rename leaves a hidden file of a form no one else makes, named for the
// document or, where the name is too long for that, by the short form; the next save of a
// document in that folder removes it, and nothing else: not the files of editors and backups, not
// a file of the older visible form, whose origin cannot be told, not a link or a folder of that
// name, not another user's file, and not a write that another process has going on now, which is
// newer than this process or holds its file locked.
TEST_F(DocumentControllerTest, ASaveRemovesOnlyItsOwnStaleUnfinishedFiles)
{
    const QString fileName = writeFile(QStringLiteral("name.txd"), "text:old");
    auto* document = static_cast<TextDocument*>(controller.openDocumentWithContentsOfFile(fileName, false, nullptr));
    ASSERT_TRUE(document);
    enum class Kind { file, link, folder };
    const struct
    {
        const char* name;
        bool isStale;
        bool stays;
        Kind kind = Kind::file;
        bool isLocked = false;
        bool isOtherUsers = false;
    } rows[] = {
        {".name.txd.stv-0123456789xyz", true, false},
        {".name.txd.stv-0123456789xy", true, true},
        {".name.txd.stv-0123456789xyz1", true, true},
        {".other.txd.stv-0123456789xyz", true, true},
        {".name.txd.swp", true, true},
        {"name.txd.bak", true, true},
        {"name.txd.k2bx8yq0a7c1", true, true},
        {".name.txd.stv-abcdefghijklm", false, true},
        {".stavelo-0123456789xyz", true, false},
        {".stavelo-0123456789xy", true, true},
        {".stavelo-0123456789xyZ", true, true},
        {".stavelo-abcdefghijklm", false, true},
        {".stavelo-export-abcdef", true, true},
        {".name.txd.stv-lockedlocked1", true, true, Kind::file, true},
        {".stavelo-lockedlocked1", true, true, Kind::file, true},
        {".name.txd.stv-linklinklink1", true, true, Kind::link},
        {".stavelo-linklinklink1", true, true, Kind::link},
        {".stavelo-folderfolder1", true, true, Kind::folder},
        {".stavelo-otherotherot1", true, true, Kind::file, false, true},
    };
    // Only root can give a file to another user.
    const bool canGiveAway = ::geteuid() == 0;
    QTemporaryDir outside;
    const QString linkTarget = outside.filePath(QStringLiteral("target"));
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    auto plantStale = [&longAgo](const QString& path) {
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), longAgo, AT_SYMLINK_NOFOLLOW) == 0;
    };
    {
        QFile target(linkTarget);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("partial");
    }
    ASSERT_TRUE(plantStale(linkTarget));
    std::vector<int> locks;
    for (const auto& row : rows) {
        if (row.isOtherUsers && !canGiveAway)
            continue;
        const QString name = QString::fromLatin1(row.name);
        const QString planted = folder.filePath(name);
        if (row.kind == Kind::file)
            writeFile(name, "partial");
        else if (row.kind == Kind::link)
            ASSERT_TRUE(QFile::link(linkTarget, planted));
        else
            ASSERT_TRUE(QDir(folder.path()).mkdir(name));
        if (row.isOtherUsers) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_TRUE(nobody);
            ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (row.isStale) {
            ASSERT_TRUE(plantStale(planted));
        }
        if (row.isLocked) {
            // As the save of another program holds it, through an open file of its own.
            const int descriptor = ::open(QFile::encodeName(planted).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
            locks.push_back(descriptor);
        }
    }
    document->edit("new");
    ASSERT_TRUE(document->saveDocument());
    for (const int descriptor : locks)
        ::close(descriptor);
    for (const auto& row : rows) {
        if (row.isOtherUsers && !canGiveAway)
            continue;
        struct stat status = {};
        const bool isThere =
            ::lstat(QFile::encodeName(folder.filePath(QString::fromLatin1(row.name))).constData(), &status) == 0;
        EXPECT_EQ(isThere, row.stays) << row.name;
    }
    EXPECT_EQ(contents(linkTarget), "partial");
    EXPECT_EQ(contents(fileName), "text:new");
}
