// Storing and opening the output choice, without a window: the engine has a
// recording sound device and serial line, the store is kept in memory.

#include "training/OutputChoice.h"

#include "engine/CWTransmitter.h"
#include "support/FakeClock.h"
#include "support/MemoryProfileStore.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"
#include "training/PracticeSettings.h"

#include <gtest/gtest.h>

namespace {
using namespace settingskeys;

// Checks how OutputChoice stores, opens and restores the one output an engine uses, a sound device
// or a keyed serial port. A command or the start-up call goes into choice, which works on engine
// and store; the tests then read the opens in audio, the port state in serial and the ordered
// writes in store. A pick of either kind writes its own key and empties the other, so at most one
// output stays stored. Start-up reads those keys without writing. OpenShownDevice fills in for a
// missing output only if neither key holds a choice.
class OutputChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        // The engine takes ownership of both recorders, so they write into logs that belong to the
        // fixture and stay readable from the tests.
        engine = std::make_unique<CWTransmitter>(
            std::make_unique<RecordingAudioDevice>(
                &audio, QStringList{QStringLiteral("Speakers"), QStringLiteral("USB Headset")}),
            std::make_unique<RecordingSerialLine>(&serial, &clock, QStringList{QStringLiteral("ttyUSB0")}), &messages);
        engine->SetClock(&clock);
        choice = std::make_unique<OutputChoice>(*engine, store);
    }
    QString Stored(const QString &section, const QString &key) const { return store.Raw(section, key); }

    // Members are destroyed in reverse order: choice goes first, then the engine it works on, and
    // only then the store and the logs the recorders point to. Keep engine and choice declared
    // last.
    RecordingAudioDevice::Log audio;
    RecordingSerialLine::Log serial;
    FakeClock clock;
    RecordingMessageBox messages;
    MemoryProfileStore store;
    std::unique_ptr<CWTransmitter> engine;
    std::unique_ptr<OutputChoice> choice;
};

TEST_F(OutputChoiceTest, PickingADeviceStoresItThenOpensItThenForgetsTheTransceiver)
{
    // SetRaw seeds the store without entering the write log, so the log compared below holds only
    // what the pick itself wrote.
    store.SetRaw(Settings, CwPtt, QStringLiteral("ttyUSB0 with DTR"));
    choice->OnCbScout(QStringLiteral("USB Headset"));
    const QList<QString> expected{QStringLiteral("SETTINGS/SOUNDCARD=USB Headset"), QStringLiteral("SETTINGS/CWPTT=")};
    EXPECT_EQ(store.WriteLog(), expected);
    EXPECT_EQ(choice->_strSoundCard, QStringLiteral("USB Headset"));
    ASSERT_EQ(audio.opens.size(), 1u);
    // Index 1 is "USB Headset", the second name in the device list given in SetUp.
    EXPECT_EQ(audio.opens[0], 1);
    // With no stored rate a pick opens at 44100, while start-up falls back to 22050; the two
    // defaults differ and are tested separately.
    EXPECT_EQ(audio.openRates[0], 44100);
    EXPECT_FALSE(engine->IsSerialMode());
    EXPECT_TRUE(engine->IsSoundCardReady());
}

TEST_F(OutputChoiceTest, PickingATransceiverEntryStoresItForgetsTheDeviceAndKeysThePort)
{
    choice->OnCbScout(QStringLiteral("Speakers"));
    choice->OnCbCw(QStringLiteral("ttyUSB0 with DTR"));
    // The device pick already made two writes, its own SOUNDCARD and the emptied CWPTT, so mid(2)
    // leaves just those of the transceiver pick.
    EXPECT_EQ(store.WriteLog().mid(2), (QList<QString>{QStringLiteral("SETTINGS/CWPTT=ttyUSB0 with DTR"),
                                                       QStringLiteral("SETTINGS/SOUNDCARD=")}));
    EXPECT_TRUE(choice->_strSoundCard.isEmpty());
    EXPECT_TRUE(engine->IsSerialMode());
    EXPECT_TRUE(serial.open);
    // The line to key comes from the end of the entry's text: "with DTR" makes the keyer use DTR.
    EXPECT_TRUE(engine->Keyer().KeysDtr());

    // A port that is not there is stored all the same and not reported.
    choice->OnCbCw(QStringLiteral("ttyACM7 with RTS"));
    // Serial mode records what was chosen, not whether the port opened, so it stays on while the
    // line is closed.
    EXPECT_EQ(Stored(Settings, CwPtt), QStringLiteral("ttyACM7 with RTS"));
    EXPECT_TRUE(engine->IsSerialMode());
    EXPECT_FALSE(serial.open);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputChoiceTest, StartUpOpensTheStoredOutput)
{
    const struct {
        const char *what;
        const char *soundCard;  // nullptr: absent
        const char *cwPtt;
        const char *sampleRate;
        OutputChoice::Restored restored;
        // Start-up takes a stored rate from 8000 up to at least 192000 as it is. 7999, a negative
        // rate and 50000000 are not clamped to the nearest limit but replaced by 22050.
        int rateHz;   // the rate the device opens at; 0: none opened
        bool serial;  // serial mode afterwards
    } cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, OutputChoice::Restored::Nothing, 0, false},
        {"empty texts", "", "", nullptr, OutputChoice::Restored::Nothing, 0, false},
        {"a device", "USB Headset", nullptr, nullptr, OutputChoice::Restored::SoundCard, 22050, false},
        {"a device wins over a port", "Speakers", "ttyUSB0 with RTS", nullptr, OutputChoice::Restored::SoundCard, 22050,
         false},
        {"a stored rate", "Speakers", nullptr, "48000", OutputChoice::Restored::SoundCard, 48000, false},
        {"the lowest rate", "Speakers", nullptr, "8000", OutputChoice::Restored::SoundCard, 8000, false},
        {"the highest rate", "Speakers", nullptr, "192000", OutputChoice::Restored::SoundCard, 192000, false},
        {"a rate of 50 MHz", "Speakers", nullptr, "50000000", OutputChoice::Restored::SoundCard, 22050, false},
        {"a rate too low", "Speakers", nullptr, "7999", OutputChoice::Restored::SoundCard, 22050, false},
        {"a negative rate", "Speakers", nullptr, "-44100", OutputChoice::Restored::SoundCard, 22050, false},
        {"a port", "", "ttyUSB0 with RTS", nullptr, OutputChoice::Restored::Transceiver, 0, true},
        {"a port that is gone", nullptr, "ttyUSB3 with RTS", nullptr, OutputChoice::Restored::Transceiver, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Running SetUp again gives the row a new engine and choice, so serial mode or an open
        // device from the row before cannot leak in. The audio log is cleared separately because
        // SetUp does not reset it.
        SetUp();
        audio = {};
        // A null pointer leaves the key absent and "" stores an empty text; start-up must treat
        // both as nothing chosen.
        if (c.soundCard)
            store.SetRaw(Settings, SoundCard, QString::fromUtf8(c.soundCard));
        if (c.cwPtt)
            store.SetRaw(Settings, CwPtt, QString::fromUtf8(c.cwPtt));
        if (c.sampleRate)
            store.SetRaw(SoundCardSection, SampleRate, QString::fromUtf8(c.sampleRate));
        EXPECT_EQ(choice->OnIniCWDeviceSerialorSoundcard(), c.restored);
        if (c.rateHz) {
            // ASSERT rather than EXPECT, since the next line reads element 0 and must not run on
            // an empty log.
            ASSERT_EQ(audio.openRates.size(), 1u);
            EXPECT_EQ(audio.openRates[0], c.rateHz);
        } else {
            EXPECT_TRUE(audio.opens.empty());
        }
        EXPECT_EQ(engine->IsSerialMode(), c.serial);
        EXPECT_TRUE(store.WriteLog().isEmpty()) << "start-up writes nothing";
        // SetUp does not empty the store either, and a row seeds only its non-null texts, so
        // leftovers would turn a later "nothing stored" into a choice.
        store = MemoryProfileStore();
    }
}

TEST_F(OutputChoiceTest, APickedDeviceOpensAtItsStoredRateOrTheDefault)
{
    const struct {
        const char *stored;  // nullptr: absent
        int rateHz;
    } cases[] = {{nullptr, 44100}, {"48000", 48000}, {"50000000", 44100}, {"0", 44100}, {"high", 44100}};
    // One choice and one engine serve all rows, so picking "Speakers" again must open it anew to
    // take up the changed rate.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        audio = {};
        store = MemoryProfileStore();
        if (c.stored)
            store.SetRaw(SoundCardSection, SampleRate, QString::fromUtf8(c.stored));
        choice->OnCbScout(QStringLiteral("Speakers"));
        ASSERT_EQ(audio.openRates.size(), 1u);
        EXPECT_EQ(audio.openRates[0], c.rateHz);
        // The capacity follows the rate really used: 960000 for 48000, and 882000 when an unusable
        // rate such as "high" falls back to 44100.
        EXPECT_EQ(engine->SoundCard().Capacity(), 20u * static_cast<unsigned>(c.rateHz));
    }
}
}  // namespace

namespace {
TEST_F(OutputChoiceTest, ACommandThatFindsNoOutputOpensTheShownDeviceOnlyWhenNothingIsStored)
{
    // A first start: nothing stored, the list shows its first device.
    EXPECT_EQ(choice->OnIniCWDeviceSerialorSoundcard(), OutputChoice::Restored::Nothing);
    // OpenShownDevice acts only while the engine has no output, so this precondition is asserted
    // before the call.
    ASSERT_FALSE(engine->HasOutput());
    EXPECT_TRUE(choice->OpenShownDevice(QStringLiteral("USB Headset")));
    ASSERT_EQ(audio.opens.size(), 1u);
    EXPECT_EQ(audio.opens[0], 1) << "another device than the one shown";
    EXPECT_EQ(audio.openRates[0], 44100) << "not opened as a pick of it is";
    EXPECT_TRUE(engine->IsSoundCardReady());
    // The shown device is stored like a picked one, so the next start-up finds it.
    EXPECT_EQ(Stored(Settings, SoundCard), QStringLiteral("USB Headset"));
    EXPECT_EQ(choice->_strSoundCard, QStringLiteral("USB Headset"));
    // Open now: the next command finds its output and nothing opens again.
    EXPECT_FALSE(choice->OpenShownDevice(QStringLiteral("USB Headset")));
    EXPECT_EQ(audio.opens.size(), 1u);
}

// Uses its own engine instead of the fixture because the device must refuse to open.
TEST(OutputChoiceShown, TheShownDeviceLeavesEveryStoredChoiceAndAnEmptyListAlone)
{
    testenv::EnterTestMode();
    const struct {
        const char *name;
        const char *soundCard;  // stored SOUNDCARD (nullptr: none)
        const char *cwPtt;      // stored CWPTT
        const char *shown;      // the Device list's item ("": empty list)
    } kCases[] = {
        {"an empty Device list", nullptr, nullptr, ""},
        {"a stored device that would not open", "Gone Card", nullptr, "Speakers"},
        {"a stored transceiver entry whose port is missing", nullptr, "ttyUSB9 with RTS", "Speakers"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        RecordingAudioDevice::Log audio;
        RecordingSerialLine::Log serial;
        FakeClock clock;
        RecordingMessageBox messages;
        MemoryProfileStore store;
        auto device = std::make_unique<RecordingAudioDevice>(&audio);
        // Set before the device is moved into the engine; afterwards the local pointer is empty.
        device->openResult = IAudioDevice::BadDeviceId;
        CWTransmitter engine(std::move(device), std::make_unique<RecordingSerialLine>(&serial, &clock), &messages);
        engine.SetClock(&clock);
        OutputChoice choice(engine, store);
        if (c.soundCard)
            store.SetRaw(Settings, SoundCard, QString::fromLatin1(c.soundCard));
        if (c.cwPtt)
            store.SetRaw(Settings, CwPtt, QString::fromLatin1(c.cwPtt));
        choice.OnIniCWDeviceSerialorSoundcard();
        // Start-up may itself have tried to open the stored device, so the counts are taken after
        // it and only what OpenShownDevice adds would fail the test.
        const std::size_t opens = audio.opens.size();
        const qsizetype writes = store.WriteLog().size();
        EXPECT_FALSE(choice.OpenShownDevice(QString::fromLatin1(c.shown)));
        EXPECT_EQ(audio.opens.size(), opens) << "a device was opened over the stored choice";
        EXPECT_EQ(store.WriteLog().size(), writes) << "the stored choice was changed";
    }
}
}  // namespace
