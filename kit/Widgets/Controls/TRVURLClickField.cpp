/*
 * Makes a label behave as a link and archives it with its URL string. A press leads to openURL,
 * which checks the string and passes it to the desktop. Construction and decoding both end in
 * initCell, which gives the field its fixed look.
 */
#include "Widgets/Controls/TRVURLClickField.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Widgets/Views/TRVViewCoding.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include <mutex>

namespace {

const QString URLStringKey = QStringLiteral("URLString");
const QString contentsKey = QStringLiteral("NSContents");

} // namespace

TRVURLClickField::TRVURLClickField(QWidget* parent)
    : QLabel(parent)
    , m_URLString(QLatin1String(""))
{
    initCell();
}

void TRVURLClickField::initCell()
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("color: #0000ff; background: transparent;"));
    setCursor(Qt::PointingHandCursor);
}

bool TRVURLClickField::openURL() const
{
    const QUrl url(m_URLString, QUrl::StrictMode);
    // Strict parsing refuses malformed strings, and a URL without a scheme counts as relative, so
    // a bare host name opens nothing.
    if (m_URLString.isEmpty() || !url.isValid() || url.isRelative())
        return false;
    return QDesktopServices::openUrl(url);
}

void TRVURLClickField::mousePressEvent(QMouseEvent* event)
{
    // No selecting or editing: a press only opens the URL.
    if (event->button() == Qt::LeftButton)
        openURL();
    // Accepted for every button, so that no press travels on to the parent widget.
    event->accept();
}

void TRVURLClickField::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TRVURLClickField::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
    coder.encodeObjectForKey(text(), contentsKey);
    // A null string is written as an empty variant, which keeps it distinct from an empty string.
    coder.encodeObjectForKey(m_URLString.isNull() ? QVariant() : QVariant(m_URLString), URLStringKey);
}

KeyedObject TRVURLClickField::initWithCoder(KeyedUnarchiver& coder)
{
    auto field = std::make_shared<TRVURLClickField>();
    TRVViewCoding::decodeViewWithCoder(*field, coder);
    field->setText(coder.decodeStringForKey(contentsKey));
    // An archive without the key gives no URL string at all.
    field->m_URLString = coder.containsValueForKey(URLStringKey) ? coder.decodeStringForKey(URLStringKey) : QString();
    // Applied again after decoding so that the link's look holds whatever the view's archive
    // restored.
    field->initCell();
    return field;
}

void TRVURLClickField::registerArchiveClasses()
{
    static std::once_flag once;
    // Repeated calls, from several threads too, register the class a single time. The list of
    // names runs from the class itself up through its ancestors to NSObject.
    std::call_once(once, [] {
        ClassRegistry::shared().registerClass(
            {archiveName(),
             {},
             {archiveName(), QStringLiteral("NSTextField"), QStringLiteral("NSControl"), QStringLiteral("NSView"),
              QStringLiteral("NSResponder"), QStringLiteral("NSObject")},
             [] { return std::make_shared<TRVURLClickField>(); },
             &TRVURLClickField::initWithCoder});
    });
}
