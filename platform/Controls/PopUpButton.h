#pragma once

#include "Bindings/Binding.h"
#include "Controls/Control.h"
#include "Controls/PopUpButtonCell.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QMenu>
#include <QPointer>

#include <optional>

// A pop-up or pull-down button: a press opens a menu of the cell's items, each action carrying its
// item's represented object: a pop-up's with the selected item over the button, a pull-down's at
// the preferred edge. Choosing an item selects it (a pop-up) and sends the action once.
//
// Its items can follow a list through the bindings it exposes: "content" gives one item per object
// (the object its represented object, its description the title), "contentObjects" the represented
// objects instead, "contentValues" the titles (their descriptions), and "selectedIndex" the selected
// item, written back when the user chooses one. Bound to an array controller:
//
//     popUp.bind(PopUpButton::contentBinding, kvcVariant(controller), QStringLiteral("arrangedObjects"));
//     popUp.bind(PopUpButton::contentValuesBinding, kvcVariant(controller),
//                QStringLiteral("arrangedObjects.displayName"));
//     popUp.bind(PopUpButton::selectedIndexBinding, kvcVariant(controller), QStringLiteral("selectionIndex"));
//
// The same keys can be set directly (setValueForKey) on an unbound pop-up.
class PopUpButton : public Control, public KeyValueCoding, public TRVBindable
{
    Q_OBJECT

public:
    STV_KEY_VALUE_CODING(PopUpButton)
    STV_EXPOSED_BINDINGS(PopUpButton)

    static inline const QString contentBinding = QStringLiteral("content");
    static inline const QString contentObjectsBinding = QStringLiteral("contentObjects");
    static inline const QString contentValuesBinding = QStringLiteral("contentValues");
    static inline const QString selectedIndexBinding = QStringLiteral("selectedIndex");

    explicit PopUpButton(QWidget* parent = nullptr);
    ~PopUpButton() override;

    std::shared_ptr<PopUpButtonCell> popUpButtonCell() const;
    // The menu while it is open, else null.
    QMenu* openMenu() const { return m_menu; }
    QSize sizeHint() const override;

    // Any name binds; the pop-up itself acts on the four content bindings.
    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {});
    void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

    // What the content bindings last delivered. A value that is not a list (a marker) counts as none.
    QVariantList content() const { return m_content.value_or(QVariantList()); }
    void setContent(const QVariant& content);
    QVariantList contentObjects() const { return m_contentObjects.value_or(QVariantList()); }
    void setContentObjects(const QVariant& objects);
    QVariantList contentValues() const { return m_contentValues.value_or(QVariantList()); }
    void setContentValues(const QVariant& values);
    // The selected item's index, -1 for none. A value that is not a number (a marker or a
    // placeholder) selects nothing; an index past the items selects nothing until items come.
    int selectedIndex() const;
    void setSelectedIndex(const QVariant& index);

protected:
    std::shared_ptr<Cell> cellClass() const override;
    bool startTracking(QPointF point) override;
    bool performClick(QPointF point) override;

private:
    void onItemChosen(int index);
    // Rebuilds the items from the content lists and selects the bound index again.
    void rebuildItems();

    QPointer<QMenu> m_menu;
    std::optional<QVariantList> m_content;
    std::optional<QVariantList> m_contentObjects;
    std::optional<QVariantList> m_contentValues;
    std::optional<int> m_selectedIndex;
    Binding m_bindings{this};
};
