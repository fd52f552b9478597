#pragma once

#include "ButtonBar/TRVAnchoredButton.h"

// A free-standing square button with the unanchored cell; it reports a frame 22 points high.
class TRVUnanchoredButton : public TRVAnchoredButton
{
    Q_OBJECT

public:
    explicit TRVUnanchoredButton(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVUnanchoredButton"); }
    QString archiveClassName() const override { return archiveName(); }
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    QRect frame() const;

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
