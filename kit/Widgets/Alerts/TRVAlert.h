#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QHBoxLayout;

// An alert: a message, an informative text, up to three buttons and an optional "do not show
// this again" box. It runs as a sheet (window-modal over a window) or application-modal. Texts are
// shown as plain text, so names typed by the user never turn into markup, and wrap so that the alert
// is never wider than its screen.
class TRVAlert : public QDialog
{
    Q_OBJECT

public:
    // The codes an alert ends with: one per button in the order they were added; any other end
    // (Escape, closing the window) gives a code that is none of these.
    static constexpr int AlertFirstButtonReturn = 1000;
    static constexpr int AlertSecondButtonReturn = 1001;
    static constexpr int AlertThirdButtonReturn = 1002;

    explicit TRVAlert(QWidget* parent = nullptr);

    QString messageText() const;
    void setMessageText(const QString& text);
    QString informativeText() const;
    void setInformativeText(const QString& text);

    // The first button added is the default button (Return presses it).
    QPushButton* addButtonWithTitle(const QString& title);
    QList<QPushButton*> buttons() const { return m_buttons; }

    bool showsSuppressionButton() const;
    void setShowsSuppressionButton(bool shows);
    QCheckBox* suppressionButton() const { return m_suppressionButton; }

    // Shows the alert window-modal over the window and returns at once; the handler is called
    // once, with the code the alert ended with.
    void beginSheetModalForWindow(QWidget* window, std::function<void(int returnCode)> completionHandler);
    // Runs the alert application-modal and answers the code it ended with.
    int runModal();

    QLabel* messageLabel() const { return m_messageLabel; }
    QLabel* informativeLabel() const { return m_informativeLabel; }

private:
    // Keeps the alert within the available width of the screen it shows on.
    void fitToScreen();

    QLabel* m_messageLabel = nullptr;
    QLabel* m_informativeLabel = nullptr;
    QCheckBox* m_suppressionButton = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QList<QPushButton*> m_buttons;
};
