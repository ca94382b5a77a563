/*
 * Turns key presses into overs for the PileupRun and keeps the learner's serial and log. Press
 * chooses the over, and Send first hands the run the exchange for the current serial, so the text
 * keyed carries the right number. The serial moves on only when a contact is logged.
 */
#include "material/pileup/PileupOperator.h"

#include "material/pileup/PileupRun.h"

PileupOperator::PileupOperator(PileupRun &run, std::function<QString(int serial)> myExchange)
    : _run(run), _myExchange(std::move(myExchange))
{
    if (!_myExchange)
        _myExchange = [](int serial) { return QStringLiteral("5NN %1").arg(serial, 3, 10, QLatin1Char('0')); };
    _run.SetMyExchange(_myExchange(_iSerial));
}

void PileupOperator::Send(const PileupOver &over)
{
    _run.SetMyExchange(_myExchange(_iSerial));
    _run.Send(over);
}

bool PileupOperator::Press(Key key, QString &call, QString &exchange)
{
    const QString typed = call.simplified().remove(QLatin1Char(' ')).toUpper();
    switch (key) {
    case Key::F1: Send({.cq = true}); return true;
    case Key::F2: Send({.exchange = true}); return true;
    case Key::F3: Send({.tu = true}); return true;
    case Key::F4: Send({.myCall = true}); return true;
    case Key::F5:
        if (typed.isEmpty())
            return false;
        Send({.call = typed});
        return true;
    case Key::F8: Send({.agn = true}); return true;
    case Key::Enter: break;
    }
    if (typed.isEmpty()) {
        Send({.cq = true});
        return true;
    }
    if (typed.contains(QLatin1Char('?'))) {
        Send({.call = typed});
        return true;
    }
    const PileupStation *current = _run.Contest().Current();
    // The call must still equal the one the station heard: after a correction in the field, Enter
    // sends call and exchange again instead of logging.
    if (current && current->heardCall == typed && !exchange.trimmed().isEmpty()) {
        PileupLoggedContact contact = _run.Log(typed, exchange);
        contact.mySent = _myExchange(_iSerial);
        _log.push_back(contact);
        // Sent before the serial moves, so a TU that joins an exchange still being keyed keeps its
        // number.
        Send({.tu = true});
        ++_iSerial;
        call.clear();
        exchange.clear();
        return true;
    }
    Send({.exchange = true, .call = typed});
    return true;
}
