/*
 * Loads a named RTF file from the main bundle, turns it into styled text with links and shows it
 * in a URLTextView that fills the window. Nothing is built until window() is first called, by
 * showWindow or centerWindow; it then runs the virtual awakeFromNib, which reads, parses and hands
 * over the text. The derived class supplies another file name and title and shares one instance
 * across the process.
 */
#include "Application/About/LicenseWindowController.h"

#include "Application/About/RTFReader.h"
#include "Application/About/URLTextView.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "TRVNSMutableAttributedString_Extensions.h"
#include "WindowFlip/TRVNSWindow_Extension.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMutex>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

LicenseWindowController::LicenseWindowController()
    : LicenseWindowController(QStringLiteral("License"))
{
}

LicenseWindowController::LicenseWindowController(QString rtfName)
    : m_rtfName(std::move(rtfName))
{
}

LicenseWindowController::~LicenseWindowController() = default;

QWidget* LicenseWindowController::window()
{
    // This early return also serves awakeFromNib overrides that call window() while the window is
    // still being set up.
    if (m_window)
        return m_window.get();
    // Assigned before awakeFromNib runs; otherwise an override that asks for window() would start
    // building again without end.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->resize(520, 420);
    m_window->setWindowTitle(
        Bundle::mainBundle().localizedString(QStringLiteral("CreditsWindowTitle"), QStringLiteral("Localizable")));
    // Escape and the Close command close the window, as they do the preferences window.
    TRVNSWindowExtension::addCloseShortcuts(m_window.get());
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new URLTextView;
    layout->addWidget(m_textView);
    // Called from here and not from the constructor, where a virtual call would not reach the
    // derived class's override.
    awakeFromNib();
    return m_window.get();
}

void LicenseWindowController::awakeFromNib()
{
    // The initial message stands for an empty path and for a file that does not open; once the
    // parser runs and fails, it puts its own reason there.
    const QString path = Bundle::mainBundle().pathForResource(m_rtfName, QStringLiteral("rtf"));
    QFile file(path);
    QString errorMessage = QStringLiteral("it is missing");
    std::optional<AttributedString> text;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        text = RTFReader::attributedStringFromRTF(file.readAll(), &errorMessage);
    if (!text) {
        // The window stays empty; the text ships with the program, so this is a packaging fault.
        qWarning("%s.rtf cannot be shown: %s", qPrintable(m_rtfName), qPrintable(errorMessage));
        return;
    }
    // Links have to be marked before the text is handed over, because the view keeps its own copy
    // and builds its document from it at once.
    TRVNSMutableAttributedStringExtensions::detectURLs(*text, QColor(Qt::blue));
    m_textView->setTextStorage(*text);
}

void LicenseWindowController::showWindow(QObject*)
{
    QWidget* shown = window();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void LicenseWindowController::centerWindow()
{
    QWidget* shown = window();
    // A window without a screen falls back to the primary one; with no screen at all it stays
    // where it is. frameGeometry is used because move() also positions the outer frame.
    if (const QScreen* screen = shown->screen() ? shown->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = shown->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        shown->move(frame.topLeft());
    }
}

TRVLicenseWindowController::TRVLicenseWindowController()
    : LicenseWindowController(QStringLiteral("TRVLicense"))
{
}

TRVLicenseWindowController* TRVLicenseWindowController::sharedLicenseWindow()
{
    static QMutex lock;
    static TRVLicenseWindowController* shared = nullptr;
    // The lock covers both the test and the creation, so two threads cannot each make an instance.
    // The constructor creates no widget; that waits for the first request for the window.
    QMutexLocker locker(&lock);
    if (!shared)
        shared = new TRVLicenseWindowController;   // lives for the rest of the process
    return shared;
}

void TRVLicenseWindowController::showLicenseWindow(QObject* sender)
{
    // Centred before it is shown, so it does not appear in one place and jump to another. Each
    // call centres it again.
    centerWindow();
    showWindow(sender);
}

void TRVLicenseWindowController::awakeFromNib()
{
    LicenseWindowController::awakeFromNib();
    const QString format = Bundle::mainBundle().localizedString(QStringLiteral("TRVLWCWindowTitle"),
                                                                QStringLiteral("TRVLicenseWindowController"),
                                                                QStringLiteral(""));
    // Replaces the credits title set in window(), which returns the existing window here. This
    // happens even when the base class could not load the text.
    window()->setWindowTitle(stringWithFormat(format, {Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName"))}));
}
