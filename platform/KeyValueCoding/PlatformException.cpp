/*
 * Builds exceptions whose what() text is joined once in the constructor, as "name: reason", so
 * that what() can return a pointer that lasts as long as the exception.
 */
#include "KeyValueCoding/PlatformException.h"

PlatformException::PlatformException(QString name, QString reason)
    : m_name(std::move(name))
    , m_reason(std::move(reason))
    , m_what((m_name + QStringLiteral(": ") + m_reason).toStdString())
{
}

PlatformException PlatformException::undefinedKey(const QString& className, const QString& key)
{
    return PlatformException(undefinedKeyName, className + QStringLiteral(" KVO/Undefined Key: ") + key);
}
