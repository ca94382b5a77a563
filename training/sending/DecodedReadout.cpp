/*
 * Turns pieces of decoded text into announcements, by character or by word. An open word is
 * carried from one Feed to the next, so a word split over two pieces is still spoken whole.
 */
#include "training/sending/DecodedReadout.h"

#include "training/IAnnouncer.h"

#include <utility>

DecodedReadout::Mode DecodedReadout::ModeFromName(const QString &name)
{
    if (name.compare(QLatin1String(kModeNames[0]), Qt::CaseInsensitive) == 0)
        return Mode::Off;
    if (name.compare(QLatin1String(kModeNames[2]), Qt::CaseInsensitive) == 0)
        return Mode::Character;
    return Mode::Word;
}

QString DecodedReadout::ModeName(Mode mode)
{
    // Relies on kModeNames standing in the enum's order.
    return QString::fromLatin1(kModeNames[static_cast<int>(mode)]);
}

void DecodedReadout::SetMode(Mode mode)
{
    // A word half gathered is dropped unannounced; Flush must come first if it is to be heard.
    _mode = mode;
    _strWord.clear();
}

void DecodedReadout::Feed(const QString &fresh, IAnnouncer &announcer)
{
    for (const QChar c : fresh) {
        const bool blank = c.isSpace();
        switch (_mode) {
        case Mode::Off: break;
        case Mode::Character:
            if (!blank)
                announcer.Announce(QString(c));
            break;
        case Mode::Word:
            // "CQ D" and then "E " announce "CQ" and "DE"; a second blank finds no word and says
            // nothing.
            if (!blank)
                _strWord += c;
            else
                Flush(announcer);
            break;
        }
    }
}

void DecodedReadout::Flush(IAnnouncer &announcer)
{
    if (!_strWord.isEmpty())
        announcer.Announce(std::exchange(_strWord, QString()));
}
