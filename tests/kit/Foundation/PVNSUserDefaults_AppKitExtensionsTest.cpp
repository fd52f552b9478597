/*
 * Checks how colours and fonts are turned into data, read back, and kept in the user defaults.
 * Good values must survive the trip unchanged, while damaged data must read as no value. For
 * colours in the defaults the log counts too: a capture object installs a Qt message handler for
 * its lifetime and collects the warnings through a file-wide pointer. Only one capture may live at
 * a time, because its end clears that pointer.
 */
#include "PVNSUserDefaults_AppKitExtensions.h"

#include "TestSupport.h"
#include "UserDefaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace PVAppKitExtensions;

// GoogleTest calls a function of this name to print a value in a failure message. The archived
// text shows the colour space and components.
void PrintTo(const PlatformColor& color, std::ostream* out)
{
    *out << archivedDataWithColor(color).toStdString();
}

namespace {

// Where the message handler puts warnings; null while nothing is being captured. Qt takes a plain
// function as handler, which cannot carry an object of its own, so the list is reached through
// this pointer.
QStringList* capturedWarnings = nullptr;

// Keeps warnings and drops messages of other types. Nothing is passed on to the handler installed
// before, so messages do not reach the usual output during a capture.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->append(message);
}

// Collects the warnings logged while it lives.
class WarningCapture
{
public:
    // The handler is installed before the pointer is set. A message arriving in between finds a
    // null pointer and is dropped.
    WarningCapture() : m_previous(qInstallMessageHandler(captureWarning)) { capturedWarnings = &m_warnings; }
    ~WarningCapture()
    {
        // The old handler goes back in first, then the pointer is cleared. The list itself is
        // destroyed after this body, so the pointer does not outlive it.
        qInstallMessageHandler(m_previous);
        capturedWarnings = nullptr;
    }
    // The reference is valid only as long as the capture lives.
    const QStringList& warnings() const { return m_warnings; }

private:
    QStringList m_warnings;
    QtMessageHandler m_previous;
};

} // namespace

TEST(PVAppKitExtensions, ColoursKeepTheirValueAndColourSpace)
{
    using Space = PlatformColor::ColorSpace;
    // Device and default spaces are mixed, with and without full alpha. 1.0 / 3 has no finite
    // decimal form, so it tries how many digits the archived text keeps.
    const PlatformColor colors[] = {
        PlatformColor::cmyk(0, 0, 0, 1),   // the default bar colour: device CMYK black
        PlatformColor::cmyk(0.1, 0.2, 0.3, 0.4, 0.5),
        PlatformColor::rgb(0.2, 0.4, 0.6, 0.5),
        PlatformColor::rgb(1.0 / 3, 0.1, 0.7, 1, Space::DeviceRGB),
        PlatformColor::white(0.5, 0.25),
        PlatformColor::white(1, 1, Space::DeviceWhite),
    };
    for (const PlatformColor& color : colors) {
        SCOPED_TRACE(archivedDataWithColor(color).toStdString());
        EXPECT_EQ(colorWithArchivedData(archivedDataWithColor(color)), color);
    }
    // A catalogue colour is stored as the plain colour behind it: the names "System" and
    // "controlColor" are gone after reading, and white 0.9 remains.
    const PlatformColor catalog = PlatformColor::catalog("System", "controlColor", PlatformColor::white(0.9));
    EXPECT_EQ(colorWithArchivedData(archivedDataWithColor(catalog)), PlatformColor::white(0.9));
}

TEST(PVAppKitExtensions, DamagedColourDataReadsAsNoColourAndIsLogged)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    // A good colour is stored and read first, which shows that the key works before damaged data
    // replaces it.
    setColorForKey(defaults, PlatformColor::cmyk(0, 0, 0, 1), QStringLiteral("Bars"));
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), PlatformColor::cmyk(0, 0, 0, 1));

    // In turn: no data, the cut-off head of a binary property list, a missing alpha, one number
    // too many, a value that is not a number, a white above 1, an unknown space and a decimal
    // comma.
    const QByteArray damaged[] = {
        QByteArray(), QByteArray("bplist00\xD4\x01\x02"), QByteArray("STVColor calibrated-rgb 0.1 0.2 0.3"),
        QByteArray("STVColor calibrated-rgb 0.1 0.2 0.3 1 1"), QByteArray("STVColor device-cmyk 0 0 0 1 nan"),
        QByteArray("STVColor calibrated-white 2 1"), QByteArray("STVColor lab 0.5 0.1 0.1 1"),
        QByteArray("STVColor device-white 0,5 1"),
    };
    for (const QByteArray& data : damaged) {
        SCOPED_TRACE(data.toStdString());
        // Stored as raw data, past setColorForKey, which takes only a colour. The capture starts
        // after this, so the single warning belongs to the read.
        defaults.setObjectForKey(data, QStringLiteral("Bars"));
        WarningCapture capture;
        EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), std::nullopt);
        EXPECT_EQ(capture.warnings().size(), 1);
    }

    // A value that is not data and a key that is absent also read as no colour, but without a
    // warning.
    WarningCapture capture;
    defaults.setObjectForKey(QStringLiteral("not data"), QStringLiteral("Bars"));
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Bars")), std::nullopt);
    EXPECT_EQ(colorForKey(defaults, QStringLiteral("Missing")), std::nullopt);
    EXPECT_TRUE(capture.warnings().isEmpty());
}

TEST(PVAppKitExtensions, ColoursSurviveAFreshDefaultsObject)
{
    QTemporaryDir folder;
    const PlatformColor background = PlatformColor::cmyk(0, 0, 0, 0);
    // The defaults object is a temporary that is destroyed at the end of this statement, before
    // the next one is made on the same folder. The colour must therefore come from what was stored
    // there.
    setColorForKey(*std::make_unique<UserDefaults>(folder.path()), background, QStringLiteral("Background"));
    const UserDefaults reread(folder.path());
    EXPECT_EQ(colorForKey(reread, QStringLiteral("Background")), background);
}

TEST(PVAppKitExtensions, FontsKeepNameSizeAndFlags)
{
    // "Monaco" is not on this machine: the stored name must stay.
    for (const PlatformFont& font : {PlatformFont("Monaco", 10), PlatformFont("Lucida Grande-Bold", 7.5, 0x12)}) {
        SCOPED_TRACE(font.name().toStdString());
        EXPECT_EQ(fontWithArchivedData(archivedDataWithFont(font)), font);
    }
    // In turn: no data, an empty name, a negative size, a letter where a number belongs, and the
    // data of a colour.
    for (const QByteArray& damaged : {QByteArray(), QByteArray("STVFont\n10\n16\n"), QByteArray("STVFont\n-1\n16\nMonaco"),
                                      QByteArray("STVFont\n10\nx\nMonaco"), QByteArray("STVColor device-white 0 1")}) {
        SCOPED_TRACE(damaged.toStdString());
        EXPECT_FALSE(fontWithArchivedData(damaged).has_value());
    }
}
