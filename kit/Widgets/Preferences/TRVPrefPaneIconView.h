#pragma once

#include "Preferences/TRVPrefPaneIcon.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class TRVPreferenceWindowController;

// The Show-All grid of the preference window: one icon per pane in rows of a fixed number of
// columns, as one alphabetical group or grouped by category with a bold caption per group and
// alternating bands. A click on an icon sends its action; dragging one starts a toolbar-item drag.
// The layout is rebuilt lazily: changes mark it, and the next frame(), bounds() or paint rebuilds
// the groups and recomputes the measures, which follow from the icon titles. Coordinates run from
// the top-left corner, y downwards.
class TRVPrefPaneIconView : public QWidget
{
public:
    using Icon = std::shared_ptr<TRVPrefPaneIcon>;
    using IconList = QList<Icon>;

    static constexpr qint64 defaultColumns = 7;

    TRVPrefPaneIconView(TRVPreferenceWindowController* controller, const IconList& icons, qint64 columns,
                        QWidget* parent = nullptr);
    explicit TRVPrefPaneIconView(QWidget* parent = nullptr);

    // Asked for the display names of the categories; without one a category is its own name.
    TRVPreferenceWindowController* prefsController() const { return m_prefsController; }
    void setPrefsController(TRVPreferenceWindowController* controller) { m_prefsController = controller; }

    IconList icons() const { return m_icons; }
    void setIcons(const IconList& icons);
    void addIcon(const Icon& icon);
    void removeAllIcons();
    qint64 columns() const { return m_columns; }
    void setColumns(qint64 columns);
    bool sortByCategory() const { return m_sortByCategory; }
    void setSortByCategory(bool sortByCategory);
    // The explicit order of the groups by category; none orders them by display name.
    std::optional<QStringList> categorySortOrder() const { return m_categorySortOrder; }
    void setCategorySortOrder(const std::optional<QStringList>& order);

    // The icon pressed between mouse-down and mouse-up or the start of a drag.
    Icon selectedIcon() const { return m_pp_selectedIcon; }

    // The groups as laid out.
    QList<IconList> iconListList() const { return m_iconListList; }
    void setIconListList(const QList<IconList>& groups) { m_iconListList = groups; }

    void rebuild();
    void sortCategories();
    void calculateGeometry();

    // Rebuild when due, then the view's own rectangles, origin 0, 0.
    QRectF frame();
    QRectF bounds();

    QRectF frameForCategoryWithIndex(qint64 categoryIndex) const;
    QPointF positionForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const;
    QRectF imageFrameForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const;
    QRectF labelFrameForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const;

    // The icon under the point, with its group and index through the out arguments that are given;
    // none (out arguments untouched) when the point is on no picture and no title.
    Icon iconAt(QPointF point, qint64* categoryIndex = nullptr, qint64* iconIndex = nullptr) const;

    float iconSpacing() const { return m_iconSpacing; }
    float iconHeight() const { return m_iconHeight; }
    float horizontalPadding() const { return m_horizontalPadding; }
    float captionHeight() const { return m_captionHeight; }
    QFont iconLabelFont() const { return m_pp_iconLabelFont; }
    QFont captionFont() const { return m_pp_captionFont; }

    QSize sizeHint() const override;

protected:
    // Width and height of an icon title in the title font.
    virtual QSizeF sizeOfTitle(const QString& title) const;

    void drawBackgroundForCategoryWithIndex(QPainter& painter, qint64 categoryIndex);
    void drawIconAtPositionHighlighted(QPainter& painter, const TRVPrefPaneIcon& icon, QPointF position,
                                       bool highlighted);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void markForRebuild() { m_dataChanged = true; }
    QString categoryDisplayName(const IconList& group) const;
    qint64 rowCount(qint64 iconCount) const;
    void startDrag(QPointF location);

    TRVPreferenceWindowController* m_prefsController = nullptr;   // owns the view
    IconList m_icons;
    bool m_sortByCategory = false;
    std::optional<QStringList> m_categorySortOrder;
    QList<IconList> m_iconListList;
    qint64 m_columns = defaultColumns;
    float m_iconSpacing = 0;
    float m_iconHeight = 0;
    float m_horizontalPadding = 0;
    float m_captionHeight = 0;
    bool m_dataChanged = true;
    QFont m_pp_iconLabelFont;
    QFont m_pp_captionFont;
    Icon m_pp_selectedIcon;
    qint64 m_pp_selectedIconCategory = 0;
    qint64 m_pp_selectedIconIndex = 0;
    QPointF m_pp_mouseDownPoint;
};
