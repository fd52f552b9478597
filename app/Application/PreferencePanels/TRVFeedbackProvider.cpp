/*
 * Runs the feedback window and sends what the user filled in. showFeedbackProviderDialog() keeps a
 * provider on its stack, init() has the registered builder make the window and hand its widgets
 * back through key-value setters, and runFeedbackProviderDialog() fills the fields and runs the
 * window modally. m_sending and m_request describe a send under way: sendFeedbackButtonAction()
 * starts it, setSending() locks and unlocks the form, and the answer or closeFeedbackWindow() ends
 * it. Closing therefore has two meanings: during a send it cancels the send and leaves the window
 * open, otherwise it closes the window.
 */
#include "Application/PreferencePanels/TRVFeedbackProvider.h"

#include "Application/PreferencePanels/TRVFeedbackSender.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"
#include "Application/PreferencePanels/TRVModalSession.h"

#include "Bundle/Bundle.h"
#include "KeyValueCoding/PlatformException.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace {

QString feedbackProviderText(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("TRVFeedbackProviderAdditional"));
}

QObjectList buildFeedbackWindow(KeyValueCoding& owner)
{
    auto* window = new QDialog;
    window->setWindowTitle(feedbackProviderText(QStringLiteral("FEEDBACK_WINDOW_TITLE")));
    auto* layout = new QVBoxLayout(window);
    auto* subject = new QComboBox(window);
    // The user may pick a subject or type one.
    subject->setEditable(true);
    // Without this, Return in the field would add the typed text to the list.
    subject->setInsertPolicy(QComboBox::NoInsert);
    // The first key matters: runFeedbackProviderDialog() and closeFeedbackWindow() go back to
    // index 0, so it is the preset subject.
    for (const char* key : {"FEEDBACK_SUBJECT_QUESTION", "FEEDBACK_SUBJECT_BUG", "FEEDBACK_SUBJECT_IDEA",
                            "FEEDBACK_SUBJECT_PRAISE"})
        subject->addItem(feedbackProviderText(QString::fromLatin1(key)));
    auto* address = new QLineEdit(window);
    address->setPlaceholderText(feedbackProviderText(QStringLiteral("FEEDBACK_EMAIL_PLACEHOLDER")));
    auto* message = new QPlainTextEdit(window);
    auto* sendCopy = new QCheckBox(feedbackProviderText(QStringLiteral("FEEDBACK_SEND_COPY")), window);
    auto* fields = new QFormLayout;
    fields->addRow(feedbackProviderText(QStringLiteral("FEEDBACK_SUBJECT_LABEL")), subject);
    fields->addRow(feedbackProviderText(QStringLiteral("FEEDBACK_EMAIL_LABEL")), address);
    fields->addRow(feedbackProviderText(QStringLiteral("FEEDBACK_MESSAGE_LABEL")), message);
    fields->addRow(QString(), sendCopy);
    auto* website = new QPushButton(feedbackProviderText(QStringLiteral("FEEDBACK_OPEN_WEBSITE")), window);
    auto* cancel = new QPushButton(feedbackProviderText(QStringLiteral("FEEDBACK_CANCEL")), window);
    auto* send = new QPushButton(feedbackProviderText(QStringLiteral("FEEDBACK_SEND")), window);
    send->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(website);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    window->resize(520, 420);

    // The keys must be spelled as in classKeyValueTable(), "emailAdress" included. init() requires
    // only the window; the other outlets may be null.
    owner.setValueForKey(TRVInterfaceFiles::outlet(window), QStringLiteral("feedbackWindow"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(subject), QStringLiteral("subjectField"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(address), QStringLiteral("emailAdress"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(message), QStringLiteral("messageText"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(sendCopy), QStringLiteral("sendMeACopyButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(send), QStringLiteral("sendButton"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(cancel), QStringLiteral("cancelButton"));
    // For an owner of another type the buttons stay unconnected. The captured pointer holds
    // because the window is the context object and the provider deletes it in its destructor.
    if (auto* provider = dynamic_cast<TRVFeedbackProvider*>(&owner)) {
        QObject::connect(send, &QPushButton::clicked, window, [provider] { provider->sendFeedbackButtonAction(); });
        QObject::connect(cancel, &QPushButton::clicked, window, [provider] { provider->closeFeedbackWindow(); });
        QObject::connect(website, &QPushButton::clicked, window, [provider] { provider->openURL(); });
        // Escape and the close box cancel like the Cancel button.
        QObject::connect(window, &QDialog::rejected, window, [provider] { provider->closeFeedbackWindow(); });
    }
    return {window};
}

} // namespace

// Built once, on the first call, on top of the base class's table.
const KeyValueTable& TRVFeedbackProvider::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVFeedbackProvider>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("feedbackWindow"), &TRVFeedbackProvider::feedbackWindow, &TRVFeedbackProvider::setFeedbackWindow)
        .key(QStringLiteral("subjectField"), &TRVFeedbackProvider::subjectField, &TRVFeedbackProvider::setSubjectField)
        .key(QStringLiteral("emailAdress"), &TRVFeedbackProvider::emailAdress, &TRVFeedbackProvider::setEmailAdress)
        .key(QStringLiteral("messageText"), &TRVFeedbackProvider::messageText, &TRVFeedbackProvider::setMessageText)
        .key(QStringLiteral("sendMeACopyButton"), &TRVFeedbackProvider::sendMeACopyButton, &TRVFeedbackProvider::setSendMeACopyButton)
        .key(QStringLiteral("sendButton"), &TRVFeedbackProvider::sendButton, &TRVFeedbackProvider::setSendButton)
        .key(QStringLiteral("cancelButton"), &TRVFeedbackProvider::cancelButton, &TRVFeedbackProvider::setCancelButton)
        .build();
    return table;
}

void TRVFeedbackProvider::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, buildFeedbackWindow);
}

void TRVFeedbackProvider::showFeedbackProviderDialog()
{
    try {
        // Lives until the modal run is over; its destructor then aborts a request still open and
        // deletes the window.
        TRVFeedbackProvider provider;
        provider.init();
        provider.runFeedbackProviderDialog();
    } catch (const std::exception& exception) {
        // A menu command must not let an exception into the event loop.
        qWarning("%s", exception.what());
    }
}

TRVFeedbackProvider::TRVFeedbackProvider(const Bundle& infoBundle)
    : m_infoBundle(infoBundle)
{
    // Done before runFeedbackProviderDialog() reads the address and the copy setting from the same
    // defaults.
    TRVFeedbackSender::registerUserDefaults(UserDefaults::standardUserDefaults());
}

TRVFeedbackProvider::TRVFeedbackProvider()
    : TRVFeedbackProvider(Bundle::mainBundle())
{
}

TRVFeedbackProvider::~TRVFeedbackProvider()
{
    // Comes first, so that the request is ended while the widgets still exist.
    m_request.abort();
    // The window's own destruction sends events; this filter must not see it half destroyed.
    if (m_feedbackWindow)
        m_feedbackWindow->removeEventFilter(this);
    for (const QPointer<QObject>& object : m_topLevelObjects)
        delete object.data();
}

void TRVFeedbackProvider::init()
{
    QObjectList topLevelObjects;
    if (!TRVInterfaceFiles::loadNibNamed(interfaceFileName, *this, &topLevelObjects) || !m_feedbackWindow) {
        // These are not in m_topLevelObjects yet, so the destructor would not free them.
        for (QObject* object : topLevelObjects)
            delete object;
        throw PlatformException(QStringLiteral("View initialization failed"),
                                QStringLiteral("TRVFeedbackProvider: Could not load views resources!"));
    }
    for (QObject* object : topLevelObjects)
        m_topLevelObjects.append(object);
    m_feedbackWindow->installEventFilter(this);
}

// Needs a successful init(), as the window is dereferenced. The address and the copy box start
// from the user defaults, the message and the subject start afresh.
void TRVFeedbackProvider::runFeedbackProviderDialog()
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (m_sendMeACopyButton)
        m_sendMeACopyButton->setChecked(defaults.boolForKey(TRVFeedbackSender::sendMeACopyKey));
    if (m_emailAdress)
        m_emailAdress->setText(defaults.stringForKey(TRVFeedbackSender::emailAddressKey));
    if (m_messageText)
        m_messageText->clear();
    if (m_subjectField)
        m_subjectField->setCurrentIndex(0);
    TRVModalSession::run(*m_feedbackWindow);
}

void TRVFeedbackProvider::sendFeedbackButtonAction()
{
    // One send at a time: a second one would replace m_request and lose the handle needed to
    // cancel the first.
    if (m_sending)
        return;
    TRVFeedbackSender::Feedback feedback;
    feedback.message = m_messageText ? m_messageText->toPlainText() : QString();
    feedback.from = m_emailAdress ? m_emailAdress->text() : QString();
    // The prefix is joined without a separator, so it must bring its own: "App: " and "Bug" give
    // "App: Bug".
    feedback.subject = infoString(QStringLiteral("TRVFeedbackSubjectPrefix")) + (m_subjectField ? m_subjectField->currentText() : QString());
    feedback.sendMeACopy = m_sendMeACopyButton && m_sendMeACopyButton->isChecked();
    feedback.appVersion = infoString(QStringLiteral("CFBundleShortVersionString"));
    // The form is sent as it stands: the fields are not checked, an empty message goes too.
    setSending(true);
    m_request = TRVFeedbackSender::sendFeedback(QUrl(infoString(QStringLiteral("TRVFeedbackProviderCGIURL"))), feedback,
                                                [provider = QPointer<TRVFeedbackProvider>(this)](bool succeeded) {
        // The answer may come after the provider is gone; the QPointer is null then.
        if (!provider)
            return;
        provider->m_request = {};
        // This must come before closeFeedbackWindow(), which would take its cancel branch with
        // m_sending still true and leave the window open.
        provider->setSending(false);
        // After a failure the window stays open with its fields intact, so the user can send
        // again.
        if (succeeded)
            provider->closeFeedbackWindow();
    });
}

void TRVFeedbackProvider::setSending(bool sending)
{
    m_sending = sending;
    if (!m_feedbackWindow)
        return;
    // Every field and button keeps as it is and takes no key or click until the answer, but
    // Cancel, which ends the send; it has the focus meanwhile.
    if (sending)
        m_focusBeforeSending = m_feedbackWindow->focusWidget();
    // The focus is noted beforehand because disabling a widget takes the focus away from it.
    // Direct children are enough, since a disabled widget disables its own children too, such as
    // the line edit inside the subject box.
    for (QWidget* child : m_feedbackWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_cancelButton)
            child->setEnabled(!sending);
    }
    if (sending && m_cancelButton)
        m_cancelButton->setFocus();
    // Only after the widgets are enabled again, because a disabled one cannot take the focus.
    if (!sending && m_focusBeforeSending)
        m_focusBeforeSending->setFocus();
    if (m_sendButton)
        m_sendButton->setText(feedbackProviderText(sending ? QStringLiteral("FEEDBACK_SENDING")
                                                           : QStringLiteral("FEEDBACK_SEND")));
}

bool TRVFeedbackProvider::eventFilter(QObject* watched, QEvent* event)
{
    // When nothing is being sent, events take their normal course, and the dialog's rejected
    // signal leads to closeFeedbackWindow().
    if (!m_sending || watched != m_feedbackWindow)
        return QObject::eventFilter(watched, event);
    // Ignoring the event and returning true keeps the window open, as the dialog itself does not
    // get to handle the close. The call in between just cancels the send.
    if (event->type() == QEvent::Close) {
        event->ignore();
        closeFeedbackWindow();
        return true;
    }
    // QDialog answers this key by rejecting itself, which would hide the window, so the key is
    // caught here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        closeFeedbackWindow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TRVFeedbackProvider::closeFeedbackWindow()
{
    if (m_sending) {
        // The member is emptied before abort() runs, so code reached from there does not find the
        // old handle in it.
        std::exchange(m_request, {}).abort();
        setSending(false);
        return;
    }
    // The message and the subject are reset; the address and the copy box keep their contents.
    if (m_messageText)
        m_messageText->clear();
    if (m_subjectField)
        m_subjectField->setCurrentIndex(0);
    // done() hides the window and then emits rejected, which calls this method again; the window
    // is no longer visible by then, so the second call stops here.
    if (m_feedbackWindow && m_feedbackWindow->isVisible())
        m_feedbackWindow->done(QDialog::Rejected);
}

void TRVFeedbackProvider::openURL()
{
    TRVHttpRequest::openWebPage(QUrl(infoString(QStringLiteral("TRVFeedbackURL"))));
    // The website button is disabled during a send, so a click on it leads to the closing branch.
    closeFeedbackWindow();
}

QString TRVFeedbackProvider::infoString(const QString& key) const
{
    return m_infoBundle.objectForInfoDictionaryKey(key).toString();
}

QWidget* TRVFeedbackProvider::feedbackWindow() const { return m_feedbackWindow; }
// qobject_cast gives null for a widget of another type, and init() then reports the load as
// failed.
void TRVFeedbackProvider::setFeedbackWindow(QWidget* window) { m_feedbackWindow = qobject_cast<QDialog*>(window); }
QWidget* TRVFeedbackProvider::subjectField() const { return m_subjectField; }
void TRVFeedbackProvider::setSubjectField(QWidget* field) { m_subjectField = qobject_cast<QComboBox*>(field); }
QWidget* TRVFeedbackProvider::emailAdress() const { return m_emailAdress; }
void TRVFeedbackProvider::setEmailAdress(QWidget* field) { m_emailAdress = qobject_cast<QLineEdit*>(field); }
QWidget* TRVFeedbackProvider::messageText() const { return m_messageText; }
void TRVFeedbackProvider::setMessageText(QWidget* view) { m_messageText = qobject_cast<QPlainTextEdit*>(view); }
QWidget* TRVFeedbackProvider::sendMeACopyButton() const { return m_sendMeACopyButton; }
void TRVFeedbackProvider::setSendMeACopyButton(QWidget* box) { m_sendMeACopyButton = qobject_cast<QCheckBox*>(box); }
QWidget* TRVFeedbackProvider::sendButton() const { return m_sendButton; }
void TRVFeedbackProvider::setSendButton(QWidget* button) { m_sendButton = qobject_cast<QPushButton*>(button); }
QWidget* TRVFeedbackProvider::cancelButton() const { return m_cancelButton; }
// setSending() leaves this one button enabled; with it null, the whole form would be locked during
// a send.
void TRVFeedbackProvider::setCancelButton(QWidget* button) { m_cancelButton = qobject_cast<QPushButton*>(button); }
