/*
 * Reads and writes object properties by name and by dotted path, through two small fixture
 * classes. Each class has a static table that starts from its base's table and adds its own keys,
 * and lookups go through the table of the object's actual class. Lists and dictionaries wrapped in
 * QVariants answer keys as well, with the list keys and integer parsing checked at their edges.
 * Expected failures are caught as platform exceptions and compared by name and reason.
 */
#include "KeyValueCoding/KeyValueCoding.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class Shape : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Shape)
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double lineWidth) { m_lineWidth = lineWidth; }

private:
    QString m_name;
    double m_lineWidth = 1;
};

// Adds one key of each further kind to the inherited ones: a read-only number, an object, a list
// of objects and a switch that ignores nil.
class Box : public Shape
{
public:
    STV_KEY_VALUE_CODING(Box)
    int sides() const { return 4; }
    std::shared_ptr<Shape> inner() const { return m_inner; }
    void setInner(const std::shared_ptr<Shape>& inner) { m_inner = inner; }
    std::vector<std::shared_ptr<Shape>> children() const { return m_children; }
    void setChildren(std::vector<std::shared_ptr<Shape>> children) { m_children = std::move(children); }
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled) { m_filled = filled; }

    // Like a barcode that leaves its switch alone when a field is emptied.
    void setNilValueForKey(const QString& key) override
    {
        // Nil for "filled" is swallowed here and the old value stays. Other keys must go on to the
        // base, or nil on a number would be lost silently instead of throwing.
        if (key != QStringLiteral("filled"))
            Shape::setNilValueForKey(key);
    }

private:
    std::shared_ptr<Shape> m_inner;
    std::vector<std::shared_ptr<Shape>> m_children;
    bool m_filled = true;
};

const KeyValueTable& Shape::classKeyValueTable()
{
    // Built on the first call and then shared by all objects of the class. The base's table goes
    // in first, so inherited keys come before the class's own.
    static const KeyValueTable table = KeyValueTable::Builder<Shape>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("name"), &Shape::name, &Shape::setName)
        .key(QStringLiteral("lineWidth"), &Shape::lineWidth, &Shape::setLineWidth)
        .build();
    return table;
}

const KeyValueTable& Box::classKeyValueTable()
{
    // Asking for Shape's table here builds it first if needed, so the order in which the classes
    // are used does not matter.
    static const KeyValueTable table = KeyValueTable::Builder<Box>(Shape::classKeyValueTable())
        .readOnlyKey(QStringLiteral("sides"), &Box::sides)
        .key(QStringLiteral("inner"), &Box::inner, &Box::setInner)
        .key(QStringLiteral("children"), &Box::children, &Box::setChildren)
        .key(QStringLiteral("filled"), &Box::isFilled, &Box::setFilled)
        .build();
    return table;
}

std::shared_ptr<Shape> shape(const QString& name)
{
    auto result = std::make_shared<Shape>();
    result->setName(name);
    return result;
}

using TestSupport::thrownBy;

} // namespace

TEST(KeyValueCoding, UnknownKeyThrowsTheUndefinedKeyException)
{
    const Shape object;
    // The value comes first and the key second when setting; reading takes the key alone. The
    // reason names the object's class, so Shape and Box give different texts for the same kind of
    // error.
    const PlatformException exception = thrownBy([&] { object.valueForKey(QStringLiteral("foo")); });
    EXPECT_EQ(exception.name(), QStringLiteral("KVO/Undefined Key"));
    EXPECT_EQ(exception.reason(), QStringLiteral("Shape KVO/Undefined Key: foo"));

    Box box;
    const PlatformException onSet = thrownBy([&] { box.setValueForKey(3, QStringLiteral("corners")); });
    EXPECT_EQ(onSet.reason(), QStringLiteral("Box KVO/Undefined Key: corners"));
    // A key without a setter cannot be written.
    EXPECT_EQ(thrownBy([&] { box.setValueForKey(5, QStringLiteral("sides")); }).name(), QStringLiteral("KVO/Undefined Key"));
}

TEST(KeyValueCoding, SubclassInheritsTheKeysOfItsBase)
{
    Box box;
    box.setValueForKey(QStringLiteral("crate"), QStringLiteral("name"));
    box.setValueForKey(QStringLiteral("2.5"), QStringLiteral("lineWidth"));   // converted to the setter's type
    EXPECT_EQ(box.name(), QStringLiteral("crate"));
    EXPECT_EQ(box.lineWidth(), 2.5);
    EXPECT_EQ(box.valueForKey(QStringLiteral("sides")), QVariant(4));
    // Order counts in this comparison: Shape's two keys, then Box's four in the order they were
    // added.
    EXPECT_EQ(box.keyValueTable().keys(),
              (QStringList{"name", "lineWidth", "sides", "inner", "children", "filled"}));
    // The base does not learn the subclass's keys.
    EXPECT_THROW(Shape().valueForKey(QStringLiteral("sides")), PlatformException);
}

TEST(KeyValueCoding, KeyPathsWalkThroughObjectsAndLists)
{
    auto box = std::make_shared<Box>();
    box->setInner(shape(QStringLiteral("core")));
    box->setChildren({shape(QStringLiteral("a")), shape(QStringLiteral("b"))});

    EXPECT_EQ(box->valueForKeyPath(QStringLiteral("inner.name")), QVariant(QStringLiteral("core")));
    // A key that a list does not know itself is asked of each element, and the answers come back
    // as a list in the same order.
    EXPECT_EQ(box->valueForKeyPath(QStringLiteral("children.name")), QVariant(QVariantList{"a", "b"}));
    // The index key picks one element, so the rest of the path applies to that object and gives a
    // single value.
    EXPECT_EQ(box->valueForKeyPath(QStringLiteral("children.objectAtIndex1.name")), QVariant(QStringLiteral("b")));
    // "self" answers the value itself, so a list's "self" is the list of its very objects.
    const QVariant children = box->valueForKey(QStringLiteral("children"));
    EXPECT_EQ(box->valueForKeyPath(QStringLiteral("children.self")), children);
    EXPECT_EQ(KeyValue::valueForKeyPath(kvcVariant(box), QStringLiteral("inner.self")), box->valueForKey(QStringLiteral("inner")));

    // The path is read up to its last key, and the value is set on the object found there.
    box->setValueForKeyPath(QStringLiteral("inside"), QStringLiteral("inner.name"));
    EXPECT_EQ(box->inner()->name(), QStringLiteral("inside"));
    box->setValueForKeyPath(4.0, QStringLiteral("children.lineWidth"));   // every element
    EXPECT_EQ(box->children().at(0)->lineWidth(), 4.0);
    EXPECT_EQ(box->children().at(1)->lineWidth(), 4.0);

    // Objects set and read back through QVariants are the very objects.
    const auto replacement = shape(QStringLiteral("new"));
    box->setValueForKey(kvcVariant(replacement), QStringLiteral("inner"));
    EXPECT_EQ(box->inner(), replacement);
    EXPECT_EQ(kvcObject(box->valueForKey(QStringLiteral("inner"))), replacement.get());
    // The object is a plain Shape, so asking for it as a Box gives null and not a wrong cast.
    EXPECT_EQ(kvcObjectAs<Box>(box->valueForKey(QStringLiteral("inner"))), nullptr);

    // Through nil nothing is found and nothing thrown.
    box->setInner(nullptr);
    // An invalid QVariant is the answer for nil along the path, unlike an unknown key, which
    // throws.
    EXPECT_FALSE(box->valueForKeyPath(QStringLiteral("inner.name")).isValid());

    const PlatformException exception = thrownBy([&] { box->valueForKeyPath(QStringLiteral("children.colour")); });
    // The reason names Shape, the class of the list's element that was asked, not Box, where the
    // path began.
    EXPECT_EQ(exception.reason(), QStringLiteral("Shape KVO/Undefined Key: colour"));
}

TEST(KeyValueCoding, NilOnANumberGoesToTheNilHook)
{
    Box box;
    box.setValueForKey(QVariant(), QStringLiteral("filled"));   // ignored by Box
    EXPECT_TRUE(box.isFilled());
    const PlatformException exception = thrownBy([&] { box.setValueForKey(QVariant(), QStringLiteral("lineWidth")); });
    EXPECT_EQ(exception.name(), QStringLiteral("NSInvalidArgumentException"));
    // The refused nil left the initial width in place.
    EXPECT_EQ(box.lineWidth(), 1.0);
    // Strings and objects take nil as their empty value.
    box.setName(QStringLiteral("x"));
    box.setValueForKey(QVariant(), QStringLiteral("name"));
    EXPECT_TRUE(box.name().isEmpty());
}

// The index is whatever integer can be read after the key's fixed part. An index outside the list,
// negative ones included, answers an empty string and does not throw.
TEST(KeyValueCoding, ListsAnswerTheirTwoKeys)
{
    const QVariantList numbers{1, 2, 3};
    struct Case {
        const char* key;
        QVariant expected;
    };
    const Case cases[] = {
        {"objectAtIndex1", 2},
        {"objectAtIndex", 1},            // no digits read as 0
        {"objectAtIndex 2", 3},          // leading white space is skipped
        {"objectAtIndex+2", 3},
        {"objectAtIndex2x", 3},          // reading stops at the first non-digit
        {"objectAtIndex3", QString()},   // first index past the end
        {"objectAtIndex9", QString()},
        {"objectAtIndex-1", QString()},
        {"objectAtIndex99999999999", QString()},
        {"objectAtIndex4294967297", QString()},   // saturates instead of wrapping to 1
        {"allValues", QStringLiteral("1 2 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // 4294967297 is 2^32 + 1, which would wrap to 1 and wrongly find the second element. Held
        // at the largest int, it lies past the end of the three numbers.
        EXPECT_EQ(KeyValue::valueForKey(numbers, QString::fromLatin1(c.key)), c.expected);
    }
    EXPECT_EQ(KeyValue::valueForKey(QVariantList(), QStringLiteral("allValues")), QVariant(QString()));
    // Index 0 is already past the end of an empty list.
    EXPECT_EQ(KeyValue::valueForKey(QVariantList(), QStringLiteral("objectAtIndex0")), QVariant(QString()));
}

TEST(KeyValueCoding, ListOfDictionariesAnswersTheirValues)
{
    const QVariantList list{QVariantMap{{"name", "A"}}, QVariantMap{{"name", "B"}}, QVariantMap{}};
    // A dictionary without the key gives an invalid entry and is not left out, so the positions
    // still match those of the list.
    EXPECT_EQ(KeyValue::valueForKey(list, QStringLiteral("name")), QVariant(QVariantList{"A", "B", QVariant()}));
    // A key that only contains the list key later is an ordinary key.
    EXPECT_EQ(KeyValue::valueForKey(list, QStringLiteral("xobjectAtIndex0")),
              QVariant(QVariantList{QVariant(), QVariant(), QVariant()}));
}

TEST(KeyValueCoding, ReadsIntsAsThePlatformDoes)
{
    // White space and a sign are accepted in front, and reading stops at the first character that
    // is no digit. Text without a leading number reads as 0.
    EXPECT_EQ(KeyValue::intValue(u"  -42abc"), -42);
    EXPECT_EQ(KeyValue::intValue(u"abc"), 0);
    // One more than the largest int is held at that limit.
    EXPECT_EQ(KeyValue::intValue(u"2147483648"), 2147483647);
    // The smallest int is written as a difference because 2147483648 by itself does not fit an
    // int.
    EXPECT_EQ(KeyValue::intValue(u"-99999999999"), -2147483647 - 1);
}
