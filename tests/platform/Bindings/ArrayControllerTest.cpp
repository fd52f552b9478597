#include "Bindings/ArrayController.h"
#include "Bindings/Binding.h"
#include "Bindings/BindingMarker.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

// A small model object: a width every part has, a font only some have.
class Part : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Part)
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double m_width = 0;
};

class Lettered : public Part
{
public:
    STV_KEY_VALUE_CODING(Lettered)
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    QFont m_font = QFont(QStringLiteral("DejaVu Sans"), 10);
};

} // namespace

const KeyValueTable& Part::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Part>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("width"), &Part::width, &Part::setWidth)
        .build();
    return table;
}

const KeyValueTable& Lettered::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Lettered>(Part::classKeyValueTable())
        .key(QStringLiteral("font"), &Lettered::font, &Lettered::setFont)
        .build();
    return table;
}

namespace {

std::shared_ptr<ArrayController> controllerOf(const QList<std::shared_ptr<Part>>& parts)
{
    auto controller = std::make_shared<ArrayController>();
    QVariantList content;
    for (const auto& part : parts)
        content.append(kvcVariant(part));
    controller->setContent(content);
    return controller;
}

} // namespace

TEST(ArrayController, SelectionAnswersTheCommonValueOrAMarker)
{
    const auto a = std::make_shared<Lettered>(), b = std::make_shared<Lettered>();
    const auto plain = std::make_shared<Part>();
    a->setWidth(2);
    b->setWidth(2);
    const struct {
        const char* name;
        QList<std::shared_ptr<Part>> content;
        const char* keyPath;
        QVariant expected;
    } rows[] = {
        {"equal values", {a, b}, "selection.width", 2.0},
        {"path below a key", {a, b}, "selection.font.displayName", QStringLiteral("DejaVu Sans")},
        {"a key one object lacks", {a, plain}, "selection.font", BindingMarkers::notApplicableMarker()},
        {"nothing selected", {}, "selection.width", BindingMarkers::noSelectionMarker()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto controller = controllerOf(row.content);
        EXPECT_EQ(controller->valueForKeyPath(QString::fromLatin1(row.keyPath)), row.expected);
    }
    b->setWidth(3);
    EXPECT_EQ(controllerOf({a, b})->valueForKeyPath(QStringLiteral("selection.width")), BindingMarkers::multipleValuesMarker());
}

TEST(ArrayController, ASetValueReachesEverySelectedObjectThatHasTheKey)
{
    const auto a = std::make_shared<Lettered>(), b = std::make_shared<Lettered>();
    const auto plain = std::make_shared<Part>();
    const auto controller = controllerOf({a, plain, b});
    const QFont chosen(QStringLiteral("DejaVu Serif"), 12);
    EXPECT_NO_THROW(controller->setValueForKeyPath(QVariant::fromValue(chosen), QStringLiteral("selection.font")));
    controller->setValueForKeyPath(4.5, QStringLiteral("selection.width"));
    for (const auto& part : {a, b}) {
        EXPECT_EQ(part->font(), chosen);
        EXPECT_EQ(part->width(), 4.5);
    }
    EXPECT_EQ(plain->width(), 4.5);
}

TEST(ArrayController, SelectionIndexesChooseWhatTheProxyReadsAndWrites)
{
    const auto a = std::make_shared<Part>(), b = std::make_shared<Part>();
    const auto controller = controllerOf({a, b});
    controller->setSelectionIndexes({1, 7});
    controller->setValueForKeyPath(1.0, QStringLiteral("selection.width"));
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(b->width(), 1);
    EXPECT_EQ(controller->selectionIndexes(), QList<qsizetype>{1});
}

TEST(Binding, AnswersItsInfoAndValueUntilUnbound)
{
    const auto part = std::make_shared<Part>();
    part->setWidth(7);
    const auto controller = controllerOf({part});
    Binding binding;
    binding.bind(Binding::valueBinding, kvcVariant(controller), QStringLiteral("selection.width"));
    const std::optional<TRVBindingInfo> info = binding.infoForBinding(Binding::valueBinding);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->observedKeyPath, QStringLiteral("selection.width"));
    EXPECT_EQ(binding.boundValue(Binding::valueBinding), QVariant(7.0));
    binding.bind(QStringLiteral("enabled"), kvcVariant(controller), QStringLiteral("selection.colour"));
    EXPECT_EQ(binding.boundValue(QStringLiteral("enabled")), BindingMarkers::notApplicableMarker());
    binding.unbind(Binding::valueBinding);
    EXPECT_FALSE(binding.infoForBinding(Binding::valueBinding));
    EXPECT_FALSE(binding.boundValue(Binding::valueBinding));
}
