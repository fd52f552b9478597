#pragma once

#include "DocumentController/Document.h"
#include "DocumentController/DocumentPanels.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// A document type the application reads and writes: "Stavelo Format" with the extension "stvl".
struct DocumentType
{
    QString name;
    QStringList extensions;                     // without the dot, first is the one written
    std::function<std::unique_ptr<Document>()> documentClass;   // a new, empty document
};

// Keeps the application's open documents: makes new and opened documents, knows the current one,
// runs the open and save panels, closes documents with the unsaved-changes question, autosaves
// edited documents after a delay, and remembers recently opened files. One instance per
// application (sharedDocumentController); the application controller derives from it or owns it.
// Main thread only.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    // The first registered type is the default type.
    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // The controller made first and not yet destroyed, or null.
    static DocumentController* sharedDocumentController();

    void registerDocumentType(DocumentType type);
    QString defaultType() const;
    // The maker of documents of that type; empty for an unknown type.
    std::function<std::unique_ptr<Document>()> documentClassForType(const QString& typeName) const;
    // The type whose extension the file name has (case-insensitive); empty when none.
    QString typeForContentsOfFile(const QString& fileName) const;
    QStringList fileExtensionsFromType(const QString& typeName) const;
    // "Stavelo Format (*.stvl)" lines for the panels.
    QStringList nameFilters() const;

    // The panels; DialogDocumentPanels unless replaced.
    DocumentPanels& panels() const { return *m_panels; }
    void setPanels(std::unique_ptr<DocumentPanels> panels);

    const QList<Document*>& documents() const { return m_documentList; }
    // The document of the active window, else the document most recently made current, else null.
    Document* currentDocument() const;
    // Tells the controller that this document's window became the one the user works in.
    void setCurrentDocument(Document* document);
    Document* documentForFileName(const QString& fileName) const;
    Document* documentForWindow(const QWidget* window) const;
    bool hasEditedDocuments() const;

    // Takes ownership of a document made elsewhere (a new document from a selection, a live-link
    // document) and lists it; show it with showWindows(). Untitled documents get their number here.
    Document* addDocument(std::unique_ptr<Document> document);
    // Drops and deletes the document (later, so a caller on its stack stays safe).
    void removeDocument(Document* document);

    // A new, empty document of the type (not yet listed); null with *errorMessage for an unknown type.
    std::unique_ptr<Document> makeUntitledDocumentOfType(const QString& typeName, QString* errorMessage);
    // A document read from the file; null with *errorMessage when the file cannot be read or is not
    // of a readable type. Nothing is listed or shown on failure.
    std::unique_ptr<Document> makeDocumentWithContentsOfFile(const QString& fileName, const QString& typeName,
                                                             QString* errorMessage);

    // File New: a listed and shown untitled document of the default type.
    Document* openUntitledDocumentAndDisplay(bool display, QString* errorMessage);
    // Opens the file, or brings its already open document forward; notes it as recent. On failure
    // *errorMessage holds the usual "could not be opened" text with the reason after it.
    Document* openDocumentWithContentsOfFile(const QString& fileName, bool display, QString* errorMessage);
    // File Open: the open panel, then each chosen file; errors are presented through the panels.
    void openDocument();
    // Opens and shows each file as File Open does, presenting the error of each that does not open;
    // answers how many opened.
    qsizetype openDocumentsWithContentsOfFiles(const QStringList& fileNames);
    // File Save / Save As / Revert / Close on the current document. Revert asks first.
    void saveDocument();
    void saveDocumentAs();
    void revertDocumentToSaved();
    // File Revert on that document, whichever window is active (a window's own menu).
    void revertDocumentToSaved(Document* document);
    void closeCurrentDocument();
    // For quitting: asks about each edited document while all stay open, saves those the user
    // said to save, gives up the changes of those answered Don't Save, saves each other document
    // that this gave entries back to, and closes all. Each question waits for its answer while the
    // user works on in the other windows: a document closed meanwhile is left alone, one opened
    // meanwhile or edited after Quit passed over it is asked about too, and each is asked about
    // once. False, with every document still open, when the user cancels or a save fails before
    // any changes were given up; false too when a document stays open: a save that fails after
    // that, or an edited document nobody was asked about (edited or opened while a save's panel
    // was up). While a review runs, or a question or panel about a document waits for its answer,
    // it beeps, brings the window with that question to the front and answers false without asking.
    // Once every question has its answer, before any save, it tells so by reviewAnswered().
    bool closeAllDocumentsWithReview();

    // Autosave: after a change, edited documents are autosaved once the delay has passed (0 turns
    // autosaving off). autosaveAllDocuments() runs it at once. It leaves a document alone while a
    // question about closing or reverting it is up, and every document while Quit asks about
    // them, so that each answer applies to the changes it is about; once the answer is in, it
    // runs again for what is still open and edited.
    double autosavingDelay() const { return m_autosavingDelaySeconds; }
    void setAutosavingDelay(double seconds);
    void autosaveAllDocuments();
    // Where untitled documents are autosaved.
    static QString autosaveFolder();

    // Recently opened and saved files, newest first, at most maximumRecentDocumentCount, kept in
    // the user defaults under "RecentDocuments".
    QStringList recentDocumentFileNames() const;
    void noteNewRecentDocument(const Document* document);
    void noteNewRecentDocumentFileName(const QString& fileName);
    void clearRecentDocuments();
    int maximumRecentDocumentCount() const { return 10; }

    // The message of a failed open or save, for the usual error.
    static QString couldNotOpenMessage(const QString& fileName);
    static QString couldNotSaveMessage(const QString& displayName);

Q_SIGNALS:
    void documentAdded(Document* document);
    void documentRemoved(Document* document);
    void currentDocumentChanged(Document* document);
    void recentDocumentsChanged();
    // The review of closeAllDocumentsWithReview has its answers: what follows saves and closes.
    void reviewAnswered();

private:
    friend class Document;

    void onDocumentChanged();
    int nextUntitledNumber() const;
    // The listed documents, guarded: a question's event loop may close any of them.
    QList<QPointer<Document>> guardedDocuments() const;
    bool isListed(Document* document) const { return document && m_documentList.contains(document); }
    // Runs the autosave that a question or Quit held back, once the caller has acted on the answer.
    void resumeAutosave();

    QList<DocumentType> m_types;
    QList<Document*> m_documentList;
    QPointer<Document> m_currentDocument;
    std::unique_ptr<DocumentPanels> m_panels;
    QTimer m_autosaveTimer;
    double m_autosavingDelaySeconds = 30;
    bool m_isReviewingDocuments = false;
    bool m_isAutosaveHeldBack = false;
};
