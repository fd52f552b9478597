/*
 * Creates many barcodes in one go, in the background and behind a progress sheet.
 * startSequenceEditor collects the values in a sheet, beginSequenceRun wraps them in a work
 * function, and beginBatchRun runs any such function on an operation queue and inserts the result
 * when it is done. The worker builds the barcodes into a shared list and leaves the document
 * alone; the entries are added in the completion handler. The sheet presentation prepared for the
 * sequence sheet stays in place until the run ends or is given up.
 */
#include "Documents/MyDocument.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/SequenceBatch.h"
#include "Batch/SequenceSheet.h"
#include "Dispatch/OperationQueue.h"
#include "Documents/DocumentModel.h"
#include "ProgressSheet/TRVProgressWindowController.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVNSObject_Extension.h"

SequenceSheet* MyDocument::sequenceEditorWindow() const
{
    return m_sequenceEditorWindow;
}

// Does nothing without a window, while a sequence sheet is still held, or when the document takes
// no new entries. The sheet is opened without waiting, and the rest happens in its finished
// handler.
void MyDocument::startSequenceEditor()
{
    QWidget* documentWindow = window();
    if (!documentWindow || m_sequenceEditorWindow || !canAddEntries())
        return;
    auto* sheet = new SequenceSheet(singleSelectedBarcode(), documentWindow);
    m_sequenceEditorWindow = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    // The preview's zoom counts as a change of the document.
    connect(sheet->sequenceZoomPopupButton(), &QComboBox::activated, this, [this] { markChanged(); });
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    QPointer<QWidget> guardedWindow = documentWindow;
    connect(sheet, &QDialog::finished, this, [this, sheet, guardedWindow](int result) {
        // Commit a field still being edited.
        if (QWidget* focus = sheet->focusWidget())
            focus->clearFocus();
        sheet->deleteLater();
        // Accepts from 1 up to and including maximumItemCount items. Otherwise no run follows, so
        // the presentation prepared above has to be cleaned up here.
        if (result != QDialog::Accepted || sheet->itemCount() <= 0
            || sheet->itemCount() > SequenceBatch::maximumItemCount) {
            TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(guardedWindow);
            return;
        }
        // The sheet's values are copied out now: deleteLater destroys the sheet when control is
        // back in the event loop, before the delayed block has run.
        sheet->storeValues();
        const SequenceFields fields = sheet->fields();
        const QString className = sheet->selectedClassName();
        std::shared_ptr<KWTGenericBarcode> templateCopy;
        // The worker gets its own copy, so later edits of the template do not reach it. Without a
        // template the pointer stays null and is passed on as null.
        if (const KWTGenericBarcode* barcodeTemplate = sheet->effectiveTemplate())
            templateCopy = std::dynamic_pointer_cast<KWTGenericBarcode>(barcodeTemplate->copy());
        const QString groupName = sheet->groupName();
        resetSearchField();
        // The progress sheet begins once the sequence sheet has gone.
        TRVNSObjectExtension::performBlockAfterDelay(
            this,
            [fields, className, templateCopy, groupName](MyDocument* document) {
                document->beginSequenceRun(fields, className, templateCopy, groupName);
            },
            0.1);
    });
    sheet->open();
}

void MyDocument::beginSequenceRun(const SequenceFields& fields, const QString& className,
                                  std::shared_ptr<KWTGenericBarcode> templateCopy, const QString& groupName)
{
    const qint64 count = SequenceBatch::sequenceItemCount(fields);
    // A count above the maximum is passed as 0, which makes beginBatchRun clean up and return
    // without starting any work.
    beginBatchRun(
        count > SequenceBatch::maximumItemCount ? 0 : count,
        [fields, className, templateCopy](const QStringList& targetNames, const BatchProgress& progress,
                                          const BatchCancelled& isCancelled) {
            return SequenceBatch::makeSequenceBarcodes(fields, className, templateCopy.get(), targetNames, progress,
                                                       isCancelled);
        },
        groupName, "NewBarcodeSequenceUndoName", {});
}

// Runs work on the progress sheet's queue and inserts what it made under one undo name. didEnd may
// be empty; otherwise it is called once when the run is refused or its sheet ends. A null
// groupName means no new group, so the root's existing names are handed to the work. The test is
// isNull, so a name that is empty but not null still counts as a group.
void MyDocument::beginBatchRun(qint64 count, BatchWork work, const QString& groupName, const char* undoNameKey,
                               std::function<void()> didEnd)
{
    QPointer<QWidget> documentWindow = window();
    const KWTDataEntryPtr root = documentModel()->dataRoot();
    if (!documentWindow || !root || count <= 0) {
        TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(documentWindow);
        if (didEnd)
            didEnd();
        return;
    }
    // The worker reads the defaults of new barcodes; everything they need is set up here first.
    DefaultBarcode::registerDefaultParameterSupport();
    // A new group starts empty: its barcodes' names are compared with nothing.
    const QStringList targetNames = groupName.isNull() ? root->subObjectNames() : QStringList();

    auto progress = TRVProgressWindowController::create();
    m_progressWindowController = progress;
    const QString title = documentString("CreateBarcodesTitle");
    auto descriptor = progress->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        title, 1, double(count), 1, true);
    descriptor->setInfoText(title);
    auto made = std::make_shared<KWTDataEntryList>();
    // Runs on the queue, not in this call, hence the copies. The two inner closures refer to this
    // closure's descriptor and are valid only while work is running, so work must not keep them.
    progress->operationQueue().addOperation([work = std::move(work), targetNames, descriptor, made] {
        *made = work(
            targetNames, [&descriptor](qint64 value) { descriptor->setCurrentValue(double(value)); },
            [&descriptor] { return descriptor->isCancelled(); });
    });
    QPointer<MyDocument> document = this;
    progress->beginProgressSheetForWindowCompletionHandler(
        documentWindow,
        [document, documentWindow, made, root, groupName, descriptor, undoNameKey, didEnd](bool cancelled) {
            // Cleanup and didEnd come before the document test, so they happen even if the
            // document was closed during the run.
            TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(documentWindow);
            if (didEnd)
                didEnd();
            if (!document)
                return;
            document->m_progressWindowController.reset();
            // A cancelled run drops even the barcodes already made. canAddEntries is asked again
            // because the document may have changed since the run began.
            if (cancelled || descriptor->isCancelled() || made->empty() || !document->canAddEntries())
                return;
            SequenceBatch::insertSequenceBarcodes(document->undoManager(), root, *made, document->openTrees(), groupName,
                                                 undoNameKey);
        });
}
