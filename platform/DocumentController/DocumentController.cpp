#include "DocumentController/DocumentController.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <algorithm>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWidget>

namespace {

DocumentController* sharedController = nullptr;

const QString recentDocumentsKey = QStringLiteral("RecentDocuments");

QString controllerString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentController"));
}

void setError(QString* errorMessage, const QString& message, const QString& reason)
{
    if (errorMessage)
        *errorMessage = reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// Brings the document's window to the front with the question or panel over it, which takes the
// focus; where another hangs on that one (the save panel's question about replacing a file), that.
void bringDocumentQuestionForward(const Document& document)
{
    QWidget* window = document.windows().value(0);
    if (!window)
        return;
    QWidget* front = window;
    for (bool isDeeper = true; isDeeper;) {
        isDeeper = false;
        for (QWidget* topLevel : QApplication::topLevelWidgets()) {
            if (topLevel != front && topLevel->isVisible() && topLevel->isModal() && topLevel->parentWidget()
                && topLevel->parentWidget()->window() == front) {
                front = topLevel;
                isDeeper = true;
                break;
            }
        }
    }
    window->raise();
    front->raise();
    front->activateWindow();
}

} // namespace

DocumentController::DocumentController(QObject* parent)
    : QObject(parent)
    , m_panels(std::make_unique<DialogDocumentPanels>())
{
    if (!sharedController)
        sharedController = this;
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &DocumentController::autosaveAllDocuments);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (Document* document = now ? documentForWindow(now->window()) : nullptr)
                setCurrentDocument(document);
        });
    }
}

DocumentController::~DocumentController()
{
    if (sharedController == this)
        sharedController = nullptr;
    const QList<Document*> documents = m_documentList;
    m_documentList.clear();
    for (Document* document : documents) {
        document->m_controller = nullptr;
        delete document;
    }
}

DocumentController* DocumentController::sharedDocumentController()
{
    return sharedController;
}

void DocumentController::registerDocumentType(DocumentType type)
{
    for (DocumentType& known : m_types) {
        if (known.name == type.name) {
            known = std::move(type);
            return;
        }
    }
    m_types.append(std::move(type));
}

QString DocumentController::defaultType() const
{
    return m_types.isEmpty() ? QString() : m_types.front().name;
}

std::function<std::unique_ptr<Document>()> DocumentController::documentClassForType(const QString& typeName) const
{
    for (const DocumentType& type : m_types)
        if (type.name == typeName)
            return type.documentClass;
    return {};
}

QString DocumentController::typeForContentsOfFile(const QString& fileName) const
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const DocumentType& type : m_types)
        if (type.extensions.contains(suffix, Qt::CaseInsensitive))
            return type.name;
    return {};
}

QStringList DocumentController::fileExtensionsFromType(const QString& typeName) const
{
    for (const DocumentType& type : m_types)
        if (type.name == typeName)
            return type.extensions;
    return {};
}

QStringList DocumentController::nameFilters() const
{
    QStringList filters;
    for (const DocumentType& type : m_types) {
        QStringList patterns;
        for (const QString& extension : type.extensions)
            patterns.append(QStringLiteral("*.") + extension);
        filters.append(type.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

void DocumentController::setPanels(std::unique_ptr<DocumentPanels> panels)
{
    Q_ASSERT(panels);
    m_panels = std::move(panels);
}

Document* DocumentController::currentDocument() const
{
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        if (Document* document = documentForWindow(application->activeWindow()))
            return document;
    return m_currentDocument;
}

void DocumentController::setCurrentDocument(Document* document)
{
    if (document && !m_documentList.contains(document))
        return;
    if (m_currentDocument == document)
        return;
    m_currentDocument = document;
    Q_EMIT currentDocumentChanged(document);
}

Document* DocumentController::documentForFileName(const QString& fileName) const
{
    if (fileName.isEmpty())
        return nullptr;
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    for (Document* document : m_documentList)
        if (document->fileName() == absolute)
            return document;
    return nullptr;
}

Document* DocumentController::documentForWindow(const QWidget* window) const
{
    if (!window)
        return nullptr;
    for (Document* document : m_documentList)
        if (document->windows().contains(const_cast<QWidget*>(window)))
            return document;
    return nullptr;
}

QList<QPointer<Document>> DocumentController::guardedDocuments() const
{
    QList<QPointer<Document>> documents;
    documents.reserve(m_documentList.size());
    for (Document* document : m_documentList)
        documents.append(document);
    return documents;
}

bool DocumentController::hasEditedDocuments() const
{
    return std::any_of(m_documentList.begin(), m_documentList.end(),
                       [](const Document* document) { return document->isDocumentEdited(); });
}

int DocumentController::nextUntitledNumber() const
{
    // Reuse the smallest number no open untitled document carries, as the desktop does.
    int number = 1;
    bool taken = true;
    while (taken) {
        taken = false;
        for (const Document* document : m_documentList) {
            if (document->fileName().isEmpty() && document->m_untitledNumber == number) {
                ++number;
                taken = true;
                break;
            }
        }
    }
    return number;
}

Document* DocumentController::addDocument(std::unique_ptr<Document> document)
{
    if (!document)
        return nullptr;
    Document* added = document.release();
    if (added->fileName().isEmpty() && added->m_untitledNumber == 0)
        added->setUntitledNumber(nextUntitledNumber());
    added->m_controller = this;
    added->setParent(this);
    m_documentList.append(added);
    connect(added, &Document::changeCountChanged, this, &DocumentController::onDocumentChanged);
    Q_EMIT documentAdded(added);
    setCurrentDocument(added);
    return added;
}

void DocumentController::removeDocument(Document* document)
{
    if (!m_documentList.removeOne(document))
        return;
    disconnect(document, nullptr, this, nullptr);
    if (m_currentDocument == document)
        setCurrentDocument(m_documentList.isEmpty() ? nullptr : m_documentList.back());
    Q_EMIT documentRemoved(document);
    document->m_controller = nullptr;
    document->deleteLater();
}

std::unique_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& typeName, QString* errorMessage)
{
    const auto documentClass = documentClassForType(typeName);
    if (!documentClass) {
        setError(errorMessage, stringWithFormat(controllerString("UnknownDocumentType"), {typeName}), {});
        return nullptr;
    }
    std::unique_ptr<Document> document = documentClass();
    if (document)
        document->setFileType(typeName);
    return document;
}

std::unique_ptr<Document> DocumentController::makeDocumentWithContentsOfFile(const QString& fileName,
                                                                             const QString& typeName,
                                                                             QString* errorMessage)
{
    const auto documentClass = documentClassForType(typeName);
    if (!documentClass) {
        setError(errorMessage, couldNotOpenMessage(fileName),
                 stringWithFormat(controllerString("UnknownDocumentType"), {typeName}));
        return nullptr;
    }
    std::unique_ptr<Document> document = documentClass();
    QString reason;
    if (!document || !document->readFromFile(fileName, typeName, &reason)) {
        setError(errorMessage, couldNotOpenMessage(fileName), reason);
        return nullptr;
    }
    return document;
}

Document* DocumentController::openUntitledDocumentAndDisplay(bool display, QString* errorMessage)
{
    Document* document = addDocument(makeUntitledDocumentOfType(defaultType(), errorMessage));
    if (document && display)
        document->showWindows();
    return document;
}

Document* DocumentController::openDocumentWithContentsOfFile(const QString& fileName, bool display, QString* errorMessage)
{
    if (Document* open = documentForFileName(fileName)) {
        if (display)
            open->showWindows();
        return open;
    }
    Document* document = addDocument(makeDocumentWithContentsOfFile(fileName, typeForContentsOfFile(fileName), errorMessage));
    if (!document)
        return nullptr;
    noteNewRecentDocument(document);
    if (display)
        document->showWindows();
    return document;
}

void DocumentController::openDocument()
{
    Document* current = currentDocument();
    QStringList fileNames;
    {
        // The panel hangs on the current document's window, which must outlive it.
        const Document::PanelScope panel(current);
        fileNames = m_panels->runOpenPanel(current ? current->windows().value(0) : nullptr, nameFilters());
    }
    openDocumentsWithContentsOfFiles(fileNames);
}

qsizetype DocumentController::openDocumentsWithContentsOfFiles(const QStringList& fileNames)
{
    qsizetype opened = 0;
    for (const QString& fileName : fileNames) {
        QString message;
        if (openDocumentWithContentsOfFile(fileName, true, &message)) {
            ++opened;
            continue;
        }
        const qsizetype lineBreak = message.indexOf(QLatin1Char('\n'));
        m_panels->presentError(nullptr, message.left(lineBreak), lineBreak < 0 ? QString() : message.mid(lineBreak + 1));
    }
    return opened;
}

void DocumentController::saveDocument()
{
    if (Document* document = currentDocument())
        document->saveDocument();
}

void DocumentController::saveDocumentAs()
{
    if (Document* document = currentDocument())
        document->saveDocumentAs();
}

void DocumentController::revertDocumentToSaved()
{
    revertDocumentToSaved(currentDocument());
}

void DocumentController::revertDocumentToSaved(Document* documentToRevert)
{
    const QPointer<Document> document = documentToRevert;
    // A value typed but not confirmed goes with the other changes: left in its field, it would
    // land in the file's content once the field lost the focus.
    if (!document || document->fileName().isEmpty() || !document->commitEditing())
        return;
    const Document::PanelScope question(document, Document::PanelScope::Kind::ChangesQuestion);
    // The changes and their undo steps go for good: the user says so first.
    if (m_panels->askToRevertToSaved(document->windows().value(0), document->displayName())
            != DocumentPanels::RevertAnswer::Revert
        || !document)
        return;
    QString reason;
    if (!document->revertDocumentToSaved(&reason))
        m_panels->presentError(document->windows().value(0), couldNotOpenMessage(document->fileName()), reason);
}

void DocumentController::closeCurrentDocument()
{
    Document* document = currentDocument();
    if (document && document->canCloseDocument())
        document->close();
}

bool DocumentController::closeAllDocumentsWithReview()
{
    // One review at a time, and none while a question or panel about a document waits for its
    // answer: the review would ask about that document a second time, or close it under the
    // question. The user answers that first, then quits again: the innermost question first, the
    // one up last, since the answers to those around it wait for its event loop to end.
    const auto cameUpEarlier = [](const Document* first, const Document* second) {
        return first->latestPanelSequence() < second->latestPanelSequence();
    };
    const auto latest = std::max_element(m_documentList.cbegin(), m_documentList.cend(), cameUpEarlier);
    Document* asking = latest != m_documentList.cend() && (*latest)->latestPanelSequence() > 0 ? *latest : nullptr;
    if (m_isReviewingDocuments || asking) {
        QApplication::beep();
        // Without a sound, or with the question behind another window, the user would be left to
        // guess what stops Quit.
        if (asking)
            bringDocumentQuestionForward(*asking);
        return false;
    }
    m_isReviewingDocuments = true;
    const auto endReview = qScopeGuard([this] {
        m_isReviewingDocuments = false;
        resumeAutosave();
    });

    // Every question first, with all documents open: giving up one document's changes can hand
    // entries back to another, whose file must then get them too. Each question waits in an event
    // loop of its own, where the user may close, open and edit documents in other windows: each
    // pass walks a list taken before it, and the passes go on until no edited document is left
    // unanswered.
    QList<QPointer<Document>> toSave;
    QList<QPointer<Document>> toDiscard;
    for (bool asked = true; asked;) {
        asked = false;
        for (const QPointer<Document>& document : guardedDocuments()) {
            if (!isListed(document) || toSave.contains(document) || toDiscard.contains(document))
                continue;
            if (!document->commitEditing())
                return false;
            if (!document->isDocumentEdited())
                continue;
            asked = true;
            DocumentPanels::SaveChangesAnswer answer = DocumentPanels::SaveChangesAnswer::Cancel;
            {
                const Document::PanelScope question(document, Document::PanelScope::Kind::ChangesQuestion);
                answer = m_panels->askToSaveChanges(document->windows().value(0), document->displayName());
            }
            switch (answer) {
            case DocumentPanels::SaveChangesAnswer::Save: toSave.append(document); break;
            case DocumentPanels::SaveChangesAnswer::DontSave: toDiscard.append(document); break;
            case DocumentPanels::SaveChangesAnswer::Cancel: return false;
            }
        }
    }
    Q_EMIT reviewAnswered();
    // Reverting to another program's version instead of saving leaves nothing to lose.
    const auto save = [](Document* document) { return document->saveDocument() || !document->isDocumentEdited(); };
    for (const QPointer<Document>& document : std::as_const(toSave))
        if (isListed(document) && !save(document))
            return false;
    // Together, newest step first across them: an entry carried on through several comes back
    // whatever order they are listed in. Another document whose change count moves meanwhile got
    // entries back.
    QList<Document*> discarding;
    QList<std::pair<QPointer<Document>, int>> changeCountsBefore;
    for (const QPointer<Document>& document : guardedDocuments()) {
        if (toDiscard.contains(document))
            discarding.append(document);
        else
            changeCountsBefore.append({document, document->changeCount()});
    }
    Document::discardChangesOfDocuments(discarding);
    // Closed at once: a save below may run a panel, in whose event loop nothing may go into a
    // document thrown away, nor come out of it by a Redo of what the discard undid.
    for (Document* document : std::as_const(discarding))
        if (isListed(document))
            document->close();
    QList<QPointer<Document>> gotEntriesBack;
    for (const auto& [document, changeCount] : std::as_const(changeCountsBefore))
        if (isListed(document) && document->changeCount() != changeCount)
            gotEntriesBack.append(document);
    // Nothing is saved or closed unasked but what got entries back: an edited document nobody was
    // asked about (edited or opened while a save's panel was up) stays open, and so does one whose
    // save fails.
    for (const QPointer<Document>& document : guardedDocuments()) {
        if (!isListed(document))
            continue;
        const bool mayClose = !document->isDocumentEdited()
            || ((toSave.contains(document) || gotEntriesBack.contains(document)) && save(document));
        if (mayClose && isListed(document))
            document->close();
    }
    return m_documentList.isEmpty();
}

void DocumentController::setAutosavingDelay(double seconds)
{
    m_autosavingDelaySeconds = seconds;
    if (seconds <= 0)
        m_autosaveTimer.stop();
}

void DocumentController::onDocumentChanged()
{
    if (m_autosavingDelaySeconds > 0 && hasEditedDocuments() && !m_autosaveTimer.isActive())
        m_autosaveTimer.start(int(m_autosavingDelaySeconds * 1000));
}

void DocumentController::autosaveAllDocuments()
{
    // Written now, the changes a question is about would stay in the file whatever the answer.
    if (m_isReviewingDocuments) {
        m_isAutosaveHeldBack = true;
        return;
    }
    for (const QPointer<Document>& document : guardedDocuments()) {
        if (!isListed(document))
            continue;
        if (document->m_changesQuestionsUp > 0) {
            m_isAutosaveHeldBack = true;
            continue;
        }
        QString reason;
        if (!document->autosaveDocument(&reason))
            qWarning("Autosave of %s failed: %s", qUtf8Printable(document->displayName()), qUtf8Printable(reason));
    }
}

void DocumentController::resumeAutosave()
{
    // Queued: the caller of the question acts on the answer first (closes the document after
    // Don't Save, reads its file after Revert).
    if (std::exchange(m_isAutosaveHeldBack, false))
        QMetaObject::invokeMethod(this, &DocumentController::autosaveAllDocuments, Qt::QueuedConnection);
}

QString DocumentController::autosaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Autosave Information");
}

QStringList DocumentController::recentDocumentFileNames() const
{
    QStringList fileNames;
    for (const QVariant& value : UserDefaults::standardUserDefaults().arrayForKey(recentDocumentsKey))
        if (value.typeId() == QMetaType::QString)
            fileNames.append(value.toString());
    return fileNames;
}

void DocumentController::noteNewRecentDocument(const Document* document)
{
    if (document && !document->fileName().isEmpty())
        noteNewRecentDocumentFileName(document->fileName());
}

void DocumentController::noteNewRecentDocumentFileName(const QString& fileName)
{
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    QStringList fileNames = recentDocumentFileNames();
    fileNames.removeAll(absolute);
    fileNames.prepend(absolute);
    while (fileNames.size() > maximumRecentDocumentCount())
        fileNames.removeLast();
    QVariantList stored;
    for (const QString& name : std::as_const(fileNames))
        stored.append(name);
    UserDefaults::standardUserDefaults().setObjectForKey(stored, recentDocumentsKey);
    Q_EMIT recentDocumentsChanged();
}

void DocumentController::clearRecentDocuments()
{
    UserDefaults::standardUserDefaults().removeObjectForKey(recentDocumentsKey);
    Q_EMIT recentDocumentsChanged();
}

QString DocumentController::couldNotOpenMessage(const QString& fileName)
{
    return stringWithFormat(controllerString("DocumentCouldNotBeOpened"), {QFileInfo(fileName).fileName()});
}

QString DocumentController::couldNotSaveMessage(const QString& displayName)
{
    return stringWithFormat(controllerString("DocumentCouldNotBeSaved"), {displayName});
}
