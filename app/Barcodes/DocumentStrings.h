#pragma once

#include "Bundle/Bundle.h"

#include <QString>

// A text of the document's string table ("DocumentStrings"), by key. The engine's renderer, the
// views, printing, batch and the document all show texts of it, so it lives below them all.
inline QString documentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}
