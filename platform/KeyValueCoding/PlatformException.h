#pragma once

#include <QString>

#include <exception>
#include <string>

// An exception in the platform's style: a name that says what kind of failure it is and a reason
// for people. The kit raises "KVO/Undefined Key" for keys an object does not know; the names of
// the platform's own exceptions are kept for invalid arguments, ranges and failed assertions.
class PlatformException : public std::exception
{
public:
    static inline const QString undefinedKeyName = QStringLiteral("KVO/Undefined Key");
    static inline const QString invalidArgumentName = QStringLiteral("NSInvalidArgumentException");
    static inline const QString rangeName = QStringLiteral("NSRangeException");
    static inline const QString internalInconsistencyName = QStringLiteral("NSInternalInconsistencyException");

    PlatformException(QString name, QString reason);

    // "<ClassName> KVO/Undefined Key: <key>"
    static PlatformException undefinedKey(const QString& className, const QString& key);

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_reason;
    std::string m_what;
};
