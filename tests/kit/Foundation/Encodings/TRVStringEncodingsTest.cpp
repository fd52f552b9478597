/*
 * Checks how TRVStringEncodings guesses the encoding of bytes, converts between encoding numbers
 * and MIME names, lists encodings, and turns text into bytes and back. The guessing tests start
 * with byte order marks, go on to the strict UTF-8 check within the first million bytes, and end
 * with a corpus in many languages. For the corpus, longFile() and shortFile() build text from word
 * lists, dataUsingEncoding() turns it into bytes, and the guess must lead back to the same text.
 * Files for the path-based tests come from a temporary folder or the fixture folder.
 */
#include "Foundation/Encodings/TRVStringDecoder.h"
#include "Foundation/Encodings/TRVStringEncodings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace TRVStringEncodings;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(TestSupport::dataPath(QStringLiteral("kit/encodings/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The platform's numbers (NSString.h, CFStringEncodingExt.h).
constexpr StringEncoding shiftJISEntry = 0x80000A01;
// Numbers with the top bit set carry a CFStringEncoding number in their low bits, here 0x0632;
// small ones such as 9 and 11 are NSStringEncoding's own.
constexpr StringEncoding gb18030Entry = 0x80000632;
constexpr StringEncoding latin2Entry = 9;
constexpr StringEncoding cyrillicWindowsEntry = 11;
constexpr StringEncoding koi8REntry = 0x80000A02;

// Words of each language, '|' between them, for a corpus of data files.
const char* const frenchWords =
    "Crème brûlée|Château de Versailles|Hôtel-Dieu|Forêt de Brocéliande|Île-de-France|Gâteau aux noix|"
    "Pâté de campagne|Élodie Lefèvre|François Bénard|Hélène Géraud|Jérôme Crépin|Amélie Poulain|Noël à Besançon|"
    "Saint-Étienne|Orléans|Nîmes|Angoulême|Évry|Sèvres|Béziers|Vélo électrique|Thé à la menthe|Fenêtre ouverte|"
    "Rôti de porc|Café crème|Tarte aux pêches|Épicerie fine|Garçon de café|Déjà vu|Où est la gare";
// The five Western lists are written as Latin-1 in the long cases, so each character must exist
// there. A word with œ or € would make dataUsingEncoding() return nothing and stop the corpus
// test.
const char* const germanWords =
    "Größe|Köln|Müller|Straße|Düsseldorf|München|Nürnberg|Lübeck|Gießen|Fußball|Bäckerei|Käsekuchen|"
    "Grüße aus Österreich|Jürgen Schäfer|Björn Köhler|Überweisung|Äpfel und Birnen|Schlüsseldienst|Führerschein|"
    "Hänsel und Gretel|Frühstück|Kühlschrank|Weißwurst|Brötchen|Zürich|Göttingen|Würzburg|Lüneburg|"
    "Mönchengladbach|Schöne Grüße";
const char* const spanishWords =
    "Niño|Señor Muñoz|Años|España|Mañana|Canción|Corazón|Jalapeño|Piñata|Ibáñez|Núñez|Peñíscola|Logroño|"
    "A Coruña|Córdoba|Málaga|Cádiz|Jaén|León|Ávila|Almería|Cáceres|Educación física|Información útil|"
    "Pequeño café|¿Qué tal?|¡Olé!|Añejo|Azúcar moreno|Camión";
const char* const danishWords =
    "Ålborg|Århus|Ærø|Køge|Næstved|Sønderborg|Helsingør|Rødby|Brøndby|Frederikshavn|Søren Kierkegaard|"
    "Smørrebrød|Rødgrød med fløde|Blåbær|Kærlighed|Hjørring|Græsted|Tårnby|Bøger|Fødselsdag|Æbleskiver|"
    "Ølstykke|Vejle|Skælskør|Søndergade|Nørrebro|Østerbro|Lærer|Mælk og brød|Høj";
const char* const swedishWords =
    "Göteborg|Malmö|Västerås|Örebro|Linköping|Jönköping|Norrköping|Umeå|Luleå|Gävle|Växjö|Borås|Södertälje|"
    "Kött och potatis|Smörgåsbord|Räksmörgås|Kåldolmar|Ärtsoppa|Björn Ås|Åsa Öberg|Fjällräven|Blåbärssylt|"
    "Våffla|Äppelpaj|Öl|Sjömansbiff|Köttbullar|Lingonsylt|Fröken|Tåg";
const char* const polishWords =
    "Łódź|Kraków|Gdańsk|Poznań|Wrocław|Białystok|Częstochowa|Zielona Góra|Bydgoszcz|Rzeszów|Żółć|Źdźbło|"
    "Gęśla jaźń|Zażółć gęślą jaźń|Wałbrzych|Świnoujście|Łęczyca|Piękny dzień|Książka|Mięso|Ciężarówka|Wieś|"
    "Jabłko|Pszczoła|Sąsiad|Środa|Niedźwiedź|Łąka|Ćma|Mąka";
const char* const czechWords =
    "Praha|Brno|Ostrava|Plzeň|Liberec|Olomouc|České Budějovice|Hradec Králové|Ústí nad Labem|Pardubice|Zlín|"
    "Přerov|Třebíč|Žďár nad Sázavou|Děčín|Příliš žluťoučký kůň|Úpěl ďábelské ódy|Řeka|Čaj|Šťastný|Dobrý den|"
    "Děkuji|Pivo|Knedlík|Chléb|Svíčková|Ještě|Kůň|Město|Ulice";
// These words are written both as Windows-1251 and as KOI8-R, which give the same letters
// different bytes, so a new word must fit both.
const char* const russianWords =
    "Москва|Санкт-Петербург|Новосибирск|Екатеринбург|Казань|Нижний Новгород|Челябинск|Самара|Омск|"
    "Ростов-на-Дону|Уфа|Красноярск|Пермь|Воронеж|Волгоград|Иван Петров|Мария Иванова|Сергей Смирнов|Хлеб|"
    "Молоко|Чай с лимоном|Борщ|Пельмени|Улица Ленина|Площадь|Книга|Ёлка|Щука|Подъезд|Жёлтый";
const char* const japaneseWords =
    "東京|大阪|京都|横浜|名古屋|札幌|神戸|福岡|広島|仙台|山田太郎|鈴木花子|佐藤|田中|渡辺|こんにちは|ありがとう|"
    "さようなら|ラーメン|寿司|天ぷら|お茶|コーヒー|桜|富士山|新幹線|日本語|漢字|ひらがな|カタカナ";
const char* const chineseWords =
    "北京|上海|广州|深圳|天津|重庆|成都|武汉|杭州|南京|西安|苏州|张伟|王芳|李娜|刘洋|陈静|你好|谢谢|再见|"
    "中华人民共和国|长城|茶叶|米饭|饺子|面条|电脑|手机|学生|老师";

// A data file of 200 rows: a number and two of the words.
QString longFile(const char* words)
{
    const QStringList list = QString::fromUtf8(words).split(u'|');
    QString text;
    // The second word moves on by seven places a row, so the pairs vary: with the German list, row
    // 0 is 1000,Größe,Straße and row 1 is 1001,Köln,Bäckerei. The remainder lets a list of just
    // four entries fill the 200 rows too.
    for (qsizetype row = 0; row < 200; ++row)
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(1000 + row)
                    .arg(list.at(row % list.size()), list.at((row * 7 + 3) % list.size()));
    return text;
}

// A data file of one line: two of the words.
QString shortFile(const char* words)
{
    // The list needs at least 14 words, since the one at index 13 is used. The German line is
    // Größe,Jürgen Schäfer.
    const QStringList list = QString::fromUtf8(words).split(u'|');
    return list.at(0) + u',' + list.at(13) + u'\n';
}

} // namespace

TEST(TRVStringEncodings, GuessesTheEncodingOfAFileFromItsBytes)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray accented = QStringLiteral("é").toUtf8();
    QByteArray cutAtTheWindow(999'999, 'a');
    cutAtTheWindow += accented;   // the window ends between the two bytes of é
    // These bytes put the end of the file well past the window, so the cut é is cut by the window
    // alone.
    cutAtTheWindow += QByteArray(20, 'b');
    // Files that are empty, missing or no file at all still get an answer, UTF-8. Either UTF-16
    // mark gives the same number, as the mark itself tells the byte order. The little-endian
    // UTF-32 mark begins with FF FE, the whole UTF-16 mark, so the longer one has to be recognised
    // first. Explicit lengths keep the zero bytes in the literals.
    const struct {
        const char* name;
        QString path;
        StringEncoding expected;
    } cases[] = {
        {"empty", TestSupport::writeFile(folder.path(), QStringLiteral("empty"), {}), UTF8StringEncoding},
        {"missing", folder.filePath(QStringLiteral("missing")), UTF8StringEncoding},
        {"directory", folder.path(), UTF8StringEncoding},
        {"UTF-8 mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom8"), "\xEF\xBB\xBF" "a,b"), UTF8StringEncoding},
        {"UTF-16 BE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom16be"), QByteArray("\xFE\xFF\0a", 4)), UnicodeStringEncoding},
        {"UTF-16 LE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom16le"), QByteArray("\xFF\xFE" "a\0", 4)), UnicodeStringEncoding},
        {"UTF-32 BE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom32be"), QByteArray("\0\0\xFE\xFF\0\0\0a", 8)), UTF32StringEncoding},
        {"UTF-32 LE mark", TestSupport::writeFile(folder.path(), QStringLiteral("bom32le"), QByteArray("\xFF\xFE\0\0" "a\0\0\0", 8)), UTF32StringEncoding},
        {"UTF-8 cut by the window", TestSupport::writeFile(folder.path(), QStringLiteral("cut"), cutAtTheWindow), UTF8StringEncoding},
        {"Shift_JIS Japanese", TestSupport::dataPath(QStringLiteral("kit/encodings/shiftjis-japanese.txt")), shiftJISEntry},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(encodingForFile(example.path), example.expected);
    }
    // Both answers are right for this file: the two encodings differ only in the bytes 80 to 9F,
    // and accented French letters lie above those.
    const StringEncoding french = encodingForFile(TestSupport::dataPath(QStringLiteral("kit/encodings/latin1-french.txt")));
    EXPECT_TRUE(french == ISOLatin1StringEncoding || french == WindowsCP1252StringEncoding) << french;
    // Binary data gets some answer, and no crash.
    EXPECT_NE(encodingForFile(TestSupport::dataPath(QStringLiteral("kit/encodings/pixel.png"))), 0u);
}

TEST(TRVStringEncodings, LooksOnlyAtTheFirstMillionBytes)
{
    QByteArray bytes(1'000'000, 'a');
    bytes += "\xFF\xFE\xFD";   // never UTF-8, but past the window
    EXPECT_EQ(encodingForData(bytes), UTF8StringEncoding);
    // Index 999,999 is the last byte inside the window, so the same kind of bad byte now counts.
    bytes[999'999] = '\xFF';
    EXPECT_NE(encodingForData(bytes), UTF8StringEncoding);
}

// The malformed cases sit just beyond the limits of the well-formed ones. E0 9F BF would stand for
// U+07FF, which fits two bytes; F0 8F BF BF for U+FFFF, which fits three; and F4 90 80 80 for
// U+110000, one past the last code point. A decoder that merely counts continuation bytes would
// accept them.
TEST(TRVStringEncodings, TakesExactlyWellFormedUTF8AsUTF8)
{
    // Well-formedness from the Unicode Standard's table of well-formed byte sequences (3.9).
    const struct {
        const char* name;
        QByteArray bytes;
        bool wellFormed;
    } cases[] = {
        {"U+0080 and U+07FF", "\xC2\x80\xDF\xBF", true},
        {"U+0800, the least of three bytes", "\xE0\xA0\x80", true},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", true},
        {"U+E000 and U+FFFF", "\xEE\x80\x80\xEF\xBF\xBF", true},
        {"U+10000 and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
        {"euro and emoji", "\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"overlong NUL", "\xC0\x80", false},
        {"overlong two bytes", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x9F\xBF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"byte FF", "\xFF", false},
        {"lone continuation byte", "\x80", false},
        {"two-byte lead before ASCII", "\xC3" "A", false},
        {"three-byte lead and one continuation before ASCII", "\xE2\x82" "A", false},
        {"four-byte sequence short of its last byte before ASCII", "\xF0\x9F\x98" "A", false},
    };
    // Before the bytes no ASCII, a few bytes of it, or more than a vector step; after them some.
    for (const qsizetype lead : {0, 5, 17, 40}) {
        for (const auto& example : cases) {
            SCOPED_TRACE(std::string(example.name) + ", after " + std::to_string(lead) + " ASCII bytes");
            // The text after the example keeps its last byte away from the end of the data, where
            // different rules hold for a cut character.
            const QByteArray bytes = QByteArray(lead, 'a') + example.bytes + ",b\n";
            // For malformed bytes it is only required that the answer is not UTF-8; which other
            // encoding is guessed does not matter here.
            EXPECT_EQ(encodingForData(bytes) == UTF8StringEncoding, example.wellFormed);
        }
    }
    // A character cut by the end of the file is no UTF-8; one cut by the end of the window may be.
    for (const QByteArray& cut : {QByteArray("\xC3"), QByteArray("\xE2\x82"), QByteArray("\xF0\x9F\x98")}) {
        SCOPED_TRACE(cut.toHex().toStdString());
        EXPECT_NE(encodingForData("a,b\n" + cut), UTF8StringEncoding);
        // Fills the window exactly: for E2 82 that is 999,998 letters and the two bytes.
        const QByteArray window = QByteArray(1'000'000 - cut.size(), 'a') + cut;
        // After C3 the first 80 would complete the character, but the other two would be malformed
        // on their own. The answer stays UTF-8 because nothing past the window is judged.
        EXPECT_EQ(encodingForData(window + "\x80\x80\x80"), UTF8StringEncoding);
    }
    // The character is cut by the window here too, but after ED only 80 to 9F may follow. A0 is
    // already wrong, so the cut is no excuse.
    const QByteArray surrogateAtTheWindow = QByteArray(999'998, 'a') + "\xED\xA0";
    EXPECT_NE(encodingForData(surrogateAtTheWindow + "\x80"), UTF8StringEncoding);
}

TEST(TRVStringEncodings, AutoDetectionAnswersTheTopRankedEncoding)
{
    EXPECT_EQ(autoDetectedStringEncodingOfData(fixture("shiftjis-japanese.txt")), shiftJISEntry);
    // Data without any bytes gives UTF-8, just as an empty file does.
    EXPECT_EQ(autoDetectedStringEncodingOfData({}), UTF8StringEncoding);
}

TEST(TRVStringEncodings, ConvertsBetweenNumbersAndMimeNames)
{
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("UTF-8")), UTF8StringEncoding);
    // Names are matched whatever their case, and the alias latin1 below leads to the same number
    // as the full name.
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("utf-8")), UTF8StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("ISO-8859-1")), ISOLatin1StringEncoding);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("latin1")), ISOLatin1StringEncoding);
    // 0 stands for no encoding, both for an unknown name and for a null one.
    EXPECT_EQ(stringEncodingForMIMEEncoding(QStringLiteral("no-such-charset")), 0u);
    EXPECT_EQ(stringEncodingForMIMEEncoding(QString()), 0u);
    EXPECT_EQ(MIMEEncodingForStringEncoding(UTF8StringEncoding), QStringLiteral("UTF-8"));
    EXPECT_EQ(MIMEEncodingForStringEncoding(ISOLatin1StringEncoding), QStringLiteral("ISO-8859-1"));
    EXPECT_TRUE(MIMEEncodingForStringEncoding(0x12345).isNull());
    // Every row's own name leads back to it, and its converter exists.
    for (const EncodingInfo& row : table()) {
        SCOPED_TRACE(row.ianaName);
        // Two rows sharing a name would fail here, since the name can lead back to only one
        // number.
        EXPECT_EQ(stringEncodingForMIMEEncoding(QString::fromLatin1(row.ianaName)), row.stringEncoding);
        EXPECT_TRUE(TRVStringDecoder(row.stringEncoding).isValid());
    }
}

TEST(TRVStringEncodings, ListsUnicodeFirstThenScriptFamilies)
{
    const QList<StringEncoding>& available = allAvailableStringEncodings();
    // The list must leave out no row of the table and add none; what follows then checks its
    // order.
    ASSERT_EQ(available.size(), qsizetype(table().size()));
    EXPECT_EQ(available.first(), UnicodeStringEncoding);   // kCFStringEncodingUnicode is the smallest
    EXPECT_EQ(available.indexOf(MacOSRomanStringEncoding), 8);   // after the eight Unicode forms
    // Western comes before Japanese, and Japanese before Chinese.
    EXPECT_LT(available.indexOf(WindowsCP1252StringEncoding), available.indexOf(shiftJISEntry));
    EXPECT_LT(available.indexOf(shiftJISEntry), available.indexOf(gb18030Entry));
}

TEST(TRVStringEncodings, BuiltInListSkipsEncodingsWithoutConverter)
{
    // The C locale's 8-bit encoding is ASCII; the Mac CJK encodings have no converter.
    EXPECT_EQ(defaultCStringEncoding(), ASCIIStringEncoding);
    const QList<StringEncoding> expected = {UnicodeStringEncoding, UTF8StringEncoding, MacOSRomanStringEncoding,
                                            WindowsCP1252StringEncoding, shiftJISEntry, gb18030Entry,
                                            ASCIIStringEncoding};
    // The lists are compared in order, so moving an entry fails as much as leaving one out.
    EXPECT_EQ(builtInEncodings(), expected);
}

TEST(TRVStringEncodings, EncodesStrictly)
{
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("Größe"), ISOLatin1StringEncoding), QByteArray("Gr\xF6\xDF" "e"));
    // A character the encoding lacks gives no bytes at all, not a question mark in its place;
    // Windows-1252, next, has the euro sign at 80.
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("€"), ISOLatin1StringEncoding), std::nullopt);
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("€"), WindowsCP1252StringEncoding), QByteArray("\x80"));
    EXPECT_EQ(dataUsingEncoding(QStringLiteral("a"), 0), std::nullopt);
    EXPECT_EQ(stringWithData("Gr\xC3\xB6", UTF8StringEncoding), QStringLiteral("Grö"));
    // F6 is ö in Latin-1 but no complete character in UTF-8, so the result is empty rather than Gr
    // with a replacement character.
    EXPECT_EQ(stringWithData("Gr\xF6", UTF8StringEncoding), std::nullopt);
}

TEST(TRVStringEncodings, GuessesACorpusOfDataFilesWithTheirExactText)
{
    // Either of these is accepted wherever a case expects Windows-1252.
    constexpr StringEncoding western[] = {WindowsCP1252StringEncoding, ISOLatin1StringEncoding};
    // 0 can serve as the marker because it is no encoding's number.
    constexpr StringEncoding noRequirement = 0;
    // Each case names the encoding its text is written in and the guess expected. Größe,Köln is a
    // hard one: in Latin-1 it holds F6 DF and F6 6C, both valid two-byte characters in GB 18030,
    // so checking that the bytes decode cannot rule out Chinese. A new case must use only
    // characters that its writtenIn encoding has.
    const struct
    {
        const char* name;
        QString text;
        StringEncoding writtenIn;
        // Latin-1 text may come back in either Western encoding; noRequirement records the answer.
        StringEncoding expected;
    } corpus[] = {
        {"one-line Latin-1 number and German word", QStringLiteral("12345,Größe"), ISOLatin1StringEncoding,
         WindowsCP1252StringEncoding},
        {"one-line Latin-1 city and GTIN", QStringLiteral("Köln,4006381333931"), ISOLatin1StringEncoding,
         WindowsCP1252StringEncoding},
        {"one-line Latin-1, one accent", QStringLiteral("ab,é"), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"one-line Latin-1, two words valid as GB 18030", QStringLiteral("Größe,Köln\n"), ISOLatin1StringEncoding,
         WindowsCP1252StringEncoding},
        {"one-line French", shortFile(frenchWords), WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"one-line German", shortFile(germanWords), WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"one-line Spanish", shortFile(spanishWords), WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"one-line Danish", shortFile(danishWords), WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"one-line Swedish", shortFile(swedishWords), WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"long French", longFile(frenchWords), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long German", longFile(germanWords), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long Spanish", longFile(spanishWords), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long Danish", longFile(danishWords), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long Swedish", longFile(swedishWords), ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long French and Danish", longFile((QByteArray(frenchWords) + '|' + danishWords).constData()),
         ISOLatin1StringEncoding, WindowsCP1252StringEncoding},
        {"long Windows-1252 with euro, oe and quotes", longFile("Bœuf à 2 €|L’œuvre «Crème»|Café “Noël”|Pâté — 3 €"),
         WindowsCP1252StringEncoding, WindowsCP1252StringEncoding},
        {"long Polish", longFile(polishWords), latin2Entry, latin2Entry},
        {"long Czech", longFile(czechWords), latin2Entry, latin2Entry},
        {"long Russian, Windows-1251", longFile(russianWords), cyrillicWindowsEntry, cyrillicWindowsEntry},
        {"long Russian, KOI8-R", longFile(russianWords), koi8REntry, koi8REntry},
        {"long Japanese, Shift_JIS", longFile(japaneseWords), shiftJISEntry, shiftJISEntry},
        {"long Chinese, GB 18030", longFile(chineseWords), gb18030Entry, gb18030Entry},
        // One line is too little to tell these from Western text.
        {"one-line Polish", shortFile(polishWords), latin2Entry, noRequirement},
        {"one-line Czech", shortFile(czechWords), latin2Entry, noRequirement},
        {"one-line Russian, Windows-1251", shortFile(russianWords), cyrillicWindowsEntry, noRequirement},
        {"one-line Russian, KOI8-R", shortFile(russianWords), koi8REntry, noRequirement},
    };
    for (const auto& file : corpus) {
        SCOPED_TRACE(file.name);
        const std::optional<QByteArray> bytes = dataUsingEncoding(file.text, file.writtenIn);
        // Stops the whole test if the text does not fit its encoding, since the value is read on
        // the next line.
        ASSERT_TRUE(bytes);
        const StringEncoding guessed = encodingForData(*bytes);
        // Whatever the guess, the file reads as text in it.
        EXPECT_TRUE(stringWithData(*bytes, guessed))
            << "guessed " << localizedNameOfStringEncoding(guessed).toStdString();
        // Such cases only need a guess that can decode the bytes, checked just above. The answer
        // is stored with the test results, and the stricter checks below are skipped.
        if (file.expected == noRequirement) {
            ::testing::Test::RecordProperty(file.name, MIMEEncodingForStringEncoding(guessed).toStdString());
            continue;
        }
        const bool isWestern = std::find(std::begin(western), std::end(western), guessed) != std::end(western);
        // A case expecting Windows-1252 passes with any encoding in western; all others need the
        // exact number.
        EXPECT_TRUE(file.expected == WindowsCP1252StringEncoding ? isWestern : guessed == file.expected)
            << "guessed " << localizedNameOfStringEncoding(guessed).toStdString();
        // The real measure is the text. A Latin-1 guess passes for German, whose letters have the
        // same bytes in both Western encodings, but not for the case with € and œ, which Latin-1
        // lacks.
        EXPECT_EQ(stringWithData(*bytes, guessed), file.text);
    }
}
