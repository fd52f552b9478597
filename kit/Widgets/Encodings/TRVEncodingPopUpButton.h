#pragma once

#include "Foundation/Encodings/TRVStringEncodings.h"
#include "NotificationCenter/NotificationCenter.h"

#include <QComboBox>

#include <functional>

// A pop-up of the enabled encodings, ending in an item that opens the panel to customise the list;
// it rebuilds itself, keeping its choice, whenever the list changes. Choosing the customise item
// runs it and leaves the selection as it was. Item data (Qt::UserRole) is the encoding number,
// TRVEncodingManager::noEncoding for "Automatic", the separator and the customise item.
class TRVEncodingPopUpButton : public QComboBox
{
    Q_OBJECT

public:
    using StringEncoding = TRVStringEncodings::StringEncoding;

    explicit TRVEncodingPopUpButton(QWidget* parent = nullptr);

    StringEncoding defaultEncoding() const { return m_defaultEncoding; }
    bool hasDefaultEntry() const { return m_hasDefaultEntry; }
    // Stores both and has the shared manager rebuild the items.
    void setEncodingDefaultEntry(StringEncoding encoding, bool defaultEntry);
    // Stores the flag only.
    void setHasDefaultEntry(bool hasDefaultEntry) { m_hasDefaultEntry = hasDefaultEntry; }
    // The tag of the selected item.
    StringEncoding selectedEncoding() const;

    // Selects only while at least one item follows, so the customise item never becomes the choice.
    void selectItemAtIndex(int index);
    void addEncodingItem(const QString& title, StringEncoding tag);
    void addSeparatorItem(StringEncoding tag);
    void addActionItem(const QString& title, StringEncoding tag, std::function<void()> action);

    // The handler of "EncodingsListChanged".
    void encodingsListChanged();

private:
    void onActivated(int index);

    static constexpr int actionRole = Qt::UserRole + 1;

    StringEncoding m_defaultEncoding;
    bool m_hasDefaultEntry = false;
    int m_chosenIndex = -1;
    std::function<void()> m_action;
    NotificationObserver m_listObserver;
};
