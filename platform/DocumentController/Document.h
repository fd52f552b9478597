#pragma once

#include "DocumentController/DocumentPanels.h"
#include "FileAccess/FileAccess.h"
#include "UndoManager/UndoManager.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class DocumentController;
class QWidget;

// One open document: its file, its type, its change count, its undo manager and its windows.
// Subclasses give the bytes of the file (dataOfType) and read them (readFromData), and build their
// windows (makeWindowControllers). Reading happens on a fresh document: a file that does not read
// makes no document, so a refused file changes nothing.
class Document : public QObject
{
    Q_OBJECT

public:
    // How updateChangeCount() moves the change count.
    enum class ChangeType {
        ChangeDone,     // one more unsaved change
        ChangeUndone,   // an unsaved change was undone
        ChangeRedone,   // an undone change was redone
        ChangeCleared,  // the document matches its file (saved, reverted, sent back)
    };

    Document();
    ~Document() override;

    // The document's file: an absolute path, empty while the document is untitled.
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName);
    // The type name of the document's file ("Stavelo Format").
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& fileType) { m_fileType = fileType; }

    // The file's base name without extension, else "Untitled", "Untitled 2", … by order of making.
    virtual QString displayName() const;
    // Set by the controller when it adds an untitled document (1 for "Untitled", 2 for "Untitled 2").
    void setUntitledNumber(int number) { m_untitledNumber = number; }

    // The file's bytes; empty with *errorMessage set when the document cannot be written.
    virtual QByteArray dataOfType(const QString& typeName, QString* errorMessage) = 0;
    // Replaces the document's content with the file's; false (content unchanged) when the data is
    // of another type or does not read.
    virtual bool readFromData(const QByteArray& data, const QString& typeName, QString* errorMessage) = 0;

    // Reads a file into the document; on success the document takes the file's name and type and is
    // unchanged. On failure *errorMessage holds the reason and nothing changed. Only regular files
    // of at most FileAccess::maximumDocumentBytes are read.
    bool readFromFile(const QString& fileName, const QString& typeName, QString* errorMessage);
    // Writes the document's bytes to the file through FileAccess::writeFile: a regular file
    // atomically (the old file stays whole until the new one is complete), a link at a name the
    // program made replaced, never followed. Does not change the document's file name or change count.
    bool writeToFile(const QString& fileName, const QString& typeName, QString* errorMessage,
                     FileAccess::Links links = FileAccess::Links::Follow);

    // Save: writes to the document's file, or asks for one through the controller's save panel when
    // the document is untitled. A file that another program changed since the document last read
    // or wrote it is overwritten only when the user says so (Save Anyway); Revert reads it again.
    // A file the user may not write is left as it is, and the user is offered Save As.
    // Answers whether the document was saved.
    virtual bool saveDocument();
    // Save As: always asks for a file; the document then belongs to the new file. Choosing the
    // document's own file asks as Save does when another program changed it.
    virtual bool saveDocumentAs();
    // Writes to the given file and makes it the document's file (the save panel's result).
    bool saveToFile(const QString& fileName, const QString& typeName, QString* errorMessage);
    // Re-reads the document's file, dropping unsaved changes and the undo history (the reading
    // calls discardChanges() before the file's content replaces the document's). Does not ask:
    // the File-menu command (DocumentController::revertDocumentToSaved) asks before it comes here.
    bool revertDocumentToSaved(QString* errorMessage);

    // Ends the editing in progress in the document's windows, as Return would, so that a value
    // typed but not yet confirmed belongs to what a command writes, sends or closes. False when
    // the field refuses what it holds: the command then stops, and the field keeps the focus.
    // Save, Save As, Close and Revert to Saved call it first; autosave never does, since it must
    // not change a field under the user's fingers.
    virtual bool commitEditing() { return true; }

    // Gives up what the document changed since its file last matched it, before its content is
    // thrown away with those changes: as it closes (Don't Save, or a live-link document the other
    // application closed) and as Revert replaces it. A document whose steps reach into other
    // documents undoes those here (beginDiscardingChanges), so that throwing its content away takes
    // nothing from them. Close calls it first, while the document is still listed and its windows
    // live.
    void discardChanges() { discardChangesOfDocuments({this}); }
    // Gives up the changes of several documents together, as Quit does for those answered Don't
    // Save: their steps are undone newest first across them, so that an entry carried on through
    // several of them passes back through each in turn, whatever order they are listed in.
    static void discardChangesOfDocuments(const QList<Document*>& documents);

    // Whether changes are saved into the document's own file in the background.
    virtual bool autosavesInPlace() const { return false; }
    // Whether an autosave may write after a change; a document refuses it for a file it could
    // not save as its own type.
    virtual bool checkAutosavingSafetyAfterChange(QString* errorMessage);
    // Saves an edited document: in place into its file when it autosaves in place and has one,
    // otherwise (untitled documents) into autosavedContentsFileName(). Answers false with
    // *errorMessage when it wrote nothing; an unedited document is left alone and answers true. A
    // file that another program changed, or that the user may not write, is never written: the
    // changes stay in the document, which stays edited, so the next Save or Close asks. When an
    // autosave does not write the file (or, for an untitled document, cannot make the autosave
    // folder), the window says so and why, once for each cause until the document is saved or
    // read again.
    bool autosaveDocument(QString* errorMessage);
    // Where the latest autosave of an untitled document went; empty when there is none.
    QString autosavedContentsFileName() const { return m_autosavedContentsFileName; }

    // Whether the document's file is no longer the one the document last read or wrote: its
    // modification or change time, size or inode differ. False for an untitled document and for a
    // file that is gone (saving makes it anew and overwrites nothing).
    bool isFileChangedSinceLastReadOrWrite() const;

    int changeCount() const { return m_changeCount; }
    bool isDocumentEdited() const { return m_changeCount != 0; }
    void updateChangeCount(ChangeType change);

    UndoManager& undoManager() { return m_undoManager; }

    // Builds the document's windows (addWindow); showWindows() calls it while there are none.
    virtual void makeWindowControllers() {}
    // Shows the windows and brings the main one forward.
    virtual void showWindows();
    // The document's windows, first the main one; windows close with the document.
    QList<QWidget*> windows() const;
    void addWindow(QWidget* window);

    // Whether the document may close: an edited document asks the user (save, don't save, cancel)
    // through the controller's panels. Answers false when the user cancels or the save fails.
    // Autosave leaves the document alone while the question is up.
    virtual bool canCloseDocument();
    // Gives up the unsaved changes (discardChanges), closes the windows and leaves the
    // controller's document list. Does not ask.
    virtual void close();
    // Closes the document at once unless a question or panel about it waits for its answer; then
    // the close waits until the last of them has ended, and runs as it would have with none up,
    // unless the document has closed meanwhile or a question about its changes (close, Revert,
    // Quit) ended meanwhile with them still unsaved in it (Cancel, or a save that did not happen):
    // then it stays open, so that nothing the user chose to keep is lost. An answer that threw the
    // changes away has closed the document. For a close the user did not ask for, such as the end
    // of the live link a document edits.
    void closeOnceAnswered();

    DocumentController* documentController() const { return m_controller; }

protected:
    // A document that undoes what it gives up answers true: its steps since the saved point are
    // then undone, and endDiscardingChanges() follows once every document of the discard is done.
    // A document already giving up its changes, or that has given them up (at Quit, those answered
    // Don't Save close one by one after their discard together), answers false. By default nothing
    // is undone.
    virtual bool beginDiscardingChanges() { return false; }
    virtual void endDiscardingChanges() {}
    // Then, once every document of the discard has ended it, each hands back to the other open
    // documents what its content thrown away still holds of theirs, never into content thrown away
    // with it, whatever the order of the documents.
    virtual void giveBackThrownAwayContent() { }
    // The document's file now holds what the document holds: it was saved, read or sent back.
    virtual void didNoteSavedPoint() { }
    // A discard's check that it loses nothing of the documents it keeps open: its first document
    // notes what they hold before any step is undone, and the answer runs once every document of
    // the discard has given back. By default there is nothing to check.
    virtual std::function<void()> beginCheckOfWhatADiscardKeeps(const QList<Document*>& discarding)
    {
        Q_UNUSED(discarding)
        return {};
    }
    // The identity of the document's file as it last read or wrote it; none for an untitled one.
    const std::optional<FileAccess::FileIdentity>& fileIdentity() const { return m_fileIdentity; }

Q_SIGNALS:
    void changeCountChanged(int changeCount);
    void fileNameChanged(const QString& fileName);
    void documentClosed();

private:
    friend class DocumentController;

    // While it lives, a question or panel about this document waits for the user in an event loop
    // of its own: Quit starts no review meanwhile, which would ask about the document a second
    // time or close it under the question, and closeOnceAnswered() waits until the last one has
    // ended. A question about the document's changes (closing it, reverting it, quitting) also
    // holds back its autosave, so that the answer applies to the changes it is about.
    class PanelScope
    {
    public:
        enum class Kind { Panel, ChangesQuestion };
        explicit PanelScope(Document* document, Kind kind = Kind::Panel);
        ~PanelScope();
        PanelScope(const PanelScope&) = delete;
        PanelScope& operator=(const PanelScope&) = delete;

    private:
        QPointer<Document> m_document;
        Kind m_kind;
        // When it came up, by a number that grows across all documents.
        quint64 m_sequence = 0;
    };
    // When the latest of the questions and panels about the document still up came up (0: none):
    // the one up last is the innermost, whose event loop must end before any other's answer can
    // take effect.
    quint64 latestPanelSequence() const;

    using FileIdentity = FileAccess::FileIdentity;
    // The document's bytes written to the file. A write of the document's own file that ends in
    // a failure after the rename still takes the new file's identity.
    FileAccess::WriteResult writeDocumentFile(const QString& fileName, const QString& typeName,
                                              FileAccess::Links links);
    // saveToFile, answering why a write failed.
    FileAccess::WriteResult saveToFileWithResult(const QString& fileName, const QString& typeName);
    // The document's file now holds what the document holds.
    void didWriteOwnFile(const FileAccess::WriteResult& result);
    // After a failed Save or Save As: for a read-only file the offer of Save As, else the error.
    // Answers whether the document was saved after all.
    bool presentSaveFailure(const FileAccess::WriteResult& result);
    // Tells the user once for each cause, until the document is saved or read again.
    void noteAutosaveProblem(DocumentPanels::AutosaveProblem problem, const QString& reason);
    // Before writing over the document's own file: true when it is unchanged or the user says to
    // save anyway; false when the user cancels or reverts to the file.
    bool mayOverwriteChangedFile();
    // The close closeOnceAnswered() held back, once no question or panel about the document is up.
    void runHeldClose();

    QString m_fileName;
    QString m_fileType;
    QString m_autosavedContentsFileName;
    // The document's file as the document last read or wrote it.
    std::optional<FileIdentity> m_fileIdentity;
    // The autosave problems told since, one bit per cause.
    unsigned m_toldAutosaveProblems = 0;
    // The file beside which this process has removed what killed saves left; files older than the
    // process are found at the first save, so later saves need not read the folder again.
    QString m_staleTemporariesRemovedBeside;
    int m_untitledNumber = 0;
    int m_changeCount = 0;
    UndoManager m_undoManager;
    QList<QPointer<QWidget>> m_windows;
    DocumentController* m_controller = nullptr;
    bool m_isClosing = false;
    // A close held back by closeOnceAnswered() until the questions and panels about the document end.
    bool m_isCloseHeld = false;
    // Whether a question about the changes ended while the close was held.
    bool m_isHeldCloseQuestioned = false;
    // The questions and panels up, by when each came up.
    std::vector<quint64> m_panelsUp;
    int m_changesQuestionsUp = 0;
};
