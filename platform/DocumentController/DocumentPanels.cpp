#include "DocumentController/DocumentPanels.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString panelString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentController"));
}

} // namespace

DocumentPanels::ChangedFileAnswer DocumentPanels::askToSaveOverChangedFile(QWidget*, const QString&)
{
    return ChangedFileAnswer::Cancel;
}

DocumentPanels::RevertAnswer DocumentPanels::askToRevertToSaved(QWidget*, const QString&)
{
    return RevertAnswer::Cancel;
}

QStringList DialogDocumentPanels::runOpenPanel(QWidget* parent, const QStringList& nameFilters)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString DialogDocumentPanels::runSavePanel(QWidget* parent, const QString& suggestedFileName, const QStringList& nameFilters)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedFileName);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

DocumentPanels::SaveChangesAnswer DialogDocumentPanels::askToSaveChanges(QWidget* parent, const QString& displayName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(stringWithFormat(panelString("SaveChangesQuestion"), {displayName}));
    box.setInformativeText(panelString("SaveChangesInformation"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return SaveChangesAnswer::DontSave;
    default:
        return SaveChangesAnswer::Cancel;
    }
}

void DialogDocumentPanels::presentError(QWidget* parent, const QString& message, const QString& reason)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setText(message);
    box.setInformativeText(reason);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

DocumentPanels::ChangedFileAnswer DialogDocumentPanels::askToSaveOverChangedFile(QWidget* parent,
                                                                                 const QString& displayName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(stringWithFormat(panelString("FileChangedQuestion"), {displayName}));
    box.setInformativeText(panelString("FileChangedInformation"));
    QPushButton* saveAnyway = box.addButton(panelString("FileChangedSaveAnyway"), QMessageBox::AcceptRole);
    QPushButton* revert = box.addButton(panelString("FileChangedRevert"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() == saveAnyway)
        return ChangedFileAnswer::SaveAnyway;
    if (box.clickedButton() == revert)
        return ChangedFileAnswer::Revert;
    return ChangedFileAnswer::Cancel;
}

DocumentPanels::RevertAnswer DialogDocumentPanels::askToRevertToSaved(QWidget* parent, const QString& displayName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(stringWithFormat(panelString("RevertQuestion"), {displayName}));
    box.setInformativeText(panelString("RevertInformation"));
    QPushButton* revert = box.addButton(panelString("RevertButton"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(revert);
    box.setEscapeButton(cancel);
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == revert ? RevertAnswer::Revert : RevertAnswer::Cancel;
}
