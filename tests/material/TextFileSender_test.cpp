#include "material/TextFileSender.h"
#include "training/AnswerComparison.h"

#include "support/SenderFixture.h"

namespace {
class TextFileSenderTest : public SenderFixture {
protected:
    // Chooses the given file (or nothing) in the dialog and runs the command.
    void SendText(std::optional<QString> chosen)
    {
        // The callback stands in for the file dialog. Counting its calls lets a test tell a dialog
        // that was cancelled from one that never opened.
        TextFileSender sender(session, [&] {
            ++dialogs;
            return chosen;
        });
        sender.OnActionsSendtextfile();
    }
    // Returns an absolute path, as a dialog would, for a file written under the current folder.
    QString Write(const QString &name, const QByteArray &content)
    {
        WriteFile(name, content);
        return QDir::current().filePath(name);
    }
    void ExpectIdle() const
    {
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
    }

    int dialogs = 0;
};

TEST_F(TextFileSenderTest, EveryLineEndIsAPauseAndTheFirstEmptyLineEndsTheText)
{
    // The first line end is heard as a pause, the empty line then ends the text, and "More" is
    // neither sent nor shown. Sound is in capitals, while the pane keeps the case of the file.
    const QString path = Write(QStringLiteral("text.txt"), "Hello world\n\nMore\n");
    SendText(path);
    EXPECT_EQ(Sent(), QStringLiteral("HELLO WORLD "));
    EXPECT_EQ(view.upper, QStringLiteral("Hello world\r\n"));
    EXPECT_EQ(view.activities.first(), QStringLiteral("Send Text File (%1)").arg(QDir::toNativeSeparators(path)));
    ExpectIdle();
    EXPECT_FALSE(session._bCompared);
}

TEST_F(TextFileSenderTest, LastLineWithoutLineEndIsSent)
{
    // CR LF counts as one line end, so one space follows AB. The unfinished last line gets the
    // same closing pause and line break as a finished one.
    SendText(Write(QStringLiteral("a b.c.d.txt"), "AB\r\nCD EF"));
    EXPECT_EQ(Sent(), QStringLiteral("AB CD EF "));
    EXPECT_EQ(view.upper, QStringLiteral("AB\r\nCD EF\r\n"));
    ExpectIdle();
}

TEST_F(TextFileSenderTest, CancelledDialogChangesNothing)
{
    // Answering Yes gets past the question, so the dialog is what ends the command here. The flag
    // must stay false, because the old text is still uncompared.
    session._bCompared = false;
    messages.answer = IMessageBox::Yes;
    view.upper = QStringLiteral("OLD");
    view.lower = QStringLiteral("OLX");
    SendText(std::nullopt);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(session._bCompared);
    EXPECT_FALSE(session._bSending);
    EXPECT_EQ(view.upper, QStringLiteral("OLD"));
    EXPECT_EQ(view.lower, QStringLiteral("OLX"));
    EXPECT_TRUE(view.activities.isEmpty());
}

TEST_F(TextFileSenderTest, UncomparedAnsweredNoOpensNoDialog)
{
    session._bCompared = false;
    messages.answer = IMessageBox::No;
    // The file is a good one, so only the answer No can explain the silence.
    SendText(Write(QStringLiteral("t.txt"), "CQ\n"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(audio.buffers.empty());
}

TEST_F(TextFileSenderTest, StopInsideALineGivesTheTextItsLineBreak)
{
    StopAfterCharacters(2);
    SendText(Write(QStringLiteral("t.txt"), "ABCDEF\nGH\n"));
    EXPECT_EQ(Sent(), QStringLiteral("AB"));
    EXPECT_EQ(view.upper, QStringLiteral("AB\r\n"));
    ExpectIdle();
}

TEST_F(TextFileSenderTest, RecordingStartsBeforeTheFirstCharacterAndStaysOpen)
{
    // The hook runs repeatedly, so the flag keeps the one moment that matters: one tone buffer out
    // and the recorder already writing. The end of the text leaves the recording open, and the
    // stop command closes it.
    session._bSave2File = true;
    bool recordingAtFirstCharacter = false;
    view.onPump = [&] {
        if (ToneBuffers() == 1 && engine.Recorder().IsWriting())
            recordingAtFirstCharacter = true;
    };
    SendText(Write(QStringLiteral("t.txt"), "E\n"));
    EXPECT_TRUE(recordingAtFirstCharacter);
    EXPECT_TRUE(engine.Recorder().IsWriting());
    session.OnActionsStopcw();
    EXPECT_FALSE(engine.Recorder().IsWriting());
}

TEST_F(TextFileSenderTest, FileThatCannotBeOpenedEndsWithIdle)
{
    // With saving switched on, a failed open must not leave a recording behind either.
    session._bSave2File = true;
    SendText(QDir::current().filePath(QStringLiteral("vanished.txt")));
    EXPECT_TRUE(audio.buffers.empty());
    EXPECT_FALSE(engine.Recorder().IsWriting());
    ExpectIdle();

    SendText(QDir::currentPath());  // a folder is no text file
    EXPECT_TRUE(audio.buffers.empty());
    ExpectIdle();
}

TEST_F(TextFileSenderTest, NonAsciiNameAndBinaryContent)
{
    QByteArray bytes("SOS\n");
    // Byte 10 is replaced by X so that bytes 1 to 255 stay free of a line feed that would split
    // them.
    for (int i = 1; i < 256; ++i)
        bytes.append(char(i == '\n' ? 'X' : i));
    StopAfterCharacters(60);
    SendText(Write(QStringLiteral("Übung ÆØÅ.txt"), bytes));
    EXPECT_TRUE(Sent().startsWith(QStringLiteral("SOS ")));
    ExpectIdle();
}
}  // namespace

namespace {
TEST_F(TextFileSenderTest, ALostDeviceEndsTheTextWithOneMessageAndNoRecord)
{
    const QString path = Write(QStringLiteral("long.txt"), "PARIS PARIS PARIS PARIS\nPARIS PARIS PARIS\n");
    int records = 0;
    session.SetResultSink([&records](const SessionRecord &) { ++records; });
    // Minus one means the device is still there, so the hook cuts it off just once. Seven tones
    // are the letters of "PARIS PA", the very text compared below, and even that perfect match
    // must not reach the result sink.
    int tonesAtLoss = -1;
    view.onPump = [&] {
        if (tonesAtLoss < 0 && ToneBuffers() == 7) {
            tonesAtLoss = ToneBuffers();
            audio.lost = true;  // the audio server is killed
        }
    };
    SendText(path);
    ASSERT_EQ(tonesAtLoss, 7);
    EXPECT_EQ(ToneBuffers(), tonesAtLoss) << "the text went on after its device was gone";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(PracticeSession::kSoundCardGoneText));
    ExpectIdle();
    session.RecordComparison(AnswerComparison::Compare(QStringLiteral("PARIS PA"), QStringLiteral("PARIS PA")));
    EXPECT_EQ(records, 0) << "the text cut short was recorded";
}
}  // namespace
