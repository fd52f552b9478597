#include "ProgressSheet/TRVProgressWindow.h"

#include "Bundle/Bundle.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TRVProgressWindow::TRVProgressWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TRVProgressWindow"));
    setFixedSize(440, 116);

    imageView = new QLabel(this);
    imageView->setGeometry(20, 20, 64, 64);
    imageView->setAlignment(Qt::AlignCenter);

    infoTextField = new QLabel(this);
    infoTextField->setGeometry(100, 14, 320, 22);
    infoTextField->setTextFormat(Qt::PlainText);
    QFont bold = infoTextField->font();
    bold.setBold(true);
    infoTextField->setFont(bold);

    progressIndicator = new QProgressBar(this);
    progressIndicator->setGeometry(100, 44, 232, 20);
    progressIndicator->setTextVisible(false);

    cancelButton = new QPushButton(
        Bundle::mainBundle().localizedString(QStringLiteral("Cancel"), QStringLiteral("TRVProgressWindow")), this);
    cancelButton->setGeometry(340, 40, 80, 28);

    progressDescriptionTextField = new QLabel(this);
    progressDescriptionTextField->setGeometry(100, 70, 320, 36);
    progressDescriptionTextField->setTextFormat(Qt::PlainText);
    progressDescriptionTextField->setWordWrap(true);
    progressDescriptionTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TRVProgressWindow::reject()
{
    if (m_cancelRequestHandler)
        m_cancelRequestHandler();
}

void TRVProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}
