/*
 * Exercises helpers that work on arbitrary objects: localized texts, fallback keys, writing a
 * value back through a binding, delayed and queued blocks, and a string hash. The binding tests
 * route a value from an ObjectField through an optional transformer into a Setting and then read
 * the Setting. The delayed-block tests need a running event loop, which QTest::qWaitFor provides.
 * To show that a block did not run, they wait for a later sentinel block.
 */
#include "TRVNSObject_Extension.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The observed object of the binding tests. Its value starts out invalid, so a test can tell that
// nothing was written.
class Setting : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Setting)
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

private:
    QVariant m_value;
};

const KeyValueTable& Setting::classKeyValueTable()
{
    // Unlike a read-only key, this one has a setter too, which lets a binding write through the
    // key path.
    static const KeyValueTable table = KeyValueTable::Builder<Setting>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("value"), &Setting::value, &Setting::setValue)
        .build();
    return table;
}

// Halves on the way back whether or not it claims to be reversible. A caller that ignored
// allowsReverseTransformation() would thus store 5 instead of 10 and be noticed.
class Doubling : public ValueTransformer
{
public:
    explicit Doubling(bool reversible) : m_reversible(reversible) {}
    QVariant transformedValue(const QVariant& value) const override { return value.toInt() * 2; }
    QVariant reverseTransformedValue(const QVariant& value) const override { return value.toInt() / 2; }
    bool allowsReverseTransformation() const override { return m_reversible; }

private:
    bool m_reversible;
};

// A stand-alone binding source whose info a test fills in directly.
class ObjectField : public TRVBindable
{
public:
    std::optional<TRVBindingInfo> info;
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override
    {
        // Knows one binding name. With info left empty, even "value" counts as not bound.
        return binding == QStringLiteral("value") ? info : std::nullopt;
    }
};

using TestSupport::LogCapture;
using TestSupport::thrownBy;

} // namespace

TEST(TRVNSObjectExtension, LocalizedTextsAnswerTheKeyWhenMissing)
{
    const Bundle sample(TestSupport::dataPath(QStringLiteral("platform/bundle")));
    EXPECT_EQ(TRVLocalizedStringFromBundle(sample, QStringLiteral("Plain"), QStringLiteral("Sample")), QStringLiteral("Plain text"));
    // A missing key is answered by the key itself, so a text is still shown.
    EXPECT_EQ(TRVLocalizedStringFromBundle(sample, QStringLiteral("NoSuchKey"), QStringLiteral("Sample")), QStringLiteral("NoSuchKey"));
    EXPECT_EQ(TRVLocalizedString(QStringLiteral("NoSuchKey"), QStringLiteral("NoSuchTable")), QStringLiteral("NoSuchKey"));
    // Compares addresses: it must be the very same bundle object, not an equal one.
    EXPECT_EQ(&TRVNSObjectExtension::bundle(), &Bundle::mainBundle());
}

TEST(TRVNSObjectExtension, UndefinedKeysAnswerTheArrayKeysOrRaise)
{
    const QVariantList three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Arrays answer "objectAtIndex" followed by a number, and an index past the end gives an empty
    // string.
    EXPECT_EQ(TRVNSObjectExtension::valueForUndefinedKey(three, QStringLiteral("objectAtIndex1")), QVariant(QStringLiteral("b")));
    EXPECT_EQ(TRVNSObjectExtension::valueForUndefinedKey(three, QStringLiteral("objectAtIndex9")), QVariant(QString()));
    EXPECT_EQ(TRVNSObjectExtension::valueForUndefinedKey(QVariantList(), QStringLiteral("allValues")), QVariant(QString()));

    auto setting = std::make_shared<Setting>();
    // An ordinary object raises for an unknown key, and the reason starts with its class name.
    const PlatformException onObject = thrownBy([&] { TRVNSObjectExtension::valueForUndefinedKey(kvcVariant(setting), QStringLiteral("foo")); });
    EXPECT_EQ(onObject.name(), QStringLiteral("KVO/Undefined Key"));
    EXPECT_EQ(onObject.reason(), QStringLiteral("Setting KVO/Undefined Key: foo"));
    // An array raises for any other key.
    EXPECT_EQ(thrownBy([&] { TRVNSObjectExtension::valueForUndefinedKey(three, QStringLiteral("count")); }).name(),
              QStringLiteral("KVO/Undefined Key"));
}

TEST(TRVNSObjectExtension, BindingWritesBackThroughItsTransformer)
{
    // The registry outlives this test, so the name is unregistered at the end.
    ValueTransformer::setValueTransformerForName(std::make_shared<Doubling>(true), QStringLiteral("TestDoubling"));
    struct Case {
        const char* name;
        std::shared_ptr<ValueTransformer> transformer;
        QString transformerName;
        int expected;
        bool warns;
    };
    // Writing back runs the transformer in reverse, so 10 is stored as 5. Without a usable
    // transformer 10 is stored as it is. A one-way transformer also logs a warning, while an
    // unknown name stays silent.
    const Case cases[] = {
        {"no transformer", nullptr, QString(), 10, false},
        {"reversible", std::make_shared<Doubling>(true), QString(), 5, false},
        {"by name", nullptr, QStringLiteral("TestDoubling"), 5, false},
        {"one way", std::make_shared<Doubling>(false), QString(), 10, true},
        {"unknown name", nullptr, QStringLiteral("NoSuchTransformer"), 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto setting = std::make_shared<Setting>();
        ObjectField field;
        field.info = TRVBindingInfo{kvcVariant(setting), QStringLiteral("value"), true, c.transformer, c.transformerName};
        // Declared inside the loop so that each case starts with an empty log; the warning of "one
        // way" must not show up in the case after it.
        LogCapture log;
        TRVNSObjectExtension::propagateValueForBinding(field, 10, QStringLiteral("value"));
        EXPECT_EQ(setting->value(), QVariant(c.expected));
        if (c.warns) {
            EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral(
                "WARNING: binding \"value\" has value transformer, but it doesn't allow reverse transformations in "
                "TRVNSObjectExtension::propagateValueForBinding")});
        } else {
            EXPECT_TRUE(LogCapture::lines().isEmpty());
        }
    }
    // Registering a null transformer takes the name out again.
    ValueTransformer::setValueTransformerForName(nullptr, QStringLiteral("TestDoubling"));
}

TEST(TRVNSObjectExtension, BindingWithoutObjectOrKeyPathOnlyLogs)
{
    auto setting = std::make_shared<Setting>();
    ObjectField field;
    LogCapture log;
    // A binding that does not exist is ignored without a log line, unlike one with incomplete
    // info.
    TRVNSObjectExtension::propagateValueForBinding(field, 1, QStringLiteral("value"));   // no such binding
    TRVNSObjectExtension::propagateValueForBinding(field, 1, QStringLiteral("other"));
    EXPECT_TRUE(LogCapture::lines().isEmpty());

    // Leaves the observed object unset; the second info below leaves out the key path instead.
    // Each logs one error.
    field.info = TRVBindingInfo{.observedKeyPath = QStringLiteral("value")};
    TRVNSObjectExtension::propagateValueForBinding(field, 1, QStringLiteral("value"));
    field.info = TRVBindingInfo{.observedObject = kvcVariant(setting)};
    TRVNSObjectExtension::propagateValueForBinding(field, 1, QStringLiteral("value"));
    EXPECT_EQ(LogCapture::lines(),
              (QStringList{"ERROR: NSObservedObjectKey was nil for binding \"value\" in TRVNSObjectExtension::propagateValueForBinding",
                           "ERROR: NSObservedKeyPathKey was nil for binding \"value\" in TRVNSObjectExtension::propagateValueForBinding"}));
    // The incomplete bindings wrote nothing, so the value is still invalid.
    EXPECT_FALSE(setting->value().isValid());
}

TEST(TRVNSObjectExtension, DelayedBlockGetsItsReceiverAndIsCancelledOnlyByItsOwnToken)
{
    Setting receiver;
    Setting other;
    Setting* seen = nullptr;
    int runs = 0;
    // The returned token identifies this one block, and cancelling takes both the token and the
    // matching receiver.
    const TRVDelayedBlock kept = TRVNSObjectExtension::performBlockAfterDelay(&receiver, [&](Setting* target) {
        seen = target;
        ++runs;
    }, 0.02);
    // Its delay of ten seconds keeps it pending for the whole test, so its token is valid but
    // belongs to another block.
    const TRVDelayedBlock unrelated = TRVNSObjectExtension::performBlockAfterDelay(&receiver, [](Setting*) {}, 10);
    TRVNSObjectExtension::cancelPreviousPerformRequestsWithTargetBlock(&receiver, unrelated);   // another block
    TRVNSObjectExtension::cancelPreviousPerformRequestsWithTargetBlock(&other, kept);           // another target
    // None of these three calls may stop the kept block: one has the wrong token, one the wrong
    // target and one no target.
    TRVNSObjectExtension::cancelPreviousPerformRequestsWithTargetBlock(nullptr, kept);
    // Runs the event loop until the block has run, or gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_EQ(seen, &receiver);

    bool cancelledRan = false;
    const TRVDelayedBlock cancelled = TRVNSObjectExtension::performBlockAfterDelay(&receiver, [&](Setting*) { cancelledRan = true; }, 0.02);
    TRVNSObjectExtension::cancelPreviousPerformRequestsWithTargetBlock(&receiver, cancelled);
    bool sentinel = false;
    // Due at 0.06 seconds, after the 0.02 of the cancelled block. Once it has run, a block that
    // was not cancelled would have had its turn.
    TRVNSObjectExtension::performBlockAfterDelay(&other, [&](Setting*) { sentinel = true; }, 0.06);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel; }, 5000));
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(runs, 1);
    // Cancels the long-delayed block so that it is not still pending when its receiver goes out of
    // scope.
    TRVNSObjectExtension::cancelPreviousPerformRequestsWithTargetBlock(&receiver, unrelated);
}

TEST(TRVNSObjectExtension, BlockOfADestroyedQObjectDoesNotRun)
{
    auto* receiver = new QObject;
    bool ran = false;
    TRVNSObjectExtension::performBlockAfterDelay(receiver, [&](QObject*) { ran = true; }, 0.01);
    // The receiver dies before the event loop gets to run, so the block is due only after its
    // target is gone.
    delete receiver;
    bool sentinel = false;
    auto alive = std::make_shared<Setting>();
    // The receiver is passed as a shared pointer here, yet the block still gets a plain one.
    TRVNSObjectExtension::performBlockAfterDelay(alive, [&](Setting*) { sentinel = true; }, 0.05);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel; }, 5000));
    EXPECT_FALSE(ran);
}

TEST(TRVNSObjectExtension, QueueFormsRunOnTheQueue)
{
    Setting receiver;
    // A null queue is refused with an exception that names the argument and the calling function.
    const PlatformException exception = thrownBy([&] {
        TRVNSObjectExtension::performBlockOnQueueWaitUntilDone(&receiver, [](Setting*) {}, nullptr, true);
    });
    EXPECT_EQ(exception.name(), QStringLiteral("NSInvalidArgumentException"));
    EXPECT_EQ(exception.reason(), QStringLiteral("aQueue is NULL (in 'performBlockOnQueueWaitUntilDone')"));

    OperationQueue queue;
    // Atomic because the worker thread writes it and the test thread reads it.
    std::atomic<bool> ranOnWorker = false;
    // Waiting until done keeps the captured locals alive while the block runs, and means the
    // result can be read right after the call.
    TRVNSObjectExtension::performBlockOnQueueWaitUntilDone(&receiver, [&](Setting* target) {
        ranOnWorker = target == &receiver && !Dispatch::isMainThread();
    }, &queue, true);
    EXPECT_TRUE(ranOnWorker.load());   // waited for

    std::atomic<bool> mainRan = false;
    TRVNSObjectExtension::performBlockOnMainThreadWaitUntilDone(&receiver, [&](Setting*) { mainRan = true; }, true);
    EXPECT_TRUE(mainRan.load());   // the main thread waiting for itself runs the block at once
}

TEST(TRVNSObjectExtension, ElfHash)
{
    struct Case {
        QByteArray bytes;
        quint64 hash;
    };
    // h = h * 16 + byte, h ^= (h >> 24) & 0xF0, in 64 bits without masking the high nibble.
    const Case cases[] = {
        {QByteArray(), 0},
        {QByteArray("A"), 65},
        {QByteArray("AB"), 65 * 16 + 66},
        {QByteArray("ABCDEFGH"), 18630614760ull},
        {QByteArray("abcdefghijklmnopqrstuvwxyz"), 13376566310852485130ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(TRVElfHash(c.bytes.constData(), size_t(c.bytes.size())), c.hash);
    }
}
