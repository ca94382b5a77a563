/*
 * Runs the sender that draws a random line from a QSO file, sends it and draws again, until Stop,
 * a line limit or a file with nothing to send. SendQso() writes a file, scans the folder and
 * starts the run through the file's command, and it returns only when the run is over. Whatever
 * ends the run must therefore be set up before that call. The tests compare the text shown, where
 * tokens such as ^AR stay as typed, with the signs sounded, where a token is one sign. Drawing
 * lines and looking up tokens are also tested without a run.
 */
#include "material/QsoFileSender.h"

#include "material/PracticeFileLists.h"
#include "support/SenderFixture.h"

#include <QMap>

namespace {
class QsoFileSenderTest : public SenderFixture {
protected:
    // Expects to find just the one file it wrote, so a test may call it once, and that file has
    // command 31.
    void SendQso(const QByteArray &content, const QString &name = QStringLiteral("qso.txt"))
    {
        WriteFile(QStringLiteral("QSO Files/") + name, content);
        lists.Scan();
        ASSERT_EQ(lists._arrQsoFiles.size(), 1);
        sender.OnSendQsoRange(int(lists._arrQsoFiles[0].iCommand));
    }
    void StopAfterPumps(int n)
    {
        // Takes over the view's pump hook, so it replaces a hook set earlier. The stopped flag
        // makes sure that Stop is pressed once.
        view.onPump = [this, n] {
            if (view.pumps >= n && !stopped) {
                stopped = true;
                session.OnActionsStopcw();
            }
        };
    }
    void ExpectIdle() const
    {
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    }

    PracticeFileLists lists;
    // Declared after lists, since members are built in this order and the sender is given the
    // lists.
    QsoFileSender sender{session, lists};
};

TEST_F(QsoFileSenderTest, RepeatsTheLineUntilStopWithTheProsignRunTogether)
{
    // CQ, DE and W1AW make eight signs and ^K the ninth. Spaces are not counted.
    StopAfterCharacters(18);  // two QSOs of nine signs each
    SendQso("cq de w1aw ^k\n");
    // Nothing is put between two passes, so the second CQ follows straight on ^K.
    EXPECT_EQ(view.upper, QStringLiteral("CQ DE W1AW ^KCQ DE W1AW ^K"));
    // The prosign K sounds like the letter K.
    EXPECT_EQ(Sent(), QStringLiteral("CQ DE W1AW KCQ DE W1AW K"));
    EXPECT_EQ(view.activities.first(), QStringLiteral("Send Qsos (qso.txt)"));
    ExpectIdle();
}

// One line of the file and what a single pass of it shows and sounds. A wrong count of signs stops
// the run too early or lets a second pass begin.
struct TokenCase {
    const char *name;
    const char *line;
    int signs;      // tone buffers one pass of the line gives
    QString upper;  // the sent text after one pass
    QString sent;
};

class QsoTokenCases : public QsoFileSenderTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(QsoTokenCases, TokensAreLookedUpAndTheWalkMovesThreeCharactersOn)
{
    StopAfterCharacters(GetParam().signs);
    SendQso(QByteArray(GetParam().line) + "\n");
    EXPECT_EQ(view.upper, GetParam().upper);
    EXPECT_EQ(Sent(), GetParam().sent);
    ExpectIdle();
}

// A token reaches from the caret to the next space, is shown whole and is sounded only if known;
// then the walk goes on three characters after the caret. "^ARX" is unknown, so it is shown in
// silence and the X left over is shown and sent again: "^ARXX". In "^K X" the three characters
// take in the space, which gives "^KX".
INSTANTIATE_TEST_SUITE_P(Tokens, QsoTokenCases,
                         ::testing::Values(TokenCase{"TwoTokensWithoutSpace", "^AR^K", 1, "^AR^K^K", "K"},
                                           TokenCase{"LongTokenTailIsSentAgain", "^ARX", 1, "^ARXX", "X"},
                                           TokenCase{"ShortTokenSwallowsTheSpace", "^K X", 2, "^KX", "KX"},
                                           TokenCase{"VeIsTheSkSign", "^VE", 1, "^VE", "<SK>"},
                                           TokenCase{"AaIsCode2001", "^AA", 1, "^AA", "<AS>"},
                                           TokenCase{"SnAndVa", "^SN ^VA", 2, "^SN ^VA", "<SN> <SK>"},
                                           TokenCase{"LowerCaseTokens", "^ar ^kn ^bk ^cl", 4, "^AR ^KN ^BK ^CL",
                                                     "<AR> <KN> <BK> <CL>"},
                                           TokenCase{"LoneCaretSendsNothing", "^ AB", 1, "^B", "B"},
                                           TokenCase{"TokenWithFullStop", "^AR.", 1, "^AR..", "."}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(QsoFileSenderTest, WithShowAfterOffEachLineIsShownWholeBeforeItIsSent)
{
    session._bShowAfterSent = false;
    QStringList shownBeforeFirstSign;
    view.onPump = [&] {
        if (ToneBuffers() == 0 && !view.upper.isEmpty())
            shownBeforeFirstSign << view.upper;
        // Three signs for the first pass and the C of the second make four.
        if (ToneBuffers() >= 4 && !stopped) {
            stopped = true;
            session.OnActionsStopcw();
        }
    };
    SendQso("cq k\n");  // three signs a pass: Stop comes at the second pass's C
    ASSERT_FALSE(shownBeforeFirstSign.isEmpty());
    EXPECT_EQ(shownBeforeFirstSign.first(), QStringLiteral("\r\nCQ K\r\n"));
    // Each pass shows the line between two line breaks and then adds the signs as they are sent: a
    // whole CQ K, the line again, then the single C.
    EXPECT_EQ(view.upper, QStringLiteral("\r\nCQ K\r\nCQ K\r\nCQ K\r\nC"));
    EXPECT_FALSE(view.upperGrey);
}

TEST_F(QsoFileSenderTest, ReadOnlyFileIsSent)
{
    WriteFile(QStringLiteral("QSO Files/ro.txt"), "TEST\n");
    // Without write permission, so the file opens only if the sender asks for reading alone.
    ASSERT_TRUE(QFile::setPermissions(QStringLiteral("QSO Files/ro.txt"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    lists.Scan();
    StopAfterCharacters(4);
    sender.OnSendQsoRange(31);
    EXPECT_EQ(Sent(), QStringLiteral("TEST"));
    ExpectIdle();
}

struct EndCase {
    const char *name;
    QByteArray content;
};

class QsoNothingToSend : public QsoFileSenderTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(QsoNothingToSend, EndsAtOnceWithIdle)
{
    // No Stop is set up here: a case that failed to end by itself would run on. "EmptyFirstLine"
    // ends although CQ follows, because drawing stops at the first empty line.
    SendQso(GetParam().content);
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_TRUE(messages.shown.empty());
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Files, QsoNothingToSend,
                         ::testing::Values(EndCase{"Empty", ""}, EndCase{"EmptyFirstLine", "\nCQ\n"},
                                           EndCase{"OnlyZeroBytes", QByteArray(5, '\0') + "\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(QsoFileSenderTest, MissingFileEndsAtOnceWithIdle)
{
    WriteFile(QStringLiteral("QSO Files/gone.txt"), "CQ\n");
    lists.Scan();
    // Removed after the scan, so the command still leads to an entry whose file is gone.
    QFile::remove(QStringLiteral("QSO Files/gone.txt"));
    sender.OnSendQsoRange(31);
    EXPECT_TRUE(audio.buffers.empty());
    ExpectIdle();
}

TEST_F(QsoFileSenderTest, BinaryFileRunsUntilStop)
{
    QByteArray bytes;
    // The step is 25 modulo 256, and 25 is odd, so each 256 bytes hold every value once, zero
    // bytes and line ends included.
    for (int i = 0; i < 2048; ++i)
        bytes.append(char((i * 104729 + 7) % 256));
    // Stops by pumps and not by signs, since nobody can say how many signs such a file gives.
    StopAfterPumps(300);
    SendQso(bytes, QStringLiteral("data.v1.2.bin"));
    ExpectIdle();
}

TEST(QsoGetRandomLine, OnlyLinesBeforeTheFirstEmptyLineAreDrawnAndEachEquallyOften)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three lines.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both kinds of line end are used, and neither may be left on a drawn line.
    file.write("ONE\r\nTWO\nTHREE\n\nNEVER\n");
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));

    QMap<QString, int> counts;
    const int draws = 1500;
    for (int i = 0; i < draws; ++i) {
        const std::optional<QString> line = QsoFileSender::GetRandomLine(path);
        ASSERT_TRUE(line.has_value());
        ++counts[*line];
    }
    // QMap keeps its keys sorted, hence this order. NEVER stands after the empty line and must not
    // turn up.
    EXPECT_EQ(counts.keys(), (QStringList{"ONE", "THREE", "TWO"}));
    // 500 of each are expected, with a standard deviation of sqrt(1500 * 1/3 * 2/3), about 18.
    for (const int count : counts)
        EXPECT_NEAR(count, draws / 3, 150);  // about eight standard deviations
}

TEST(QsoGetRandomLine, NoLineFromMissingOrEmptyFiles)
{
    QTemporaryDir dir;
    EXPECT_FALSE(QsoFileSender::GetRandomLine(dir.filePath(QStringLiteral("missing.txt"))).has_value());
    // A folder in place of a file gives no line either.
    EXPECT_FALSE(QsoFileSender::GetRandomLine(dir.path()).has_value());
    QFile empty(dir.filePath(QStringLiteral("empty.txt")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(QsoFileSender::GetRandomLine(empty.fileName()).has_value());
}

TEST(QsoTokenTable, CodesOfEveryToken)
{
    // ^SK, ^VA and ^VE share one code, so these three sound alike.
    const QMap<QString, int32_t> expected = {{"^AR", 2000}, {"^AA", 2001}, {"^BK", 2002}, {"^CL", 2003}, {"^K", 2004},
                                             {"^KN", 2005}, {"^SK", 2006}, {"^VA", 2006}, {"^SN", 2007}, {"^VE", 2006}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(QsoFileSender::TokenCode(it.key()), it.value()) << it.key().toStdString();
    // The lookup wants the exact token in capitals. That "^ar" is unknown here but sounds in a run
    // shows that the sender puts the line in capitals first.
    for (const char *unknown : {"^", "^AR.", "^AS", "^ar", "AR", "^KK"})
        EXPECT_FALSE(QsoFileSender::TokenCode(QString::fromLatin1(unknown)).has_value()) << unknown;
}
}  // namespace

namespace {
TEST_F(QsoFileSenderTest, LineLimitEndsTheRunLikeTheEndOfTheFile)
{
    // The limit counts lines, not signs: three draws of CQ.
    sender.SetLineLimit(3);
    SendQso("CQ\n");
    EXPECT_EQ(Sent(), QStringLiteral("CQCQCQ"));
    // The run ended by itself, so the stop flag must not be left set.
    EXPECT_FALSE(session._bMustStop);
    ExpectIdle();
}
}  // namespace
