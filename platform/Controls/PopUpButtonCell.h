#pragma once

#include "Controls/ButtonCell.h"

#include <QList>

// A pop-up or pull-down button's cell: its menu items, each with a title, image, tag and represented
// object, the selected item and the edge the menu prefers. A pop-up shows its selected item's
// title, a pull-down its first item's. Without a theme it draws as the desktop's combo box.
class PopUpButtonCell : public ButtonCell
{
public:
    struct MenuItem {
        QString title;
        QImage image;
        QVariant representedObject;
        int tag = 0;
        bool isEnabled = true;
        bool isSeparatorItem = false;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };
    // The edges of a rectangle (min x, min y, max x, max y).
    enum RectEdge { MinXEdge = 0, MinYEdge = 1, MaxXEdge = 2, MaxYEdge = 3 };

    PopUpButtonCell();

    static QString archiveName() { return QStringLiteral("NSPopUpButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<PopUpButtonCell>(*this); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    enum PopUpArrowPosition { NoArrow = 0, ArrowAtCenter = 1, ArrowAtBottom = 2 };
    PopUpArrowPosition arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(PopUpArrowPosition position) { m_arrowPosition = position; }

    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown) { m_pullsDown = pullsDown; }
    RectEdge preferredEdge() const { return m_preferredEdge; }
    void setPreferredEdge(RectEdge edge) { m_preferredEdge = edge; }

    const QList<MenuItem>& itemArray() const { return m_items; }
    int numberOfItems() const { return int(m_items.size()); }
    const MenuItem& itemAtIndex(int index) const;
    void addItemWithTitle(const QString& title, const QVariant& representedObject = {});
    void addItem(const MenuItem& item);
    void insertItemAtIndex(const MenuItem& item, int index);
    void removeItemAtIndex(int index);
    void removeAllItems();
    QStringList itemTitles() const;
    int indexOfItemWithTitle(const QString& title) const;
    int indexOfItemWithTag(int tag) const;
    int indexOfItemWithRepresentedObject(const QVariant& object) const;

    // -1 when nothing is selected.
    int indexOfSelectedItem() const { return m_selectedIndex; }
    void selectItemAtIndex(int index);
    bool selectItemWithTitle(const QString& title);
    QString titleOfSelectedItem() const;
    const MenuItem* selectedItem() const;

    // The title shown in the button.
    QString displayedTitle() const;

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    virtual void drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    // The title sits inside the combo box the cell draws, whatever the surface around it.
    BackgroundStyle interiorBackgroundStyle() const override { return BackgroundStyleLight; }

private:
    bool m_pullsDown = false;
    PopUpArrowPosition m_arrowPosition = ArrowAtCenter;
    RectEdge m_preferredEdge = MaxYEdge;
    QList<MenuItem> m_items;
    int m_selectedIndex = -1;
};
