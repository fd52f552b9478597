#include "Application/About/AboutBox.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Preferences/TRVPreferenceWindowController.h"
#include "UserDefaults/UserDefaults.h"
#include "WindowFlip/TRVNSWindow_Extension.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString aboutString(const QString& key, const Bundle& bundle = Bundle::mainBundle())
{
    return bundle.localizedString(key, QStringLiteral("Localizable"), QStringLiteral(""));
}

} // namespace

AboutBox::AboutBox() = default;

AboutBox::~AboutBox()
{
    // The filter goes first, so that events sent while the window is torn down no longer reach
    // saveFrame through this half-destroyed object.
    if (m_window)
        m_window->removeEventFilter(this);
}

QString AboutBox::versionLine(const Bundle& bundle)
{
    // With the word "Version", short version "4.2" and build "310" this gives "Version 4.2 (310)".
    return stringWithFormat(QStringLiteral("%@ %@ (%@)"),
                            {aboutString(QStringLiteral("VSversion"), bundle),
                             bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")),
                             bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion"))});
}

QWidget* AboutBox::window()
{
    if (m_window)
        return m_window.get();
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    m_window->setWindowTitle(aboutString(QStringLiteral("VSaboutTitle")));
    auto* layout = new QVBoxLayout(m_window.get());
    auto* name = new QLabel(Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString());
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    name->setFont(nameFont);
    m_versionString = new QLabel;
    m_copyrightString = new QLabel;
    auto* close = new QPushButton(Bundle::mainBundle().localizedString(QStringLiteral("LSOK"), QStringLiteral("Localizable")));
    connect(close, &QPushButton::clicked, this, [this] { closeDialog(this); });
    // The labels were made without a parent; addWidget gives them to the window, which deletes
    // them with itself.
    for (QLabel* label : {name, m_versionString.data(), m_copyrightString.data()}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // Escape and the Close command close it, as they do the application's other windows; Return
    // and Enter press OK, as in a dialog.
    TRVNSWindowExtension::addCloseShortcuts(m_window.get());
    // Qt handles Return for a default button only inside a QDialog. This window is a plain
    // QWidget, so the action below does the pressing.
    close->setDefault(true);
    auto* pressClose = new QAction(m_window.get());
    pressClose->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    pressClose->setShortcutContext(Qt::WindowShortcut);
    connect(pressClose, &QAction::triggered, close, &QPushButton::click);
    m_window->addAction(pressClose);
    // The window takes the size of its lines, each shown whole on one line.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The labels must exist by now, and their text must be set before adjustSize measures it.
    awakeFromNib();

    m_window->adjustSize();
    // Only the corner of a saved frame is used; the size follows from the text.
    if (const std::optional<QRect> saved = TRVPreferenceWindowController::savedFrame(frameAutosaveName)) {
        m_window->move(saved->topLeft());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_window->geometry();
        // On an available area of 1920 by 1040 at the origin, a 300 by 200 window gets its corner
        // at (810, 420).
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->installEventFilter(this);
    return m_window.get();
}

void AboutBox::awakeFromNib()
{
    m_versionString->setText(versionLine(Bundle::mainBundle()));
    m_copyrightString->setText(aboutString(QStringLiteral("VScopyright")));
}

void AboutBox::showWindow(QObject*)
{
    QWidget* shown = window();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Does nothing before the first showWindow; going through window() here would build a window
// merely to close it.
void AboutBox::closeDialog(QObject*)
{
    if (m_window)
        m_window->close();
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class's result is returned, so the move or close still
    // takes place.
    if (watched == m_window.get() && (event->type() == QEvent::Move || event->type() == QEvent::Close))
        saveFrame();
    return QObject::eventFilter(watched, event);
}

void AboutBox::saveFrame()
{
    // Stored as "x y width height", for example "810 420 300 200".
    const QRect frame = m_window->geometry();
    UserDefaults::standardUserDefaults().setObjectForKey(
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()),
        TRVPreferenceWindowController::frameDefaultsKey(frameAutosaveName));
}
