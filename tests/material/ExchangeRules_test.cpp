// Exchange files: good files and every kind of fault with its message, the
// folder of files (the shipped samples among them), drawing a caller's
// exchange, the learner's own, and checking a logged exchange.

#include "material/pileup/ExchangeRules.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses text that a test takes for granted. A function that returns a value cannot use
// ASSERT_TRUE, so a parse error is recorded as a failure and the default exchange is returned,
// which lets the test run on without reading an empty optional.
ExchangeRules MustParse(const QString &text)
{
    QString error;
    const std::optional<ExchangeRules> rules = ExchangeRules::Parse(text, QStringLiteral("t.exchange"), &error);
    EXPECT_TRUE(rules.has_value()) << error.toStdString();
    return rules.value_or(ExchangeRules::Default());
}

// Cut letters read back by hand, independent of the code under test.
const QMap<QChar, QChar> kReadBack = {{'T', '0'}, {'O', '0'}, {'A', '1'}, {'U', '2'}, {'V', '3'},
                                      {'E', '5'}, {'B', '7'}, {'D', '8'}, {'N', '9'}};

// ---------------------------------------------------------------- good files

struct GoodCase {
    // Used as the test's name, so it must be unique in the table and made of letters, digits and
    // underscores.
    const char *name;
    const char *text;
    QString exchangeName;
    int fields;
    QString mine;  // Mine(7)
};

class GoodFiles : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFiles, ParseWithNameFieldsAndOwnExchange)
{
    const GoodCase &c = GetParam();
    QString error = QStringLiteral("untouched");
    const std::optional<ExchangeRules> rules =
        ExchangeRules::Parse(QString::fromUtf8(c.text), QStringLiteral("t.exchange"), &error);
    ASSERT_TRUE(rules.has_value()) << error.toStdString();
    EXPECT_EQ(rules->Name(), c.exchangeName);
    EXPECT_EQ(rules->Fields().size(), c.fields);
    // The 7 is the learner's serial. It shows in exchanges with a serial field and has no effect
    // on the others.
    EXPECT_EQ(rules->Mine(7), c.mine);
}

// The learner's own exchange cuts the report but not the numbers: with "cut N" 599 becomes 5NN and
// 579 becomes 57N, while serial 7 with "cut T N" stays 007 and not TT7. Serials are padded to
// three digits unless "pad" says otherwise, so "pad 1" gives 7. Without "mine" the first listed
// value is sent, or the low end of the first range, so "1-10" gives 1. In the exchange name runs
// of spaces become one, but its case is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodFiles,
    ::testing::Values(
        GoodCase{"SerialIsPaddedAndReportCut",
                 "exchange RST and serial number\nfield rst cut N\nfield serial cut T N\n", "RST and serial number", 2,
                 "5NN 007"},
        GoodCase{"CommentsBlanksCaseCrLfAndByteOrderMark",
                 "\xEF\xBB\xBF# a comment\r\n\r\n   EXCHANGE   My  Test   # after the name\r\n"
                 "FIELD Zone 3-5 Pad 2 MINE 4\r\n",
                 "My Test", 1, "04"},
        GoodCase{"WordsAreUpperCasedAndMineChosen",
                 "exchange name and number\nfield name bob jim mine tom\nfield number 1-10\n", "name and number", 2,
                 "TOM 1"},
        GoodCase{"FirstWordWithoutMine", "exchange S\nfield state ma ny on\n", "S", 1, "MA"},
        GoodCase{"ListedReportCutOnlyWhereAllowed", "exchange R\nfield rst 579 559 cut N\n", "R", 1, "57N"},
        GoodCase{"ReportWithoutCut", "exchange R\nfield rst 599 579 mine 579\n", "R", 1, "579"},
        GoodCase{"ZoneDefaultsToOneToForty", "exchange Z\nfield rst cut N\nfield zone cut T N\n", "Z", 2, "5NN 1"},
        GoodCase{"SerialPadOfOne", "exchange S\nfield serial pad 1\nfield word 73 TU\n", "S", 2, "7 73"},
        GoodCase{"EightFields",
                 "exchange E\nfield rst\nfield rst\nfield rst\nfield rst\nfield rst\nfield rst\n"
                 "field rst\nfield serial\n",
                 "E", 8, "599 599 599 599 599 599 599 007"}),
    [](const ::testing::TestParamInfo<GoodCase> &info) { return std::string(info.param.name); });

// However they are written, the letters are stored in upper case, without spaces and in the order
// of the file.
TEST(ExchangeRules, CutLettersMayBeWrittenTogetherOrApart)
{
    const ExchangeRules apart = MustParse(QStringLiteral("exchange A\nfield serial cut T N A\n"));
    const ExchangeRules together = MustParse(QStringLiteral("exchange A\nfield serial cut tna\n"));
    EXPECT_EQ(apart.Fields().first().cutLetters, QStringLiteral("TNA"));
    EXPECT_EQ(together.Fields().first().cutLetters, QStringLiteral("TNA"));
}

// ---------------------------------------------------------------- bad files

struct BadCase {
    const char *name;
    const char *text;
    // The message without its file name, which the test puts in front.
    QString error;
};

class BadFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFiles, GiveOneMessageNamingFileAndLine)
{
    const BadCase &c = GetParam();
    QString error;
    // The file name contains a space, and the message must carry it whole.
    const std::optional<ExchangeRules> rules =
        ExchangeRules::Parse(QString::fromUtf8(c.text), QStringLiteral("My Contest.exchange"), &error);
    EXPECT_FALSE(rules.has_value());
    EXPECT_EQ(error, QStringLiteral("My Contest.exchange, ") + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadCase{"Empty", "", "line 1: the file is empty (it needs \"exchange <name>\" and its fields)"},
        BadCase{"OnlyComments", "# nothing\n\n   \n",
                "line 1: the file is empty (it needs \"exchange <name>\" and its fields)"},
        BadCase{"FieldBeforeName", "# c\nfield rst\n", "line 2: expected \"exchange <name>\" first, found \"field\""},
        BadCase{"NameMissing", "exchange   # no name\nfield rst\n", "line 1: the exchange has no name"},
        BadCase{"NoFields", "exchange X\n# later\n\n", "line 1: the exchange \"X\" has no fields"},
        BadCase{"SecondExchange", "exchange X\nfield rst\nexchange Y\n",
                "line 3: a second \"exchange\" line (one exchange a file)"},
        BadCase{"UnknownStatement", "exchange X\nfeld rst\n",
                "line 2: unknown statement \"feld\" (expected \"field\")"},
        BadCase{"FieldWithoutKind", "exchange X\nfield\n",
                "line 2: the field has no kind (rst, serial, zone, number, name, state, word)"},
        BadCase{"UnknownKind", "exchange X\nfield colour red\n",
                "line 2: unknown field kind \"colour\" (rst, serial, zone, number, name, state, word)"},
        BadCase{"CutReportAsValue", "exchange X\nfield rst 5NN\n", "line 2: \"5NN\" is not a report such as 599"},
        BadCase{"ReportOutOfForm", "exchange X\nfield rst 609\n", "line 2: \"609\" is not a report such as 599"},
        BadCase{"SerialWithValues", "exchange X\nfield serial 1-10\n",
                "line 2: a serial field takes no values (each station sends its own serial)"},
        BadCase{"NotANumber", "exchange X\n\nfield zone 1-x\n",
                "line 3: \"1-x\" is not a number or range from 0 to 99999, such as 1-40"},
        BadCase{"NumberTooLarge", "exchange X\nfield number 100000\n",
                "line 2: \"100000\" is not a number or range from 0 to 99999, such as 1-40"},
        BadCase{"ReversedRange", "exchange X\nfield zone 40-1\n", "line 2: the range \"40-1\" is empty (low-high)"},
        BadCase{"NumberWithoutNumbers", "exchange X\nfield number cut T\n",
                "line 2: the number field lists no numbers, e.g. \"field number 1-3999\""},
        BadCase{"WordsMissing", "exchange X\nfield rst\nfield name # none yet\n",
                "line 3: the name field lists no values"},
        BadCase{"UnsendableWord", "exchange X\nfield name BOB O'BRIEN\n",
                "line 2: \"O'BRIEN\" cannot be sent (letters, digits and / only)"},
        BadCase{"CutWords", "exchange X\nfield state MA cut T\n",
                "line 2: a state field cannot be cut (cut numbers are for numbers and reports)"},
        BadCase{"UnknownCutLetter", "exchange X\nfield serial cut TX\n",
                "line 2: \"X\" is not a cut number letter (T O A U V E B D N)"},
        BadCase{"CutWithoutLetters", "exchange X\nfield serial cut pad 3\n",
                "line 2: \"cut\" needs its letters, e.g. \"cut T N\""},
        BadCase{"PadTooWide", "exchange X\nfield serial pad 7\n",
                "line 2: \"pad\" needs a number of digits from 1 to 6"},
        BadCase{"PadWithoutDigits", "exchange X\nfield zone pad\n",
                "line 2: \"pad\" needs a number of digits from 1 to 6"},
        BadCase{"PadReport", "exchange X\nfield rst pad 3\n", "line 2: a rst field cannot be padded"},
        BadCase{"MineSerial", "exchange X\nfield serial mine 5\n",
                "line 2: a serial field has no \"mine\" value (you send your serial)"},
        BadCase{"MineNotANumber", "exchange X\nfield zone 1-40 mine 4-5\n",
                "line 2: \"4-5\" is not a value for a zone field"},
        BadCase{"MineWithoutValue", "exchange X\nfield name BOB mine\n", "line 2: \"mine\" needs the value you send"},
        BadCase{"ValueAfterOptions", "exchange X\nfield zone pad 2 5\n",
                "line 2: value \"5\" after the options (values come first)"},
        BadCase{"NineFields",
                "exchange X\nfield rst\nfield rst\nfield rst\nfield rst\nfield rst\nfield rst\nfield rst\n"
                "field rst\nfield rst\n",
                "line 10: more than 8 fields"}),
    [](const ::testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- folders

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keeps the order of the list, so that comparing the names also checks how LoadFolder sorts.
QStringList NamesOf(const QList<ExchangeRules> &list)
{
    QStringList names;
    for (const ExchangeRules &rules : list)
        names.append(rules.Name());
    return names;
}

TEST(ExchangeFolder, KeepsGoodFilesByNameAndReportsEachBadOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath("b.exchange"), "exchange Beta\nfield serial\n");
    Write(dir.filePath("A.exchange"), "exchange Alpha\nfield rst\n");
    Write(dir.filePath("c.exchange"), "exchange Gamma\nfield rst\nfield zone 0-x\n");
    Write(dir.filePath("d.exchange"), "");
    Write(dir.filePath("e.exchange"), "# the same name again\nexchange ALPHA\nfield serial\n");
    // Another extension: the file is passed over without an error, though its content would parse.
    Write(dir.filePath("notes.txt"), "exchange Not read\nfield rst\n");
    // One byte over the limit. The file is refused by its size, so its message has no line number.
    Write(dir.filePath("f.exchange"), QByteArray(ExchangeRules::kMaxFileBytes + 1, '#'));
    // A folder whose name fits the pattern must show up neither among the exchanges nor among the
    // errors.
    ASSERT_TRUE(QDir(dir.path()).mkdir("g.exchange"));

    QStringList errors;
    const QList<ExchangeRules> loaded = ExchangeRules::LoadFolder(dir.path(), &errors);
    EXPECT_EQ(NamesOf(loaded), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(errors, (QStringList{
                          "c.exchange, line 3: \"0-x\" is not a number or range from 0 to 99999, such as 1-40",
                          "d.exchange, line 1: the file is empty (it needs \"exchange <name>\" and its fields)",
                          "e.exchange, line 2: the exchange \"ALPHA\" is already defined in A.exchange",
                          "f.exchange: larger than 64 KiB, not an exchange file",
                      }));
}

// A folder that does not exist counts as one without exchanges, unlike a file that cannot be used,
// which is reported.
TEST(ExchangeFolder, MissingFolderGivesNothingAndNoError)
{
    QTemporaryDir dir;
    QStringList errors;
    EXPECT_TRUE(ExchangeRules::LoadFolder(dir.filePath("none"), &errors).isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

QString SamplesFolder()
{
    // If the variable is not set, the path starts at /data. LoadFolder reports no error for a
    // missing folder, so the tests notice this by the exchanges they lack and not by a message.
    return qEnvironmentVariable("TELVARO_SOURCE_DIR") + QStringLiteral("/data/Exchange Files");
}

TEST(ExchangeFolder, ShippedSamplesAllLoad)
{
    QStringList errors;
    const QList<ExchangeRules> loaded = ExchangeRules::LoadFolder(SamplesFolder(), &errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The order ignores case: by character code the capital R of "RST" would come before the small
    // n of "name".
    EXPECT_EQ(NamesOf(loaded), (QStringList{"name and number", "RST and CQ zone", "RST and serial number",
                                            "RST and state or province"}));
    QStringList mine;
    // With 12 the padding is visible as 012, and the zone of 14 is seen not to depend on the
    // serial.
    for (const ExchangeRules &rules : loaded)
        mine.append(rules.Mine(12));
    EXPECT_EQ(mine, (QStringList{"TOM 1", "5NN 14", "5NN 012", "5NN MA"}));
}

TEST(ExchangeFolder, DefaultIsTheShippedSerialExchange)
{
    QStringList errors;
    const QList<ExchangeRules> loaded = ExchangeRules::LoadFolder(SamplesFolder(), &errors);
    const auto shipped = std::find_if(loaded.begin(), loaded.end(),
                                      [](const ExchangeRules &r) { return r.Name() == "RST and serial number"; });
    // Has to be an ASSERT, because the iterator is dereferenced below.
    ASSERT_NE(shipped, loaded.end());
    const ExchangeRules fallback = ExchangeRules::Default();
    EXPECT_EQ(fallback.Name(), QStringLiteral("RST and serial number"));
    EXPECT_EQ(fallback.Mine(3), shipped->Mine(3));
    // Two generators with one seed give the same numbers as long as both exchanges take equally
    // many in the same order. A single extra draw on one side would put the two out of step, so
    // the loop compares how they draw as well as what they allow.
    std::mt19937 a(11), b(11);
    for (int serial = 1; serial < 60; ++serial)
        EXPECT_EQ(fallback.Draw(a, serial), shipped->Draw(b, serial));
}

// ---------------------------------------------------------------- drawing

TEST(ExchangeDraw, SerialIsSentInFullOrCutAndNothingElse)
{
    const ExchangeRules rules = ExchangeRules::Default();
    struct Case {
        int serial;
        QSet<QString> forms;
    };
    // Serial 1 is padded to 001 and cut to TT1, and 90 becomes 090 or TNT. 1234 is longer than the
    // padding and has no 0 or 9 to cut, so it has one form. The report is sent as 5NN in each of
    // them.
    for (const Case &c :
         {Case{1, {"5NN 001", "5NN TT1"}}, Case{90, {"5NN 090", "5NN TNT"}}, Case{1234, {"5NN 1234"}}}) {
        std::mt19937 random(7);
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(rules.Draw(random, c.serial));
        // Comparing whole sets works both ways: 200 draws must show each form at least once, and a
        // half-cut serial such as T01 would be one too many.
        EXPECT_EQ(seen, c.forms) << c.serial;
    }
}

// Checks a drawn exchange word by word against its field, reading cut
// letters back by hand; returns the failures.
QString CheckDrawn(const ExchangeRules &rules, const QString &drawn, int serial)
{
    // A doubled space would give an empty word and so a wrong count. The equal count is also what
    // makes it right to use one index for words and fields below.
    const QStringList words = drawn.split(' ');
    if (words.size() != rules.Fields().size())
        return "word count of " + drawn;
    for (int i = 0; i < words.size(); ++i) {
        const ExchangeRules::Field &field = rules.Fields()[i];
        const QString &word = words[i];
        // These kinds are sent as listed, without cutting, so the word itself must be in the
        // field's list.
        if (field.kind == ExchangeRules::Kind::Name || field.kind == ExchangeRules::Kind::State ||
            field.kind == ExchangeRules::Kind::Word) {
            if (!field.words.contains(word))
                return word + " not listed";
            continue;
        }
        QString digits;
        for (QChar c : word) {
            // A letter counts as a digit only if the field allows it and the table above knows it.
            // With "cut T N" the word TNT reads 0, 9, 0 and gives "090", so the value is 90; an A
            // in the same field is a failure.
            if (c.isDigit())
                digits += c;
            else if (field.cutLetters.contains(c) && kReadBack.contains(c))
                digits += kReadBack.value(c);
            else
                return QString(c) + " not allowed in " + drawn;
        }
        const int value = digits.toInt();
        // The padding is a least width and not an exact one: 1234 is right with a padding of 3,
        // while 7 must arrive as 007 or TT7.
        if (field.kind == ExchangeRules::Kind::Serial) {
            if (value != serial || digits.size() < field.padDigits)
                return "serial " + word;
            continue;
        }
        // Reports come here as well as zones and numbers, so 5NN is read back as 599 and looked up
        // in the field's list. Both ends of a range belong to it, and one match is enough.
        bool listed = false;
        for (const auto &range : field.numbers)
            listed = listed || (value >= range.first && value <= range.second);
        if (!listed)
            return word + " out of the list";
    }
    return {};
}

TEST(ExchangeDraw, EveryDrawIsValidAndMatchesItself)
{
    QStringList errors;
    QList<ExchangeRules> all = ExchangeRules::LoadFolder(SamplesFolder(), &errors);
    // Adds to the samples two letters for the same digit, T and O for 0, a choice of reports, a
    // padded list that mixes single numbers with a range, and words with a digit or a slash.
    all.append(MustParse("exchange Mixed\nfield rst 579 339 cut N B V\nfield number 0 5 90-99 pad 2 cut T O E A\n"
                         "field word A1 B/2\nfield zone 7\n"));
    // Four samples and the one added here. If the samples were not found, the loop would otherwise
    // pass on the added exchange alone.
    ASSERT_EQ(all.size(), 5);
    for (const ExchangeRules &rules : all) {
        std::mt19937 random(2024);
        for (int i = 0; i < 300; ++i) {
            // Runs from 1 to 2094, so serials shorter than, equal to and longer than the usual
            // three digits are drawn.
            const int serial = 1 + i * 7;
            const QString drawn = rules.Draw(random, serial);
            EXPECT_EQ(CheckDrawn(rules, drawn, serial), QString()) << rules.Name().toStdString();
            EXPECT_TRUE(rules.Matches(drawn, drawn)) << drawn.toStdString();
            // A logged exchange may be in lower case and end in spaces, yet must match like the
            // exact text.
            EXPECT_TRUE(rules.Matches(drawn, drawn.toLower() + "  ")) << drawn.toStdString();
        }
    }
}

TEST(ExchangeDraw, SameSeedSameStations)
{
    const ExchangeRules rules = MustParse("exchange Z\nfield rst cut N\nfield zone 1-40 cut T N\n");
    std::mt19937 a(5), b(5);
    QStringList first, second;
    for (int i = 0; i < 20; ++i) {
        first.append(rules.Draw(a, i));
        second.append(rules.Draw(b, i));
    }
    EXPECT_EQ(first, second);
    // Two equal lists would also come from a draw that ignores its generator, so the 20 exchanges
    // must differ among themselves too.
    EXPECT_GT(QSet<QString>(first.begin(), first.end()).size(), 10);  // zones vary
}

TEST(ExchangeDraw, FieldsWithoutCutNeverCarryLetters)
{
    // Numbers from 90 to 99 each begin with a 9, which would be sent as N if cutting were allowed.
    // An uncut exchange therefore has to start with "599 9" every time.
    const ExchangeRules rules = MustParse("exchange N\nfield rst\nfield number 90-99\n");
    std::mt19937 random(3);
    for (int i = 0; i < 100; ++i) {
        const QString drawn = rules.Draw(random, i);
        EXPECT_TRUE(drawn.startsWith("599 9")) << drawn.toStdString();
        for (QChar c : drawn)
            EXPECT_TRUE(c.isDigit() || c == ' ') << drawn.toStdString();
    }
}

// ---------------------------------------------------------------- matching

struct MatchCase {
    const char *name;
    const char *rules;  // empty: the default exchange
    // What the station sent, passed to Matches first; the learner's log goes second.
    const char *sent;
    const char *logged;
    bool matches;
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, ReadsCutNumbersReportsAndCase)
{
    const MatchCase &c = GetParam();
    // Looks at the first character of the text, so an empty string picks the default exchange.
    const ExchangeRules rules = *c.rules ? MustParse(QString::fromUtf8(c.rules)) : ExchangeRules::Default();
    EXPECT_EQ(rules.Matches(c.sent, c.logged), c.matches);
}

// Three exchanges that differ in what may be cut: the zone with T and N, the number with nothing,
// and the serial with A as well.
const char *kZone = "exchange Z\nfield rst cut N\nfield zone cut T N\n";
const char *kNameNumber = "exchange N\nfield name BOB ROB\nfield number 1-3999\n";
const char *kWithA = "exchange A\nfield rst cut N\nfield serial cut T A N\n";

// Both sides are read as numbers, so TT1, 001 and 1 agree, and so do 5 and 05. A cut letter counts
// only where the field allows it: TTA is 001 with "cut T A N" but not in the default exchange, and
// NT is not 90 in a number field without "cut". The report may be left out of the log, but a wrong
// one fails, and so does a missing number or an extra word.
INSTANTIATE_TEST_SUITE_P(Cases, Matching,
                         ::testing::Values(MatchCase{"CutSerialAgainstDigits", "", "5NN TT1", "599 001", true},
                                           MatchCase{"LeadingZerosDoNotCount", "", "5NN TT1", "5nn   1", true},
                                           MatchCase{"NineCutInside", "", "5NN 1N1", "5NN 191", true},
                                           MatchCase{"ReportLeftOut", "", "5NN TT1", "001", true},
                                           MatchCase{"ReportLeftOutCutKept", "", "5NN 001", "tt1", true},
                                           MatchCase{"WrongSerial", "", "5NN TT1", "5NN 002", false},
                                           MatchCase{"WrongReport", "", "5NN 001", "579 001", false},
                                           MatchCase{"LetterTheFileDoesNotAllow", "", "5NN 001", "5NN OO1", false},
                                           MatchCase{"AllowedElsewhereOnly", "", "5NN TTA", "5NN 001", false},
                                           MatchCase{"AllowedHere", kWithA, "5NN TTA", "5NN 001", true},
                                           MatchCase{"NothingLogged", "", "5NN 001", "", false},
                                           MatchCase{"ExtraWord", "", "5NN 001", "5NN 001 TU", false},
                                           MatchCase{"ZonePadded", kZone, "5NN 5", "599 05", true},
                                           MatchCase{"ZoneCut", kZone, "5NN 1T", "5NN 10", true},
                                           MatchCase{"WrongZone", kZone, "5NN 14", "5NN 15", false},
                                           MatchCase{"NameIgnoresCase", kNameNumber, "BOB 1234", " bob  1234 ", true},
                                           MatchCase{"WrongName", kNameNumber, "BOB 1234", "ROB 1234", false},
                                           MatchCase{"NameOnly", kNameNumber, "BOB 1234", "BOB", false},
                                           MatchCase{"NumberIsNotCut", kNameNumber, "BOB 90", "BOB NT", false}),
                         [](const ::testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

}  // namespace

namespace {
// A hostile file: what the message quotes of it is escaped and cut.
TEST(ExchangeFolder, AMessageQuotesAHostileLineReadably)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first file is exactly as large as allowed, so it gets past the size check and fails as
    // text. An escape is not split by the cut: 28 of two characters make 56, and with "..." the
    // quote has 59; one more would make 61. Unlike a call list, a file of NULs is faulted here for
    // its first word. In the second file the quoted word keeps its lower case.
    const struct {
        const char *name;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"nul.exchange", QByteArray(ExchangeRules::kMaxFileBytes, '\0'),
         "nul.exchange, line 1: expected \"exchange <name>\" first, found \"" +
             QString(QStringLiteral("\\0")).repeated(28) + "...\""},
        {"escape.exchange", "exchange Sprint\nfield word \x1b]0;owned\x07\n",
         "escape.exchange, line 2: \"\\x1B]0;owned\\x07\" cannot be sent (letters, digits and / only)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a folder with its own file alone, since the errors are compared as a
        // whole list. This removes the folder itself too, so it is made again on the next line.
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        // The file object lives on until the end of the loop body, so without closing it here
        // LoadFolder could find bytes still waiting in its buffer.
        file.close();
        QStringList errors;
        EXPECT_TRUE(ExchangeRules::LoadFolder(dir.path(), &errors).isEmpty());
        EXPECT_EQ(errors, QStringList{c.error}) << errors.join(QLatin1Char('\n')).toStdString();
    }
}
}  // namespace
