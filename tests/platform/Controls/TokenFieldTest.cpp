/*
 * Checks how a token field splits and joins text, what it reports to its delegate, and that a hook
 * replaces the beep. Key events drive the shown field, and the delegate logs changes and ends of
 * editing separately. The test can thus see one report without the other.
 */
#include "Controls/TokenField.h"
#include "Controls/Beep.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the token field tells its delegate.
class RecordingDelegate : public TokenFieldDelegate
{
public:
    bool controlTextShouldEndEditing(TokenField& field) override
    {
        endedWith.append(field.objectValue().join(u'|'));
        return true;
    }
    void controlTextDidChange(TokenField& field) override { changes.append(field.fieldEditorString()); }

    QStringList endedWith;
    QStringList changes;
};

} // namespace

TEST(TokenField, SplitsTokensAtSemicolons)
{
    TokenField field;
    // Pieces are trimmed and empty ones dropped, while the space inside "b c" stays.
    field.setText(QStringLiteral(" a ;; b c;"));
    EXPECT_EQ(field.objectValue(), (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
    field.setValue(QVariantList{QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(field.text(), QStringLiteral("x; y"));
}

TEST(TokenField, ReturnReachesTheDelegateAsALineFeed)
{
    TokenField field;
    auto delegate = std::make_shared<RecordingDelegate>();
    field.setDelegate(delegate);
    field.show();
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(delegate->changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("ab\n")}));
    // The line feed is only reported: the text keeps none, and the edit does not end by itself.
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_TRUE(delegate->endedWith.isEmpty());
    field.textShouldEndEditing();
    EXPECT_EQ(delegate->endedWith, QStringList{QStringLiteral("ab")});
}

TEST(Beep, AHookReplacesTheSystemBeep)
{
    int beeps = 0;
    Beep::setBeepHook([&beeps] { ++beeps; });
    Beep::beep();
    // The hook refers to the local counter, so it must be cleared before the test returns.
    Beep::setBeepHook({});
    EXPECT_EQ(beeps, 1);
}
