#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The questions the document controller puts to the user: open and save panels, the unsaved-changes
// question and error reports. The default implementation uses QFileDialog and QMessageBox as
// window-modal dialogs; tests install their own answers.
class DocumentPanels
{
public:
    enum class SaveChangesAnswer { Save, DontSave, Cancel };
    enum class ChangedFileAnswer { SaveAnyway, Revert, Cancel };
    enum class ReadOnlyFileAnswer { SaveAs, Cancel };
    // Why an autosave left the document's file, or an untitled document's autosaved copy, as it was.
    enum class AutosaveProblem { FileChanged, ReadOnly, WriteFailed, FolderNotMade };
    enum class RevertAnswer { Revert, Cancel };

    virtual ~DocumentPanels() = default;

    // The files the user chose to open; empty when cancelled. nameFilters as QFileDialog takes them.
    virtual QStringList runOpenPanel(QWidget* parent, const QStringList& nameFilters) = 0;
    // The file to save to; empty when cancelled.
    virtual QString runSavePanel(QWidget* parent, const QString& suggestedFileName, const QStringList& nameFilters) = 0;
    virtual SaveChangesAnswer askToSaveChanges(QWidget* parent, const QString& displayName) = 0;
    // An error: the message, then the reason. The reason's first line says in plain words what
    // went wrong; lines after it are a technical detail, shown only when the user asks for it.
    virtual void presentError(QWidget* parent, const QString& message, const QString& reason) = 0;
    // Before a save over a document's file that another program changed since the document read
    // or wrote it. Panels that do not ask answer Cancel: such a file is never overwritten unasked.
    virtual ChangedFileAnswer askToSaveOverChangedFile(QWidget* parent, const QString& displayName);
    // After Save found that the user may not write the document's file: offers Save As. Panels
    // that do not ask present the error and answer Cancel.
    virtual ReadOnlyFileAnswer askToSaveReadOnlyFileElsewhere(QWidget* parent, const QString& displayName);
    // Tells that an autosave did not write the document's file, or an untitled document's copy in
    // the autosave folder (reason: the system's message of a failed write, or of the folder not
    // made), without waiting: the user works on while it shows. saveAs runs when the user chooses
    // Save As. Panels that do not tell leave it to the next Save or Close.
    virtual void reportAutosaveProblem(QWidget* parent, const QString& displayName, AutosaveProblem problem,
                                       const QString& reason, std::function<void()> saveAs);
    // Before File > Revert to Saved drops the document's changes. Panels that do not ask answer
    // Cancel: changes are never thrown away unasked.
    virtual RevertAnswer askToRevertToSaved(QWidget* parent, const QString& displayName);
};

// QFileDialog and QMessageBox; needs a QApplication.
class DialogDocumentPanels : public DocumentPanels
{
public:
    QStringList runOpenPanel(QWidget* parent, const QStringList& nameFilters) override;
    QString runSavePanel(QWidget* parent, const QString& suggestedFileName, const QStringList& nameFilters) override;
    SaveChangesAnswer askToSaveChanges(QWidget* parent, const QString& displayName) override;
    void presentError(QWidget* parent, const QString& message, const QString& reason) override;
    ChangedFileAnswer askToSaveOverChangedFile(QWidget* parent, const QString& displayName) override;
    ReadOnlyFileAnswer askToSaveReadOnlyFileElsewhere(QWidget* parent, const QString& displayName) override;
    void reportAutosaveProblem(QWidget* parent, const QString& displayName, AutosaveProblem problem,
                               const QString& reason, std::function<void()> saveAs) override;
    RevertAnswer askToRevertToSaved(QWidget* parent, const QString& displayName) override;
};
