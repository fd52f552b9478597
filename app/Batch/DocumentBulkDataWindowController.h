#pragma once

#include "CSV/TRVCSVParser.h"
#include "TableGrid/TRVTableGridDataSource.h"

#include "Barcodes/Model/KWTDataEntry.h"

#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class BatchDocument;
class KWTGenericBarcode;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TRVTableGrid;

// The bulk-data window: one barcode for every row of a comma-separated or plain-text file. The
// user picks the file in a window-modal open panel; the rows show in a grid in which the user
// clicks the column with the contents and, for symbologies with add-ons, the add-on column; OK
// makes the barcodes under the progress sheet, optionally inside a new group, as one undo step.
// A document makes one controller on the first use of its command and reuses it. Main thread
// only; the run's work gets a snapshot and touches no widget.
class DocumentBulkDataWindowController : public QObject,
                                         public TRVCSVParserDelegate,
                                         public TRVTableGridDataSource,
                                         public TRVTableGridDelegate
{
public:
    // Type mode makes new barcodes of the chosen symbology, copy mode copies the template.
    enum Mode { TypeMode = 0, CopyMode = 1 };
    enum ButtonTag { CancelTag = 0, OKTag = 1 };
    static inline const QString windowNibName = QStringLiteral("DocumentBulkDataWindowController");
    // Larger files are refused before they are read: the rows are held in memory whole.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    explicit DocumentBulkDataWindowController(QObject* parent = nullptr);
    ~DocumentBulkDataWindowController() override;

    // Starts the whole flow for the document: the open panel on its dimmed window.
    void createBarcocdesForDocument(BatchDocument* document);
    // Reads the file into rows on the main thread and opens the dialog, or tells why it cannot.
    void readDataFile(const QString& path);
    void showCreateDialog();
    // OK (tag 1) and Cancel (any other tag).
    void abortCreateDialog(int senderTag);
    void barcodeCreateRadioButtonChanged();
    void barcodePopupChanged();
    void firstRowIsHeaderButtonChanged();
    bool barcodeToCreateSupportAddOnContent() const;
    void updateUI();

    // Makes and names one barcode for every row that has the content column, in order; the
    // add-on column (TRVNotFound for none) adds "//" and its field to the name when the row has
    // it. Runs on any thread; the template is the caller's private copy. An empty list once
    // isCancelled answers yes.
    static KWTDataEntryList makeDataBarcodes(const QList<QStringList>& rows, qsizetype contentColumn,
                                             qsizetype addOnColumn, const QString& className,
                                             const KWTGenericBarcode* barcodeTemplate, const QStringList& targetNames,
                                             const std::function<void(qint64)>& progress = {},
                                             const std::function<bool()>& isCancelled = {});

    BatchDocument* document() const { return m_document; }
    const QList<QStringList>& rowArrays() const { return m_rowArrays; }
    const QStringList& firstRowArray() const { return m_firstRowArray; }
    qsizetype numberOfColumns() const { return m_numberOfColumns; }
    qsizetype numberOfRows() const { return m_numberOfRows; }
    bool selectContentMode() const { return m_selectContentMode; }
    bool barcodeSupportAddOn() const { return m_barcodeSupportAddOn; }
    qsizetype contentColumnIndex() const { return m_contentColumnIndex; }
    qsizetype addOnContentColumnIndex() const { return m_addOnContentColumnIndex; }
    Mode mode() const;

    // The open panel while it shows; the dialog and its outlets once it has been built.
    QFileDialog* openPanel() const { return m_openPanel; }
    QDialog* window() const { return m_window; }
    TRVTableGrid* gridView() const { return m_gridView; }
    QButtonGroup* barcodeCreateRadioButton() const { return m_barcodeCreateRadioButton; }
    QComboBox* barcodePopup() const { return m_barcodePopup; }
    QLabel* barcodeInforLabel() const { return m_barcodeInforLabel; }
    QCheckBox* createGroupButton() const { return m_createGroupButton; }
    QLineEdit* createGroupNameTextField() const { return m_createGroupNameTextField; }
    QCheckBox* firstRowIsHeaderButton() const { return m_firstRowIsHeaderButton; }
    QLabel* dataInfoTextField() const { return m_dataInfoTextField; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // The reader's delegate.
    void parserDidStartDocument(TRVCSVParser& parser, const QString& csvFile) override;
    void parserDidStartLine(TRVCSVParser& parser, quint64 line) override;
    void parserDidReadField(TRVCSVParser& parser, QString field) override;
    void parserDidEndLine(TRVCSVParser& parser, quint64 line) override;
    void parserDidEndDocument(TRVCSVParser& parser, const QString& csvFile) override;
    void parserDidFailWithError(TRVCSVParser& parser, const TRVCSVError& error) override;

    // The grid's data source.
    bool respondsToMethod(TRVTableGridDataSource::Method method) const override;
    qsizetype numberOfRowsInTableGrid(TRVTableGrid* grid) override;
    qsizetype numberOfColumnsInTableGrid(TRVTableGrid* grid) override;
    QVariant tableGridObjectValueForColumnRow(TRVTableGrid* grid, qsizetype column, qsizetype row) override;
    float tableGridSetWidthForColumn(TRVTableGrid* grid, qsizetype column) override;
    QString tableGridHeaderStringForColumn(TRVTableGrid* grid, qsizetype column) override;

    // The grid's delegate.
    bool respondsToMethod(TRVTableGridDelegate::Method method) const override;
    TRVTableGridIndexSet tableGridWillSelectColumnsAtIndexPath(TRVTableGrid* grid,
                                                               const TRVTableGridIndexSet& proposed) override;
    TRVTableGridIndexSet tableGridWillSelectRowsAtIndexPath(TRVTableGrid* grid,
                                                            const TRVTableGridIndexSet& proposed) override;
    void tableGridDidChangeSelection(const Notification& notification) override;

private:
    void buildWindow();
    void dropRows();
    void endFlow();
    QString groupNamePrefix() const;
    // "prefix: " plus the last ": "-component of the current group name, written only on a change.
    void rewriteGroupName(const QString& prefix);
    void beginRun();
    void showAlert(const QString& titleKey, const QString& textKey, const QVariantList& arguments,
                   std::function<void()> didEnd);

    // The document that started the flow; it owns the controller, so it outlives it.
    BatchDocument* m_document = nullptr;
    QPointer<QWidget> m_documentWindow;
    std::shared_ptr<KWTGenericBarcode> m_template;
    QList<QStringList> m_rowArrays;
    QStringList m_parserRowArray;
    bool m_hasParserRow = false;
    QStringList m_firstRowArray;
    qsizetype m_numberOfColumns = 0;
    qsizetype m_numberOfRows = 0;
    bool m_barcodeSupportAddOn = false;
    bool m_selectContentMode = false;
    qsizetype m_contentColumnIndex;
    qsizetype m_addOnContentColumnIndex;
    // The line the reader was on when it failed; 0 when it did not fail.
    quint64 m_parserLine = 0;
    // The line the last kept row came from (0 for none).
    quint64 m_lastRowLine = 0;
    quint64 m_failedLine = 0;

    QPointer<QFileDialog> m_openPanel;
    QPointer<QDialog> m_window;
    TRVTableGrid* m_gridView = nullptr;
    QButtonGroup* m_barcodeCreateRadioButton = nullptr;
    QComboBox* m_barcodePopup = nullptr;
    QLabel* m_barcodeInforLabel = nullptr;
    QCheckBox* m_createGroupButton = nullptr;
    QLineEdit* m_createGroupNameTextField = nullptr;
    QCheckBox* m_firstRowIsHeaderButton = nullptr;
    QLabel* m_dataInfoTextField = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
