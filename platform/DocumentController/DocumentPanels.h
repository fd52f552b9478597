#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The questions the document controller puts to the user: open and save panels, the unsaved-changes
// question and error reports. The default implementation uses QFileDialog and QMessageBox as
// window-modal dialogs; tests install their own answers.
class DocumentPanels
{
public:
    enum class SaveChangesAnswer { Save, DontSave, Cancel };
    enum class ChangedFileAnswer { SaveAnyway, Revert, Cancel };
    enum class RevertAnswer { Revert, Cancel };

    virtual ~DocumentPanels() = default;

    // The files the user chose to open; empty when cancelled. nameFilters as QFileDialog takes them.
    virtual QStringList runOpenPanel(QWidget* parent, const QStringList& nameFilters) = 0;
    // The file to save to; empty when cancelled.
    virtual QString runSavePanel(QWidget* parent, const QString& suggestedFileName, const QStringList& nameFilters) = 0;
    virtual SaveChangesAnswer askToSaveChanges(QWidget* parent, const QString& displayName) = 0;
    virtual void presentError(QWidget* parent, const QString& message, const QString& reason) = 0;
    // Before a save over a document's file that another program changed since the document read
    // or wrote it. Panels that do not ask answer Cancel: such a file is never overwritten unasked.
    virtual ChangedFileAnswer askToSaveOverChangedFile(QWidget* parent, const QString& displayName);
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
    RevertAnswer askToRevertToSaved(QWidget* parent, const QString& displayName) override;
};
