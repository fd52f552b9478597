#pragma once

#include <QFrame>
#include <QList>
#include <QVariant>

class QMimeData;

// A row of tokens, each drawn from its represented object as its delegate's display string in
// its delegate's style: a rounded capsule or plain text. A token drags and copies as its display
// string, so that any text field takes it as text.
class TRVTokenField : public QFrame
{
    Q_OBJECT

public:
    enum TokenStyle : int { DefaultTokenStyle = 0, PlainTextTokenStyle = 1, RoundedTokenStyle = 2 };

    // What the field asks about its represented objects; without a delegate a string shows as
    // itself in rounded style.
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual QString tokenFieldDisplayStringForRepresentedObject(const TRVTokenField* tokenField,
                                                                    const QVariant& representedObject) const = 0;
        virtual TokenStyle tokenFieldStyleForRepresentedObject(const TRVTokenField* tokenField,
                                                               const QVariant& representedObject) const = 0;
    };

    explicit TRVTokenField(QWidget* parent = nullptr);

    // The represented objects, one per token, in order.
    QVariantList objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariantList& objects);
    Delegate* delegate() const { return m_delegate; }
    void setDelegate(Delegate* delegate);

    QString displayStringAt(qsizetype index) const;
    TokenStyle styleAt(qsizetype index) const;
    // The token's frame in the field; the token under a point, or -1.
    QRect tokenRect(qsizetype index) const;
    qsizetype tokenAt(QPoint point) const;
    qsizetype selectedToken() const { return m_selectedToken; }
    // What a drag or copy of the token carries: its display string as plain text.
    QMimeData* mimeDataForToken(qsizetype index) const;
    // Puts the selected token on the clipboard.
    void copy() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QRect> layoutTokens() const;

    QVariantList m_objectValue;
    Delegate* m_delegate = nullptr;
    qsizetype m_selectedToken = -1;
    QPoint m_pressPosition;
};
