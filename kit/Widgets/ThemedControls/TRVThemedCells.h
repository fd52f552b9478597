#pragma once

#include <QStringList>

// The themed cells in archives.
namespace TRVThemedCells {

// Registers the themed cell classes with their archive class chains (and the platform cells they
// build on); safe to call more than once.
void registerArchiveClasses();
QStringList archiveClassNames();

} // namespace TRVThemedCells
