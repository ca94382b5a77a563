// The restore rules of the output lists; see the header.
//
// 1. Exact matches are looked for first over the whole list, so a listed
//    "Name (2)" never takes the place of a listed "Name".
// 2. The repeat number is " (n)" at the very end with n a number from 2 on;
//    names such as "Digital Stereo (HDMI 2)" keep their brackets.

#include "training/DeviceListSelection.h"

namespace {
constexpr int kMaxItemChars = 1023;

int ExactItem(const QStringList &items, const QString &stored)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(stored, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
}  // namespace

QStringList DeviceListSelection::SoundCardItems(const QStringList &deviceNames)
{
    QStringList items;
    items.reserve(deviceNames.size());
    for (const QString &name : deviceNames)
        items.append(name.isEmpty() ? QStringLiteral("Unknown") : name.left(kMaxItemChars));
    return items;
}

QString DeviceListSelection::WithoutRepeatNumber(const QString &name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return name;
    const qsizetype open = name.lastIndexOf(QStringLiteral(" ("));
    if (open < 0)
        return name;
    const QString digits = name.mid(open + 2, name.size() - open - 3);
    if (digits.isEmpty() || digits.size() > 9 || digits.startsWith(QLatin1Char('0')))
        return name;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return name;
    return digits.toInt() >= 2 ? name.left(open) : name;
}

int DeviceListSelection::SoundCardItem(const QStringList &items, const QString &stored)
{
    if (stored.isEmpty())
        return items.isEmpty() ? -1 : 0;
    if (const int exact = ExactItem(items, stored); exact >= 0)
        return exact;
    const QString device = WithoutRepeatNumber(stored);
    for (int i = 0; i < items.size(); ++i)
        if (WithoutRepeatNumber(items[i]).compare(device, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DeviceListSelection::TransceiverItem(const QStringList &items, const QString &stored)
{
    const int exact = stored.isEmpty() ? -1 : ExactItem(items, stored);
    if (exact >= 0)
        return exact;
    return items.isEmpty() ? -1 : 0;
}

int DeviceListSelection::KeyItem(const QStringList &items)
{
    return items.isEmpty() ? -1 : 0;
}
