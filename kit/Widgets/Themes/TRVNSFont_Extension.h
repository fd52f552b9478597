#pragma once

#include <QFont>
#include <QString>

namespace TRVNSFontExtension {

// Family and style, "Family Style", trimmed: a font whose style the family does not list shows
// its family alone.
QString fullDisplayName(const QFont& font);
// Fonts carry no string encoding here; every font draws Unicode, whose name this answers.
QString localizedNameOfMostCompatibleStringEncoding(const QFont& font);

} // namespace TRVNSFontExtension
