#pragma once

#include "KeyedArchiver/KeyedCoding.h"

#include <QString>
#include <QVariant>

#include <memory>

class KeyedUnarchiver;

// A number with a short info text, such as a preset module width of 0.33 mm in points with the
// text "(SC 2)". Containers are ordered and compared by their number alone, so a plain number
// finds its container in a list. Archived under "TRVNumberContainer"; archives of earlier versions
// name the class "NumberContainer", which reads as this class.
class TRVNumberContainer : public KeyedCoding
{
public:
    enum ComparisonResult : int { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

    // Number 0 (a float), no info text.
    TRVNumberContainer();

    static std::shared_ptr<TRVNumberContainer> numberContainerWithNumberAndInfoString(const QVariant& number,
                                                                                    const QString& infoString);

    QVariant numberObject() const { return m_numberObject; }
    void setNumberObject(const QVariant& numberObject);
    // A null string when there is no info text.
    QString infoString() const { return m_infoString; }
    void setInfoString(const QString& infoString);

    // `other` is a number or a container (as a KeyedObject); the info text plays no part.
    ComparisonResult compare(const QVariant& other) const;
    bool isEqual(const QVariant& other) const;

    QString archiveClassName() const override { return QStringLiteral("TRVNumberContainer"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // A new container holding the same number and text.
    std::shared_ptr<TRVNumberContainer> copy() const;

    // Registers the class and the alias "NumberContainer" with the class registry; needed before
    // the first container is read from an archive. Calling again changes nothing.
    static void registerArchiveClass();

private:
    QVariant m_numberObject;
    QString m_infoString;
};
