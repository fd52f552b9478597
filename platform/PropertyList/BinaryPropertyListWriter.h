#pragma once

#include "PropertyList/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <span>
#include <vector>

// Builds a binary property list object by object, for a caller that keeps its values in a form of
// its own (the keyed archiver) and would otherwise first build a QVariant tree of them. Objects are
// numbered in the order they are added: a container is added before its elements and handed their
// references once they are known. Equal strings, UIDs, numbers, dates and data are written once:
// adding one again answers the first one's reference.
class BinaryPropertyListWriter
{
public:
    quint32 addString(const QString& text);
    // A string the caller knows is added this once, already encoded by encodeString: it is
    // neither looked up nor remembered.
    quint32 addEncodedString(QByteArrayView encoding);
    // Appends the encoding of a string object (its marker, length and characters) to *out.
    static void encodeString(QByteArray* out, const QString& text);
    // Whether an encoding made by encodeString holds that very text, and the text it holds.
    static bool encodedStringEquals(const char* encoding, const QString& text);
    static QString decodedString(const char* encoding);
    quint32 addUid(quint32 uid);
    quint32 addBool(bool value);
    quint32 addInteger(qint64 value);
    // A 4-byte real.
    quint32 addFloat(float value);
    quint32 addDouble(double value);
    // Any value PropertyList.h lists, containers with their contents; false with errorMessage() set
    // for a value of another type.
    bool addValue(const QVariant& value, quint32* ref);

    quint32 addArray();
    void setArrayElements(quint32 array, std::span<const quint32> elementRefs);
    quint32 addDictionary();
    // The keys and values in the order they are written; both spans have the same length.
    void setDictionaryEntries(quint32 dictionary, std::span<const quint32> keyRefs, std::span<const quint32> valueRefs);

    // Room for this many objects and container references, for a caller that knows about how many
    // it will add: a large list then grows without being copied.
    void reserve(qsizetype objectCount, qsizetype referenceCount);

    // Forgets every object added, for the next list. The tables keep their memory when this list
    // used a fair part of it: writing a list of the same size again then touches no fresh pages.
    void clear();

    // The property list whose top object is top; empty when a value could not be added. The bytes
    // are written into storage the writer keeps: once the caller has let go of the list, the next
    // one is written into the same memory.
    QByteArray data(quint32 top);
    QString errorMessage() const { return m_error; }

private:
    // An object of the table: a scalar's complete encoding, kept in m_scalarBytes, or a
    // container's references, kept in m_refs.
    // Eight bytes each: a large list has hundreds of thousands.
    struct Object
    {
        static constexpr quint32 sizeLimit = (quint32(1) << 30) - 1;
        quint32 start = 0; // in m_scalarBytes or m_refs
        quint32 sizeAndKind = 0; // the size in the low 30 bits; above them 0 scalar, 1 array, 2 dictionary

        quint32 size() const { return sizeAndKind & sizeLimit; }
        void setSize(quint32 size) { sizeAndKind = (sizeAndKind & ~sizeLimit) | size; }
        // 0 for a scalar, the marker's high nibble (0xA, 0xD) for a container.
        quint8 containerHigh() const
        {
            const quint32 kind = sizeAndKind >> 30;
            return kind == 0 ? 0 : kind == 1 ? 0xA : 0xD;
        }
    };

    static constexpr quint8 numberKindBool = 1;
    static constexpr quint8 numberKindInteger = 2;
    static constexpr quint8 numberKindFloat = 3;
    static constexpr quint8 numberKindDouble = 4;
    // Numbers are found by their kind and bits, in an open-addressing table kept at most half full.
    struct NumberSlot
    {
        quint64 bits = 0;
        quint32 ref = 0;
        quint8 kind = 0; // 0: empty
    };

    quint32 addNumber(quint8 kind, quint64 bits);
    quint32 addScalar(QByteArrayView encoding);
    quint32 addScalarObject(qsizetype start);
    void growNumbers();
    quint32 addContainer(quint8 containerHigh);
    quint32 containerStart();
    quint32 containerSize(size_t refCount);
    bool fail(const QString& message);

    std::vector<Object> m_objects;
    QByteArray m_scalarBytes;
    std::vector<quint32> m_refs;
    QHash<QByteArray, quint32> m_scalarRefs;
    // Strings and UIDs, the bulk of a keyed archive, are shared by value: no other kind of value
    // encodes like them, so this finds what m_scalarRefs would, without encoding first.
    QHash<QString, quint32> m_stringRefs;
    std::vector<quint32> m_denseUidRefs;
    QHash<quint32, quint32> m_uidRefs; // UIDs beyond the dense table
    int m_numberBits = 10;
    size_t m_numberCount = 0;
    std::vector<NumberSlot> m_numbers = std::vector<NumberSlot>(size_t(1) << m_numberBits);
    QByteArray m_encoding;
    QByteArray m_output;
    QString m_error;
};
