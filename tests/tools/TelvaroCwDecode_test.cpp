// Renders text with telvaro-cw and decodes it back with an independent Morse
// decoder (multimon-ng), from 15 to 60 WPM.
//
// multimon-ng's CW decoder needs two kinds of help:
// 1. its envelope detector does not follow elements shorter than about 45 ms,
//    so audio above 20 WPM is slowed down uniformly (sox "speed"), which
//    scales every element and gap alike, to a dot of 60 ms;
// 2. it is told the dot length and, with its own timing detection off, a gap
//    length of 0.3 x the silence between characters (1.5 dots at equal
//    speeds), since that silence here is 1 + 4 dots rather than 3 and grows
//    with a lower effective speed.

#include "support/MultimonDecode.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kText =
    QStringLiteral("CQ CQ DE TEST PARIS 73 THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ?/.,=");

QString Tool()
{
    static int argc = 1;
    static char name[] = "TelvaroCwDecode_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvaro-cw"));
}

bool Render(const QStringList &args)
{
    QProcess p;
    p.start(Tool(), args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString Decode(const QString &wav, int speedWpm, int effWpm)
{
    const double factor = speedWpm > 20 ? 20.0 / speedWpm : 1.0;
    const int dotMs = static_cast<int>(1200.0 / speedWpm / factor);
    const int charSilenceMs = static_cast<int>((1200 / speedWpm + 4 * (1200 / effWpm)) / factor);
    return multimon::DecodeMorse(wav, dotMs, charSilenceMs, {QStringLiteral("speed"), QString::number(factor, 'f', 6)});
}

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        TELVARO_DECODER_OR_SKIP();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(DecodeTest, RenderedTextDecodesBackFrom15To60Wpm)
{
    for (int wpm : {15, 20, 25, 30, 40, 50, 60}) {
        SCOPED_TRACE(wpm);
        const QString wav = dir.filePath(QStringLiteral("%1.wav").arg(wpm));
        ASSERT_TRUE(Render({QStringLiteral("--wpm"), QString::number(wpm), QStringLiteral("--text"), kText,
                            QStringLiteral("--wav"), wav}));
        EXPECT_EQ(Decode(wav, wpm, wpm), kText);
    }
}

TEST_F(DecodeTest, LowerCaseFilesAndEffectiveSpeedDecodeToo)
{
    const QString text = dir.filePath(QStringLiteral("text.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("cq de test\r\nparis 73");  // no final line end
    file.close();
    const QString wav = dir.filePath(QStringLiteral("eff.wav"));
    ASSERT_TRUE(Render({QStringLiteral("--wpm"), QStringLiteral("20"), QStringLiteral("--eff"), QStringLiteral("12"),
                        QStringLiteral("--tone"), QStringLiteral("600"), text, QStringLiteral("--wav"), wav}));
    EXPECT_EQ(Decode(wav, 20, 12), QStringLiteral("CQ DE TEST PARIS 73"));
}
