#pragma once

#include "KeyedArchiver/KeyedCoding.h"

#include <QWidget>

// A plain holder of unanchored buttons that gives each of its direct children the unanchored
// height, once, when it awakes. Its archive is the view's frame.
class TRVUnanchoredButtonContainer : public QWidget, public KeyedCoding
{
    Q_OBJECT

public:
    explicit TRVUnanchoredButtonContainer(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVUnanchoredButtonContainer"); }
    QString archiveClassName() const override { return archiveName(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // Every direct child keeps its width and origin and becomes 22 points high.
    void awakeFromNib();
};
