#include "Alerts/TRVAlert.h"

#include "Bundle/Bundle.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString alertTable = QStringLiteral("TRVAlert");
// The least width of an alert, and the room left beside it on its screen for the window frame the
// desktop draws around it.
constexpr int alertMinimumWidth = 420;
constexpr int alertWindowFrameAllowance = 32;

QLabel* makePlainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TRVAlert::TRVAlert(QWidget* parent)
    : QDialog(parent)
{
    m_messageLabel = makePlainLabel(this);
    QFont bold = m_messageLabel->font();
    bold.setBold(true);
    m_messageLabel->setFont(bold);
    m_informativeLabel = makePlainLabel(this);
    m_informativeLabel->hide();
    m_suppressionButton = new QCheckBox(
        Bundle::mainBundle().localizedString(QStringLiteral("SuppressionButtonTitle"), alertTable), this);
    m_suppressionButton->hide();

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_informativeLabel);
    layout->addWidget(m_suppressionButton);
    layout->addLayout(m_buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed size follows the layout's size hint, in which a word-wrapped label asks for a
    // quarter of a line when its text is short: its title and message would wrap word by word.
    // Giving the labels a width of their own makes them read as lines.
    const QMargins margins = layout->contentsMargins();
    const int labelWidth = alertMinimumWidth - margins.left() - margins.right();
    m_messageLabel->setMinimumWidth(labelWidth);
    m_informativeLabel->setMinimumWidth(labelWidth);
}

QString TRVAlert::messageText() const
{
    return m_messageLabel->text();
}

void TRVAlert::setMessageText(const QString& text)
{
    m_messageLabel->setText(text);
}

QString TRVAlert::informativeText() const
{
    return m_informativeLabel->text();
}

void TRVAlert::setInformativeText(const QString& text)
{
    m_informativeLabel->setText(text);
    m_informativeLabel->setVisible(!text.isEmpty());
}

QPushButton* TRVAlert::addButtonWithTitle(const QString& title)
{
    auto* button = new QPushButton(title, this);
    const int returnCode = AlertFirstButtonReturn + int(m_buttons.size());
    connect(button, &QPushButton::clicked, this, [this, returnCode] { done(returnCode); });
    if (m_buttons.isEmpty()) {
        button->setDefault(true);
        m_buttonRow->addWidget(button);
    } else {
        // Later buttons line up to the left of the earlier ones; the default stays rightmost.
        m_buttonRow->insertWidget(1, button);
    }
    m_buttons.append(button);
    return button;
}

bool TRVAlert::showsSuppressionButton() const
{
    return !m_suppressionButton->isHidden();
}

void TRVAlert::setShowsSuppressionButton(bool shows)
{
    m_suppressionButton->setVisible(shows);
}

void TRVAlert::fitToScreen()
{
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The texts wrap within the screen's width; a word wider still is cut off, the alert never is.
    // Short texts take the alert's least width rather than a narrow column of their own (the
    // layout sizes the alert to its texts, not to its least width).
    const QMargins margins = layout()->contentsMargins();
    const int textWidth =
        std::max(screen->availableGeometry().width() - margins.left() - margins.right() - alertWindowFrameAllowance, 1);
    const int leastTextWidth = std::min(alertMinimumWidth - margins.left() - margins.right(), textWidth);
    for (QLabel* label : {m_messageLabel, m_informativeLabel}) {
        label->setMaximumWidth(textWidth);
        label->setMinimumWidth(leastTextWidth);
    }
}

void TRVAlert::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completionHandler)
{
    if (window) {
        // Keeps the dialog's own window type; Qt has no separate sheet window off macOS.
        setParent(window, windowFlags());
        setWindowModality(Qt::WindowModal);
    }
    fitToScreen();
    connect(this, &QDialog::finished, this,
            [handler = std::move(completionHandler), window = QPointer<QWidget>(window)](int returnCode) {
                if (window)
                    window->activateWindow();   // the window the sheet covered takes the keyboard back
                if (handler)
                    handler(returnCode);
            },
            Qt::SingleShotConnection);
    open();
}

int TRVAlert::runModal()
{
    setWindowModality(Qt::ApplicationModal);
    fitToScreen();
    return exec();
}
