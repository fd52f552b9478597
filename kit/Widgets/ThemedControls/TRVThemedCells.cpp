/*
 * Connects the archive names of the themed cells to the code that creates and decodes them.
 * registerArchiveClasses fills the shared ClassRegistry, and archiveClassNames lists the same four
 * names, so a new themed cell has to be added to both.
 */
#include "ThemedControls/TRVThemedCells.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "ThemedControls/TRVTButtonCell.h"
#include "ThemedControls/TRVTImageCell.h"
#include "ThemedControls/TRVTPopUpButtonCell.h"
#include "ThemedControls/TRVTSegmentedCell.h"

#include <mutex>

namespace TRVThemedCells {

QStringList archiveClassNames()
{
    return {TRVTButtonCell::archiveName(), TRVTPopUpButtonCell::archiveName(), TRVTImageCell::archiveName(),
            TRVTSegmentedCell::archiveName()};
}

void registerArchiveClasses()
{
    static std::once_flag once;
    // Concurrent callers wait here until the first one has finished, so none returns with the
    // registry half filled. If the registration throws, the flag stays unset and the next call
    // tries again.
    std::call_once(once, [] {
        Cell::registerArchiveClasses();
        // Chains run from the class itself up to the root, so each registration puts its own name
        // and its nearer ancestors in front of these shared tails. The pop-up cell's chain has
        // seven names, the image cell's five.
        const QStringList cellChain {QStringLiteral("NSActionCell"), QStringLiteral("NSCell"), QStringLiteral("NSObject")};
        const QStringList buttonChain = QStringList {ButtonCell::archiveName()} + cellChain;
        ClassRegistry& registry = ClassRegistry::shared();
        registry.registerClass({TRVTButtonCell::archiveName(), {}, QStringList {TRVTButtonCell::archiveName()} + buttonChain,
                                [] { return std::make_shared<TRVTButtonCell>(); }, &TRVTButtonCell::initWithCoder});
        registry.registerClass({TRVTPopUpButtonCell::archiveName(), {},
                                QStringList {TRVTPopUpButtonCell::archiveName(), PopUpButtonCell::archiveName(),
                                             QStringLiteral("NSMenuItemCell")} + buttonChain,
                                [] { return std::make_shared<TRVTPopUpButtonCell>(); }, &TRVTPopUpButtonCell::initWithCoder});
        registry.registerClass({TRVTImageCell::archiveName(), {},
                                QStringList {TRVTImageCell::archiveName(), ImageCell::archiveName()} + cellChain,
                                [] { return std::make_shared<TRVTImageCell>(); }, &TRVTImageCell::initWithCoder});
        registry.registerClass({TRVTSegmentedCell::archiveName(), {},
                                QStringList {TRVTSegmentedCell::archiveName(), SegmentedCell::archiveName()} + cellChain,
                                [] { return std::make_shared<TRVTSegmentedCell>(); }, &TRVTSegmentedCell::initWithCoder});
    });
}

} // namespace TRVThemedCells
