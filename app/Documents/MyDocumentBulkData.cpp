/*
 * Creates the bulk data window controller on the first request that canAddEntries allows and
 * reuses it afterwards; until then the getter returns null.
 */
#include "Documents/MyDocument.h"

#include "Batch/DocumentBulkDataWindowController.h"

void MyDocument::newBarcodesFromDataFile()
{
    if (!canAddEntries())
        return;
    if (!m_bulkDataWindowController)
        m_bulkDataWindowController = new DocumentBulkDataWindowController(this);
    m_bulkDataWindowController->createBarcocdesForDocument(this);
}

DocumentBulkDataWindowController* MyDocument::bulkDataWindowController() const
{
    return m_bulkDataWindowController;
}
