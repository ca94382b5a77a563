// telvaro-cw --pileup-demo: a scripted minute of a pileup, read back by an
// independent Morse decoder (sox + multimon-ng). The decoder follows one
// signal at a time, so each over the tool reports is cut out of the file
// and filtered to its own tone before it is decoded.

#include "support/MultimonDecode.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QStringList kCalls = {QStringLiteral("K7ABC"), QStringLiteral("W1AW"), QStringLiteral("DL2QQ"),
                            QStringLiteral("JA1RL"), QStringLiteral("VK2ZZ"), QStringLiteral("OH2BH"),
                            QStringLiteral("G3XYZ"), QStringLiteral("N5TJ")};

QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwPileup_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

struct Over {
    double startS = 0, endS = 0;
    int toneHz = 0, wpm = 0;
    QString who, text;
};

struct Demo {
    bool ok = false;
    QList<Over> overs;
    QString worked;
};

Demo Render(const QStringList &args)
{
    Demo demo;
    QProcess p;
    p.start(Tool(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return demo;
    for (const QString &line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 2 && f[0] == QLatin1String("worked")) {
            demo.worked = f[1];
        } else if (f.size() >= 6) {
            demo.overs.append({f[0].toDouble(), f[1].toDouble(), f[2].toInt(), f[3].toInt(), f[4],
                               f.mid(5).join(QLatin1Char(' '))});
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
    const double factor = over.wpm > 20 ? 20.0 / over.wpm : 1.0;
    const int dotMs = static_cast<int>(1200.0 / over.wpm / factor);
    const int charSilenceMs = static_cast<int>(3 * 1200.0 / over.wpm / factor);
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
        QFile calls(dir.filePath(QStringLiteral("calls.txt")));
        ASSERT_TRUE(calls.open(QIODevice::WriteOnly));
        calls.write(kCalls.join(QLatin1Char('\n')).toLatin1());
    }
    QStringList Args(const QString &wav, int seed) const
    {
        return {QStringLiteral("--pileup-demo"), wav, QStringLiteral("--seed"), QString::number(seed),
                QStringLiteral("--calls"), dir.filePath(QStringLiteral("calls.txt")), QStringLiteral("--my-call"),
                QStringLiteral("DL1ABC"), QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--tone"),
                QStringLiteral("700")};
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(PileupDemoTest, TheDecoderHearsTheCqAndTheWorkedStationsCall)
{
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        const QString wav = dir.filePath(QStringLiteral("demo%1.wav").arg(seed));
        const Demo demo = Render(Args(wav, seed));
        ASSERT_TRUE(demo.ok);
        ASSERT_TRUE(kCalls.contains(demo.worked)) << demo.worked.toStdString();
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
                EXPECT_LE(std::abs(o.toneHz - 700), 300);
                ++callers;
            }
        EXPECT_GE(callers, 3);
    }
}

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

TEST_F(PileupDemoTest, BadOptionsAreRefused)
{
    QProcess p;
    p.start(Tool(), {QStringLiteral("--activity"), QStringLiteral("3"), QStringLiteral("--text"), QStringLiteral("X")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    p.start(Tool(), {QStringLiteral("--pileup-demo"), dir.filePath(QStringLiteral("x.wav")), QStringLiteral("--activity"),
                     QStringLiteral("11")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.wav"))));
}
