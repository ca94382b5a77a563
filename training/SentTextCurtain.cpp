/*
 * Keeps back what is written to the upper pane and later replays it in its colours. While closed,
 * _held and _heldGrey change together, one flag per UTF-16 unit, and the replay relies on their
 * equal lengths. A colour set by SetUpperTextGrey applies to the text that later SetUpperText
 * calls add.
 */
#include "training/SentTextCurtain.h"

#include <algorithm>

namespace {
// The pane holds a line break as one "\n"; the senders write "\r\n".
QString AsShown(const QString &text)
{
    QString shown = text;
    // Pairs go first; otherwise "\r\n" would become two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

qsizetype CommonPrefix(const QString &a, const QString &b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    qsizetype n = 0;
    while (n < limit && a.at(n) == b.at(n))
        ++n;
    return n;
}
}  // namespace

void SentTextCurtain::Close()
{
    if (_bClosed)
        return;
    _bClosed = true;
    _held = _view.UpperText();
    // Text already in the pane is held as not grey, whatever _bGrey says.
    _heldGrey.assign(static_cast<std::size_t>(_held.size()), false);
    _view.SetUpperText(QString());
}

QString SentTextCurtain::UpperText() const
{
    return _bClosed ? _held : _view.UpperText();
}

void SentTextCurtain::SetUpperText(const QString &text)
{
    if (!_bClosed) {
        _view.SetUpperText(text);
        return;
    }
    const qsizetype kept = CommonPrefix(_held, text);
    // Cutting first keeps the shared part's flags, so only the rest takes the present colour: "AB"
    // to "ACD" keeps one flag and adds two.
    _heldGrey.resize(static_cast<std::size_t>(kept));
    _heldGrey.resize(static_cast<std::size_t>(text.size()), _bGrey);
    _held = text;

    // The pane keeps what it shows only while the sent text still begins with it.
    const QString shown = _view.UpperText();
    const QString wanted = AsShown(text);
    const qsizetype common = CommonPrefix(shown, wanted);
    if (common < shown.size())
        _view.SetUpperText(wanted.left(common));
}

void SentTextCurtain::SetUpperTextGrey(bool grey)
{
    _bGrey = grey;
    _view.SetUpperTextGrey(grey);
}

void SentTextCurtain::Reveal()
{
    if (!_bClosed)
        return;
    // Part by part, so each keeps the colour it was written in.
    qsizetype at = 0;
    const qsizetype size = _held.size();
    while (at < size) {
        const bool grey = _heldGrey[static_cast<std::size_t>(at)];
        qsizetype end = at;
        while (end < size && _heldGrey[static_cast<std::size_t>(end)] == grey)
            ++end;
        _view.SetUpperTextGrey(grey);
        // Each write is the whole text up to end: runs of 3 and 2 units write 3, then 5.
        _view.SetUpperText(_held.left(end));
        at = end;
    }
    if (size == 0)
        _view.SetUpperText(QString());
    _view.SetUpperTextGrey(_bGrey);
}

void SentTextCurtain::Open()
{
    if (!_bClosed)
        return;
    // Reveal does nothing on an open curtain, so _bClosed is cleared after it.
    Reveal();
    _bClosed = false;
    _held.clear();
    _heldGrey.clear();
}
