#pragma once

#include "Bundle/Bundle.h"

#include <QAction>
#include <QWidget>

// The item of the window's menus titled by the "DocumentStrings" key; null when there is none.
inline QAction* windowMenuItem(const QWidget& window, const char* titleKey)
{
    const QString title =
        Bundle::mainBundle().localizedString(QString::fromLatin1(titleKey), QStringLiteral("DocumentStrings"));
    for (QAction* item : window.findChildren<QAction*>())
        if (item->text() == title)
            return item;
    return nullptr;
}
