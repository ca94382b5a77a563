#pragma once
// A practice session wired to a recording sound card and a fake view, run in
// a temporary folder that is the current directory, for the sender tests.
//
// 1. The engine plays into a RecordingAudioDevice at 8000 Hz, 20 WPM, so a
//    character costs no real time and Sent() reads back what was played.
// 2. The current directory is the rig's fresh documents folder for each test
//    and is put back afterwards; WriteFile creates files in it (parents included).
// 3. StopAfterCharacters(n) presses Stop from a pump once n characters
//    have sounded, as a learner would between two characters.

#include "support/PracticeRig.h"
#include "support/SentMorse.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

class SenderFixture : public ::testing::Test, protected PracticeRig {
protected:
    static constexpr int kRateHz = 8000;
    static constexpr int kSpeedWpm = 20;
    static constexpr int kToneHz = 700;

    SenderFixture()
    {
        QDir::setCurrent(docs.path());
        engine.IniSoundCard(kRateHz, QStringLiteral("Speakers"));
        session._iSpeed = kSpeedWpm;
        session._iSpeedEff = kSpeedWpm;
        session._iToneFrq = kToneHz;
        session.SetSleep([this](int ms) { sleeps.push_back(ms); });
    }
    ~SenderFixture() override { QDir::setCurrent(_previousDir); }

    // Writes bytes to a file below the current directory.
    static void WriteFile(const QString &relativePath, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(relativePath).path());
        QFile file(relativePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // What was played, read back: characters, a space per pause.
    QString Sent() const
    {
        static const SentMorse decoder(kRateHz, kSpeedWpm, kSpeedWpm, kToneHz);
        return decoder.Decode(audio);
    }
    int ToneBuffers() const { return audio.ToneBuffers(); }

    void StopAfterCharacters(int n)
    {
        view.onPump = [this, n] {
            if (ToneBuffers() >= n && !stopped) {
                stopped = true;
                session.OnActionsStopcw();
            }
        };
    }

    std::vector<int> sleeps;
    bool stopped = false;

private:
    QString _previousDir = QDir::currentPath();
};
