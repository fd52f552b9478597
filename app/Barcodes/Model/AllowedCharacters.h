#pragma once

#include <QString>
#include <QStringView>

#include <unicode/uniset.h>

#include <array>
#include <bitset>
#include <typeindex>

// A symbology's allowed characters in the form validation needs on every keystroke: a frozen ICU
// set (read-only, so one copy serves every thread), a bitmap of the first 512 code points, where
// every symbology's set lies, for lookups without a search, and a table of the ASCII characters
// that validation keeps as typed.
class AllowedCharacters
{
public:
    explicit AllowedCharacters(const icu::UnicodeSet& set);

    // The one copy for a class, built from its set the first time the class asks (thread-safe;
    // the copies live as long as the process).
    template<typename MakeSet>
    static const AllowedCharacters& forClass(std::type_index type, MakeSet makeSet)
    {
        if (const AllowedCharacters* known = find(type))
            return *known;
        return insert(type, AllowedCharacters(makeSet()));
    }

    bool contains(char32_t codePoint) const
    {
        return codePoint < latinLimit ? m_latin.test(codePoint) : m_set.contains(UChar32(codePoint));
    }
    // Sets without lower-case letters take capitals, so typed lower-case letters survive as such.
    bool keepsLowerCase() const { return m_keepsLowerCase; }
    // Whether validation leaves the text as it is: only ASCII characters of the set, and no letters
    // a-z where capitals are taken. False answers nothing: the text then takes the general path.
    bool keepsAsTyped(QStringView text) const
    {
        for (const QChar character : text) {
            const char16_t unit = character.unicode();
            if (unit >= m_keptAsTyped.size() || !m_keptAsTyped[unit])
                return false;
        }
        return true;
    }
    // The text without the code points outside the set (a surrogate pair is one code point).
    QString withoutRefusedCharacters(QStringView text) const;
    const icu::UnicodeSet& set() const { return m_set; }

private:
    static constexpr char32_t latinLimit = 512;
    static const AllowedCharacters* find(std::type_index type);
    static const AllowedCharacters& insert(std::type_index type, AllowedCharacters&& characters);

    icu::UnicodeSet m_set;
    std::bitset<latinLimit> m_latin;
    std::array<bool, 128> m_keptAsTyped {};
    bool m_keepsLowerCase = false;
};
