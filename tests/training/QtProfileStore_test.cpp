// The settings store on QSettings, always inside a temporary folder: defaults
// of an empty store, write-through, hostile store files that must stay
// untouched until the learner changes a value, and files with unparsable
// lines whose readable values all survive.

#include "support/TestEnvironment.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Gives each test its own empty folder and points QSettings at it, so a default-constructed
// QtProfileStore reads and writes there and not in the user's real settings. GoogleTest builds a
// new fixture object per test, so no store file carries over from one test to the next.
class QtProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::EnterTestMode();
        // A fatal failure in SetUp keeps the test body from running, so no store is opened when
        // there is no temporary folder to hold it.
        ASSERT_TRUE(_dir.isValid());
        // setPath is process-wide and affects only QSettings objects made afterwards, so it has to
        // run before a test constructs its store. Both formats are redirected to the same folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, _dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, _dir.path());
    }

    // Must match the path the store works out for itself; the first test below compares it with
    // FileName().
    QString StorePath() const { return _dir.filePath(QStringLiteral("Marlund/Telvaro.conf")); }

    // Replaces the whole store file with the given bytes. The folder is made first because a fresh
    // temporary folder lacks it, and the file is closed on return, so a store constructed
    // afterwards sees the full content. Plant before constructing the store under test.
    void PlantStoreFile(const QByteArray &bytes)
    {
        QDir().mkpath(_dir.filePath(QStringLiteral("Marlund")));
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Reads the raw bytes past the store, so tests can compare the file exactly. A file that is
    // missing or cannot be opened comes back as an empty array.
    QByteArray StoreFileBytes() const
    {
        QFile file(StorePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deletes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir _dir;
};

// Shared by the tests of an empty store and of damaged files, which must give the same result. The
// checks are non-fatal, so one run reports each field that differs.
void ExpectDefaults(const PracticeSettings &s)
{
    EXPECT_EQ(s.splitterPx, 140);
    EXPECT_EQ(s.speedWpm, 25);
    EXPECT_EQ(s.speedEffWpm, 25);
    EXPECT_EQ(s.toneFrqHz, 850);
    EXPECT_EQ(s.lesson, 0);
    EXPECT_EQ(s.lessonLengthMin, 5);
    EXPECT_EQ(s.charMode, 0);
    EXPECT_TRUE(s.showAfterSent);
}

TEST_F(QtProfileStoreTest, EmptyStoreGivesTheDefaultOfEveryKeyAndCreatesNoFile)
{
    QtProfileStore store;
    EXPECT_EQ(store.FileName(), StorePath());
    ExpectDefaults(PracticeSettings::Load(store));
    EXPECT_EQ(practicesettings::ReadSoundCard(store), QString());
    EXPECT_EQ(practicesettings::ReadCwPtt(store), QString());
    EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 22050);
    EXPECT_EQ(practicesettings::ReadSampleRateAfterChoice(store), 44100);
    EXPECT_EQ(practicesettings::ReadApplicationLook(store), 32821);
    EXPECT_FALSE(store.IsFallingBackToDefaults());
    // Constructing a store and reading from it must not leave a file behind; only a write may
    // create one.
    EXPECT_FALSE(QFile::exists(StorePath()));
}

TEST_F(QtProfileStoreTest, WritesGoThroughAtOnceIntoSectionsAndWorkspace)
{
    QtProfileStore store;
    EXPECT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Speed, 30));
    // The comma matters: in an INI file QSettings takes an unquoted comma as a list separator, so
    // this text survives only if it is written quoted and read back as one string.
    EXPECT_TRUE(
        store.WriteProfileString(settingskeys::Settings, settingskeys::SoundCard, QStringLiteral("Built-in, Analog")));
    // WriteInt takes no section. Its value lands under [Workspace], apart from the sections the
    // WriteProfile calls name.
    EXPECT_TRUE(store.WriteInt(settingskeys::ApplicationLook, 216));

    // On disk already, before the store goes away.
    const QByteArray onDisk = StoreFileBytes();
    EXPECT_TRUE(onDisk.contains("[SETTINGS]")) << onDisk.constData();
    EXPECT_TRUE(onDisk.contains("SPEED=30")) << onDisk.constData();
    EXPECT_TRUE(onDisk.contains("[Workspace]")) << onDisk.constData();
    EXPECT_TRUE(onDisk.contains("ApplicationLook=216")) << onDisk.constData();

    // Opens the same file with plain QSettings, to show that the number is stored under the
    // expected section and key without help from the store class.
    QSettings raw(StorePath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("SETTINGS/SPEED")).toString(), QStringLiteral("30"));

    // A second store, made while the first is still alive, must see the values already.
    QtProfileStore again;
    EXPECT_EQ(again.GetProfileInt(settingskeys::Settings, settingskeys::Speed, 25), 30);
    EXPECT_EQ(again.GetProfileString(settingskeys::Settings, settingskeys::SoundCard, {}),
              QStringLiteral("Built-in, Analog"));
    EXPECT_EQ(again.GetInt(settingskeys::ApplicationLook, 32821), 216);
    // The look lives only in the application-state area.
    EXPECT_EQ(again.GetProfileInt(settingskeys::Settings, settingskeys::ApplicationLook, -1), -1);
}

TEST_F(QtProfileStoreTest, StoredSampleRateServesStartAndDeviceChoice)
{
    QtProfileStore store;
    store.WriteProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate, 48000);
    EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 48000);
    EXPECT_EQ(practicesettings::ReadSampleRateAfterChoice(store), 48000);
}

// A rate out of range is not moved to the nearest limit, as a speed is. 192001 gives 22050 or
// 44100 depending on the reader, not 192000, and 7999 does not become 8000. Both limits themselves
// are accepted.
TEST_F(QtProfileStoreTest, AStoredSampleRateOutside8000To192000IsTheDefault)
{
    const struct {
        int storedHz;
        int atStartHz, afterChoiceHz;
    } cases[] = {
        {8000, 8000, 8000},     {192000, 192000, 192000}, {7999, 22050, 44100},
        {192001, 22050, 44100}, {50000000, 22050, 44100}, {1 << 30, 22050, 44100},
        {0, 22050, 44100},      {-44100, 22050, 44100},   {2147483647, 22050, 44100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedHz);
        // The cases share one folder. Each pass overwrites the rate of the pass before, so no
        // clean-up is needed between them.
        QtProfileStore store;
        store.WriteProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate, c.storedHz);
        EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), c.atStartHz);
        EXPECT_EQ(practicesettings::ReadSampleRateAfterChoice(store), c.afterChoiceHz);
    }
}

TEST_F(QtProfileStoreTest, ChoosingAnOutputEmptiesTheOtherKind)
{
    QtProfileStore store;
    practicesettings::WriteSoundCardChoice(store, QStringLiteral("Speakers"));
    practicesettings::WriteTransceiverChoice(store, QStringLiteral("ttyUSB0 RTS"));
    // Reading through a second store shows that the emptied sound card reached the file and not
    // just the first store's memory.
    QtProfileStore again;
    EXPECT_EQ(practicesettings::ReadSoundCard(again), QString());
    EXPECT_EQ(practicesettings::ReadCwPtt(again), QStringLiteral("ttyUSB0 RTS"));
}

// A damaged store file and the name its tests run under. GoogleTest needs the name to be unique
// within the suite and made of letters, digits and underscores.
struct HostileFile {
    const char *name;
    QByteArray bytes;
};

// Builds 2048 bytes that are the same on each run, so a failure can be repeated. 37 is odd, so
// within a round b * 37 modulo 256 hits each byte value exactly once, zero bytes and line breaks
// included. The round shifts the sequence: round 0 starts 0, 37, 74 and round 1 starts 11, 48, 85.
QByteArray BinaryGarbage()
{
    QByteArray bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>((b * 37 + round * 11) & 0xFF));
    return bytes;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class HostileStoreFileTest : public QtProfileStoreTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileStoreFileTest, ReadsDefaultsAndLeavesTheFileAlone)
{
    const QByteArray planted = GetParam().bytes;
    PlantStoreFile(planted);
    {
        QtProfileStore store;
        // Covers text where a number belongs as well as files with no usable content: SPEED=fast
        // must give 25, just as an empty file does.
        ExpectDefaults(PracticeSettings::Load(store));
        EXPECT_EQ(practicesettings::ReadSampleRateAtStart(store), 22050);
        // One of the files stores 99999999999 here, which does not fit an int and so must read as
        // the default look.
        EXPECT_EQ(practicesettings::ReadApplicationLook(store), 32821);
    }
    // Compared after the inner scope has destroyed the store, so anything written on destruction
    // would show up as well.
    EXPECT_EQ(StoreFileBytes(), planted);
}

// Damage must not block the learner from saving. After one write, a new store has to find a file
// that parses cleanly and holds the new lesson.
TEST_P(HostileStoreFileTest, FirstChangeWritesAReadableStore)
{
    PlantStoreFile(GetParam().bytes);
    {
        QtProfileStore store;
        EXPECT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Lesson, 12));
        EXPECT_EQ(store.GetProfileInt(settingskeys::Settings, settingskeys::Lesson, 0), 12);
    }
    QtProfileStore again;
    EXPECT_FALSE(again.IsFallingBackToDefaults());
    EXPECT_FALSE(again.HasUnparsableLines());
    const PracticeSettings s = PracticeSettings::Load(again);
    EXPECT_EQ(s.lesson, 12);
    // None of the planted files has a readable speed, so the rewritten store must still give the
    // default.
    EXPECT_EQ(s.speedWpm, 25);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, HostileStoreFileTest,
    ::testing::Values(
        HostileFile{"BinaryGarbage", BinaryGarbage()},
        HostileFile{"TruncatedInsideAQuote", QByteArray("[SETTINGS]\nSOUNDCARD=\"Speak")},
        HostileFile{"TextWhereNumbersBelong",
                    QByteArray("[SETTINGS]\nSPLITTER=tall\nSPEED=fast\nSPEEDEFF=25wpm\nTONEFRQ=8 50\nLESSON=one\n"
                               "LESSONLENGTH=0x5\nCHARSEQUNCMODE=@Variant(\\0\\0\\0\\x7f)\nSHOWAFTERSENT=yes\n"
                               "[SOUNDCARD]\nSAMPLERATE=high\n[Workspace]\nApplicationLook=99999999999\n")},
        HostileFile{"Empty", QByteArray()}),
    [](const ::testing::TestParamInfo<HostileFile> &info) { return std::string(info.param.name); });
// clang-format on

// Files with lines QSettings cannot parse: every readable value is read, the
// file stays as it is until the first write, and that write keeps a copy of
// it beside the rewritten store.
struct UnparsableFile {
    const char *name;
    QByteArray bytes;
    std::vector<std::pair<const char *, const char *>> values;  // "SECTION/KEY", value
};

class UnparsableStoreFileTest : public QtProfileStoreTest, public ::testing::WithParamInterface<UnparsableFile> {
protected:
    // Checks each listed value through the store's own reader. Only the path is split at the
    // slash, so a value may contain slashes, as the help address does. The "<absent>" fallback
    // differs from the expected values, so a lost key fails with a telling message.
    void ExpectValues(const QtProfileStore &store) const
    {
        for (const auto &[path, value] : GetParam().values) {
            const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
            EXPECT_EQ(store.GetProfileString(parts[0], parts[1], QStringLiteral("<absent>")), QString::fromUtf8(value))
                << path;
        }
    }
};

TEST_P(UnparsableStoreFileTest, EveryReadableValueIsReadAndTheFileLeftAlone)
{
    PlantStoreFile(GetParam().bytes);
    {
        QtProfileStore store;
        // Unparsable lines are a milder state than falling back to defaults: the readable values
        // are still in use, and only HasUnparsableLines reports the trouble.
        EXPECT_FALSE(store.IsFallingBackToDefaults());
        EXPECT_TRUE(store.HasUnparsableLines());
        ExpectValues(store);
    }
    EXPECT_EQ(StoreFileBytes(), GetParam().bytes);
    // One file means the store itself: reading alone must not make a backup copy.
    EXPECT_EQ(QDir(_dir.filePath(QStringLiteral("Marlund"))).entryList(QDir::Files).size(), 1);
}

TEST_P(UnparsableStoreFileTest, TheFirstWriteKeepsACopyAndEveryValue)
{
    PlantStoreFile(GetParam().bytes);
    {
        QtProfileStore store;
        // The number written equals the default look, and the test still expects a copy and a
        // rewritten file. Any write counts as the first, even one that changes nothing the learner
        // would notice.
        EXPECT_TRUE(store.WriteInt(settingskeys::ApplicationLook, 32821));
        EXPECT_EQ(store.BackupFileName(), StorePath() + QStringLiteral(".bak"));
        // The flag clears on the same object once the file has been rewritten, without opening the
        // store again.
        EXPECT_FALSE(store.HasUnparsableLines());
        ExpectValues(store);
        // A second write through the same store. The backup is compared afterwards, so this also
        // shows that later writes leave the copy as it was.
        EXPECT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::LessonLength, 9));
    }
    QFile backup(StorePath() + QStringLiteral(".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), GetParam().bytes);

    QtProfileStore again;
    EXPECT_FALSE(again.HasUnparsableLines());
    ExpectValues(again);
    EXPECT_EQ(again.GetInt(settingskeys::ApplicationLook, 0), 32821);
    EXPECT_EQ(again.GetProfileInt(settingskeys::Settings, settingskeys::LessonLength, 0), 9);
    // The name belongs to the store object that made the copy. This one opened a file already
    // repaired and made none, so its name is empty even though the .bak file exists.
    EXPECT_TRUE(again.BackupFileName().isEmpty());
}

// Two damaged files in a row, each followed by a write. The second copy must go to a new name,
// .bak.2, because .bak already holds the first file.
TEST_F(QtProfileStoreTest, AnEarlierCopyIsNeverOverwritten)
{
    const QByteArray first("[SETTINGS]\nSPEED=30\nbroken\n");
    const QByteArray second("[SETTINGS]\nSPEED=35\nbroken again\n");
    PlantStoreFile(first);
    // The temporary store is destroyed at the end of this statement, before the second file is
    // planted over its result.
    ASSERT_TRUE(QtProfileStore().WriteProfileInt(settingskeys::Settings, settingskeys::Lesson, 3));
    PlantStoreFile(second);
    {
        QtProfileStore store;
        ASSERT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Lesson, 4));
        EXPECT_EQ(store.BackupFileName(), StorePath() + QStringLiteral(".bak.2"));
    }
    QFile one(StorePath() + QStringLiteral(".bak")), two(StorePath() + QStringLiteral(".bak.2"));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    ASSERT_TRUE(two.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), first);
    EXPECT_EQ(two.readAll(), second);
    // 35 comes from the second file. Planting replaced the whole store, so nothing of the first
    // file's speed of 30 may come back from its copy.
    EXPECT_EQ(QtProfileStore().GetProfileInt(settingskeys::Settings, settingskeys::Speed, 0), 35);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, UnparsableStoreFileTest,
    ::testing::Values(
        UnparsableFile{"ALineWithoutEquals",
                       QByteArray("[SETTINGS]\nSOUNDCARD=Speakers\nSPEED=30\nSPEEDEFF=15\nthis line has no equals sign\n"
                                  "TONEFRQ=700\nLESSON=7\n"),
                       {{"SETTINGS/SOUNDCARD", "Speakers"}, {"SETTINGS/SPEED", "30"}, {"SETTINGS/SPEEDEFF", "15"},
                        {"SETTINGS/TONEFRQ", "700"}, {"SETTINGS/LESSON", "7"}}},
        UnparsableFile{"TruncatedHeader", QByteArray("[SETTINGS]\nSPEED=30\nTONEFRQ=700\n[SOUNDC"),
                       {{"SETTINGS/SPEED", "30"}, {"SETTINGS/TONEFRQ", "700"}}},
        UnparsableFile{"BrokenHeaderBetweenSections",
                       QByteArray("[SETTINGS]\nSPEED=30\n[SOUNDC\nSAMPLERATE=48000\n[LINKS]\nHELPURL=https://example.net/h\n"
                                  "[SETTINGS]\nLESSON=12\n"),
                       {{"SETTINGS/SPEED", "30"}, {"SETTINGS/LESSON", "12"}, {"LINKS/HELPURL", "https://example.net/h"}}},
        UnparsableFile{"GarbageBeforeTheFirstSection",
                       QByteArray("\x01\x02garbage\n[SETTINGS]\nCWPTT=ttyUSB0 with DTR\nSPEED=40\n"),
                       {{"SETTINGS/CWPTT", "ttyUSB0 with DTR"}, {"SETTINGS/SPEED", "40"}}}),
    [](const ::testing::TestParamInfo<UnparsableFile> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(QtProfileStoreTest, UnreadableFileGivesDefaultsAndIsNeverReplaced)
{
    // Root can open a file whatever its permission bits say, so the unreadable state this test
    // needs could not be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    const QByteArray planted("[SETTINGS]\nSPEED=40\n");
    PlantStoreFile(planted);
    // An empty permission set removes read and write access even for the owner.
    ASSERT_TRUE(QFile::setPermissions(StorePath(), QFileDevice::Permissions()));
    {
        QtProfileStore store;
        EXPECT_TRUE(store.IsFallingBackToDefaults());
        EXPECT_EQ(PracticeSettings::Load(store).speedWpm, 25);
        // The write has to be refused. The store could not read the old values, so writing a new
        // file would lose the stored speed of 40.
        EXPECT_FALSE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Speed, 50));
    }
    // Access has to be restored before the comparison; otherwise StoreFileBytes would return an
    // empty array whatever the file holds.
    ASSERT_TRUE(QFile::setPermissions(StorePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(StoreFileBytes(), planted);
}

// SPEED=fast is a well-formed line with a bad number, so it affects its own key alone. The store
// does not fall back, the tone stays 700, and writing a proper speed must leave the tone in place.
TEST_F(QtProfileStoreTest, ValuesKeepOtherKeysWhenOneNumberIsBroken)
{
    PlantStoreFile("[SETTINGS]\nSPEED=fast\nTONEFRQ=700\n");
    QtProfileStore store;
    EXPECT_FALSE(store.IsFallingBackToDefaults());
    EXPECT_EQ(store.GetProfileInt(settingskeys::Settings, settingskeys::Speed, 25), 25);
    EXPECT_EQ(store.GetProfileInt(settingskeys::Settings, settingskeys::ToneFrq, 850), 700);
    EXPECT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Speed, 35));
    QtProfileStore again;
    EXPECT_EQ(again.GetProfileInt(settingskeys::Settings, settingskeys::Speed, 25), 35);
    EXPECT_EQ(again.GetProfileInt(settingskeys::Settings, settingskeys::ToneFrq, 850), 700);
}

}  // namespace

namespace {

TEST_F(QtProfileStoreTest, CopiesOfDamagedFilesKeepTheFirstAndTheNewestFour)
{
    // A file damaged again before every start: each start's first write keeps
    // a copy. Ten starts leave the first copy and the newest four.
    constexpr int kStarts = 10;
    // Gives each start a file of its own, from SPEED=20 for start 0 to SPEED=29 for start 9, so a
    // copy can be traced to its start by content. The line without an equals sign is what makes
    // the file count as damaged.
    auto damaged = [](int start) {
        return QByteArray("[SETTINGS]\nSPEED=") + QByteArray::number(20 + start) + "\nbroken\n";
    };
    for (int start = 0; start < kStarts; ++start) {
        PlantStoreFile(damaged(start));
        // A new store on each pass stands for a new start of the program. It has to be constructed
        // after planting so that it meets the damaged file.
        QtProfileStore store;
        ASSERT_TRUE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Lesson, start)) << start;
    }
    const QDir folder(_dir.filePath(QStringLiteral("Marlund")));
    // The pattern matches the plain .bak as well as the numbered copies.
    QStringList copies = folder.entryList({QStringLiteral("Telvaro.conf.bak*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1 + QtProfileStore::kNewestBackups) << copies.join(QLatin1Char(' ')).toStdString();
    auto bytes = [&](const QString &name) {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(QStringLiteral("Telvaro.conf.bak")), damaged(0)) << "the first copy holds the last good values";
    QList<QByteArray> kept;
    // The first copy was checked by name above. Taking it out leaves the numbered copies, which
    // are compared by content so that the test does not depend on which numbers they carry.
    copies.removeAll(QStringLiteral("Telvaro.conf.bak"));
    for (const QString &name : copies)
        kept.append(bytes(name));
    // With ten starts and four newest copies this runs over starts 6 to 9, the files with speeds
    // 26 to 29. Together with the exact count above, it also shows that the copies of starts 1 to
    // 5 are gone.
    for (int start = kStarts - QtProfileStore::kNewestBackups; start < kStarts; ++start)
        EXPECT_TRUE(kept.contains(damaged(start))) << "the copy of start " << start << " is missing";
}

// Where the store cannot be written: the write fails, the value in memory
// still changes, the reason names the cause, and the handler hears it once.
struct UnwritableCase {
    const char *name;
    // Set for the cases that rely on permission bits, which do not stop root; the test skips those
    // when run as root. The other cases fail for root as well, because the path itself is
    // impossible.
    bool needsNonRoot;
    // Prepares the folder and returns the settings file's path.
    std::function<QString(const QString &dir)> prepare;
    // A fragment the reported message must contain, not the full text.
    const char *reason;
};

class UnwritableStoreTest : public QtProfileStoreTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStoreTest, TheWriteFailsWithItsReasonToldOnce)
{
    const UnwritableCase &c = GetParam();
    if (c.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    // The obstacle must be in place before the store is constructed on the path.
    const QString path = c.prepare(_dir.path());
    QtProfileStore store(path);
    QStringList told;
    store.SetWriteFailureHandler([&](const QString &why) { told.append(why); });
    // Three failing writes, two into sections and one into the application state. Each must return
    // false, yet together they may call the handler just once.
    EXPECT_FALSE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Speed, 40));
    EXPECT_FALSE(store.WriteProfileInt(settingskeys::Settings, settingskeys::Lesson, 3));
    EXPECT_FALSE(store.WriteInt(settingskeys::ApplicationLook, 216));
    // Fatal on purpose: the next lines read told[0], which does not exist if the handler was never
    // called.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QString::fromLatin1(c.reason))) << told[0].toStdString();
    EXPECT_EQ(store.WriteProblem(), told[0]);
}

// The default content is a valid store, so in the permission cases nothing but the access rights
// can make the write fail. The file is closed on return, and the path is handed back for the
// caller to use.
QString MakeFile(const QString &path, const QByteArray &bytes = "[SETTINGS]\nSPEED=30\n")
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Places, UnwritableStoreTest,
    ::testing::Values(
        UnwritableCase{"FolderIsAFile", false,
                       [](const QString &dir) {
                           // An ordinary file sits where the store's folder should be.
                           MakeFile(dir + QStringLiteral("/plain"));
                           return dir + QStringLiteral("/plain/Telvaro.ini");
                       },
                       "is not a folder"},
        UnwritableCase{"FolderCannotBeMade", false,
                       [](const QString &dir) {
                           // Here the missing folder lies one level below an ordinary file, so the
                           // store has to try to create it and cannot. That gives a different
                           // reason from the case above.
                           MakeFile(dir + QStringLiteral("/plain"));
                           return dir + QStringLiteral("/plain/sub/Telvaro.ini");
                       },
                       "cannot be made"},
        UnwritableCase{"FileIsAFolder", false,
                       [](const QString &dir) {
                           // The folder takes the settings file's own name, so the path exists but
                           // cannot be opened as a file.
                           QDir(dir).mkdir(QStringLiteral("Telvaro.ini"));
                           return dir + QStringLiteral("/Telvaro.ini");
                       },
                       "is not a file"},
        UnwritableCase{"ReadOnlyFile", true,
                       [](const QString &dir) {
                           const QString path = MakeFile(dir + QStringLiteral("/Telvaro.ini"));
                           // The owner may still read the file, so the failure is about writing
                           // alone and the reason differs from that of the unreadable file below.
                           QFile::setPermissions(path, QFileDevice::ReadOwner);
                           return path;
                       },
                       "is read-only"},
        UnwritableCase{"ReadOnlyFolder", true,
                       [](const QString &dir) {
                           QDir(dir).mkdir(QStringLiteral("ro"));
                           // Read and execute rights let the folder be listed and entered, but no
                           // file can be created in it. The settings file does not exist yet, so
                           // the obstacle is the folder.
                           QFile::setPermissions(dir + QStringLiteral("/ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                           return dir + QStringLiteral("/ro/Telvaro.ini");
                       },
                       "is read-only"},
        UnwritableCase{"UnreadableFile", true,
                       [](const QString &dir) {
                           const QString path = MakeFile(dir + QStringLiteral("/Telvaro.ini"));
                           // With no rights at all the expected reason is about reading, not about
                           // the file being read-only.
                           QFile::setPermissions(path, QFileDevice::Permissions());
                           return path;
                       },
                       "cannot be read"}),
    [](const ::testing::TestParamInfo<UnwritableCase> &info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
