// The choice of key for sending practice, without a window: the engine has a
// recording serial line with two ports, the store is kept in memory, and the
// serial keys come from a factory that records what it was asked for.

#include "training/KeyInputChoice.h"

#include "engine/CWTransmitter.h"
#include "engine/IKeyInput.h"
#include "support/FakeClock.h"
#include "support/MemoryProfileStore.h"
#include "support/RecordingAudioDevice.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"
#include "training/ISerialKeyFactory.h"
#include "training/PracticeSettings.h"

#include <gtest/gtest.h>

namespace {
using namespace settingskeys;

// Start succeeds without keeping its handlers, so no edge or fault is ever reported. The tests
// only look at whether a key was made.
struct NoKey : IKeyInput {
    bool Start(EdgeHandler, FaultHandler) override { return true; }
    void Stop() override {}
};

struct RecordingKeyFactory : ISerialKeyFactory {
    struct Call {
        QString port;
        bool dsr;
        int sharedFd;
    };
    std::vector<Call> calls;
    bool available = true;  // false: a system without serial key input
    std::unique_ptr<IKeyInput> MakeSerialKey(const QString &portName, bool dsr, int sharedFd) override
    {
        // The call is noted before the answer, so a request shows even when no key is given.
        calls.push_back({portName, dsr, sharedFd});
        return available ? std::make_unique<NoKey>() : nullptr;
    }
};

class KeyInputChoiceTest : public ::testing::Test {
protected:
    // The audio and serial devices write to logs owned by the fixture, so the logs stay readable
    // after the engine has taken the devices. The table test also calls this once per row to get a
    // new engine and choice.
    void SetUp() override
    {
        testenv::EnterTestMode();
        engine = std::make_unique<CWTransmitter>(
            std::make_unique<RecordingAudioDevice>(&audio, QStringList{QStringLiteral("Speakers")}),
            std::make_unique<RecordingSerialLine>(&serial, &clock,
                                                  QStringList{QStringLiteral("ttyUSB0"), QStringLiteral("ttyUSB1")}),
            &messages);
        engine->SetClock(&clock);
        choice = std::make_unique<KeyInputChoice>(*engine, store);
    }

    RecordingAudioDevice::Log audio;
    RecordingSerialLine::Log serial;
    FakeClock clock;
    RecordingMessageBox messages;
    MemoryProfileStore store;
    // Engine and choice are declared last so that they are destroyed first, while the logs, clock,
    // message box and store they were given still exist. The choice goes before the engine it was
    // built on.
    std::unique_ptr<CWTransmitter> engine;
    std::unique_ptr<KeyInputChoice> choice;
};

TEST(KeyInputChoiceParse, ParsesTheKeyListsItems)
{
    QString port;
    bool dsr = false;
    EXPECT_TRUE(KeyInputChoice::ParseChoice(QStringLiteral("ttyUSB0 with CTS"), &port, &dsr));
    EXPECT_EQ(port, QStringLiteral("ttyUSB0"));
    EXPECT_FALSE(dsr);
    EXPECT_TRUE(KeyInputChoice::ParseChoice(QStringLiteral("ttyS1 with DSR"), &port, &dsr));
    EXPECT_EQ(port, QStringLiteral("ttyS1"));
    EXPECT_TRUE(dsr);
    // Only the input lines CTS and DSR name a key; the entry for no key and an output line such as
    // RTS are refused.
    EXPECT_FALSE(KeyInputChoice::ParseChoice(QStringLiteral("No CW Key"), &port, &dsr));
    EXPECT_FALSE(KeyInputChoice::ParseChoice(QStringLiteral("ttyS1 with RTS"), &port, &dsr));
}

TEST_F(KeyInputChoiceTest, ThePickedItemIsStored)
{
    choice->OnCbKey(QStringLiteral("ttyUSB1 with DSR"));
    // The log must hold exactly this one write, so picking a key touches no other setting.
    EXPECT_EQ(store.WriteLog(), QList<QString>{QStringLiteral("SETTINGS/CWKEY=ttyUSB1 with DSR")});
}

TEST_F(KeyInputChoiceTest, TheStoredKeyAndTheTransceiverDecideTheInput)
{
    const struct {
        const char *what;
        const char *cwKey;        // nullptr: absent
        const char *transceiver;  // keyed through the engine first; nullptr: sound-card output
        const char *storedPtt;    // CWPTT as stored afterwards (nullptr: as keyed)
        bool serial;
        const char *port;
        bool dsr;
        // The descriptor of the engine's open serial line when the key is on that same port,
        // otherwise -1.
        int sharedFd;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, false, "", false, -1},
        {"no key", "No CW Key", nullptr, nullptr, false, "", false, -1},
        {"an output line is no key", "ttyUSB0 with RTS", nullptr, nullptr, false, "", false, -1},
        {"a key on CTS, sound card out", "ttyUSB1 with CTS", nullptr, nullptr, true, "ttyUSB1", false, -1},
        {"a key on DSR", "ttyUSB1 with DSR", nullptr, nullptr, true, "ttyUSB1", true, -1},
        {"the transceiver's own port", "ttyUSB0 with CTS", "ttyUSB0 with RTS", nullptr, true, "ttyUSB0", false,
         RecordingSerialLine::kDescriptor},
        {"another port than the transceiver's", "ttyUSB0 with DSR", "ttyUSB1 with DTR", nullptr, true, "ttyUSB0", true,
         -1},
        {"the transceiver's port did not open", "ttyUSB3 with CTS", "ttyUSB3 with RTS", nullptr, true, "ttyUSB3", false,
         -1},
        {"the same port stored, the sound card chosen since", "ttyUSB0 with CTS", nullptr, "ttyUSB0 with RTS", true,
         "ttyUSB0", false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest runs SetUp once per test, not per row; without this call an open transceiver
        // port would carry over to the next row.
        SetUp();
        // The log and the store are reset by assignment, because the engine and the choice already
        // refer to these two objects.
        serial = {};
        store = MemoryProfileStore();
        if (c.cwKey)
            store.SetRaw(Settings, CwKey, QString::fromUtf8(c.cwKey));
        if (c.transceiver) {
            store.SetRaw(Settings, CwPtt, QString::fromUtf8(c.transceiver));
            // Only ttyUSB0 and ttyUSB1 exist on this line, so the row with ttyUSB3 does not open
            // and there is no descriptor to share.
            engine->IniSerial(QString::fromUtf8(c.transceiver));
        }
        // This is written without telling the engine, so the store names a port that is not open.
        // The row expects -1: the open line decides, not the stored text.
        if (c.storedPtt)
            store.SetRaw(Settings, CwPtt, QString::fromUtf8(c.storedPtt));
        const KeyInputChoice::Key key = choice->Decide();
        EXPECT_EQ(key.serial, c.serial);
        EXPECT_EQ(key.port, QString::fromUtf8(c.port));
        EXPECT_EQ(key.dsr, c.dsr);
        EXPECT_EQ(key.sharedFd, c.sharedFd);

        RecordingKeyFactory factory;
        const std::unique_ptr<IKeyInput> input = choice->MakeSerialKey(factory);
        EXPECT_EQ(input != nullptr, c.serial);
        if (c.serial) {
            // The size is asserted because calls[0] is read next.
            ASSERT_EQ(factory.calls.size(), 1u);
            EXPECT_EQ(factory.calls[0].port, QString::fromUtf8(c.port));
            EXPECT_EQ(factory.calls[0].dsr, c.dsr);
            EXPECT_EQ(factory.calls[0].sharedFd, c.sharedFd);
        } else {
            EXPECT_TRUE(factory.calls.empty()) << "the keyboard needs no serial key";
        }
    }
}

TEST_F(KeyInputChoiceTest, WithoutSerialKeysOnTheSystemTheKeyboardKeys)
{
    store.SetRaw(Settings, CwKey, QStringLiteral("ttyUSB0 with CTS"));
    RecordingKeyFactory factory;
    factory.available = false;
    EXPECT_EQ(choice->MakeSerialKey(factory), nullptr);
    // The factory was asked once and had nothing; the null it gave is passed on and means that the
    // keyboard is used.
    EXPECT_EQ(factory.calls.size(), 1u);
}
}  // namespace
