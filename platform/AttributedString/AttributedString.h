#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <vector>

// A run of characters (location and length in UTF-16 units). A location of notFound marks "no range".
struct TextRange {
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype index) const { return index >= location && index < end(); }
    // The overlap of two ranges; an empty range at the later start when they do not meet.
    TextRange intersected(TextRange other) const;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Attribute names of the platform's styled text, with the value types this program stores under them.
inline const QString NSFontAttributeName = QStringLiteral("NSFont");                         // QFont
inline const QString NSForegroundColorAttributeName = QStringLiteral("NSColor");             // QColor
inline const QString NSLinkAttributeName = QStringLiteral("NSLink");                         // QUrl
inline const QString NSUnderlineStyleAttributeName = QStringLiteral("NSUnderline");          // int, 1 = single

using TextAttributes = QVariantMap;

// Text with attributes on runs of characters, in the platform's model: every character has one
// dictionary of attributes, and adjacent characters with equal dictionaries form one run. Values are
// compared with QVariant equality, so objects stored as pointers compare by identity. Also serves as the
// text storage of the text system (editing batches nest).
class AttributedString
{
public:
    AttributedString() = default;
    explicit AttributedString(const QString& string, const TextAttributes& attributes = {});

    const QString& string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    bool isEmpty() const { return m_string.isEmpty(); }

    // The attributes at an index and, through effectiveRange, the run that holds exactly them.
    TextAttributes attributesAtIndex(qsizetype index, TextRange* effectiveRange = nullptr) const;
    // One attribute at an index (an invalid QVariant when absent) and the run of attributes holding it.
    QVariant attributeAtIndex(const QString& name, qsizetype index, TextRange* effectiveRange = nullptr) const;
    // The same, with the longest range within rangeLimit over which that one attribute keeps its value.
    QVariant attributeAtIndexLongestEffectiveRangeInRange(const QString& name, qsizetype index, TextRange* range,
                                                          TextRange rangeLimit) const;
    AttributedString attributedSubstringFromRange(TextRange range) const;

    // Plain text takes the attributes of the first replaced character, or of the one before when the
    // range is empty, or none at the start of an empty string.
    void replaceCharactersInRangeWithString(TextRange range, const QString& string);
    void replaceCharactersInRangeWithAttributedString(TextRange range, const AttributedString& string);
    void appendAttributedString(const AttributedString& string);
    void addAttributeValueRange(const QString& name, const QVariant& value, TextRange range);
    void setAttributesRange(const TextAttributes& attributes, TextRange range);
    void removeAttributeRange(const QString& name, TextRange range);

    void beginEditing() { ++m_editingDepth; }
    void endEditing();
    bool isEditing() const { return m_editingDepth > 0; }

    bool operator==(const AttributedString& other) const;

private:
    struct Run {
        qsizetype length;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    // Index of the run that starts at the index, splitting a run when the index falls inside it.
    size_t splitAt(qsizetype index);
    void coalesce();
    size_t runAt(qsizetype index, qsizetype* runStart) const;

    QString m_string;
    std::vector<Run> m_runs;
    int m_editingDepth = 0;
};
