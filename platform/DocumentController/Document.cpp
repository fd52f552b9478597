#include "DocumentController/Document.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "DocumentController/DocumentController.h"
#include "FileAccess/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QWidget>

namespace {

QString documentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentController"));
}

} // namespace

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

bool Document::readFromFile(const QString& fileName, const QString& typeName, QString* errorMessage)
{
    const std::optional<QByteArray> data = FileAccess::readFile(fileName, FileAccess::maximumDocumentBytes, errorMessage);
    if (!data || !readFromData(*data, typeName, errorMessage))
        return false;
    setFileName(fileName);
    setFileType(typeName);
    updateChangeCount(ChangeType::ChangeCleared);
    return true;
}

bool Document::writeToFile(const QString& fileName, const QString& typeName, QString* errorMessage)
{
    QString reason;
    const QByteArray data = dataOfType(typeName, &reason);
    if (data.isEmpty()) {
        if (errorMessage)
            *errorMessage = reason;
        return false;
    }
    return FileAccess::writeFile(fileName, data, errorMessage);
}

bool Document::saveToFile(const QString& fileName, const QString& typeName, QString* errorMessage)
{
    if (!writeToFile(fileName, typeName, errorMessage))
        return false;
    setFileName(fileName);
    setFileType(typeName);
    updateChangeCount(ChangeType::ChangeCleared);
    if (m_controller)
        m_controller->noteNewRecentDocument(this);
    return true;
}

bool Document::saveDocument()
{
    if (m_fileName.isEmpty())
        return saveDocumentAs();
    QString reason;
    if (saveToFile(m_fileName, m_fileType, &reason))
        return true;
    if (m_controller)
        m_controller->panels().presentError(windows().value(0), DocumentController::couldNotSaveMessage(displayName()), reason);
    return false;
}

bool Document::saveDocumentAs()
{
    if (!m_controller)
        return false;
    const QString typeName = m_fileType.isEmpty() ? m_controller->defaultType() : m_fileType;
    const QStringList extensions = m_controller->fileExtensionsFromType(typeName);
    QString suggested = m_fileName.isEmpty() ? displayName() : m_fileName;
    if (m_fileName.isEmpty() && !extensions.isEmpty())
        suggested += QLatin1Char('.') + extensions.front();
    QString chosen = m_controller->panels().runSavePanel(windows().value(0), suggested, m_controller->nameFilters());
    if (chosen.isEmpty())
        return false;
    if (!extensions.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + extensions.front();
    QString reason;
    if (saveToFile(chosen, typeName, &reason))
        return true;
    m_controller->panels().presentError(windows().value(0), DocumentController::couldNotSaveMessage(displayName()), reason);
    return false;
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
        if (!writeToFile(m_fileName, typeName, errorMessage))
            return false;
        updateChangeCount(ChangeType::ChangeCleared);
        return true;
    }
    // An untitled document keeps its changes beside the user's files until it is saved or closed;
    // it stays edited, since its real file does not exist yet.
    if (m_autosavedContentsFileName.isEmpty()) {
        const QString folder = DocumentController::autosaveFolder();
        if (!QDir().mkpath(folder)) {
            if (errorMessage)
                *errorMessage = documentString("AutosaveFolderNotMade");
            return false;
        }
        QString extension;
        if (m_controller && !m_controller->fileExtensionsFromType(typeName).isEmpty())
            extension = QLatin1Char('.') + m_controller->fileExtensionsFromType(typeName).front();
        m_autosavedContentsFileName =
            QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
    }
    return writeToFile(m_autosavedContentsFileName, typeName, errorMessage);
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
        break;
    }
    if (m_changeCount != before) {
        for (const QPointer<QWidget>& window : std::as_const(m_windows))
            if (window)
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
    if (!isDocumentEdited() || !m_controller)
        return true;
    switch (m_controller->panels().askToSaveChanges(windows().value(0), displayName())) {
    case DocumentPanels::SaveChangesAnswer::Save:
        return saveDocument();
    case DocumentPanels::SaveChangesAnswer::DontSave:
        return true;
    case DocumentPanels::SaveChangesAnswer::Cancel:
        return false;
    }
    return false;
}

void Document::close()
{
    if (m_isClosing)
        return;
    m_isClosing = true;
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
