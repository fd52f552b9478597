#pragma once

#include <QString>
#include <QVariantMap>

// A named event: who sent it (compared by identity only; observers know the sender's type from
// the name) and what it carries.
struct Notification
{
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};
