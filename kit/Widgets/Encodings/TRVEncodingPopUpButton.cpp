/*
 * Fills a combo box with encodings through the shared manager and remembers the last ordinary
 * choice, so that picking the action item can be undone. The constructor subscribes to list
 * changes; each one takes the current encoding as the new default and has the items rebuilt around
 * it. Every item carries its encoding number as data, and the action item carries an extra flag by
 * which the handlers tell it apart.
 */
#include "Widgets/Encodings/TRVEncodingPopUpButton.h"

#include "Widgets/Encodings/TRVEncodingManager.h"

TRVEncodingPopUpButton::TRVEncodingPopUpButton(QWidget* parent)
    : QComboBox(parent), m_defaultEncoding(TRVEncodingManager::noEncoding)
{
    // An index of -1, as when the box is emptied, and the action item leave the remembered choice
    // untouched.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && !itemData(index, actionRole).toBool())
            m_chosenIndex = index;
    });
    // Qt emits activated for user choices only, so the setCurrentIndex in onActivated does not
    // call the handler again.
    connect(this, &QComboBox::activated, this, &TRVEncodingPopUpButton::onActivated);
    m_listObserver = NotificationCenter::defaultCenter().addObserver(
        TRVEncodingManager::encodingsListChangedNotification, nullptr,
        [this](const Notification&) { encodingsListChanged(); });
}

void TRVEncodingPopUpButton::setEncodingDefaultEntry(StringEncoding encoding, bool defaultEntry)
{
    m_defaultEncoding = encoding;
    m_hasDefaultEntry = defaultEntry;
    TRVEncodingManager::sharedInstance().setupPopUpSelectedEncodingWithDefaultEntry(*this, m_defaultEncoding,
                                                                                   m_hasDefaultEntry);
}

TRVEncodingPopUpButton::StringEncoding TRVEncodingPopUpButton::selectedEncoding() const
{
    return currentIndex() < 0 ? TRVEncodingManager::noEncoding : itemData(currentIndex()).toULongLong();
}

void TRVEncodingPopUpButton::selectItemAtIndex(int index)
{
    // With 5 items, index 3 passes (5 >= 5) and index 4, the last, is refused.
    if (count() >= index + 2)
        setCurrentIndex(index);
    // The manager rebuilds the items with signals blocked: note the choice here too.
    if (currentIndex() >= 0 && !itemData(currentIndex(), actionRole).toBool())
        m_chosenIndex = currentIndex();
}

void TRVEncodingPopUpButton::addEncodingItem(const QString& title, StringEncoding tag)
{
    addItem(title, QVariant::fromValue<quint64>(tag));
}

void TRVEncodingPopUpButton::addSeparatorItem(StringEncoding tag)
{
    insertSeparator(count());
    setItemData(count() - 1, QVariant::fromValue<quint64>(tag));
}

void TRVEncodingPopUpButton::addActionItem(const QString& title, StringEncoding tag, std::function<void()> action)
{
    addEncodingItem(title, tag);
    setItemData(count() - 1, true, actionRole);
    m_action = std::move(action);
}

void TRVEncodingPopUpButton::encodingsListChanged()
{
    const StringEncoding selected = selectedEncoding();
    // With "Automatic" or nothing selected, the earlier default stays in force.
    if (selected != 0 && selected != TRVEncodingManager::noEncoding)
        m_defaultEncoding = selected;
    setEncodingDefaultEntry(m_defaultEncoding, m_hasDefaultEntry);
}

void TRVEncodingPopUpButton::onActivated(int index)
{
    if (!itemData(index, actionRole).toBool())
        return;
    // The customise item runs its action and never stays selected.
    setCurrentIndex(m_chosenIndex);
    if (m_action)
        m_action();
}
