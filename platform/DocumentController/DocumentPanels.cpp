/*
 * Puts the document questions to the user through Qt dialogs, and gives the base class cautious
 * fallbacks that answer Cancel. The dialog methods take their wording from one string table, fill
 * in the document's name and turn the button pressed into an enum answer. All of them except
 * reportAutosaveProblem block in exec(), whose nested event loop keeps other windows and timers
 * running, so callers must expect documents to have changed or closed by the time an answer
 * arrives. reportAutosaveProblem returns at once and delivers its result later through the saveAs
 * callback.
 */
#include "DocumentController/DocumentPanels.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QString panelString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentController"));
}

// A warning about a document: window-modal over the document's window, application-modal where
// there is none. The caller adds the buttons.
void prepareWarning(QMessageBox& box, QWidget* parent, const QString& text, const QString& information)
{
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.setInformativeText(information);
    // Window-modal blocks only the parent's window, so the user can work on in other documents.
    // Without a parent there is no window to block, hence the wider modality.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// Runs a warning until it is answered, and answers the button chosen (the escape button for Escape).
QAbstractButton* askWarning(QMessageBox& box, QPushButton* defaultButton, QPushButton* escapeButton)
{
    box.setDefaultButton(defaultButton);
    // Escape and the window's close button both count as pressing this button, so dismissing a
    // warning gives a definite answer.
    box.setEscapeButton(escapeButton);
    box.exec();
    // The button belongs to the box, so callers compare the pointer while their box is still in
    // scope.
    return box.clickedButton();
}

} // namespace

DocumentPanels::ChangedFileAnswer DocumentPanels::askToSaveOverChangedFile(QWidget*, const QString&)
{
    return ChangedFileAnswer::Cancel;
}

DocumentPanels::ReadOnlyFileAnswer DocumentPanels::askToSaveReadOnlyFileElsewhere(QWidget* parent,
                                                                                  const QString& displayName)
{
    // presentError is virtual, so the message appears through whichever panels are installed. It
    // offers no choice, which leaves Cancel as the only answer.
    presentError(parent, stringWithFormat(panelString("DocumentCouldNotBeSaved"), {displayName}),
                 panelString("ReadOnlyFileInformation"));
    return ReadOnlyFileAnswer::Cancel;
}

void DocumentPanels::reportAutosaveProblem(QWidget*, const QString&, AutosaveProblem, const QString&,
                                           std::function<void()>)
{
}

DocumentPanels::RevertAnswer DocumentPanels::askToRevertToSaved(QWidget*, const QString&)
{
    return RevertAnswer::Cancel;
}

QStringList DialogDocumentPanels::runOpenPanel(QWidget* parent, const QStringList& nameFilters)
{
    QFileDialog dialog(parent);
    // ExistingFiles lets the user pick several files at once, so the result can hold more than one
    // name.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(nameFilters);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString DialogDocumentPanels::runSavePanel(QWidget* parent, const QString& suggestedFileName, const QStringList& nameFilters)
{
    QFileDialog dialog(parent);
    // AnyFile accepts a name that does not exist yet. With AcceptSave, QFileDialog itself asks
    // before an existing file is chosen, so no such question is needed here.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(nameFilters);
    dialog.selectFile(suggestedFileName);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The list is checked as well as the result, because front() on an empty list is undefined.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

DocumentPanels::SaveChangesAnswer DialogDocumentPanels::askToSaveChanges(QWidget* parent, const QString& displayName)
{
    QMessageBox box(parent);
    prepareWarning(box, parent, stringWithFormat(panelString("SaveChangesQuestion"), {displayName}),
                   panelString("SaveChangesInformation"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // exec() answers a usable button code here because all the buttons are standard ones. The
    // boxes with buttons of their own must compare clickedButton() instead.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return SaveChangesAnswer::DontSave;
    // Cancel, Escape and closing the box all end here, so dismissing the question never discards
    // changes.
    default:
        return SaveChangesAnswer::Cancel;
    }
}

void DialogDocumentPanels::presentError(QWidget* parent, const QString& message, const QString& reason)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setText(message);
    // The reason's first line says what went wrong; the lines after it are for those who ask.
    const qsizetype lineBreak = reason.indexOf(QLatin1Char('\n'));
    // Without a line break indexOf gives -1, and left(-1) is the whole string. For "Disk
    // full\nerrno 28" the break is at 9: left(9) gives "Disk full" and mid(10) gives "errno 28".
    box.setInformativeText(reason.left(lineBreak));
    // Without this test a one-line reason would be repeated in full as its own detail, since
    // mid(0) is the whole string.
    if (lineBreak >= 0)
        box.setDetailedText(reason.mid(lineBreak + 1));
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
}

DocumentPanels::ChangedFileAnswer DialogDocumentPanels::askToSaveOverChangedFile(QWidget* parent,
                                                                                 const QString& displayName)
{
    QMessageBox box(parent);
    prepareWarning(box, parent, stringWithFormat(panelString("FileChangedQuestion"), {displayName}),
                   panelString("FileChangedInformation"));
    QPushButton* saveAnyway = box.addButton(panelString("FileChangedSaveAnyway"), QMessageBox::AcceptRole);
    QPushButton* revert = box.addButton(panelString("FileChangedRevert"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is both default and escape button: neither Return nor Escape alone can overwrite the
    // other program's changes or drop the user's.
    const QAbstractButton* answer = askWarning(box, cancel, cancel);
    if (answer == saveAnyway)
        return ChangedFileAnswer::SaveAnyway;
    if (answer == revert)
        return ChangedFileAnswer::Revert;
    return ChangedFileAnswer::Cancel;
}

DocumentPanels::ReadOnlyFileAnswer DialogDocumentPanels::askToSaveReadOnlyFileElsewhere(QWidget* parent,
                                                                                        const QString& displayName)
{
    QMessageBox box(parent);
    prepareWarning(box, parent, stringWithFormat(panelString("DocumentCouldNotBeSaved"), {displayName}),
                   panelString("ReadOnlyFileInformation"));
    QPushButton* saveAs = box.addButton(panelString("SaveAsButton"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Save As can be the default because it only leads on to choosing a file; nothing is written
    // by this answer itself.
    return askWarning(box, saveAs, cancel) == saveAs ? ReadOnlyFileAnswer::SaveAs : ReadOnlyFileAnswer::Cancel;
}

void DialogDocumentPanels::reportAutosaveProblem(QWidget* parent, const QString& displayName, AutosaveProblem problem,
                                                 const QString& reason, std::function<void()> saveAs)
{
    QString cause;
    // There is no default case, so compilers that check enum switches can point out a new problem
    // without a text. Only the two failures of the system use reason; the other causes ignore it.
    switch (problem) {
    case AutosaveProblem::FileChanged: cause = panelString("AutosaveFileChanged"); break;
    case AutosaveProblem::ReadOnly: cause = panelString("AutosaveFileReadOnly"); break;
    case AutosaveProblem::WriteFailed: cause = stringWithFormat(panelString("AutosaveWriteFailed"), {reason}); break;
    case AutosaveProblem::FolderNotMade:
        cause = stringWithFormat(panelString("AutosaveFolderNotMade"), {reason});
        break;
    }
    // Shown and left: the autosave that found the problem returns, and the window waits for the
    // answer as it would for a sheet.
    auto* box = new QMessageBox(parent);
    // The box outlives this method, so it is made on the heap and deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    prepareWarning(*box, parent, stringWithFormat(panelString("DocumentCouldNotBeAutosaved"), {displayName}),
                   cause + u' ' + panelString("AutosaveChangesKept"));
    QPushButton* saveAsButton = box->addButton(panelString("SaveAsButton"), QMessageBox::AcceptRole);
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    // OK is default and escape button, so dismissing the alert starts nothing.
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    // Save As opens its panel once this alert has gone.
    QObject::connect(box, &QMessageBox::finished, box, [box, saveAsButton, saveAs = std::move(saveAs)] {
        // The timer's context is the application and not the box, because the box is about to be
        // deleted and would take the pending call with it. An empty saveAs is skipped. The call
        // comes from the event loop after the alert, so the callable itself must cope with its
        // document having closed by then.
        if (box->clickedButton() == saveAsButton && saveAs)
            QTimer::singleShot(0, QCoreApplication::instance(), saveAs);
    });
    box->open();
}

DocumentPanels::RevertAnswer DialogDocumentPanels::askToRevertToSaved(QWidget* parent, const QString& displayName)
{
    QMessageBox box(parent);
    prepareWarning(box, parent, stringWithFormat(panelString("RevertQuestion"), {displayName}),
                   panelString("RevertInformation"));
    QPushButton* revert = box.addButton(panelString("RevertButton"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Return confirms the revert here, unlike in askToSaveOverChangedFile, where Cancel is the
    // default. Escape still keeps the changes.
    return askWarning(box, revert, cancel) == revert ? RevertAnswer::Revert : RevertAnswer::Cancel;
}
