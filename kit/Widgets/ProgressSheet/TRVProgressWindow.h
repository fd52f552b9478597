#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window: an image (where there is one), the info text, a bar with a Cancel button beside it, and the
// progress description under the bar. Laid out at fixed positions so the bar can be widened to end
// where the Cancel button ends when there is nothing to cancel. Escape and the close box ask to
// cancel and never close the window themselves: the controller closes it when the work is done.
class TRVProgressWindow : public QDialog
{
public:
    explicit TRVProgressWindow(QWidget* parent = nullptr);

    QLabel* imageView = nullptr;
    QLabel* infoTextField = nullptr;
    QLabel* progressDescriptionTextField = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QPushButton* cancelButton = nullptr;

    // Shows the image at the left, the texts and the bar beside it; without the image they begin
    // at the left edge. Their right edges stay where they are.
    void setShowsImage(bool showsImage);

    // Called on Escape and on the close box.
    void setCancelRequestHandler(std::function<void()> handler) { m_cancelRequestHandler = std::move(handler); }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_cancelRequestHandler;
};
