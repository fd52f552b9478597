#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KWTGenericBarcode;
class QWidget;

// What the batch sheets ask of the document they make barcodes for. The application's document
// class implements it, so the sheets never need the document class itself.
class BatchDocument
{
public:
    virtual ~BatchDocument() = default;

    // The window the sheets dim; null until its windows are made.
    virtual QWidget* window() const = 0;
    // The template of a copy run: the one selected barcode, else null.
    virtual std::shared_ptr<KWTGenericBarcode> singleSelectedBarcode() const = 0;
    // Empties a search field that holds text, so that the outline shows the whole tree.
    virtual void resetSearchField() = 0;

    // A batch run of count barcodes on the dimmed window: the work makes and names them on the
    // progress queue (it must touch no widget and no entry of the document; targetNames are the
    // names it must not repeat) and the main thread inserts them at the end of the root, inside a
    // new group when groupName is not null, as one undo step named by the key. A cancelled run
    // adds nothing. didEnd runs on the main thread once the run is over, whatever its outcome.
    using BatchProgress = std::function<void(qint64)>;
    using BatchCancelled = std::function<bool()>;
    using BatchWork = std::function<KWTDataEntryList(const QStringList& targetNames, const BatchProgress& progress,
                                                     const BatchCancelled& isCancelled)>;
    virtual void beginBatchRun(qint64 count, BatchWork work, const QString& groupName, const char* undoNameKey,
                               std::function<void()> didEnd) = 0;
};
