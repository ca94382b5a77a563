// A disk error part-way through a practice file, for every reader of one:
// the senders say once that the file could not be read to its end and send
// nothing from beyond it; the loaders tell the error to their callers and
// give nothing from a list cut short. The error is injected into read(2) for
// the one file (support/SyscallFaults.h).
#include "material/CallsignRecognitionItems.h"
#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/WordFileSender.h"
#include "material/WordRecognitionItems.h"
#include "material/pileup/CallList.h"
#include "material/pileup/ExchangeRules.h"

#include "support/SenderFixture.h"
#include "support/SyscallFaults.h"

#include <functional>

namespace {
// 20 good bytes, then enough for a second read.
const QByteArray kHead = "CQ TEST\nDE K1\nAR SK\n";
const QByteArray kTail = QByteArray(100000, 'E') + "\n";

class MaterialReadErrorsTest : public SenderFixture {
protected:
    ~MaterialReadErrorsTest() override { syscallfaults::Clear(); }

    QString Plant(const QString &name, const QByteArray &bytes)
    {
        WriteFile(name, bytes);
        return QDir::current().filePath(name);
    }
    // Reads from the file fail once goodBytes have been read.
    static void FailAfter(const QString &path, long goodBytes)
    {
        ASSERT_TRUE(syscallfaults::Target(path));
        syscallfaults::Current().readBytesBeforeError = goodBytes;
    }
    std::vector<QString> CutShortMessages() const
    {
        std::vector<QString> texts;
        for (const auto &m : messages.shown)
            if (m.text.contains(QStringLiteral("could not be read to its end")))
                texts.push_back(m.text);
        return texts;
    }
    void ExpectToldOnce(const QString &path)
    {
        const std::vector<QString> told = CutShortMessages();
        ASSERT_EQ(told.size(), 1u) << "said once";
        EXPECT_EQ(told[0], QStringLiteral("\"%1\" could not be read to its end.").arg(QDir::toNativeSeparators(path)));
        EXPECT_EQ(messages.shown.back().caption, QStringLiteral("Morse Trainer"));
        EXPECT_EQ(session.LastFileFault(), PracticeSession::FileFault::CutShort);
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    }
};

struct SenderCase {
    const char *name;
    // Runs the sender on the file.
    std::function<void(PracticeSession &, const QString &)> run;
    long goodBytes;
    QString sent;  // as played before the error, worked out from the file's head
};

void PrintTo(const SenderCase &c, std::ostream *os)
{
    *os << c.name;
}

class SenderCases : public MaterialReadErrorsTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(SenderCases, AReadErrorPartWayIsSaidOnceAndNothingBeyondItIsSent)
{
    const SenderCase &c = GetParam();
    const QString path = Plant(QStringLiteral("material.txt"), kHead + kTail);
    FailAfter(path, c.goodBytes);
    c.run(session, path);
    syscallfaults::Clear();
    EXPECT_EQ(Sent(), c.sent);
    ExpectToldOnce(path);
}

TEST_P(SenderCases, TheWholeFileIsNoFaultAndAMissingOneIsQuiet)
{
    const SenderCase &c = GetParam();
    const QString path = Plant(QStringLiteral("material.txt"), kHead);
    c.run(session, path);
    EXPECT_TRUE(CutShortMessages().empty());
    EXPECT_EQ(session.LastFileFault(), PracticeSession::FileFault::None);

    messages.shown.clear();
    session._bCompared = true;  // no question about the text of the first run
    c.run(session, QDir::current().filePath(QStringLiteral("gone.txt")));
    EXPECT_TRUE(messages.shown.empty()) << "a file that does not open ends its sender quietly";
    EXPECT_EQ(session.LastFileFault(), PracticeSession::FileFault::Unopened);
    EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
}

INSTANTIATE_TEST_SUITE_P(Senders, SenderCases,
                         ::testing::Values(
                             // Send Text File: each line and its pause, then the line cut off is dropped.
                             SenderCase{"TextFile",
                                        [](PracticeSession &s, const QString &path) {
                                            TextFileSender(s, [path] {
                                                return std::optional<QString>(path);
                                            }).OnActionsSendtextfile();
                                        },
                                        14, QStringLiteral("CQ TEST DE K1 ")},
                             // Send Words: the lines run together; the error comes in the third.
                             SenderCase{"WordFile",
                                        [](PracticeSession &s, const QString &path) {
                                            PracticeFileLists lists;
                                            WordFileSender(s, lists).SendWordsFile(path);
                                        },
                                        17, QStringLiteral("CQ TESTDE K1")},
                             // Send QSOs counts the lines before it draws one: nothing is sent.
                             SenderCase{"QsoFile",
                                        [](PracticeSession &s, const QString &path) {
                                            PracticeFileLists lists;
                                            QsoFileSender sender(s, lists);
                                            sender.SetLineLimit(3);
                                            sender.SendQsoFile(path);
                                        },
                                        20, QString()},
                             // Send Calls draws from nothing but the whole list.
                             SenderCase{"Callsigns",
                                        [](PracticeSession &s, const QString &path) {
                                            CallsignSender sender(s);
                                            sender.SetCallsignFile(path);
                                            sender.SetCallsignLimit(3);
                                            sender.OnBtSendCalls();
                                        },
                                        20, QString()}),
                         [](const auto &info) { return std::string(info.param.name); });

// The loaders that callers outside the senders use tell the error too.
TEST_F(MaterialReadErrorsTest, TheLoadersTellAReadErrorToTheirCallers)
{
    const QString path =
        Plant(QStringLiteral("list.txt"), QByteArray("K1ABC\nDL1XYZ\n") + QByteArray("W1AW\n").repeated(20000));
    struct Loader {
        const char *name;
        std::function<bool(const QString &)> cutShort;  // reads the file, tells whether it was cut short
    } loaders[] = {
        {"LoadCallsigns",
         [](const QString &p) {
             bool cut = false;
             CallsignSender::LoadCallsigns(p, &cut);
             return cut;
         }},
        {"ReadWordsChecked",
         [](const QString &p) {
             bool cut = false;
             PracticeFileLists::ReadWordsChecked(p, &cut);
             return cut;
         }},
        {"GetRandomLine",
         [](const QString &p) {
             bool cut = false;
             const bool none = !QsoFileSender::GetRandomLine(p, &cut);
             return cut && none;
         }},
        {"WordRecognitionItems",
         [](const QString &p) {
             const WordRecognitionItems items(p);
             return items.CutShort() && items.Words().isEmpty();
         }},
        {"CallsignRecognitionItems",
         [](const QString &p) {
             const CallsignRecognitionItems items(p);
             return items.CutShort() && items.Callsigns().isEmpty();
         }},
        {"calllist::Load",
         [](const QString &p) {
             QString error;
             bool cut = false;
             const bool refused = !calllist::Load(p, &error, &cut);
             if (cut) {
                 EXPECT_EQ(error, QStringLiteral("list.txt: could not be read to its end"));
             }
             return cut && refused;
         }},
    };
    for (const Loader &loader : loaders) {
        SCOPED_TRACE(loader.name);
        EXPECT_FALSE(loader.cutShort(path)) << "read whole";
        for (long goodBytes : {0L, 6L, 65536L}) {
            SCOPED_TRACE(goodBytes);
            FailAfter(path, goodBytes);
            EXPECT_TRUE(loader.cutShort(path));
            syscallfaults::Clear();
        }
    }
}

TEST_F(MaterialReadErrorsTest, AnExchangeFileCutShortIsReportedAndNotOffered)
{
    const QByteArray good = "exchange Field Day\nfield word 1A 2A 3A\n";
    Plant(QStringLiteral("Exchange Files/a.exchange"), good);
    const QString bad = Plant(QStringLiteral("Exchange Files/b.exchange"),
                              "exchange Sprint\nfield name JOE ANN\n# " + QByteArray(60000, 'x') + "\n");
    FailAfter(bad, 30);
    QStringList errors;
    const QList<ExchangeRules> loaded =
        ExchangeRules::LoadFolder(QDir::current().filePath(QStringLiteral("Exchange Files")), &errors);
    syscallfaults::Clear();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].Name(), QStringLiteral("Field Day"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("b.exchange: could not be read to its end")});
}
}  // namespace
