// Hear the Table as the learner uses it: the Training command opens one
// window with every character and prosign and its code, checked against the
// hand-written chart; a click plays that character through the practice's
// output at the practice speed and tone, read back from the samples, and
// leaves the panes and the comparison alone.
#include "engine/CWTransmitter.h"
#include "engine/KestSoundCardTX.h"
#include "shell/CChildView.h"
#include "shell/CMainFrame.h"
#include "shell/HearTableDialog.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "support/MorseCodes.h"
#include "support/SentMorse.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class HearTableTest : public ::testing::Test {
protected:
    PracticeSession &Session() { return h.Practice().Session(); }
    HearTableDialog *Open()
    {
        h.GetRibbon().SendCommand(cmd::ID_BT_HEAR_TABLE);
        const auto open = h.Frame().findChildren<HearTableDialog *>();
        return open.size() == 1 ? open.front() : nullptr;
    }
    // What the clicks played, read from the samples.
    QString Heard()
    {
        const SentMorse decoder(h.Practice().Engine().SoundCard().SampleRate(), Session()._iSpeed, Session()._iSpeedEff,
                                Session()._iToneFrq);
        return decoder.Decode(h.audioLog);
    }
    void Click(HearTableDialog *table, const QString &label)
    {
        QPushButton *button = table->ButtonFor(label);
        ASSERT_NE(button, nullptr) << label.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    AppHarness h;
};

TEST_F(HearTableTest, TheWindowShowsEveryCharacterAndProsignWithItsCode)
{
    ASSERT_TRUE(h.Start());
    HearTableDialog *table = Open();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    std::map<QString, QString> shown;
    for (const HearTableDialog::Entry &e : HearTableDialog::Entries())
        shown[e.label] = e.symbols;
    std::map<QString, QString> chart;
    for (const morsecodes::Code &c : morsecodes::kCharacters)
        chart[QString::fromLatin1(c.label)] = QString::fromLatin1(c.symbols);
    for (const morsecodes::Code &c : morsecodes::kProsigns)
        chart[QString::fromLatin1(c.label)] = QString::fromLatin1(c.symbols);
    EXPECT_EQ(shown, chart);
    for (const auto &[label, symbols] : chart) {
        QPushButton *button = table->ButtonFor(label);
        ASSERT_NE(button, nullptr) << label.toStdString();
        EXPECT_TRUE(button->text().contains(symbols)) << button->text().toStdString();
    }
    EXPECT_EQ(table->ButtonFor(QStringLiteral("K"))->accessibleName(), QStringLiteral("K: dah dit dah"));

    // The command again brings the same window forward.
    EXPECT_EQ(Open(), table);
}

TEST_F(HearTableTest, AClickPlaysTheCharacterAtThePracticeSpeedAndToneAndAsksNothing)
{
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.ChooseDevice(QStringLiteral("Speakers")));
    Session()._iSpeed = 25;
    Session()._iSpeedEff = 15;
    Session()._iToneFrq = 650;
    // A text on screen that was not compared: hearing the table keeps it and asks nothing.
    h.View().SetUpperText(QStringLiteral("PARIS"));
    h.View().SetLowerText(QStringLiteral("PARI"));
    Session()._bCompared = false;
    HearTableDialog *table = Open();
    ASSERT_NE(table, nullptr);
    const std::size_t before = h.audioLog.buffers.size();

    Click(table, QStringLiteral("K"));
    Click(table, QStringLiteral("<AR>"));
    Click(table, QStringLiteral("?"));
    ASSERT_GT(h.audioLog.buffers.size(), before);
    h.audioLog.buffers.erase(h.audioLog.buffers.begin(), h.audioLog.buffers.begin() + long(before));
    EXPECT_EQ(Heard(), QStringLiteral("K<AR>?"));
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(h.View().UpperText(), QStringLiteral("PARIS"));
    EXPECT_EQ(h.View().LowerText(), QStringLiteral("PARI"));
    EXPECT_FALSE(Session()._bCompared);
    EXPECT_EQ(table->StatusLine()->text(), QStringLiteral("?   ..--.."));
}

TEST_F(HearTableTest, WithoutAnOutputItSaysSoAsStartLessonDoes)
{
    h.deviceNames.clear();  // no sound card at all
    ASSERT_TRUE(h.Start());
    HearTableDialog *table = Open();
    ASSERT_NE(table, nullptr);
    Click(table, QStringLiteral("E"));
    EXPECT_TRUE(h.audioLog.buffers.empty());
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, QString::fromLatin1(PracticeSession::kNoOutputText));
    EXPECT_EQ(table->StatusLine()->text(), QStringLiteral("Not played: no output is selected."));
}
}  // namespace
