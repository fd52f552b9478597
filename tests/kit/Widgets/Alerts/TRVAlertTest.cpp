#include "Alerts/TRVAlert.h"

#include "TestSupport.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

int lineCountOf(const QLabel& label)
{
    return label.height() / QFontMetrics(label.font()).lineSpacing();
}

} // namespace

TEST(TRVAlert, AShortTitleAndMessageReadAsLines)
{
    TRVAlert alert;
    alert.setMessageText(QStringLiteral("Your feedback could not be sent"));
    alert.setInformativeText(QStringLiteral("The feedback server could not be reached. Please try again later."));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.show();
    // A label squeezed to its shortest width would wrap these word by word.
    EXPECT_EQ(lineCountOf(*alert.messageLabel()), 1);
    EXPECT_LE(lineCountOf(*alert.informativeLabel()), 2);
}
