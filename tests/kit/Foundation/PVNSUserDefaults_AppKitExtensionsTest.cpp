#include "PVNSUserDefaults_AppKitExtensions.h"

#include "TestSupport.h"
#include "UserDefaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PVAppKitExtensions;

namespace {

QStringList* capturedWarnings = nullptr;

void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->append(message);
}

// Collects the warnings logged while it lives.
class WarningCapture
{
public:
    WarningCapture() : m_previous(qInstallMessageHandler(captureWarning)) { capturedWarnings = &m_warnings; }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedWarnings = nullptr;
    }
    const QStringList& warnings() const { return m_warnings; }

private:
    QStringList m_warnings;
    QtMessageHandler m_previous;
};

} // namespace

TEST(PVAppKitExtensions, ColoursKeepTheirValueAndColourSpace)
{
    const QColor colors[] = {
        QColor::fromCmykF(0, 0, 0, 1, 1),           // the default bar colour: device CMYK black
        QColor::fromCmykF(0.1f, 0.2f, 0.3f, 0.4f, 0.5f),
        QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f),
        QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f),  // grey
        QColor(Qt::white),
    };
    for (const QColor& color : colors) {
        SCOPED_TRACE(color.name(QColor::HexArgb).toStdString());
        const std::optional<QColor> decoded = colorWithArchivedData(archivedDataWithColor(color));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, color);   // QColor compares spec and components
    }
}

TEST(PVAppKitExtensions, DamagedColourDataReadsAsNoColourAndIsLogged)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    setColorForKey(defaults, QColor::fromCmykF(0, 0, 0, 1), QStringLiteral("Bars"));
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), QColor::fromCmykF(0, 0, 0, 1));

    const QByteArray damaged[] = {
        QByteArray(), QByteArray("bplist00\xD4\x01\x02"), QByteArray("STVColor rgb 0.1 0.2 0.3"),
        QByteArray("STVColor rgb 0.1 0.2 0.3 1 1"), QByteArray("STVColor cmyk 0 0 0 1 nan"),
        QByteArray("STVColor grey 2 1"), QByteArray("STVColor lab 0.5 0.1 0.1 1"), QByteArray("STVColor grey 0,5 1"),
    };
    for (const QByteArray& data : damaged) {
        SCOPED_TRACE(data.toStdString());
        defaults.setObjectForKey(data, QStringLiteral("Bars"));
        WarningCapture capture;
        EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), std::nullopt);
        EXPECT_EQ(capture.warnings().size(), 1);
    }

    WarningCapture capture;
    defaults.setObjectForKey(QStringLiteral("not data"), QStringLiteral("Bars"));
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), std::nullopt);
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Missing")), std::nullopt);
    EXPECT_TRUE(capture.warnings().isEmpty());
}

TEST(PVAppKitExtensions, ColoursSurviveAFreshDefaultsObject)
{
    QTemporaryDir folder;
    const QColor background = QColor::fromCmykF(0, 0, 0, 0, 1);
    setColorForKey(*std::make_unique<UserDefaults>(folder.path()), background, QStringLiteral("Background"));
    const UserDefaults reread(folder.path());
    EXPECT_EQ(colorForKey(reread, QStringLiteral("Background")), background);
}

TEST(PVAppKitExtensions, FontsKeepFamilySizeAndStyle)
{
    QFont monaco(QStringLiteral("Monaco"));   // not on this machine: the stored name must stay
    monaco.setPointSizeF(10);
    QFont dejaVu(TestSupport::loadTestFonts());
    dejaVu.setPointSizeF(7.5);
    dejaVu.setWeight(QFont::Bold);
    dejaVu.setItalic(true);
    for (const QFont& font : {monaco, dejaVu}) {
        SCOPED_TRACE(font.family().toStdString());
        const std::optional<QFont> decoded = fontWithArchivedData(archivedDataWithFont(font));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->family(), font.family());
        EXPECT_EQ(decoded->pointSizeF(), font.pointSizeF());
        EXPECT_EQ(decoded->weight(), font.weight());
        EXPECT_EQ(decoded->italic(), font.italic());
    }
    for (const QByteArray& damaged : {QByteArray(), QByteArray("STVFont\n10\n400\n0\n"), QByteArray("STVFont\n-1\n400\n0\nMonaco"),
                                      QByteArray("STVFont\n10\n400\n2\nMonaco"), QByteArray("STVColor grey 0 1")}) {
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_FALSE(fontWithArchivedData(damaged).has_value());
    }
}
