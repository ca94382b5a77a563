// A text to send, in the started window: the learner chooses a word file in
// "Text to Send", turns Send Practice on, reads the words in the upper pane,
// keys them on the space bar, and Compare Text scores the decoded copy with
// the same message as a lesson's. The list stays as it is while practice runs,
// and with no text chosen Send Practice leaves the panes alone.
#include "shell/CChildView.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonElement.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/SyscallFaults.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/sending/SendingPractice.h"
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
constexpr int kDotMs = 100;  // 12 WPM

class SendPracticeTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The word files are found in the current directory, as the program finds them.
        previousDir = QDir::currentPath();
        QDir(folder.path()).mkpath(QStringLiteral("Word Files"));
        QFile file(folder.filePath(QStringLiteral("Word Files/Short.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("tee\n");
        file.close();
        QDir::setCurrent(folder.path());
        ASSERT_TRUE(h.Start());
        h.Practice().Session()._iSpeed = 12;
        h.Practice().Session()._iSpeedEff = 12;
        clock.start();
    }
    void TearDown() override
    {
        h.Stop();
        QDir::setCurrent(previousDir);
    }
    RibbonComboBox *TextList() { return h.GetRibbon().FindLast<RibbonComboBox>(cmd::ID_CB_SENDTEXT); }
    void Click(int id) { QTest::mouseClick(h.GetRibbon().FindLast<RibbonElement>(id)->Widget(), Qt::LeftButton); }
    void Until(qint64 atMs)
    {
        while (clock.elapsed() < atMs)
            QTest::qWait(1);
    }
    // Keys the code ('.', '-', ' ' a character gap) on the space bar from atMs on.
    qint64 KeySpace(const std::string &code, qint64 atMs)
    {
        PaneEdit *lower = h.View().LowerPane();
        for (char c : code) {
            if (c == ' ') {
                atMs += 2 * kDotMs;
                continue;
            }
            Until(atMs);
            QTest::keyPress(lower, Qt::Key_Space);
            atMs += c == '.' ? kDotMs : 3 * kDotMs;
            Until(atMs);
            QTest::keyRelease(lower, Qt::Key_Space);
            atMs += kDotMs;
        }
        return atMs;
    }

    QTemporaryDir folder;
    QString previousDir;
    AppHarness h;
    QElapsedTimer clock;
};
}  // namespace

TEST_F(SendPracticeTextTest, AChosenWordFileIsShownKeyedAndScoredLikeReceiving)
{
    RibbonComboBox *list = TextList();
    ASSERT_NE(list, nullptr);
    QStringList items;
    for (int i = 0; i < list->GetCount(); ++i)
        items << list->GetItem(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("No Text (free keying)"), QStringLiteral("Lesson Characters"),
                                  QStringLiteral("Words: Short.txt")}));
    EXPECT_EQ(list->GetSelectedText(), QStringLiteral("No Text (free keying)")) << "off at every start";
    EXPECT_EQ(list->Control()->accessibleName(), QStringLiteral("Text to Send"));

    QTest::keyClick(list->Control(), Qt::Key_Down);
    QTest::keyClick(list->Control(), Qt::Key_Down);
    EXPECT_EQ(list->GetSelectedText(), QStringLiteral("Words: Short.txt"));

    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    EXPECT_EQ(h.View().UpperPane()->toPlainText(), QStringLiteral("TEE"));
    EXPECT_EQ(h.View().LowerPane()->toPlainText(), QString());
    h.App().PumpMessages();
    EXPECT_FALSE(list->isEnabled()) << "the text cannot change under the learner's key";

    const qint64 end = KeySpace("- . ..", clock.elapsed() + 200);  // T E I: the last E keyed as I
    Until(end + 1200);
    EXPECT_EQ(h.View().LowerPane()->toPlainText().trimmed(), QStringLiteral("TEI"));

    Click(cmd::ID_ACTIONS_COMPARETEXT);
    ASSERT_FALSE(h.messages.shown.empty());
    EXPECT_EQ(h.messages.shown.back().text, QStringLiteral("1 Errors of 3 Chars 67% Correct"));
    EXPECT_EQ(h.messages.shown.back().caption, QStringLiteral("Telvaro"));

    Click(cmd::ID_BT_SEND_PRACTICE);
    EXPECT_FALSE(h.Practice().SendPractice().IsOn());
    h.App().PumpMessages();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(h.View().UpperPane()->toPlainText(), QStringLiteral("TEE")) << "the text stays to be read";
    QElapsedTimer wait;
    wait.start();
    while (!h.Practice().FistDialog() && wait.elapsed() < 3000)
        QTest::qWait(10);
    ASSERT_NE(h.Practice().FistDialog(), nullptr);
    const QString report = h.Practice().FistDialog()->ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("Against the text to send: 1 Errors of 3 Chars 67% Correct")))
        << report.toStdString();
}

// A word file that fails part-way is said once and gives no words to send:
// none from the part that was read.
TEST_F(SendPracticeTextTest, AWordFileThatCannotBeReadToItsEndIsSaidOnceAndGivesNoText)
{
    const QString path = folder.filePath(QStringLiteral("Word Files/Short.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("tee\n" + QByteArray("eeee\n").repeated(2000));
    file.close();
    RibbonComboBox *list = TextList();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->Control(), Qt::Key_Down);
    QTest::keyClick(list->Control(), Qt::Key_Down);
    ASSERT_EQ(list->GetSelectedText(), QStringLiteral("Words: Short.txt"));
    h.View().UpperPane()->setPlainText(QStringLiteral("KMR"));

    ASSERT_TRUE(syscallfaults::Target(path));
    syscallfaults::Current().readBytesBeforeError = 4;  // "tee" and its line end
    Click(cmd::ID_BT_SEND_PRACTICE);
    syscallfaults::Clear();
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    EXPECT_EQ(h.View().UpperPane()->toPlainText(), QStringLiteral("KMR")) << "no text from the part read";
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, QStringLiteral("\"%1\" could not be read to its end.")
                                            .arg(QDir::toNativeSeparators(QStringLiteral("Word Files/Short.txt"))));
    EXPECT_EQ(h.messages.shown[0].caption, QStringLiteral("Morse Trainer"));
    Click(cmd::ID_BT_SEND_PRACTICE);
}

TEST_F(SendPracticeTextTest, WithoutAChosenTextThePanesAreLeftAlone)
{
    h.View().UpperPane()->setPlainText(QStringLiteral("KMR"));
    h.View().LowerPane()->setPlainText(QStringLiteral("KMR"));
    Click(cmd::ID_BT_SEND_PRACTICE);
    ASSERT_TRUE(h.Practice().SendPractice().IsOn());
    EXPECT_EQ(h.View().UpperPane()->toPlainText(), QStringLiteral("KMR"));
    EXPECT_EQ(h.View().LowerPane()->toPlainText(), QStringLiteral("KMR"));
    EXPECT_TRUE(h.messages.shown.empty());
    Click(cmd::ID_BT_SEND_PRACTICE);
}
