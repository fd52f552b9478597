#pragma once

#include "Foundation/Encodings/TRVStringEncodings.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QListWidget;
class QWidget;
class TRVEncodingPopUpButton;
class UserDefaults;

// The kit's service for text encodings: guesses a file's encoding, converts between encoding
// numbers and MIME names, keeps the user's list of enabled encodings (defaults key "Encodings"),
// fills encoding pop-ups from it and runs the panel in which the user picks the encodings to offer.
// Every change of the list posts "EncodingsListChanged", on which every pop-up rebuilds itself.
// Main thread only.
class TRVEncodingManager : public QObject, public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVEncodingManager)

    using StringEncoding = TRVStringEncodings::StringEncoding;
    // Tags the pop-up items that stand for no encoding.
    static constexpr StringEncoding noEncoding = TRVStringEncodings::InvalidStringEncoding;
    static inline const QString encodingsKey = QStringLiteral("Encodings");
    static inline const QString encodingsListChangedNotification = QStringLiteral("EncodingsListChanged");
    static inline const QString panelInterfaceFileName = QStringLiteral("TRVSelectEncodingsPanel");
    static inline const QString stringTable = QStringLiteral("TRVEncodingManager");

    // The one manager, on the standard user defaults.
    static TRVEncodingManager& sharedInstance();
    // A manager of its own defaults (the shared one uses the standard defaults).
    explicit TRVEncodingManager(UserDefaults& defaults);
    ~TRVEncodingManager() override;

    static StringEncoding encodingForFile(const QString& path);
    static StringEncoding stringEncodingForMIMEEncoding(const QString& name);
    static QString MIMEEncodingForStringEncoding(StringEncoding encoding);
    static const QList<StringEncoding>& allAvailableStringEncodings();
    static StringEncoding autoDetectedStringEncodingOfData(QByteArrayView data);

    // The stored list, else the built-in one; read from the defaults once.
    QList<StringEncoding> enabledEncodings();
    // Rebuilds the pop-up: "Automatic" (with the default entry), the enabled encodings (plus the
    // one to select when it is not enabled and there is no default entry), a separator and the
    // customise item; selects the encoding, else the first item.
    void setupPopUpSelectedEncodingWithDefaultEntry(TRVEncodingPopUpButton& popUp, StringEncoding selectedEncoding,
                                                    bool withDefaultEntry);
    // Stores the list under "Encodings", sets the panel's check boxes from it, posts the notification.
    void noteEncodingListChangeUpdateListPostNotification(bool writeDefault, bool updateList, bool postNotification);
    // One check box per available encoding, on for the enabled ones.
    void setupEncodingsList();

    // Shows the customise panel, loading it on first use.
    void showPanel();
    // A check box of the panel was clicked: the list becomes the checked encodings, in panel order.
    void encodingListChanged();
    void clearAll();
    void selectAll();
    // Drops the stored list: the built-in list again.
    void revertToDefault();
    // The customise item also works while a modal dialog runs.
    bool worksWhenModal() const { return true; }

    QWidget* encodingMatrix() const;
    void setEncodingMatrix(QWidget* matrix);
    QWidget* panel() const;

private:
    static void registerInterfaceFile();

    UserDefaults& m_defaults;
    std::optional<QList<StringEncoding>> m_encodings;
    QPointer<QListWidget> m_encodingMatrix;
    QPointer<QWidget> m_panel;
};
