// The Conditions panel through the real window (offscreen): the Band
// Conditions check box is off at first start, a click and typed values are
// stored in CONDITIONS and reach the engine, and they are shown again at the
// next start.

#include "engine/CWTransmitter.h"
#include "shell/CChildView.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

class ConditionsControlsTest : public ::testing::Test {
protected:
    Ribbon &GetRibbon() { return app.GetRibbon(); }
    RibbonCheckBox *Check(int id) { return GetRibbon().FindLast<RibbonCheckBox>(id); }
    RibbonEditBox *Edit(int id) { return GetRibbon().FindLast<RibbonEditBox>(id); }
    int Stored(const char *key)
    {
        return app.Practice().Store().GetProfileInt(QStringLiteral("CONDITIONS"), QString::fromLatin1(key), -999);
    }
    const BandConditionsSettings &Engine() { return app.Practice().Engine().SoundCard().Conditions().Settings(); }

    // A click on the box itself (the label may be narrower than the element).
    void ClickBox(int id)
    {
        RibbonCheckBox *box = Check(id);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    void TypeInto(int id, const QString &text)
    {
        QLineEdit *edit = Edit(id)->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }

    AppHarness app;
};
}  // namespace

TEST_F(ConditionsControlsTest, OffAtFirstStartThenClickedOnAndTypedValuesReachTheEngine)
{
    ASSERT_TRUE(app.Start());
    // Wide enough for the whole ribbon, so a click lands where a person would click.
    Check(cmd::ID_CH_BANDCONDITIONS)->window()->resize(1600, 700);
    QApplication::processEvents();
    ASSERT_NE(Check(cmd::ID_CH_BANDCONDITIONS), nullptr);
    EXPECT_FALSE(Check(cmd::ID_CH_BANDCONDITIONS)->isChecked());
    EXPECT_FALSE(Engine().AnyOn());
    EXPECT_EQ(Edit(cmd::ID_SP_SNR)->GetEditText(), QStringLiteral("10"));

    ClickBox(cmd::ID_CH_BANDCONDITIONS);
    QApplication::processEvents();
    EXPECT_EQ(Stored("ENABLED"), 1);
    EXPECT_TRUE(Engine().noise);
    EXPECT_EQ(Engine().snrDb, 10);

    TypeInto(cmd::ID_SP_SNR, QStringLiteral("6"));
    TypeInto(cmd::ID_SP_QSB, QStringLiteral("15"));
    TypeInto(cmd::ID_SP_QRN, QStringLiteral("40"));
    TypeInto(cmd::ID_SP_JITTER, QStringLiteral("99"));  // held to the box's range
    ClickBox(cmd::ID_CH_QRM);
    QApplication::processEvents();

    EXPECT_EQ(Stored("SNR"), 6);
    EXPECT_EQ(Stored("QSBDEPTH"), 15);
    EXPECT_EQ(Stored("QRN"), 40);
    EXPECT_EQ(Stored("JITTER"), 50);
    EXPECT_EQ(Stored("QRM"), 1);
    EXPECT_EQ(Edit(cmd::ID_SP_JITTER)->GetEditText(), QStringLiteral("50"));
    EXPECT_EQ(Engine().snrDb, 6);
    EXPECT_EQ(Engine().qsbDepthDb, 15);
    EXPECT_EQ(Engine().qrnPerMinute, 40);
    EXPECT_EQ(Engine().jitterPercent, 50);
    EXPECT_TRUE(Engine().qrm);

    ClickBox(cmd::ID_CH_BANDCONDITIONS);
    QApplication::processEvents();
    EXPECT_EQ(Stored("ENABLED"), 0);
    EXPECT_FALSE(Engine().AnyOn());
    EXPECT_EQ(Stored("SNR"), 6);  // the values stay for the next time
}

TEST_F(ConditionsControlsTest, StoredConditionsAreShownAndAppliedAtStart)
{
    app.WriteSettingsFile("[CONDITIONS]\nENABLED=1\nSNR=3\nQSBDEPTH=20\nQRM=1\nQRN=12\nJITTER=7\n");
    ASSERT_TRUE(app.Start());
    QApplication::processEvents();
    EXPECT_TRUE(Check(cmd::ID_CH_BANDCONDITIONS)->isChecked());
    EXPECT_TRUE(Check(cmd::ID_CH_QRM)->isChecked());
    EXPECT_EQ(Edit(cmd::ID_SP_SNR)->GetEditText(), QStringLiteral("3"));
    EXPECT_EQ(Edit(cmd::ID_SP_QSB)->GetEditText(), QStringLiteral("20"));
    EXPECT_EQ(Edit(cmd::ID_SP_QRN)->GetEditText(), QStringLiteral("12"));
    EXPECT_EQ(Edit(cmd::ID_SP_JITTER)->GetEditText(), QStringLiteral("7"));
    EXPECT_TRUE(Engine().noise);
    EXPECT_EQ(Engine().snrDb, 3);
    EXPECT_EQ(Engine().qsbDepthDb, 20);
    EXPECT_TRUE(Engine().qrm);
    EXPECT_EQ(Engine().qrnPerMinute, 12);
    EXPECT_EQ(Engine().jitterPercent, 7);
}
