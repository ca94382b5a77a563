#pragma once
// Which items the Device, Tranceiver and Key lists show selected when the
// main window fills them, from the choice stored in the last run. Selecting
// opens nothing; the stored choice is opened on its own (OutputChoice).
//
// 1. SoundCardItems turns the device names as the sound system lists them
//    into the Device list's texts: an empty name reads "Unknown", a long one
//    is cut to 1023 characters.
// 2. SoundCardItem: nothing stored selects the first item. A stored name
//    selects the item of exactly that text, ignoring letter case; failing
//    that, the same device listed under a number: the sound system names a
//    second device of the same name, or one plugged in again before the old
//    entry is gone, "Name (2)", so "Name" and "Name (2)" stand for one device
//    when no item reads exactly as stored. Otherwise no item (-1).
// 3. TransceiverItem: the item of exactly the stored text, ignoring letter
//    case, else the first item ("No TRX CW"). KeyItem: always the first.

#include <QString>
#include <QStringList>

class DeviceListSelection {
public:
    static QStringList SoundCardItems(const QStringList &deviceNames);
    // The index to select, or -1 for none.
    static int SoundCardItem(const QStringList &items, const QString &stored);
    static int TransceiverItem(const QStringList &items, const QString &stored);
    static int KeyItem(const QStringList &items);

    // The name without the number the sound system adds to a repeated name:
    // "Name (2)" gives "Name"; any other name is returned as it is.
    static QString WithoutRepeatNumber(const QString &name);
};
