/*
 * Creates barcodes from the rows of a CSV or text file. A file panel leads to readDataFile(),
 * whose parser calls back into this object to collect m_rowArrays; a dialog then shows the rows in
 * a grid, where the user picks the content column and, for symbologies with add-ons, an add-on
 * column. On OK, beginRun() hands a snapshot of rows and settings to the document, which runs
 * makeDataBarcodes() off the main thread. Steps that end the flow early go through endFlow(),
 * which undoes the sheet presentation and drops the rows. The grid reads m_rowArrays directly, so
 * it has to be reloaded whenever they change.
 */
#include "Batch/DocumentBulkDataWindowController.h"

#include "Alerts/TRVAlertSheet.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/BatchDocument.h"
#include "Batch/SequenceBatch.h"
#include "Batch/SequenceSheet.h"
#include "Widgets/Encodings/TRVEncodingManager.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVNSObject_Extension.h"
#include "TableGrid/TRVTableGrid.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Both joins and splits names, so the group name built with it can be taken apart again by
// lastNameComponent() and groupNamePrefix().
const QString nameSeparator = QStringLiteral(": ");
const QString bulkAddOnSeparator = QStringLiteral("//");
// Passed to performBlockAfterDelay() so that the next step starts after the panel or dialog before
// it has closed.
constexpr double afterCloseDelay = 0.1;
constexpr float minimumColumnWidth = 60.0f;
constexpr double columnTextPadding = 5.0;
constexpr int controlContentFontPoints = 12;
// The role of the integer tag that is saved in the user defaults. The class name of the same popup
// item is under Qt::UserRole, which currentData() reads when no role is given.
constexpr int tagRole = Qt::UserRole + 1;

// Gives the whole name when it holds no separator, since split() returns at least one part.
QString lastNameComponent(const QString& name)
{
    return name.split(nameSeparator).last();
}
} // namespace

DocumentBulkDataWindowController::DocumentBulkDataWindowController(QObject* parent)
    : QObject(parent)
    , m_contentColumnIndex(TRVNotFound)
    , m_addOnContentColumnIndex(TRVNotFound)
{
}

// Both windows are children of the document window, not of this object, so they would outlive it.
// If the document window went first, the pointers are null and the deletes do nothing.
DocumentBulkDataWindowController::~DocumentBulkDataWindowController()
{
    delete m_window.data();
    delete m_openPanel.data();
}

void DocumentBulkDataWindowController::createBarcocdesForDocument(BatchDocument* document)
{
    QWidget* documentWindow = document ? document->window() : nullptr;
    // One flow at a time: a second call is ignored while the file panel is open or the dialog is
    // visible. A hidden dialog from an earlier flow does not count; buildWindow() replaces it.
    if (!documentWindow || m_openPanel || (m_window && m_window->isVisible()))
        return;
    m_document = document;
    m_documentWindow = documentWindow;
    m_rowArrays.clear();

    auto* panel = new QFileDialog(documentWindow);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // Comma-separated values and plain text (tab-separated files among it) together first, so that
    // either kind shows at once; then each kind alone and every file.
    panel->setNameFilters({documentString("DataFileFilterDataFiles") + QStringLiteral(" (*.csv *.tsv *.tab *.txt)"),
                           documentString("DataFileFilterCommaSeparated") + QStringLiteral(" (*.csv)"),
                           documentString("DataFileFilterPlainText") + QStringLiteral(" (*.txt *.tsv *.tab)"),
                           documentString("DataFileFilterAllFiles") + QStringLiteral(" (*)")});
    panel->setWindowModality(Qt::WindowModal);
    m_openPanel = panel;
    // Has its counterpart in endFlow(), which the cancelled and failed paths below must therefore
    // reach.
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(documentWindow);
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        if (QWidget* focus = panel->focusWidget())
            focus->clearFocus();
        const QStringList files = panel->selectedFiles();
        // Cleared at once, because the panel itself lives on until the event loop handles
        // deleteLater() and would otherwise block a new flow. The panel is the sender of this
        // signal, so it cannot be deleted directly here.
        m_openPanel = nullptr;
        panel->deleteLater();
        if (result != QDialog::Accepted || files.isEmpty()) {
            endFlow();
            return;
        }
        const QString path = files.first();
        TRVNSObjectExtension::performBlockAfterDelay(
            this, [path](DocumentBulkDataWindowController* controller) { controller->readDataFile(path); },
            afterCloseDelay);
    });
    panel->open();
}

// Shows an alert with a single button; both keys are looked up as document strings. didEnd is
// called without a check, so it must not be empty: it is what carries the flow on or ends it.
void DocumentBulkDataWindowController::showAlert(const QString& titleKey, const QString& textKey,
                                                 const QVariantList& arguments, std::function<void()> didEnd)
{
    // Named so that the bytes behind constData() stay alive during the call below.
    const QByteArray title = titleKey.toLatin1();
    const QByteArray text = textKey.toLatin1();
    TRVBeginAlertSheet(
        documentString(title.constData()), documentString("LSok"), QString(), QString(), m_documentWindow, QString(), 1,
        [didEnd = std::move(didEnd)](TRVAlert*, int) { didEnd(); }, documentString(text.constData()), arguments);
}

void DocumentBulkDataWindowController::readDataFile(const QString& path)
{
    const QFileInfo info(path);
    // The whole file is held as rows: a huge one would freeze the window and could exhaust memory.
    if (info.isFile() && info.size() > maximumFileSize) {
        showAlert(QStringLiteral("ADataFileTooLargeTitle"), QStringLiteral("ADataFileTooLargeText"),
                  {info.fileName(), maximumFileSize / (1024 * 1024)}, [this] { endFlow(); });
        return;
    }

    m_rowArrays.clear();
    m_failedLine = 0;
    m_lastRowLine = 0;
    m_parserLine = 0;
    // A path that is no regular file skips the parsing and ends in the alert for missing data, as
    // does a file for which no parser can be made.
    if (info.isFile()) {
        const TRVStringEncodings::StringEncoding encoding = TRVEncodingManager::encodingForFile(path);
        qsizetype separatorType = TRVCSVParser::autodetectSeparatorForCSVFile(path);
        if (separatorType == TRVNotFound)
            separatorType = 0;
        TRVCSVError error;
        if (std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithContentsOfCSVFile(path, encoding, &error)) {
            parser->setSeparatorType(separatorType);
            parser->setParserDelegate(this);
            parser->setTrimSpaces(true);
            // The rows are counted right after this, so the callbacks below have to be finished
            // when parse() returns.
            parser->parse();
        }
    }
    // The widest row sets the number of columns. Rows of 2, 5 and 3 fields give 5 columns, and the
    // missing cells show as empty.
    m_numberOfColumns = 0;
    for (const QStringList& row : std::as_const(m_rowArrays))
        m_numberOfColumns = std::max(m_numberOfColumns, row.size());
    m_numberOfRows = m_rowArrays.size();

    // Comes before the check of m_failedLine, so a file that fails before its first complete row
    // gets this alert and not the one about a partial read.
    if (m_rowArrays.isEmpty()) {
        showAlert(QStringLiteral("ANoDataAvilableTitle"), QStringLiteral("ANoDataAvilableText"), {},
                  [this] { endFlow(); });
        return;
    }
    // Kept apart from the rows so that the header option can take the first row out and put it
    // back, and so that its fields can serve as column titles.
    m_firstRowArray = m_rowArrays.first();
    if (m_failedLine > 0) {
        // The rows before the line that could not be read are shown; the user hears where it stopped.
        showAlert(QStringLiteral("ADataReadStoppedTitle"), QStringLiteral("ADataReadStoppedText"),
                  {info.fileName(), qulonglong(m_failedLine)}, [this] { showCreateDialog(); });
        return;
    }
    showCreateDialog();
}

void DocumentBulkDataWindowController::parserDidStartDocument(TRVCSVParser& /*parser*/, const QString& /*csvFile*/)
{
    m_hasParserRow = false;
    m_parserRowArray.clear();
}

// Opens a new row and remembers its line number, which stays valid after the line has ended, for a
// failure reported between two lines.
void DocumentBulkDataWindowController::parserDidStartLine(TRVCSVParser& /*parser*/, quint64 line)
{
    m_parserRowArray = QStringList();
    m_hasParserRow = true;
    m_parserLine = line;
}

void DocumentBulkDataWindowController::parserDidReadField(TRVCSVParser& /*parser*/, QString field)
{
    // Fields that arrive outside a started line are dropped.
    if (m_hasParserRow)
        m_parserRowArray.append(std::move(field));
}

void DocumentBulkDataWindowController::parserDidEndLine(TRVCSVParser& /*parser*/, quint64 /*line*/)
{
    // A blank line gives one empty field; two empty fields are a row.
    if (m_hasParserRow && !(m_parserRowArray.size() == 1 && m_parserRowArray.first().isEmpty())) {
        m_rowArrays.append(m_parserRowArray);
        // Ties the last stored row to its line, so that a failure right after it can tell whether
        // that row has to go.
        m_lastRowLine = m_parserLine;
    }
    m_parserRowArray.clear();
    m_hasParserRow = false;
}

void DocumentBulkDataWindowController::parserDidEndDocument(TRVCSVParser& /*parser*/, const QString& /*csvFile*/)
{
    m_parserRowArray.clear();
    m_hasParserRow = false;
}

void DocumentBulkDataWindowController::parserDidFailWithError(TRVCSVParser& /*parser*/, const TRVCSVError& /*error*/)
{
    // The line under way was cut off where reading stopped: it is no row. The reader ends the line
    // it was in when the text stops at bytes it cannot read, so a row just taken from that line is
    // cut off too and goes.
    if (m_hasParserRow) {
        m_failedLine = m_parserLine;
    } else if (m_lastRowLine != 0 && m_lastRowLine == m_parserLine && !m_rowArrays.isEmpty()) {
        m_rowArrays.removeLast();
        m_failedLine = m_parserLine;
    } else {
        m_failedLine = m_parserLine + 1;
    }
    m_parserRowArray.clear();
    m_hasParserRow = false;
}

// Makes a new dialog and sets the member pointers to its controls. The widgets are created without
// a parent and come under the dialog through its layouts, so deleting the old dialog frees its
// controls too. The caller still has to fill in the values and open it.
void DocumentBulkDataWindowController::buildWindow()
{
    delete m_window.data();
    auto* dialog = new QDialog(m_documentWindow);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setObjectName(windowNibName);
    auto* layout = new QVBoxLayout(dialog);

    m_gridView = new TRVTableGrid;
    m_gridView->setMinimumSize(560, 260);
    m_gridView->registerForDraggedTypes({});
    layout->addWidget(m_gridView, 1);
    m_dataInfoTextField = new QLabel;
    layout->addWidget(m_dataInfoTextField);

    auto* choices = new QHBoxLayout;
    auto* modes = new QVBoxLayout;
    m_barcodeCreateRadioButton = new QButtonGroup(dialog);
    auto* typeRadio = new QRadioButton(documentString("SequenceNewBarcodes"));
    auto* copyRadio = new QRadioButton(documentString("SequenceCopySelection"));
    // The button ids are the Mode values that mode() compares with checkedId().
    m_barcodeCreateRadioButton->addButton(typeRadio, TypeMode);
    m_barcodeCreateRadioButton->addButton(copyRadio, CopyMode);
    m_barcodePopup = new QComboBox;
    SequenceSheet::fillSymbologyPopup(m_barcodePopup);
    m_barcodeInforLabel = new QLabel;
    modes->addWidget(typeRadio);
    modes->addWidget(m_barcodePopup);
    modes->addWidget(copyRadio);
    modes->addWidget(m_barcodeInforLabel);
    choices->addLayout(modes);

    auto* options = new QVBoxLayout;
    m_createGroupButton = new QCheckBox(documentString("SequenceCreateGroup"));
    m_createGroupNameTextField = new QLineEdit;
    m_firstRowIsHeaderButton = new QCheckBox(documentString("DataFirstRowIsHeader"));
    options->addWidget(m_createGroupButton);
    options->addWidget(m_createGroupNameTextField);
    options->addWidget(m_firstRowIsHeaderButton);
    options->addStretch();
    choices->addLayout(options);
    layout->addLayout(choices);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelButton = new QPushButton(documentString("SendEmailCancel"));
    m_okButton = new QPushButton(documentString("LSok"));
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, [this] { abortCreateDialog(OKTag); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { abortCreateDialog(CancelTag); });
    // Escape and closing the window cancel.
    connect(dialog, &QDialog::rejected, this, [this, dialog] {
        if (dialog == m_window && dialog->result() != OKTag)
            abortCreateDialog(CancelTag);
    });
    // idClicked, activated and clicked are emitted for the user's actions, not for setChecked() or
    // setCurrentIndex(). showCreateDialog() can therefore set the initial values without running
    // these handlers; with toggled, the header row would be removed by the handler too.
    connect(m_barcodeCreateRadioButton, &QButtonGroup::idClicked, this,
            &DocumentBulkDataWindowController::barcodeCreateRadioButtonChanged);
    connect(m_barcodePopup, &QComboBox::activated, this, &DocumentBulkDataWindowController::barcodePopupChanged);
    connect(m_firstRowIsHeaderButton, &QCheckBox::clicked, this,
            &DocumentBulkDataWindowController::firstRowIsHeaderButtonChanged);
    m_window = dialog;
}

// Sets up the dialog for the rows just read. The order matters: the mode, the popup and the check
// boxes are set first, because the group name, the add-on support and updateUI() are derived from
// them.
void DocumentBulkDataWindowController::showCreateDialog()
{
    if (!m_document || !m_documentWindow) {
        endFlow();
        return;
    }
    // A new grid for each file: column widths are measured once per grid.
    buildWindow();
    m_template = m_document->singleSelectedBarcode();
    const QString suffix = documentString("NewGroupName");
    // A single selected barcode becomes the template and preselects copying. Without one, copying
    // is disabled and new barcodes are made from the popup's symbology.
    if (m_template) {
        m_barcodeCreateRadioButton->button(CopyMode)->setEnabled(true);
        m_barcodeCreateRadioButton->button(CopyMode)->setChecked(true);
        m_barcodeInforLabel->setText(m_template->name());
    } else {
        m_barcodeCreateRadioButton->button(TypeMode)->setChecked(true);
        m_barcodeCreateRadioButton->button(CopyMode)->setEnabled(false);
        m_barcodeInforLabel->clear();
    }

    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Searches by the saved tag and not by position, so the choice does not depend on the order of
    // the popup. An unknown tag falls back to the item with tag 0.
    const int index = m_barcodePopup->findData(int(defaults.integerForKey(STVDataBarcodePopupTagKey)), tagRole);
    m_barcodePopup->setCurrentIndex(index >= 0 ? index : m_barcodePopup->findData(0, tagRole));
    m_createGroupButton->setChecked(defaults.boolForKey(STVDataCreateGroupKey));
    m_firstRowIsHeaderButton->setChecked(defaults.boolForKey(STVDataFirstRowIsHeaderKey));
    // A popup text of "EAN" and a suffix of "Group" would give "EAN: Group".
    const QString groupName = groupNamePrefix() + nameSeparator + suffix;

    // Done here because setChecked() does not trigger firstRowIsHeaderButtonChanged(). The removed
    // row remains in m_firstRowArray for the column titles.
    if (m_firstRowIsHeaderButton->isChecked() && m_rowArrays.size() > 1)
        m_rowArrays.removeFirst();
    if (m_rowArrays.size() == 1) {
        m_firstRowIsHeaderButton->setChecked(false);
        m_firstRowIsHeaderButton->setEnabled(false);
    } else {
        m_firstRowIsHeaderButton->setEnabled(true);
    }

    m_barcodeSupportAddOn = barcodeToCreateSupportAddOnContent();
    // Column choices from an earlier file must not carry over to this one.
    m_contentColumnIndex = TRVNotFound;
    m_addOnContentColumnIndex = TRVNotFound;
    m_gridView->setDataSource(this);
    m_gridView->setDelegate(this);
    m_gridView->setSelectedColumnIndexes(std::make_shared<const TRVIndexSet>());
    m_gridView->setSelectedRowIndexes(std::make_shared<const TRVIndexSet>());
    // The dialog starts with the step for the content column; abortCreateDialog() switches to the
    // add-on step.
    m_selectContentMode = true;
    updateUI();

    m_createGroupNameTextField->setText(groupName);
    m_gridView->setAllowsEditing(false);
    m_gridView->setAllowsMultipleSelection(false);
    m_gridView->reloadData();
    // open() returns at once. The flow goes on in abortCreateDialog() when a button is pressed or
    // the dialog is rejected.
    m_window->open();
}

// Gives TypeMode as long as no dialog has been built.
DocumentBulkDataWindowController::Mode DocumentBulkDataWindowController::mode() const
{
    return m_barcodeCreateRadioButton && m_barcodeCreateRadioButton->checkedId() == CopyMode ? CopyMode : TypeMode;
}

// Brings the texts and enabled states in line with the current step, the mode and the grid's
// selection. It has to run after a change to one of these or to m_barcodeSupportAddOn.
void DocumentBulkDataWindowController::updateUI()
{
    m_dataInfoTextField->setText(
        documentString(m_selectContentMode ? "SelectContentColumn" : "SelectAddOnContentColumn"));
    // OK reads "next" only while an add-on step is still to come.
    m_okButton->setText(documentString(m_selectContentMode && m_barcodeSupportAddOn ? "NextTitle" : "LSok"));
    // The content step needs a selected column. In the add-on step OK is enabled without one, so
    // the add-on column is optional.
    m_okButton->setEnabled(!m_selectContentMode || !m_gridView->selectedColumnIndexes()->empty());
    m_barcodePopup->setEnabled(m_selectContentMode && mode() == TypeMode);
}

// When copying, takes the part of the template's name before the first separator, or the whole
// name when there is none. Otherwise it is the text of the chosen symbology.
QString DocumentBulkDataWindowController::groupNamePrefix() const
{
    if (mode() == CopyMode)
        return m_barcodeInforLabel->text().split(nameSeparator).first();
    return m_barcodePopup->currentText();
}

// Swaps the prefix and keeps the last part, which the user may have edited: "A: Mine" with the
// prefix "B" becomes "B: Mine". Equal text is not set again, because setText() would move the
// cursor and clear the field's undo history.
void DocumentBulkDataWindowController::rewriteGroupName(const QString& prefix)
{
    const QString name = prefix + nameSeparator + lastNameComponent(m_createGroupNameTextField->text());
    if (name != m_createGroupNameTextField->text())
        m_createGroupNameTextField->setText(name);
}

void DocumentBulkDataWindowController::barcodeCreateRadioButtonChanged()
{
    rewriteGroupName(groupNamePrefix());
    m_barcodeSupportAddOn = barcodeToCreateSupportAddOnContent();
    updateUI();
}

void DocumentBulkDataWindowController::barcodePopupChanged()
{
    // A change of symbology leaves the name alone while no group is wanted, unlike a change of
    // mode.
    if (m_createGroupButton->isChecked())
        rewriteGroupName(m_barcodePopup->currentText());
    m_barcodeSupportAddOn = barcodeToCreateSupportAddOnContent();
    updateUI();
}

// Moves the first row between the data and the column titles. Taking it out and prepending
// m_firstRowArray are exact opposites, so switching back and forth neither loses nor doubles a
// row.
void DocumentBulkDataWindowController::firstRowIsHeaderButtonChanged()
{
    if (m_firstRowIsHeaderButton->isChecked()) {
        if (!m_rowArrays.isEmpty())
            m_rowArrays.removeFirst();
    } else {
        m_rowArrays.prepend(m_firstRowArray);
    }
    m_gridView->reloadData();
}

// Asks a temporary barcode: a copy of the template, or one with empty content made from the
// popup's class name. If it cannot be made, the answer is no and the dialog has no add-on step.
bool DocumentBulkDataWindowController::barcodeToCreateSupportAddOnContent() const
{
    if (mode() == CopyMode && m_template) {
        const auto copy = std::dynamic_pointer_cast<KWTGenericBarcode>(m_template->copy());
        return copy && copy->supportAddOn();
    }
    const auto barcode = SequenceBatch::barcodeWithContentStringAndAddOnContent(
        QString(), QString(), m_barcodePopup->currentData().toString(), nullptr);
    return barcode && barcode->supportAddOn();
}

// Handles OK and Cancel alike, including Escape and closing the window. The first OK only moves on
// to the add-on column when the symbology supports one; otherwise the dialog closes and the run
// starts.
void DocumentBulkDataWindowController::abortCreateDialog(int senderTag)
{
    if (!m_window)
        return;
    if (senderTag == OKTag && m_selectContentMode && m_barcodeSupportAddOn) {
        // Changed before the selection is cleared, so that a selection reported from here on
        // counts for the add-on column. Clearing it does not touch m_contentColumnIndex, since an
        // empty selection stores nothing.
        m_selectContentMode = false;
        updateUI();
        m_gridView->setSelectedColumnIndexes(std::make_shared<const TRVIndexSet>());
        return;
    }
    if (QWidget* focus = m_window->focusWidget())
        focus->clearFocus();
    QDialog* dialog = m_window;
    dialog->setResult(senderTag);
    // hide() emits neither accepted nor rejected, so an OK does not come back here as a cancel.
    // The dialog is kept, because beginRun() still reads its controls.
    dialog->hide();
    if (senderTag == OKTag) {
        TRVNSObjectExtension::performBlockAfterDelay(
            this, [](DocumentBulkDataWindowController* controller) { controller->beginRun(); }, afterCloseDelay);
        return;
    }
    endFlow();
}

// Saves the dialog's choices as defaults and starts the run. It runs after a delay, in which the
// document or the dialog may have gone, hence the check.
void DocumentBulkDataWindowController::beginRun()
{
    if (!m_document || !m_window) {
        endFlow();
        return;
    }
    m_document->resetSearchField();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Saved only once OK has been confirmed; a cancelled dialog leaves the stored defaults as they
    // were.
    defaults.setIntegerForKey(m_barcodePopup->currentData(tagRole).toInt(), STVDataBarcodePopupTagKey);
    defaults.setBoolForKey(m_createGroupButton->isChecked(), STVDataCreateGroupKey);
    defaults.setBoolForKey(m_firstRowIsHeaderButton->isChecked(), STVDataFirstRowIsHeaderKey);

    // The worker gets a snapshot: it reads no widget.
    const QList<QStringList> rows = m_rowArrays;
    const qsizetype contentColumn = m_contentColumnIndex;
    const qsizetype addOnColumn = m_addOnContentColumnIndex;
    const QString className = m_barcodePopup->currentData().toString();
    // Copied here on the main thread, because the work must not touch an entry of the document.
    std::shared_ptr<KWTGenericBarcode> templateCopy;
    if (mode() == CopyMode && m_template)
        templateCopy = std::dynamic_pointer_cast<KWTGenericBarcode>(m_template->copy());
    QString groupName;
    if (m_createGroupButton->isChecked()) {
        groupName = m_createGroupNameTextField->text();
        // A null name means "no group" to beginBatchRun(). An empty field must therefore be passed
        // as an empty but non-null string, or the group would be lost.
        if (groupName.isNull())
            groupName = QStringLiteral("");
    }
    // The end callback may come after this controller is gone; the guarded pointer is null then.
    // The work itself captures values only and does not use the controller.
    QPointer<DocumentBulkDataWindowController> controller = this;
    m_document->beginBatchRun(
        rows.size(),
        [rows, contentColumn, addOnColumn, className, templateCopy](const QStringList& targetNames,
                                                                    const BatchDocument::BatchProgress& progress,
                                                                    const BatchDocument::BatchCancelled& isCancelled) {
            return makeDataBarcodes(rows, contentColumn, addOnColumn, className, templateCopy.get(), targetNames,
                                    progress, isCancelled);
        },
        groupName, "NewBarcodesFromDataUndoName",
        [controller] {
            if (controller)
                controller->dropRows();
        });
}

// Builds the barcodes in row order from its arguments alone, which lets it run on the progress
// queue. A cancelled run or a barcode that cannot be made gives an empty list, not a partial one.
KWTDataEntryList DocumentBulkDataWindowController::makeDataBarcodes(
    const QList<QStringList>& rows, qsizetype contentColumn, qsizetype addOnColumn, const QString& className,
    const KWTGenericBarcode* barcodeTemplate, const QStringList& targetNames,
    const std::function<void(qint64)>& progress, const std::function<bool()>& isCancelled)
{
    KWTDataEntryList barcodes;
    if (contentColumn < 0 || contentColumn == TRVNotFound)
        return barcodes;
    qint64 progressValue = 1;
    for (const QStringList& row : rows) {
        if (isCancelled && isCancelled())
            return {};
        // Counts rows, not barcodes: skipped rows advance it too, so it can reach the count given
        // to beginBatchRun().
        if (progress)
            progress(progressValue++);
        // A row that ends before the content column is skipped. With content column 2, a row needs
        // at least 3 fields.
        if (row.size() <= contentColumn)
            continue;
        const QString& content = row.at(contentColumn);
        const bool hasAddOn = addOnColumn >= 0 && addOnColumn != TRVNotFound && row.size() > addOnColumn;
        const QString addOn = hasAddOn ? row.at(addOnColumn) : QString();
        const std::shared_ptr<KWTGenericBarcode> barcode =
            SequenceBatch::barcodeWithContentStringAndAddOnContent(content, addOn, className, barcodeTemplate);
        if (!barcode)
            return {};
        // Content 123 with add-on 45 is passed on as "123//45" for the name.
        SequenceBatch::nameBatchBarcode(*barcode, hasAddOn ? content + bulkAddOnSeparator + addOn : content, targetNames);
        barcodes.push_back(barcode);
    }
    // Catches a cancel that arrives while the last row is being worked on.
    if (isCancelled && isCancelled())
        return {};
    return barcodes;
}

void DocumentBulkDataWindowController::dropRows()
{
    m_firstRowArray.clear();
    m_rowArrays.clear();
    // The grid has to forget the rows it was showing. There is none yet when the flow ends before
    // a dialog was built.
    if (m_gridView)
        m_gridView->reloadData();
}

// Ends a flow that does not reach a batch run: after a cancel, an unusable file or a missing
// document or window.
void DocumentBulkDataWindowController::endFlow()
{
    TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(m_documentWindow);
    dropRows();
}

// Names the data source methods implemented below. The list has to be kept in step with them.
bool DocumentBulkDataWindowController::respondsToMethod(TRVTableGridDataSource::Method method) const
{
    using Method = TRVTableGridDataSource::Method;
    return method == Method::NumberOfRows || method == Method::NumberOfColumns || method == Method::ObjectValue
        || method == Method::WidthForColumn || method == Method::HeaderStringForColumn;
}

qsizetype DocumentBulkDataWindowController::numberOfRowsInTableGrid(TRVTableGrid* /*grid*/)
{
    return m_rowArrays.size();
}

qsizetype DocumentBulkDataWindowController::numberOfColumnsInTableGrid(TRVTableGrid* /*grid*/)
{
    return m_numberOfColumns;
}

QVariant DocumentBulkDataWindowController::tableGridObjectValueForColumnRow(TRVTableGrid* /*grid*/, qsizetype column,
                                                                            qsizetype row)
{
    // Out-of-range cells are normal here: short rows have fewer fields than m_numberOfColumns,
    // which also keeps its value after dropRows().
    if (row < 0 || row >= m_rowArrays.size())
        return QString();
    const QStringList& fields = m_rowArrays.at(row);
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

// Measures the first data row only, so longer text further down does not widen the column. A text
// 80 wide gives 85 with the padding, one 30 wide the minimum of 60.
float DocumentBulkDataWindowController::tableGridSetWidthForColumn(TRVTableGrid* /*grid*/, qsizetype column)
{
    if (m_rowArrays.isEmpty() || column < 0 || column >= m_rowArrays.first().size())
        return minimumColumnWidth;
    // Fonts measure at 72 dpi: the pixel size is the point size.
    QFont font = QApplication::font();
    font.setPixelSize(controlContentFontPoints);
    const double width = QFontMetricsF(font).horizontalAdvance(m_rowArrays.first().at(column)) + columnTextPadding;
    return std::max(float(width), minimumColumnWidth);
}

// Uses the first row's field as the title while the header option is on. Otherwise, or where that
// row is too short, it is the column number counted from 0.
QString DocumentBulkDataWindowController::tableGridHeaderStringForColumn(TRVTableGrid* /*grid*/, qsizetype column)
{
    if (m_firstRowIsHeaderButton && m_firstRowIsHeaderButton->isChecked() && column >= 0
        && column < m_firstRowArray.size())
        return m_firstRowArray.at(column);
    return QString::number(column);
}

bool DocumentBulkDataWindowController::respondsToMethod(TRVTableGridDelegate::Method method) const
{
    using Method = TRVTableGridDelegate::Method;
    return method == Method::WillSelectColumns || method == Method::WillSelectRows
        || method == Method::DidChangeSelection;
}

// Reduces the proposal to its first column, since one column supplies the content or the add-on: 3
// and 5 become 3. An empty proposal passes, which allows deselecting.
TRVTableGridIndexSet DocumentBulkDataWindowController::tableGridWillSelectColumnsAtIndexPath(
    TRVTableGrid* /*grid*/, const TRVTableGridIndexSet& proposed)
{
    if (!proposed || proposed->empty())
        return proposed;
    return TRVTableGrid::indexSetWithIndexesInRange(*proposed->begin(), *proposed->begin());
}

// Refuses row selection by answering with an empty set; only columns have a meaning in this
// dialog.
TRVTableGridIndexSet DocumentBulkDataWindowController::tableGridWillSelectRowsAtIndexPath(
    TRVTableGrid* /*grid*/, const TRVTableGridIndexSet& /*proposed*/)
{
    return std::make_shared<const TRVIndexSet>();
}

// Stores the selected column for the current step. An emptied selection keeps the stored index,
// but updateUI() then disables OK in the content step, so the old column cannot be confirmed there
// unseen.
void DocumentBulkDataWindowController::tableGridDidChangeSelection(const Notification& notification)
{
    if (!m_gridView || notification.object != m_gridView)
        return;
    const TRVTableGridIndexSet& columns = m_gridView->selectedColumnIndexes();
    if (!columns->empty()) {
        if (m_selectContentMode)
            m_contentColumnIndex = *columns->begin();
        else
            m_addOnContentColumnIndex = *columns->begin();
    }
    updateUI();
}
