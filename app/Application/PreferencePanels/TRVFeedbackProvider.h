#pragma once

#include "Application/PreferencePanels/TRVHttpRequest.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Bundle;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The feedback form: a subject (chosen or typed), the sender's address, the message and a
// send-me-a-copy switch, sent as a form post to the feedback endpoint. The window comes from the
// interface file "TRVFeedbackProvider"; its texts from the table "TRVFeedbackProviderAdditional".
// The address and the switch are kept in the defaults between forms; the message and the subject
// are not. The form stays open until the answer is in, or until the user cancels the send: a failed
// or cancelled send leaves every field as the user left it, to send again or copy.
class TRVFeedbackProvider : public QObject, public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVFeedbackProvider)

    static inline const QString interfaceFileName = QStringLiteral("TRVFeedbackProvider");

    // Opens a new form over the application and returns when it is closed (the menu command).
    static void showFeedbackProviderDialog();

    // The endpoint, subject prefix, feedback page and version come from the bundle's Info
    // dictionary. Registers the defaults of the address and the switch.
    explicit TRVFeedbackProvider(const Bundle& infoBundle);
    TRVFeedbackProvider();
    // Ends a send still on its way: no result alert follows.
    ~TRVFeedbackProvider() override;

    // Loads the interface file with this provider as owner. Throws PlatformException
    // "View initialization failed" when there is none.
    void init();
    // Shows the stored address and switch, an empty message and the first subject, and runs the
    // window modally until it is closed. (The instance side of showFeedbackProviderDialog, which
    // cannot share the static member's name.)
    void runFeedbackProviderDialog();

    // Sends the form as it stands. Until the answer is in, the form shows that it is sending and
    // takes no input and no second send, Cancel alone staying enabled; then it closes when the
    // feedback was sent, or gives its fields back unchanged when it was not. The result alert
    // follows.
    void sendFeedbackButtonAction();
    // Empties the message, selects the first subject and closes the window. While the form is
    // sending it ends the send instead and gives the fields back unchanged, with no alert.
    void closeFeedbackWindow();
    // Opens the feedback web page ("TRVFeedbackURL") instead, and closes the form.
    void openURL();

    QWidget* feedbackWindow() const;
    void setFeedbackWindow(QWidget* window);
    QWidget* subjectField() const;
    void setSubjectField(QWidget* field);
    QWidget* emailAdress() const;
    void setEmailAdress(QWidget* field);
    QWidget* messageText() const;
    void setMessageText(QWidget* view);
    QWidget* sendMeACopyButton() const;
    void setSendMeACopyButton(QWidget* box);
    QWidget* sendButton() const;
    void setSendButton(QWidget* button);
    QWidget* cancelButton() const;
    void setCancelButton(QWidget* button);

    // Registers the builder of the interface file.
    static void registerInterfaceFile();

protected:
    // While the form is sending, Escape and the close box cancel the send as Cancel does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString infoString(const QString& key) const;
    void setSending(bool sending);

    const Bundle& m_infoBundle;
    QList<QPointer<QObject>> m_topLevelObjects;
    QPointer<QDialog> m_feedbackWindow;
    QPointer<QComboBox> m_subjectField;
    QPointer<QLineEdit> m_emailAdress;
    QPointer<QPlainTextEdit> m_messageText;
    QPointer<QCheckBox> m_sendMeACopyButton;
    QPointer<QPushButton> m_sendButton;
    QPointer<QPushButton> m_cancelButton;
    QPointer<QWidget> m_focusBeforeSending;
    bool m_sending = false;
    TRVHttpRequest::Request m_request;
};
