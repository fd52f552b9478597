#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// One pane in the Show-All grid: identifier, a 32 × 32 point picture, title, category, and the
// action sent to a target when the icon is clicked.
class TRVPrefPaneIcon
{
public:
    enum ComparisonResult : int { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };
    // What a click sends; the icon itself is the argument.
    using Selector = std::function<void(const TRVPrefPaneIcon& sender)>;

    static constexpr int pictureSizePoints = 32;

    TRVPrefPaneIcon();
    TRVPrefPaneIcon(const QString& identifier, const QImage& image, const QString& title);

    QString itemIdentifier() const { return m_itemIdentifier; }
    void setItemIdentifier(const QString& identifier) { m_itemIdentifier = identifier; }
    // Always 32 × 32 points.
    QImage image() const { return m_image; }
    // Draws the whole image scaled into the 32 × 32 point square; no image gives an empty square.
    void setImage(const QImage& image);
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString category() const { return m_category; }
    void setCategory(const QString& category) { m_category = category; }
    // Not owned; an action whose target is gone is not sent.
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    Selector selector() const { return m_selector; }
    void setSelector(Selector selector) { m_selector = std::move(selector); }

    // Sends the action to the target with the icon as argument; false when there is no target or action.
    bool sendAction() const;

    // By title, exactly or ignoring case.
    ComparisonResult compare(const TRVPrefPaneIcon& other) const;
    ComparisonResult caseInsensitiveCompare(const TRVPrefPaneIcon& other) const;

private:
    QString m_itemIdentifier;
    QImage m_image;
    QString m_title;
    QString m_category;
    QPointer<QObject> m_target;
    Selector m_selector;
};
