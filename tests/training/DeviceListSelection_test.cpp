// The restore rules of the Device, Tranceiver and Key lists, without a window.

#include "training/DeviceListSelection.h"

#include <gtest/gtest.h>

namespace {
// Checks how a stored name is turned back into a row of a list, where 0 is the first row and -1
// means no selection. Sound devices are matched without regard to case, first by the full name and
// then without a repeat number such as " (2)"; a stored device that is gone selects nothing. The
// transceiver list falls back to its first row instead. Items builds the lists from UTF-8 literals
// for these tests.
QStringList Items(std::initializer_list<const char *> texts)
{
    QStringList items;
    for (const char *t : texts)
        items.append(QString::fromUtf8(t));
    return items;
}

TEST(DeviceListSelectionTest, DeviceListTextsFollowTheNamesListed)
{
    const QString longName(2000, QLatin1Char('n'));
    // An empty name still gets a row, so row numbers keep matching the device order, and a name of
    // 2000 characters is cut to 1023.
    const QStringList items = DeviceListSelection::SoundCardItems({QStringLiteral("Speakers"), QString(), longName});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], QStringLiteral("Speakers"));
    EXPECT_EQ(items[1], QStringLiteral("Unknown"));
    EXPECT_EQ(items[2], QString(1023, QLatin1Char('n')));
    EXPECT_TRUE(DeviceListSelection::SoundCardItems({}).isEmpty());
}

TEST(DeviceListSelectionTest, TheStoredDeviceIsSelected)
{
    const QStringList hdmi = Items({"Built-in Audio Analog Stereo", "Built-in Audio Digital Stereo (HDMI)",
                                    "Built-in Audio Digital Stereo (HDMI 2)"});
    const QStringList replugged = Items({"Speakers", "USB Headset (2)"});
    // With both names listed, the full match must win. If the number were dropped first, "USB
    // Audio (2)" would find row 0.
    const QStringList twins = Items({"USB Audio", "USB Audio (2)", "Speakers"});
    const struct {
        const char *what;
        QStringList items;
        const char *stored;
        int selected;
    } cases[] = {
        {"nothing stored: the first", hdmi, "", 0},
        {"nothing stored, no devices", {}, "", -1},
        {"exactly", hdmi, "Built-in Audio Digital Stereo (HDMI 2)", 2},
        {"alike in many characters", hdmi, "Built-in Audio Digital Stereo (HDMI)", 1},
        {"letter case ignored", hdmi, "BUILT-IN audio digital stereo (hdmi 2)", 2},
        {"missing: none", hdmi, "Gone Away", -1},
        {"a prefix is no match", hdmi, "Built-in Audio", -1},
        {"other brackets are kept", hdmi, "Built-in Audio Digital Stereo (HDMI 3)", -1},
        {"plugged in again as (2)", replugged, "USB Headset", 1},
        {"stored as (2), listed plainly", Items({"USB Headset", "Speakers"}), "USB Headset (2)", 0},
        {"stored as (2), listed as (3)", Items({"Speakers", "USB Headset (3)"}), "usb headset (2)", 1},
        {"two alike: the exact one", twins, "USB Audio (2)", 1},
        {"two alike: the plain one", twins, "USB Audio", 0},
        {"(1) is no repeat number", Items({"Mixer"}), "Mixer (1)", -1},
        {"(02) is no repeat number", Items({"Mixer"}), "Mixer (02)", -1},
        {"no devices", {}, "Speakers", -1},
    };
    // An empty stored name means no choice yet and gives row 0, while a name that is not found
    // gives -1. "USB Headset (2)" still finds "USB Headset (3)", since both come down to the same
    // name without their numbers.
    for (const auto &c : cases)
        EXPECT_EQ(DeviceListSelection::SoundCardItem(c.items, QString::fromUtf8(c.stored)), c.selected) << c.what;
}

TEST(DeviceListSelectionTest, TheStoredTransceiverEntryOrNoTrxCw)
{
    const QStringList items =
        Items({"No TRX CW", "ttyS0 with RTS", "ttyS0 with DTR", "ttyUSB0 with RTS", "ttyUSB0 with DTR"});
    // The text must match in full apart from case: a missing end or one trailing space already
    // leads back to row 0.
    const struct {
        const char *stored;
        int selected;
    } cases[] = {
        {"", 0},
        {"ttyUSB0 with DTR", 4},
        {"TTYusb0 WITH dtr", 4},
        {"ttyUSB1 with DTR", 0},  // the port is gone
        {"ttyUSB0 with", 0},
        {"ttyUSB0 with DTR ", 0},
        {"No TRX CW", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeviceListSelection::TransceiverItem(items, QString::fromUtf8(c.stored)), c.selected) << c.stored;
    // Row 0 does not exist in an empty list, so the fallback gives -1 here, as it does for the key
    // list below.
    EXPECT_EQ(DeviceListSelection::TransceiverItem({}, QStringLiteral("ttyUSB0 with DTR")), -1);
    EXPECT_EQ(DeviceListSelection::KeyItem(Items({"No CW Key", "ttyS0 with CTS"})), 0);
    EXPECT_EQ(DeviceListSelection::KeyItem({}), -1);
}

TEST(DeviceListSelectionTest, RepeatNumbersAreOnlyTheSoundSystemsOwn)
{
    // A repeat number is a space and then a plain number from 2 up in brackets, at the very end.
    // So "(2)" alone stays, as it has no space before it, while " (2)" leaves an empty name. The
    // row with 99999999999 is beyond a 32-bit int and must come back unchanged.
    const struct {
        const char *name;
        const char *device;
    } cases[] = {
        {"USB Audio (2)", "USB Audio"},
        {"USB Audio (17)", "USB Audio"},
        {"USB Audio (1)", "USB Audio (1)"},
        {"USB Audio (0)", "USB Audio (0)"},
        {"Digital Stereo (HDMI 2)", "Digital Stereo (HDMI 2)"},
        {"Stereo (2) Front", "Stereo (2) Front"},
        {"(2)", "(2)"},
        {" (2)", ""},
        {"Name ()", "Name ()"},
        {"Name (2", "Name (2"},
        {"Name(2)", "Name(2)"},
        {"Name (99999999999)", "Name (99999999999)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeviceListSelection::WithoutRepeatNumber(QString::fromUtf8(c.name)), QString::fromUtf8(c.device))
            << c.name;
}
}  // namespace
