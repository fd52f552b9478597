/*
 * Builds fast lookup tables from ICU sets and keeps one finished copy per type in a table shared
 * by the whole process. The constructor fills the bitmap and flags from the set, while find and
 * insert read and extend the shared table under its mutex. A copy is built between those two
 * calls, outside the lock.
 */
#include "Barcodes/Model/AllowedCharacters.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

struct ClassTable
{
    std::mutex mutex;
    // An entry is not replaced or erased once filled, so references handed out stay valid after
    // the lock is released.
    std::map<std::type_index, std::unique_ptr<const AllowedCharacters>> entries;
};

// Never destroyed: barcodes destroyed late at exit may still validate.
ClassTable& classTable()
{
    static ClassTable* const table = new ClassTable;
    return *table;
}

} // namespace

AllowedCharacters::AllowedCharacters(const icu::UnicodeSet& set)
    : m_set(set)
{
    m_set.freeze();
    for (char32_t codePoint = 0; codePoint < latinLimit; ++codePoint)
        m_latin.set(codePoint, m_set.contains(UChar32(codePoint)));
    // Must follow the m_latin loop, because contains reads that bitmap for these code points; the
    // table below then needs this flag.
    m_keepsLowerCase = contains(U'a') && contains(U'h') && contains(U'p');
    for (char32_t unit = 0; unit < m_keptAsTyped.size(); ++unit)
        m_keptAsTyped[unit] = contains(unit) && (m_keepsLowerCase || unit < U'a' || unit > U'z');
}

QString AllowedCharacters::withoutRefusedCharacters(QStringView text) const
{
    QString kept;
    kept.reserve(text.size());
    for (qsizetype index = 0; index < text.size();) {
        // A surrogate without its partner is tested by its own 16-bit value and is one unit wide.
        const bool isPair = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate();
        const char32_t codePoint = isPair ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
        const qsizetype width = isPair ? 2 : 1;
        if (contains(codePoint))
            kept.append(text.mid(index, width));
        index += width;
    }
    return kept;
}

const AllowedCharacters* AllowedCharacters::find(std::type_index type)
{
    ClassTable& table = classTable();
    const std::lock_guard lock(table.mutex);
    const auto found = table.entries.find(type);
    return found == table.entries.end() ? nullptr : found->second.get();
}

const AllowedCharacters& AllowedCharacters::insert(std::type_index type, AllowedCharacters&& characters)
{
    ClassTable& table = classTable();
    const std::lock_guard lock(table.mutex);
    // Another thread may have built the same class's copy meanwhile: the first one stays.
    auto& entry = table.entries[type];
    if (!entry)
        entry = std::make_unique<const AllowedCharacters>(std::move(characters));
    return *entry;
}
