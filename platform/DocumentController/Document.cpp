#include "DocumentController/Document.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "DocumentController/DocumentController.h"
#include "FileAccess/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace {

QString documentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentController"));
}

// Makes the folder and those missing above it; 0, else the system's error for the first that
// could not be made (ENOTDIR where a file stands at its name).
int makeAutosaveFolder(const QByteArray& path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makeAutosaveFolder(path.left(slash)))
            return error;
    }
    if (::mkdir(path.constData(), 0777) == 0)
        return 0;
    const int error = errno;
    // Made meanwhile by another program, or by another document of this one.
    return error == EEXIST && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) ? 0 : error;
}

} // namespace

Document::PanelScope::PanelScope(Document* document, Kind kind)
    : m_document(document)
    , m_kind(kind)
{
    static quint64 lastSequence = 0;
    m_sequence = ++lastSequence;
    if (!m_document)
        return;
    m_document->m_panelsUp.push_back(m_sequence);
    if (m_kind == Kind::ChangesQuestion)
        ++m_document->m_changesQuestionsUp;
}

Document::PanelScope::~PanelScope()
{
    if (!m_document)
        return;
    std::erase(m_document->m_panelsUp, m_sequence);
    // Whether the answer kept the changes shows once the caller has acted on it.
    if (m_kind == Kind::ChangesQuestion && m_document->m_isCloseHeld)
        m_document->m_isHeldCloseQuestioned = true;
    // Queued: the caller of the question acts on the answer first (closes the document after
    // Don't Save, saves it after Save).
    if (m_document->m_panelsUp.empty() && m_document->m_isCloseHeld) {
        const QPointer<Document> document = m_document;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [document] {
                if (document)
                    document->runHeldClose();
            },
            Qt::QueuedConnection);
    }
    if (m_kind != Kind::ChangesQuestion)
        return;
    --m_document->m_changesQuestionsUp;
    if (m_document->m_controller)
        m_document->m_controller->resumeAutosave();
}

quint64 Document::latestPanelSequence() const
{
    return m_panelsUp.empty() ? 0 : *std::max_element(m_panelsUp.cbegin(), m_panelsUp.cend());
}

Document::Document() = default;

Document::~Document()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
}

void Document::setFileName(const QString& fileName)
{
    const QString absolute = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (absolute == m_fileName)
        return;
    m_fileName = absolute;
    Q_EMIT fileNameChanged(m_fileName);
}

QString Document::displayName() const
{
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).completeBaseName();
    const QString untitled = documentString("Untitled");
    if (m_untitledNumber <= 1)
        return untitled;
    return stringWithFormat(documentString("UntitledNumbered"), {untitled, m_untitledNumber});
}

bool Document::isFileChangedSinceLastReadOrWrite() const
{
    if (m_fileName.isEmpty() || !m_fileIdentity)
        return false;
    const std::optional<FileIdentity> now = FileAccess::identityOfFile(m_fileName);
    return now && *now != *m_fileIdentity;
}

bool Document::readFromFile(const QString& fileName, const QString& typeName, QString* errorMessage)
{
    // Taken before reading: a change made while the file is read shows as a change later, so it
    // is asked about rather than overwritten.
    const std::optional<FileIdentity> identity = FileAccess::identityOfFile(fileName);
    const std::optional<QByteArray> data = FileAccess::readFile(fileName, FileAccess::maximumDocumentBytes, errorMessage);
    if (!data || !readFromData(*data, typeName, errorMessage))
        return false;
    setFileName(fileName);
    setFileType(typeName);
    m_fileIdentity = identity;
    m_toldAutosaveProblems = 0;
    updateChangeCount(ChangeType::ChangeCleared);
    return true;
}

FileAccess::WriteResult Document::writeDocumentFile(const QString& fileName, const QString& typeName,
                                                    FileAccess::Links links)
{
    FileAccess::WriteResult result;
    const QByteArray data = dataOfType(typeName, &result.errorMessage);
    if (data.isEmpty())
        return result;
    result = FileAccess::writeFileWithResult(fileName, data, links);
    // Written, but the folder could not be flushed: the file is the document's all the same.
    if (!result.isWritten && result.identity && QFileInfo(fileName).absoluteFilePath() == m_fileName)
        m_fileIdentity = result.identity;
    return result;
}

bool Document::writeToFile(const QString& fileName, const QString& typeName, QString* errorMessage,
                           FileAccess::Links links)
{
    const FileAccess::WriteResult result = writeDocumentFile(fileName, typeName, links);
    if (!result.isWritten && errorMessage)
        *errorMessage = result.errorMessage;
    return result.isWritten;
}

void Document::didWriteOwnFile(const FileAccess::WriteResult& result)
{
    // The identity of the very file written: a stat of the name afterwards could see another
    // program's file that took the name meanwhile, and take it for the document's own.
    m_fileIdentity = result.identity ? result.identity : FileAccess::identityOfFile(m_fileName);
    m_toldAutosaveProblems = 0;
    if (m_staleTemporariesRemovedBeside != m_fileName) {
        FileAccess::removeStaleTemporaryFiles(m_fileName);
        m_staleTemporariesRemovedBeside = m_fileName;
    }
    updateChangeCount(ChangeType::ChangeCleared);
}

FileAccess::WriteResult Document::saveToFileWithResult(const QString& fileName, const QString& typeName)
{
    const FileAccess::WriteResult result = writeDocumentFile(fileName, typeName, FileAccess::Links::Follow);
    if (!result.isWritten)
        return result;
    setFileName(fileName);
    setFileType(typeName);
    didWriteOwnFile(result);
    if (m_controller)
        m_controller->noteNewRecentDocument(this);
    return result;
}

bool Document::saveToFile(const QString& fileName, const QString& typeName, QString* errorMessage)
{
    const FileAccess::WriteResult result = saveToFileWithResult(fileName, typeName);
    if (!result.isWritten && errorMessage)
        *errorMessage = result.errorMessage;
    return result.isWritten;
}

bool Document::presentSaveFailure(const FileAccess::WriteResult& result)
{
    if (!m_controller)
        return false;
    const PanelScope panel(this);
    QWidget* window = windows().value(0);
    if (!result.isReadOnly) {
        m_controller->panels().presentError(window, DocumentController::couldNotSaveMessage(displayName()),
                                            result.errorMessage);
        return false;
    }
    return m_controller->panels().askToSaveReadOnlyFileElsewhere(window, displayName())
        == DocumentPanels::ReadOnlyFileAnswer::SaveAs
        && saveDocumentAs();
}

bool Document::mayOverwriteChangedFile()
{
    if (!isFileChangedSinceLastReadOrWrite())
        return true;
    if (!m_controller)
        return false;
    const PanelScope panel(this);
    QWidget* window = windows().value(0);
    switch (m_controller->panels().askToSaveOverChangedFile(window, displayName())) {
    case DocumentPanels::ChangedFileAnswer::SaveAnyway:
        return true;
    case DocumentPanels::ChangedFileAnswer::Revert: {
        QString reason;
        if (!revertDocumentToSaved(&reason))
            m_controller->panels().presentError(window, DocumentController::couldNotOpenMessage(m_fileName), reason);
        return false;
    }
    case DocumentPanels::ChangedFileAnswer::Cancel:
        return false;
    }
    return false;
}

bool Document::saveDocument()
{
    if (!commitEditing())
        return false;
    if (m_fileName.isEmpty())
        return saveDocumentAs();
    if (!mayOverwriteChangedFile())
        return false;
    const FileAccess::WriteResult result = saveToFileWithResult(m_fileName, m_fileType);
    return result.isWritten || presentSaveFailure(result);
}

bool Document::saveDocumentAs()
{
    if (!m_controller || !commitEditing())
        return false;
    const QString typeName = m_fileType.isEmpty() ? m_controller->defaultType() : m_fileType;
    const QStringList extensions = m_controller->fileExtensionsFromType(typeName);
    QString suggested = m_fileName.isEmpty() ? displayName() : m_fileName;
    if (m_fileName.isEmpty() && !extensions.isEmpty())
        suggested += QLatin1Char('.') + extensions.front();
    const PanelScope panel(this);
    QString chosen = m_controller->panels().runSavePanel(windows().value(0), suggested, m_controller->nameFilters());
    if (chosen.isEmpty())
        return false;
    if (!extensions.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + extensions.front();
    // The save panel asked about replacing a file; for the document's own file that question does
    // not tell whether someone else changed it.
    const std::optional<FileIdentity> chosenIdentity = FileAccess::identityOfFile(chosen);
    const std::optional<FileIdentity> ownIdentity = FileAccess::identityOfFile(m_fileName);
    const bool isOwnFile = chosenIdentity && ownIdentity && chosenIdentity->device == ownIdentity->device
                           && chosenIdentity->inode == ownIdentity->inode;
    if (isOwnFile && !mayOverwriteChangedFile())
        return false;
    const FileAccess::WriteResult result = saveToFileWithResult(chosen, typeName);
    return result.isWritten || presentSaveFailure(result);
}

bool Document::revertDocumentToSaved(QString* errorMessage)
{
    if (m_fileName.isEmpty())
        return false;
    if (!readFromFile(m_fileName, m_fileType, errorMessage))
        return false;
    m_undoManager.removeAllActions();
    return true;
}

void Document::discardChangesOfDocuments(const QList<Document*>& documents)
{
    // One step, however many histories it undoes and documents it gives entries back to.
    const UndoManager::ProcessGroup step;
    QList<QPointer<Document>> discarding;
    std::vector<UndoManager*> histories;
    for (Document* document : documents) {
        if (document && !discarding.contains(document) && document->beginDiscardingChanges()) {
            discarding.append(document);
            histories.push_back(&document->m_undoManager);
        }
    }
    QList<Document*> discardingNow;
    for (const QPointer<Document>& document : std::as_const(discarding))
        discardingNow.append(document.data());
    const std::function<void()> checkWhatIsKept =
        discardingNow.isEmpty() ? nullptr : discardingNow.front()->beginCheckOfWhatADiscardKeeps(discardingNow);
    UndoManager::undoStepsAfterSavedPoints(histories);
    for (const QPointer<Document>& document : std::as_const(discarding))
        if (document)
            document->endDiscardingChanges();
    for (const QPointer<Document>& document : std::as_const(discarding))
        if (document)
            document->giveBackThrownAwayContent();
    if (checkWhatIsKept)
        checkWhatIsKept();
}

bool Document::checkAutosavingSafetyAfterChange(QString* errorMessage)
{
    Q_UNUSED(errorMessage)
    return true;
}

bool Document::autosaveDocument(QString* errorMessage)
{
    if (!isDocumentEdited())
        return true;
    if (!checkAutosavingSafetyAfterChange(errorMessage))
        return false;
    const QString typeName = m_fileType.isEmpty() && m_controller ? m_controller->defaultType() : m_fileType;
    if (autosavesInPlace() && !m_fileName.isEmpty()) {
        // Nobody is there to ask: another program's version of the file is kept, and so are the
        // changes, until the user saves or closes; the window tells why.
        if (isFileChangedSinceLastReadOrWrite()) {
            if (errorMessage)
                *errorMessage = documentString("AutosaveFileChanged");
            noteAutosaveProblem(DocumentPanels::AutosaveProblem::FileChanged, {});
            return false;
        }
        const FileAccess::WriteResult result = writeDocumentFile(m_fileName, typeName, FileAccess::Links::Follow);
        if (!result.isWritten) {
            if (errorMessage)
                *errorMessage = result.errorMessage;
            noteAutosaveProblem(result.isReadOnly ? DocumentPanels::AutosaveProblem::ReadOnly
                                                  : DocumentPanels::AutosaveProblem::WriteFailed,
                                result.errorMessage);
            return false;
        }
        didWriteOwnFile(result);
        return true;
    }
    // An untitled document keeps its changes beside the user's files until it is saved or closed;
    // it stays edited, since its real file does not exist yet. When they cannot be kept there,
    // the window tells why, as for an autosave in place.
    if (m_autosavedContentsFileName.isEmpty()) {
        const QString folder = DocumentController::autosaveFolder();
        if (const int refusal = makeAutosaveFolder(QFile::encodeName(folder))) {
            const QString reason = qt_error_string(refusal);
            if (errorMessage)
                *errorMessage = stringWithFormat(documentString("AutosaveFolderNotMade"), {reason});
            noteAutosaveProblem(DocumentPanels::AutosaveProblem::FolderNotMade, reason);
            return false;
        }
        QString extension;
        if (m_controller && !m_controller->fileExtensionsFromType(typeName).isEmpty())
            extension = QLatin1Char('.') + m_controller->fileExtensionsFromType(typeName).front();
        m_autosavedContentsFileName =
            QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
    }
    const FileAccess::WriteResult result =
        writeDocumentFile(m_autosavedContentsFileName, typeName, FileAccess::Links::Replace);
    if (!result.isWritten) {
        if (errorMessage)
            *errorMessage = result.errorMessage;
        noteAutosaveProblem(DocumentPanels::AutosaveProblem::WriteFailed, result.errorMessage);
        return false;
    }
    return true;
}

void Document::noteAutosaveProblem(DocumentPanels::AutosaveProblem problem, const QString& reason)
{
    const unsigned cause = 1u << unsigned(problem);
    if (!m_controller || (m_toldAutosaveProblems & cause) != 0)
        return;
    m_toldAutosaveProblems |= cause;
    QPointer<Document> document = this;
    m_controller->panels().reportAutosaveProblem(windows().value(0), displayName(), problem, reason, [document] {
        if (document)
            document->saveDocumentAs();
    });
}

void Document::updateChangeCount(ChangeType change)
{
    const int before = m_changeCount;
    switch (change) {
    case ChangeType::ChangeDone:
    case ChangeType::ChangeRedone:
        ++m_changeCount;
        break;
    case ChangeType::ChangeUndone:
        --m_changeCount;
        break;
    case ChangeType::ChangeCleared:
        m_changeCount = 0;
        m_undoManager.noteSavedPoint();
        didNoteSavedPoint();
        break;
    }
    if (m_changeCount != before) {
        // Told only when the mark changes: each telling sets the window's title again, which on a
        // display server costs a round of requests, and a step reports a change per entry.
        for (const QPointer<QWidget>& window : std::as_const(m_windows))
            if (window && window->isWindowModified() != isDocumentEdited())
                window->setWindowModified(isDocumentEdited());
        Q_EMIT changeCountChanged(m_changeCount);
    }
}

void Document::showWindows()
{
    if (windows().isEmpty())
        makeWindowControllers();
    const QList<QWidget*> shown = windows();
    for (QWidget* window : shown)
        window->show();
    if (!shown.isEmpty()) {
        shown.front()->raise();
        shown.front()->activateWindow();
    }
    if (m_controller)
        m_controller->setCurrentDocument(this);
}

QList<QWidget*> Document::windows() const
{
    QList<QWidget*> result;
    for (const QPointer<QWidget>& window : m_windows)
        if (window)
            result.append(window.data());
    return result;
}

void Document::addWindow(QWidget* window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    window->setWindowModified(isDocumentEdited());
}

bool Document::canCloseDocument()
{
    // A value typed but not confirmed is a change the question is about.
    if (!commitEditing())
        return false;
    if (!isDocumentEdited() || !m_controller)
        return true;
    DocumentPanels::SaveChangesAnswer answer = DocumentPanels::SaveChangesAnswer::Cancel;
    {
        const PanelScope question(this, PanelScope::Kind::ChangesQuestion);
        answer = m_controller->panels().askToSaveChanges(windows().value(0), displayName());
    }
    switch (answer) {
    case DocumentPanels::SaveChangesAnswer::Save:
        // Reverting to another program's version instead of saving leaves nothing to lose.
        return saveDocument() || !isDocumentEdited();
    case DocumentPanels::SaveChangesAnswer::DontSave:
        return true;
    case DocumentPanels::SaveChangesAnswer::Cancel:
        return false;
    }
    return false;
}

void Document::closeOnceAnswered()
{
    if (m_panelsUp.empty()) {
        close();
        return;
    }
    if (!m_isCloseHeld)
        m_isHeldCloseQuestioned = false;
    m_isCloseHeld = true;
}

void Document::runHeldClose()
{
    // Another panel may have come up meanwhile (the save panel after Save): its end runs this again.
    if (!m_isCloseHeld || m_isClosing || !m_panelsUp.empty())
        return;
    m_isCloseHeld = false;
    // Changes a question about them left in the document stay; any other panel has no say.
    if (!std::exchange(m_isHeldCloseQuestioned, false) || !isDocumentEdited())
        close();
}

void Document::close()
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    // Saved or answered Don't Save: what is left unsaved goes with the document.
    discardChanges();
    if (!m_autosavedContentsFileName.isEmpty())
        QFile::remove(m_autosavedContentsFileName);
    const QList<QWidget*> open = windows();
    m_windows.clear();
    for (QWidget* window : open) {
        window->hide();
        window->deleteLater();
    }
    Q_EMIT documentClosed();
    if (m_controller)
        m_controller->removeDocument(this);
}
