// The Volume (dB) box of the Training category in the window (offscreen): a
// value typed is brought into -40..0, stored and heard in the next lesson's
// samples; the next start reads it back.

#include "engine/OutputVolume.h"
#include "shell/PracticeController.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "support/AppHarness.h"
#include "support/GuiTestEnvironment.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"

#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Drives the volume setting from the ribbon box through to the recorded samples. Text goes in
// through Type, a short lesson is then played into the harness's audio log, and its peak is
// compared with the peak at 0 dB. The level read by outputvolume::Db() outlives an AppHarness, so
// the test resets it between the two application runs and at the end.
[[maybe_unused]] auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

// Gives null when the box is missing or there is more than one. Type doesn't check for this, so a
// test must assert it first.
RibbonEditBox *VolumeBox(AppHarness &app)
{
    const auto boxes = app.GetRibbon().FindAll<RibbonEditBox>(cmd::ID_SP_VOLUME);
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

void Type(AppHarness &app, const QString &text)
{
    VolumeBox(app)->SetEditText(text);
    app.GetRibbon().SendCommand(cmd::ID_SP_VOLUME);
}

// The loudest sample of a short lesson.
int LoudestOfALesson(AppHarness &app)
{
    app.audioLog.buffers.clear();
    PracticeSession &session = app.Practice().Session();
    session._bCompared = true;
    // The stop is queued before the start because OnActionsStartcw returns only when the lesson is
    // over; queued after it, the stop would come too late.
    QTimer::singleShot(300, [&session] { session.OnActionsStopcw(); });
    session.OnActionsStartcw();
    int loudest = 0;
    for (const auto &buffer : app.audioLog.buffers)
        for (int16_t v : buffer)
            loudest = std::max(loudest, std::abs(int(v)));
    return loudest;
}

TEST(VolumeBox, ATypedVolumeIsHeldToItsRangeStoredAndHeard)
{
    QString settings;
    {
        AppHarness app;
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.ChooseDevice(QStringLiteral("Speakers")));
        ASSERT_NE(VolumeBox(app), nullptr);
        EXPECT_EQ(VolumeBox(app)->GetEditText(), QStringLiteral("0")) << "0 dB unless set";
        const int full = LoudestOfALesson(app);
        EXPECT_GE(full, 32700);

        Type(app, QStringLiteral("-6"));
        EXPECT_EQ(outputvolume::Db(), -6.0);
        const int quieter = LoudestOfALesson(app);
        // -6 dB is a factor of 10^(-0.3), about 0.501, so a full peak of 32767 would give 16422.
        EXPECT_EQ(quieter, std::lround(full * std::pow(10.0, -6.0 / 20.0))) << full;

        Type(app, QStringLiteral("-99"));
        EXPECT_EQ(VolumeBox(app)->GetEditText(), QStringLiteral("-40"));
        Type(app, QStringLiteral("12"));
        EXPECT_EQ(VolumeBox(app)->GetEditText(), QStringLiteral("0"));
        Type(app, QStringLiteral("-18 dB"));
        EXPECT_EQ(VolumeBox(app)->GetEditText(), QStringLiteral("-18"));
        settings = app.SettingsPath();
        // Read while the application still runs, so the value has to be stored on entry, not at
        // exit.
        EXPECT_EQ(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("SOUND/VOLUMEDB")).toInt(), -18);
        app.Stop();
    }
    // With the level back at 0, the -25 below can only come from the settings file, which must be
    // written before Start.
    outputvolume::SetDb(0);
    AppHarness again;
    again.WriteSettingsFile("[SOUND]\nVOLUMEDB=-25\n");
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(VolumeBox(again)->GetEditText(), QStringLiteral("-25"));
    EXPECT_EQ(outputvolume::Db(), -25.0);
    again.Stop();
    outputvolume::SetDb(0);
}
}  // namespace
