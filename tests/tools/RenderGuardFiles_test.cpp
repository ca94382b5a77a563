// The files telvaro-cw renders, held fast: a pileup demo, listening files
// without spoken answers (at full scale and levelled, with band conditions,
// repeats and a speed ladder) and a --wav with an uneven hand, each by the
// fingerprint of its whole file as it was before the tone making and output
// were rebuilt. RENDER_GUARD_PRINT=1 prints the rows as found.

#include "support/SampleFingerprint.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

struct FileCase {
    const char *name;
    QStringList args;      // OUT stands for the file written
    uint64_t count, hash;  // bytes of the file and their hash
};

TEST(RenderGuardFilesTest, EveryFileIsWrittenAsItWasByteForByte)
{
    static int argc = 1;
    static char name[] = "RenderGuardFiles_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString words = dir.filePath(QStringLiteral("words.txt"));
    {
        QFile f(words);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CQ\nTEST\nK1ABC\n599\nPARIS\n");
    }
    const FileCase cases[] = {
        {"pileup demo, 4 callers",
         {"--pileup-demo", "OUT", "--seed", "4", "--activity", "4"},
         10584046,
         0x6afa8f88a8e543a4ULL},
        {"pileup demo, 1 caller, own call",
         {"--pileup-demo", "OUT", "--seed", "9", "--activity", "1", "--my-call", "DL1XYZ", "--wpm", "30", "--tone",
          "650"},
         10584046,
         0x462544af84a7f1c4ULL},
        {"listening file at full scale",
         {"--out", "OUT", "--loudness", "off", "--text", "CQ TEST DE K1ABC = 599 ?", "--wpm", "25"},
         2582236,
         0x52cf44eef2812483ULL},
        {"listening file levelled, conditions, repeats",
         {"--out", "OUT", "--word-list", words, "--answers", "repeat", "--answer-delay", "0.5", "--snr", "15", "--qrm",
          "--qsb", "10:3", "--seed", "3", "--wpm", "20", "--eff", "12"},
         7991040,
         0x4f5bf64d17bb1eabULL},
        {"listening file on a ladder at 8000 Hz",
         {"--out", "OUT", "--word-list", words, "--ladder", "15,25,40", "--loudness", "-20", "--rate", "8000", "--tone",
          "500"},
         1471444,
         0xc12277a3aae87f18ULL},
        {"wav with an uneven hand",
         {"--wav", "OUT", "--text", "VVV DE TEST", "--jitter", "15", "--weight", "3.6", "--seed", "8",
          "--standard-spacing", "--wpm", "28", "--eff", "18", "--rate", "48000"},
         1191582,
         0xab3ba37b17b14348ULL},
    };
    const char *print = std::getenv("RENDER_GUARD_PRINT");
    int n = 0;
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("out%1.wav").arg(++n));
        QStringList args = c.args;
        args.replaceInStrings(QStringLiteral("OUT"), out);
        if (args.contains(QStringLiteral("--out")))
            args << QStringLiteral("--quiet");
        const ToolRun run = toolrun::RunTelvaroCwIn(dir.path(), args);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        SampleFingerprint f;
        f.Add(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        f.count = static_cast<uint64_t>(bytes.size());
        if (print && *print == '1')
            std::printf("        {\"%s\", %" PRIu64 ", 0x%016" PRIx64 "ULL},\n", c.name, f.count, f.hash);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.hash, c.hash);
    }
}

}  // namespace
