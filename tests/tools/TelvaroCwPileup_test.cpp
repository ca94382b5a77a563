// telvaro-cw --pileup-demo: a scripted minute of a pileup, read back by an
// independent Morse decoder (sox + multimon-ng). The decoder follows one
// signal at a time, so each over the tool reports is cut out of the file
// and filtered to its own tone before it is decoded.

#include "support/MultimonDecode.h"
#include "support/TestEnvironment.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// PileupDemoTest writes these to its calls.txt and the tests check the callers against them, so a
// call changed here changes both sides.
const QStringList kCalls = {QStringLiteral("K7ABC"), QStringLiteral("W1AW"),  QStringLiteral("DL2QQ"),
                            QStringLiteral("JA1RL"), QStringLiteral("VK2ZZ"), QStringLiteral("OH2BH"),
                            QStringLiteral("G3XYZ"), QStringLiteral("N5TJ")};

// The tool is looked for beside the test binary. applicationDirPath needs an application object,
// which the first call makes; the statics before it stay valid as long as it does.
QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwPileup_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

// One line the tool prints, field by field: start and end in seconds, tone, speed, who sends, and
// the text, which may hold spaces.
struct Over {
    double startS = 0, endS = 0;
    int toneHz = 0, wpm = 0;
    QString who, text;
};

// If the run fails, ok stays false and the rest stays empty, so callers assert ok before they use
// the overs.
struct Demo {
    bool ok = false;
    QList<Over> overs;
    QString worked;
};

// Runs the tool and sorts its lines by their number of fields. "worked K7ABC" has two and names
// the station; a line such as "0.5 9.1 700 20 learner CQ TEST DL1ABC" has eight and becomes an
// Over. Other lines are passed over.
Demo Render(const QStringList &args)
{
    Demo demo;
    QProcess p;
    p.start(Tool(), args);
    // waitForFinished also returns false if the tool could not be started. The exit status is
    // asked before the exit code because the code means nothing after a crash.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return demo;
    for (const QString &line :
         QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 2 && f[0] == QLatin1String("worked")) {
            demo.worked = f[1];
        } else if (f.size() >= 6) {
            // The text was split with the rest of the line, so everything from the sixth field on
            // is joined again.
            demo.overs.append(
                {f[0].toDouble(), f[1].toDouble(), f[2].toInt(), f[3].toInt(), f[4], f.mid(5).join(QLatin1Char(' '))});
        }
    }
    demo.ok = true;
    return demo;
}

// The over alone: cut out with a little room, filtered 60 Hz either side of
// its tone, slowed to a dot of 60 ms where it is faster, with a second of
// silence after it so the decoder ends its last character.
QString DecodeOver(const QString &wav, const Over &over)
{
    // At 25 wpm a dot lasts 1200 / 25 = 48 ms; the factor 20 / 25 = 0.8 stretches it to 60 ms and
    // the character gap of three dots to 180 ms. At 15 wpm the factor is 1 and the dot stays 80
    // ms. The speed must be above 0, as everything here divides by it.
    const double factor = over.wpm > 20 ? 20.0 / over.wpm : 1.0;
    const int dotMs = static_cast<int>(1200.0 / over.wpm / factor);
    const int charSilenceMs = static_cast<int>(3 * 1200.0 / over.wpm / factor);
    // An over from 2.0 to 5.0 s is cut from 1.95 s for 3.3 s, so to 5.25 s; max keeps the start
    // from going below 0. The order of the effects matters: speed also lowers the pitch (700 Hz
    // becomes 560 at 0.8), so the filter around the tone has to come before it, and the silence is
    // added last so that it is not stretched.
    return multimon::DecodeMorse(wav, dotMs, charSilenceMs,
                                 {QStringLiteral("trim"), QString::number(std::max(0.0, over.startS - 0.05), 'f', 3),
                                  QString::number(over.endS - over.startS + 0.3, 'f', 3), QStringLiteral("sinc"),
                                  QStringLiteral("%1-%2").arg(over.toneHz - 60).arg(over.toneHz + 60),
                                  QStringLiteral("speed"), QString::number(factor, 'f', 6), QStringLiteral("pad"),
                                  QStringLiteral("0"), QStringLiteral("1")});
}

class PileupDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        TELVARO_DECODER_OR_SKIP();
        ASSERT_TRUE(dir.isValid());
        // The file is closed when SetUp returns, so the whole list is on disk before a test starts
        // the tool.
        QFile calls(dir.filePath(QStringLiteral("calls.txt")));
        ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
        calls.write(kCalls.join(QLatin1Char('\n')).toLatin1());
    }
    // Only the file and the seed vary. The call DL1ABC and the 700 Hz tone are what the tests
    // below look for, so they have to change together. The list is returned by value, and a test
    // can append further options to it.
    QStringList Args(const QString &wav, int seed) const
    {
        return {QStringLiteral("--pileup-demo"), wav,
                QStringLiteral("--seed"),        QString::number(seed),
                QStringLiteral("--calls"),       dir.filePath(QStringLiteral("calls.txt")),
                QStringLiteral("--my-call"),     QStringLiteral("DL1ABC"),
                QStringLiteral("--wpm"),         QStringLiteral("20"),
                QStringLiteral("--tone"),        QStringLiteral("700")};
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(PileupDemoTest, TheDecoderHearsTheCqAndTheWorkedStationsCall)
{
    // Several seeds, so that the checks do not rest on one lucky draw.
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const QString wav = dir.filePath(QStringLiteral("demo%1.wav").arg(seed));
        const Demo demo = Render(Args(wav, seed));
        ASSERT_TRUE(demo.ok);
        ASSERT_TRUE(kCalls.contains(demo.worked)) << demo.worked.toStdString();
        // One minute at 44100 frames a second and 4 bytes a frame is 10,584,000 bytes, and 46 more
        // for the header make 10,584,046. One frame either way is allowed.
        EXPECT_NEAR(QFile(wav).size(), 46 + 60 * 44100 * 4, 4);

        // The learner's first over is the CQ, on the practice tone.
        ASSERT_FALSE(demo.overs.isEmpty());
        const Over &cq = demo.overs.first();
        EXPECT_EQ(cq.who, QStringLiteral("learner"));
        EXPECT_EQ(cq.toneHz, 700);
        const QString cqText = DecodeOver(wav, cq);
        EXPECT_TRUE(cqText.contains(QStringLiteral("CQ TEST DL1ABC"))) << cqText.toStdString();

        // The worked station repeats its call alone after the partial call.
        bool heard = false;
        // Only an over whose whole text is the call counts, not one that has it among other words.
        // One clear decode is enough; with no such over heard stays false and the test fails.
        for (const Over &o : demo.overs)
            if (o.who == demo.worked && o.text == demo.worked) {
                const QString decoded = DecodeOver(wav, o);
                heard = heard || decoded.contains(demo.worked);
            }
        EXPECT_TRUE(heard) << "the worked station's call was not decoded";
        // Every caller's call comes from the list and some stations call at once.
        int callers = 0;
        for (const Over &o : demo.overs)
            if (o.who != QStringLiteral("learner")) {
                EXPECT_TRUE(kCalls.contains(o.who));
                // The tones may lie from 400 to 1000 Hz.
                EXPECT_LE(std::abs(o.toneHz - 700), 300);
                // This counts overs, not different stations.
                ++callers;
            }
        EXPECT_GE(callers, 3);
    }
}

// Files b and c come from equal options under different names and must match byte for byte. File a
// has the same seed without --snr; that it differs shows the option takes effect, which two equal
// files alone would not.
TEST_F(PileupDemoTest, TheSameSeedGivesTheSameFile)
{
    const QString a = dir.filePath(QStringLiteral("a.wav")), b = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(Render(Args(a, 5)).ok);
    ASSERT_TRUE(Render(Args(b, 5) << QStringLiteral("--snr") << QStringLiteral("10")).ok);
    const QString c = dir.filePath(QStringLiteral("c.wav"));
    ASSERT_TRUE(Render(Args(c, 5) << QStringLiteral("--snr") << QStringLiteral("10")).ok);
    QFile fb(b), fc(c), fa(a);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly) && fc.open(QIODevice::ReadOnly) && fa.open(QIODevice::ReadOnly));
    const QByteArray bb = fb.readAll();
    EXPECT_EQ(bb, fc.readAll());
    EXPECT_NE(bb, fa.readAll()) << "the noise should change the sound";
}

// The first run gives --activity together with --text instead of --pileup-demo, the second gives
// the demo an activity of 11. Both must end with status 2, and the second must leave no file.
TEST_F(PileupDemoTest, BadOptionsAreRefused)
{
    QProcess p;
    p.start(Tool(), {QStringLiteral("--activity"), QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("X")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    p.start(Tool(), {QStringLiteral("--pileup-demo"), dir.filePath(QStringLiteral("x.wav")),
                     QStringLiteral("--activity"), QStringLiteral("11")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.wav"))));
}

namespace {
// --calls is read as the pileup window reads its call list: what is not one
// is refused with status 2 before anything is written; --my-call is checked
// as My Call is.
class PileupCallsTest : public ::testing::Test {
protected:
    // No decoder is asked for, unlike in PileupDemoTest: these tests judge the status, the
    // messages and the printed overs, not the sound.
    void SetUp() override
    {
        Tool();  // the application, for the tool's path
        testenv::EnterTestMode();
        ASSERT_TRUE(dir.isValid());
    }
    // Writing truncates, so cases can plant the same name one after another. The file is closed on
    // return, before the tool reads it. EXPECT is used because ASSERT only compiles in functions
    // that return void.
    QString Plant(const char *name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }
    QString Out() const { return dir.filePath(QStringLiteral("demo.wav")); }
    // Inside this class the name Demo means this method and hides the struct above. The extra
    // arguments follow the fixed ones, and the tool is given 60 seconds.
    ToolRun Demo(const QStringList &more)
    {
        return toolrun::RunTelvaroCwIn(dir.path(), QStringList{QStringLiteral("--pileup-demo"), Out()} + more, 60000);
    }
    QTemporaryDir dir;
};

TEST_F(PileupCallsTest, WhatIsNoCallListIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char *name;
        // Contents with zero bytes need an explicit length, since a plain literal would end at the
        // first zero. The literal after \x7f is split because the E of ELF is a hex digit and
        // would be taken into the escape. The last case is one byte over 4 MiB, 4,194,305 in all.
        QByteArray bytes;
        // Only a fragment, so the rest of the wording is free. Where a line is to blame its number
        // must be right, and the quoted words are expected in upper case although the file has
        // them in lower case.
        const char *said;  // in the message
    } cases[] = {
        {"binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\x00\x00\x1b[2J\n",
                    13) +
             QByteArray(4000, '\x90'),
         "calls.txt, line 1"},
        {"utf16", QByteArray("\xFF\xFEK\0007\000A\000B\000C\000\n\000", 14), "not UTF-8 or ASCII text"},
        {"words", "K7ABC\nhello world\n", "calls.txt, line 2: \"HELLO WORLD\" is not one call"},
        {"comments only", "# K7ABC\n# W1AW\n", "calls.txt, line 1: the file lists no calls"},
        {"too big", QByteArray(4 * 1024 * 1024 + 1, '#'), "larger than 4 MiB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Demo({QStringLiteral("--calls"), Plant("calls.txt", c.bytes)});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << "nothing keyed, nothing printed: " << run.out.left(200).toStdString();
        EXPECT_FALSE(QFile::exists(Out()));
        // The binary case holds an escape sequence that clears a terminal, so quoting its line raw
        // would show here. The cast matters where char is signed: 0x90 would be -112 and fail the
        // comparison, though it is not below 0x20.
        for (char byte : run.err)
            EXPECT_TRUE(byte == '\n' || byte == '\t' || static_cast<unsigned char>(byte) >= 0x20)
                << "a control byte reached the terminal";
    }

    // Not a regular file: refused at once, never read to no end.
    const ToolRun zero = Demo({QStringLiteral("--calls"), QStringLiteral("/dev/zero")});
    EXPECT_EQ(zero.exitCode, 2) << "refused within the time given";
    EXPECT_TRUE(zero.err.contains("zero: cannot be read")) << zero.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out()));
}

TEST_F(PileupCallsTest, CommentsAndBlanksAreNoCallers)
{
    // Every call is in lower case with a comment after it and a blank line below, as in "k7abc  #
    // from the log", yet must come out as K7ABC.
    QByteArray list = "# contest list 2026\n\n";
    for (const QString &call : kCalls)
        list += call.toLower().toLatin1() + "  # from the log\n\n";
    const ToolRun run = Demo({QStringLiteral("--calls"), Plant("calls.txt", list)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    int fromList = 0;
    for (const QString &line : QString::fromLatin1(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        // The lines are the ones Render reads: the fifth field is the sender, and the shorter
        // "worked" line is skipped.
        if (f.size() < 6 || f[4] == QLatin1String("learner"))
            continue;
        // A caller is a listed call, or (when every draw met a call already
        // on the air) a generated one marked with its station number.
        static const QRegularExpression generated(QStringLiteral("/[0-9]+$"));
        EXPECT_TRUE(kCalls.contains(f[4]) || generated.match(f[4]).hasMatch()) << f[4].toStdString();
        fromList += kCalls.contains(f[4]) ? 1 : 0;
    }
    // Without this the loop would also pass if no caller was printed or all of them were
    // generated.
    EXPECT_GT(fromList, 0);
}

TEST_F(PileupCallsTest, MyCallIsCheckedAsTheWindowChecksIt)
{
    // The cases include an empty part beside a slash, a space inside the call and a text of 13
    // characters. No --calls is given, so --my-call is the only thing that varies between the
    // runs.
    for (const char *bad : {"/", "//", "K1ABC/", "/P", "A//B", "K1 ABC", "1234567890123"}) {
        SCOPED_TRACE(bad);
        const ToolRun run = Demo({QStringLiteral("--my-call"), QString::fromLatin1(bad)});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--my-call")) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(Out()));
    }
    // This run writes demo.wav, so it has to come after the loop, which expects that file to be
    // absent. A prefix and a suffix are both accepted, and the call is printed in upper case.
    const ToolRun good = Demo({QStringLiteral("--my-call"), QStringLiteral("dl/k1abc/p")});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("DL/K1ABC/P")) << good.out.left(400).toStdString();
}
}  // namespace
