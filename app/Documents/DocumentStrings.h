#pragma once

#include "Bundle/Bundle.h"

#include <QString>

// A text of the document's string table ("DocumentStrings"), by key.
inline QString documentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}
