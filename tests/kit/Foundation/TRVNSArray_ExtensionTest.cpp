/*
 * Exercises free functions that filter, join, map, index, compare, copy and edit lists, using a
 * small key-value-coded fixture class. Many of them are called both with a QVariantList and with a
 * vector of shared pointers, since the two forms take elements differently. The helper preset()
 * wraps a fixture object in a QVariant, and labels() turns a filtered list back into strings that
 * an expectation can name. Objects with equal fields serve as lookalikes to tell identity from
 * equality. The last suites pass a list by reference and check what it holds after each change or
 * raised exception.
 */
#include "TRVNSArray_Extension.h"
#include "TRVNSMutableArray_Extension.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The key table publishes the number as "numberObject", so key lookups and the C++ getter use
// different names. description() answers the label, which is what labels() reads back.
class Preset : public KeyValueCoding
{
public:
    // Declares classKeyValueTable(), whose definition after the class must list each published key
    // by hand.
    STV_KEY_VALUE_CODING(Preset)
    Preset(double number, QString label) : m_number(number), m_label(std::move(label)) {}
    double number() const { return m_number; }
    QString label() const { return m_label; }
    QString description() const override { return m_label; }

private:
    double m_number;
    QString m_label;
};

// Inherits the constructors and the key table of its base, so only its class tells it apart. The
// class filter in IdentityTests depends on that.
class SpecialPreset : public Preset
{
public:
    using Preset::Preset;
    QString className() const override { return QStringLiteral("SpecialPreset"); }
};

const KeyValueTable& Preset::classKeyValueTable()
{
    // The static local is built once, on the first call. The builder starts from the
    // KeyValueCoding table, and both keys have a getter but no setter.
    static const KeyValueTable table = KeyValueTable::Builder<Preset>(KeyValueCoding::classKeyValueTable())
        .readOnlyKey(QStringLiteral("numberObject"), &Preset::number)
        .readOnlyKey(QStringLiteral("label"), &Preset::label)
        .build();
    return table;
}

QVariant preset(double number, const char* label)
{
    // Makes a new object on each call, so two calls with the same arguments give lookalikes that
    // are not identical. The label is read as Latin-1.
    return kvcVariant(std::make_shared<Preset>(number, QString::fromLatin1(label)));
}

// Keeps the order of the elements, so comparing the result also checks that a filter did not
// reorder them.
QStringList labels(const QVariantList& presets)
{
    QStringList result;
    for (const QVariant& element : presets)
        result.append(KeyValue::description(element));
    return result;
}

using TestSupport::thrownBy;

} // namespace

using namespace TRVNSArrayExtension;

TEST(TRVNSArrayExtension, FiltersByKeyValue)
{
    // The last element is a map instead of a Preset, so the same key is looked up on both kinds.
    // 0.25 and 0.5 are exact in binary; with 0.1 the float and the double would differ.
    const QVariantList presets{preset(0.25, "thin"), preset(0.5, "mid"), preset(0.25, "fine"), QVariantMap{{"numberObject", 0.5}}};
    // A float number matches the stored double of the same value.
    EXPECT_EQ(labels(arrayFromArrayForKeyPathMatching(presets, QStringLiteral("numberObject"), QVariant(0.25f))),
              (QStringList{"thin", "fine"}));
    // The two matches are the "mid" preset and the map.
    EXPECT_EQ(arrayFromArrayForKeyMatching(presets, QStringLiteral("numberObject"), 0.5).size(), 2);
    // The empty map has no value for "a" and is left out, which leaves one element.
    EXPECT_EQ(arrayFromArrayForKeyPath(QVariantList{QVariantMap{{"a", 1}}, QVariantMap{}}, QStringLiteral("a")).size(), 1);
    // An object that does not publish the key raises; it is not treated as a mere mismatch.
    const PlatformException exception = thrownBy([&] { arrayFromArrayForKeyMatching(presets, QStringLiteral("width"), 1); });
    EXPECT_EQ(exception.reason(), QStringLiteral("Preset KVO/Undefined Key: width"));
}

TEST(TRVNSArrayExtension, Joins)
{
    // QString equality treats null and empty alike, so this expects an empty text of either kind.
    EXPECT_EQ(componentsJoinedByCommaAndAnd({}), QString());
    EXPECT_EQ(componentsJoinedByCommaAndAnd({"A"}), QStringLiteral("A"));
    EXPECT_EQ(componentsJoinedByCommaAndAnd({"A", "B"}), QStringLiteral("A and B"));
    // The comma before "and" appears with three elements, while two are joined by "and" alone.
    EXPECT_EQ(componentsJoinedByCommaAndAnd({"A", "B", "C"}), QStringLiteral("A, B, and C"));
    EXPECT_EQ(componentsJoinedByComma({1, "x", 2.5}), QStringLiteral("1, x, 2.5"));
}

TEST(TRVNSArrayExtension, SelectorForms)
{
    // Two elements share the number 0.2, which gives the set and index forms below a duplicate to
    // handle.
    const std::vector<std::shared_ptr<Preset>> presets{std::make_shared<Preset>(0.1, "a"), std::make_shared<Preset>(0.2, "b"),
                                                       std::make_shared<Preset>(0.2, "c")};
    EXPECT_EQ(numberedArrayDescribedBySelector(presets, &Preset::label), (QStringList{"0. a", "1. b", "2. c"}));
    EXPECT_EQ(decimalNumberSumForSelector(presets, &Preset::number), QStringLiteral("0.5"));   // exact: 0.1 + 0.2 + 0.2
    EXPECT_EQ(decimalNumberSum({}), QStringLiteral("0"));
    // The invalid QVariant adds nothing and the texts are read as decimals: 1.25 - 3 + 0.001 =
    // -1.749.
    EXPECT_EQ(decimalNumberSum({QStringLiteral("1.25"), QVariant(), -3, QStringLiteral("1e-3")}), QStringLiteral("-1.749"));

    // The second 0.2 is dropped, and the distinct answers stay in the order in which they first
    // appear.
    EXPECT_EQ(setByPerformingSelector(presets, &Preset::number), (QList<double>{0.1, 0.2}));
    const auto sameAnswer = [](const Preset&) { return QStringLiteral("x"); };
    EXPECT_EQ(setByPerformingSelector(presets, sameAnswer).size(), 1);
    // An invalid QVariant plays the part of nil. Such answers are skipped, so three elements give
    // an empty result.
    const auto nilAnswer = [](const Preset&) { return QVariant(); };
    EXPECT_TRUE(setByPerformingSelector(presets, nilAnswer).isEmpty());
    EXPECT_TRUE(arrayByPerformingSelector(presets, nilAnswer).isEmpty());

    // Three elements have two distinct numbers, so the index has two entries.
    const auto byNumber = indexBySelector(presets, &Preset::number);
    EXPECT_EQ(byNumber.size(), 2);
    EXPECT_EQ(byNumber.value(0.2), presets[2]);   // the later element wins
}

TEST(TRVNSArrayExtension, IdentityTests)
{
    const QVariant a = preset(1, "a");
    const QVariant b = preset(2, "b");
    const QVariant c = preset(3, "c");
    // Has the same fields as the first object but is a separate object, so the identity checks
    // below must reject it.
    const QVariant lookalike = preset(1, "a");
    const QVariantList abc{a, b, c};
    // Gaps are allowed: b is passed over between a and c. The reversed pair fails because c has no
    // a after it.
    EXPECT_TRUE(containsObjectsInOrder(abc, QVariantList{a, c}));
    EXPECT_FALSE(containsObjectsInOrder(abc, QVariantList{c, a}));
    EXPECT_FALSE(containsObjectsInOrder(abc, QVariantList{lookalike}));
    EXPECT_TRUE(containsObjectsInOrder(abc, QVariantList{}));
    EXPECT_TRUE(containsObjectIdenticalTo(abc, b));
    EXPECT_FALSE(containsObjectIdenticalTo(abc, lookalike));
    EXPECT_TRUE(isIdenticalToArray(abc, QVariantList{a, b, c}));
    EXPECT_FALSE(isIdenticalToArray(abc, QVariantList{a, b}));
    // The indexes are positions in the searched array, not in the query: c is at 2 and a at 0, and
    // the lookalike adds none.
    EXPECT_EQ(indexSetForObjects(abc, {c, lookalike, a}), (TRVIndexSet{0, 2}));

    // Both elements are held as pointers to Preset, so the class filter has to look at the
    // run-time type to find the second one.
    const std::vector<std::shared_ptr<Preset>> entries{std::make_shared<Preset>(1, "x"), std::make_shared<SpecialPreset>(2, "y")};
    // A raw pointer is accepted here as well as a shared one.
    EXPECT_TRUE(containsObjectIdenticalTo(entries, entries[1].get()));
    EXPECT_FALSE(containsObjectIdenticalTo(entries, std::make_shared<Preset>(1, "x")));
    const auto special = arrayWithObjectsOfClass<SpecialPreset>(entries);
    ASSERT_EQ(special.size(), 1);
    EXPECT_EQ(special.first(), entries[1]);
    // The number 1 is not an object and is passed over.
    EXPECT_EQ(arrayWithObjectsOfClass<Preset>(QVariantList{a, 1, c}).size(), 2);
    EXPECT_EQ(firstObject(entries), entries[0]);
    // With no first element, a pointer vector answers a null pointer and a QVariantList an invalid
    // QVariant.
    EXPECT_EQ(firstObject(std::vector<std::shared_ptr<Preset>>()), nullptr);
    EXPECT_FALSE(firstObject(QVariantList()).isValid());
}

TEST(TRVNSArrayExtension, CopiesAndRemovals)
{
    const QVariant object = preset(1, "a");
    const QVariantList nested{1, QVariantList{2, 3}, object};
    int calls = 0;
    // An invalid answer means "keep this element", so a function that replaces nothing yields an
    // equal copy.
    const QVariantList same = deepCopyWithReplacementFunction(nested, [&](const QVariant&, void*) {
        ++calls;
        return QVariant();
    }, nullptr);
    EXPECT_EQ(same, nested);
    // The five are 1, the inner list, 2, 3 and the object.
    EXPECT_EQ(calls, 5);   // nested elements are asked too
    QVariant twenty(20);
    // The context pointer reaches the function as given, here to supply the replacement 20 for the
    // nested 2.
    const QVariantList replaced = deepCopyWithReplacementFunction(nested, [](const QVariant& element, void* context) {
        return element == QVariant(2) ? *static_cast<QVariant*>(context) : QVariant();
    }, &twenty);
    EXPECT_EQ(replaced, (QVariantList{1, QVariantList{20, 3}, object}));

    QVariantList copy = deepMutableCopy(nested);
    EXPECT_EQ(copy, nested);

    // Both elements equal to 1 go, not just the first.
    EXPECT_EQ(arrayByRemovingObject({1, 2, 1, 3}, 1), (QVariantList{2, 3}));
    EXPECT_EQ(arrayByRemovingObject({2, 3}, 1), (QVariantList{2, 3}));
    const QVariant lookalike = preset(1, "a");
    EXPECT_EQ(arrayByRemovingObjectIdenticalTo({object, 2}, object), QVariantList{2});
    // Removal by identity leaves the list alone when given only a lookalike.
    EXPECT_EQ(arrayByRemovingObjectIdenticalTo({object, 2}, lookalike).size(), 2);
    EXPECT_EQ(reversedArray(QVariantList{1, 2, 3}), (QVariantList{3, 2, 1}));
}

TEST(TRVNSArrayExtension, IndexesStringsAndTypes)
{
    const QVariantList mixed{1, QStringLiteral("Alpha"), QStringLiteral("beta")};
    // The number at index 0 is passed over but still counts as a position.
    EXPECT_EQ(indexOfString(mixed, QStringLiteral("beta")), 2);
    EXPECT_EQ(indexOfString(mixed, QStringLiteral("ALPHA")), TRVNotFound);
    // With 1 as the options the match ignores case; the default in the line before does not.
    EXPECT_EQ(indexOfString(mixed, QStringLiteral("ALPHA"), 1), 1);
    // The range is a location and a length within the search text: {2, 4} cuts "beta" out of
    // "xxbetaxx".
    EXPECT_EQ(indexOfString(mixed, QStringLiteral("xxbetaxx"), 0, TRVRange{2, 4}), 2);

    // The index set is walked in ascending order, so {2, 0} gives 10 before 30.
    EXPECT_EQ(arrayFromIndexes({10, 20, 30}, {2, 0}), (QVariantList{10, 30}));
    EXPECT_EQ(thrownBy([] { arrayFromIndexes({10, 20, 30}, {3}); }).name(), QStringLiteral("NSRangeException"));

    const QVariantList types{1, QStringLiteral("public.plain-text"), QStringLiteral("public.png")};
    // Answers the first conforming element itself, passing over the number and the text type.
    EXPECT_EQ(UTIConformsTo(types, QStringLiteral("public.image")), QVariant(QStringLiteral("public.png")));
    EXPECT_FALSE(containsUTIConformsTo(types, QStringLiteral("com.adobe.pdf")));
}

using namespace TRVNSMutableArrayExtension;

TEST(TRVNSMutableArrayExtension, AnswersItsTwoKeysFromItself)
{
    EXPECT_EQ(TRVNSMutableArrayExtension::valueForKey({1, 2, 3}, QStringLiteral("allValues")), QVariant(QStringLiteral("1 2 3")));
    EXPECT_EQ(TRVNSMutableArrayExtension::valueForKey({}, QStringLiteral("allValues")), QVariant(QString()));
    EXPECT_EQ(TRVNSMutableArrayExtension::valueForKey({1, 2, 3}, QStringLiteral("objectAtIndex1")), QVariant(2));
    // An index past the end answers an empty string instead of raising.
    EXPECT_EQ(TRVNSMutableArrayExtension::valueForKey({1, 2, 3}, QStringLiteral("objectAtIndex9")), QVariant(QString()));
    // Any key other than the two special forms, here "name", is asked of the elements and the
    // answers are collected.
    EXPECT_EQ(TRVNSMutableArrayExtension::valueForKey({QVariantMap{{"name", "A"}}, QVariantMap{{"name", "B"}}}, QStringLiteral("name")),
              QVariant(QVariantList{"A", "B"}));
}

TEST(TRVNSMutableArrayExtension, ChangesInPlace)
{
    QVariantList list{1, 2};
    addObjectIfAbsent(list, 2);
    // An invalid value is ignored. Of the next three, 1 is already present, so just 3 and 4 are
    // appended.
    addObjectIfAbsent(list, QVariant());
    addObjectsFromArrayIfAbsent(list, {3, 1, 4});
    EXPECT_EQ(list, (QVariantList{1, 2, 3, 4}));

    insertObjectsFromArrayAtIndex(list, {7, 8}, 1);
    EXPECT_EQ(list, (QVariantList{1, 7, 8, 2, 3, 4}));
    // The list has six elements, so 7 lies beyond its end. The 9 is not added, as the later
    // comparison shows.
    EXPECT_EQ(thrownBy([&] { insertObjectsFromArrayAtIndex(list, {9}, 7); }).name(), QStringLiteral("NSRangeException"));

    // A null array pointer removes nothing.
    removeIdenticalObjectsFromArray(list, nullptr);
    // Plain numbers count as identical when they are equal: this 7 and 3 are separate QVariants,
    // yet both leave the list.
    const QVariantList removed{7, 3};
    removeIdenticalObjectsFromArray(list, &removed);
    EXPECT_EQ(list, (QVariantList{1, 8, 2, 4}));
    // The list is its own removal list here, so elements must not be skipped while it shrinks.
    removeIdenticalObjectsFromArray(list, &list);
    EXPECT_TRUE(list.isEmpty());

    addObjectsFromSet(list, QList<QString>{"s"});
    EXPECT_EQ(list, QVariantList{"s"});

    // Covers an even count, an odd count with a middle element that stays put, and a single
    // element.
    for (const auto& [input, expected] : {std::pair{QVariantList{1, 2, 3, 4}, QVariantList{4, 3, 2, 1}},
                                          std::pair{QVariantList{1, 2, 3}, QVariantList{3, 2, 1}},
                                          std::pair{QVariantList{1}, QVariantList{1}}}) {
        QVariantList reversed = input;
        reverse(reversed);
        EXPECT_EQ(reversed, expected);
    }
}

TEST(TRVNSMutableArrayExtension, MappingInPlaceLeavesTheArrayWhenAnAnswerIsNil)
{
    QVariantList list{1, 2, 3, 4};
    const auto doubled = [](const QVariant& v) { return QVariant(v.toInt() * 2); };
    // The range starts at index 1 and is 2 long, so 2 and 3 become 4 and 6 while the last 4 is not
    // touched.
    replaceObjectsInRangeByApplyingSelector(list, TRVRange{1, 2}, doubled, QStringLiteral("doubled"));
    EXPECT_EQ(list, (QVariantList{1, 4, 6, 4}));

    const auto nilForSix = [](const QVariant& v) { return v.toInt() == 6 ? QVariant() : v; };
    QStringList logged;
    // A Qt message handler is a plain function pointer, so its lambda cannot capture. The static
    // pointer gives it a way to reach the local list, and must be set before the handler is
    // installed.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });
    const PlatformException exception = thrownBy([&] {
        // The 6 is at index 2 after the doubling above, which is the index the log line names.
        replaceObjectsInRangeByApplyingSelector(list, TRVRange{0, 4}, nilForSix, QStringLiteral("nilForSix"));
    });
    // The old handler must be back before the local list goes out of scope, or later messages
    // would be appended to a dead object.
    qInstallMessageHandler(previous);
    EXPECT_EQ(exception.name(), QStringLiteral("NSInvalidArgumentException"));
    EXPECT_EQ(logged, QStringList{QStringLiteral("Object at index 2 returned nil from nilForSix")});
    EXPECT_EQ(list, (QVariantList{1, 4, 6, 4}));
}
