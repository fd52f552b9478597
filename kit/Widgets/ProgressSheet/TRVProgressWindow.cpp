/*
 * Builds the fixed-size progress dialog and keeps it open until its owner closes it. The
 * constructor places the views by hand, setShowsImage later moves only left edges, and both Escape
 * and the close box end in reject(), which passes the wish to cancel to a stored handler instead
 * of closing.
 */
#include "ProgressSheet/TRVProgressWindow.h"

#include "Bundle/Bundle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The left edge of the texts and the bar beside the image, and without it.
constexpr int progressTextLeftBesideImage = 100;
constexpr int progressTextLeftWithoutImage = 20;

} // namespace

TRVProgressWindow::TRVProgressWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TRVProgressWindow"));
    setFixedSize(440, 116);

    imageView = new QLabel(this);
    imageView->setGeometry(20, 20, 64, 64);
    imageView->setAlignment(Qt::AlignCenter);

    infoTextField = new QLabel(this);
    infoTextField->setGeometry(progressTextLeftBesideImage, 14, 320, 22);
    infoTextField->setTextFormat(Qt::PlainText);
    QFont bold = infoTextField->font();
    bold.setBold(true);
    infoTextField->setFont(bold);

    progressIndicator = new QProgressBar(this);
    progressIndicator->setGeometry(progressTextLeftBesideImage, 44, 232, 20);
    progressIndicator->setTextVisible(false);

    cancelButton = new QPushButton(
        Bundle::mainBundle().localizedString(QStringLiteral("Cancel"), QStringLiteral("TRVProgressWindow")), this);
    cancelButton->setGeometry(340, 40, 80, 28);
    // A Return pressed as the sheet comes up must not stop the run: a click, Space or Escape does.
    cancelButton->setAutoDefault(false);

    progressDescriptionTextField = new QLabel(this);
    progressDescriptionTextField->setGeometry(progressTextLeftBesideImage, 70, 320, 36);
    progressDescriptionTextField->setTextFormat(Qt::PlainText);
    progressDescriptionTextField->setWordWrap(true);
    progressDescriptionTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TRVProgressWindow::setShowsImage(bool showsImage)
{
    imageView->setVisible(showsImage);
    const int left = showsImage ? progressTextLeftBesideImage : progressTextLeftWithoutImage;
    // setLeft moves the left edge and leaves the right one, so the width changes: the info text
    // goes from 320 wide at x 100 to 400 wide at x 20.
    for (QWidget* view : {static_cast<QWidget*>(infoTextField), static_cast<QWidget*>(progressIndicator),
                          static_cast<QWidget*>(progressDescriptionTextField)}) {
        QRect frame = view->geometry();
        frame.setLeft(left);
        view->setGeometry(frame);
    }
}

// QDialog::reject() is not called, since it would hide the window while the work still runs.
// Without a handler nothing happens.
void TRVProgressWindow::reject()
{
    if (m_cancelRequestHandler)
        m_cancelRequestHandler();
}

void TRVProgressWindow::closeEvent(QCloseEvent* event)
{
    // An accepted close event would close the window.
    event->ignore();
    reject();
}
