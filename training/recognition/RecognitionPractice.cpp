/*
 * Keeps the state of one practice: an item goes from playing to waiting to judged, and taking its
 * answer makes the state idle again. The caller supplies every time in nanoseconds, all from one
 * clock, and calls Tick so that silence also leads to a verdict. Missed items queue up for another
 * turn, and an untouched last item waits apart from the counted answers.
 */
#include "training/recognition/RecognitionPractice.h"

#include "training/recognition/IRecognitionItems.h"

#include <algorithm>
#include <cmath>

using recognition::Verdict;

// A limit below 1 ms is raised to 1, so the deadline always lies after the end of the tones.
RecognitionPractice::RecognitionPractice(IRecognitionItems &items, int limitMs)
    : _items(items), _iLimitMs(std::max(1, limitMs))
{
}

QString RecognitionPractice::NextItem()
{
    QString item;
    // Every entry is due a fixed distance after it was queued, so the front is the earliest and
    // the only one to test.
    if (!_due.empty() && _due.front().atIndex <= _iItemIndex) {
        item = _due.front().item;
        _due.pop_front();
    } else {
        item = _items.Next();
    }
    ++_iItemIndex;
    _current = Answer{};
    _current.item = item;
    _kind = recognition::KindOf(item);
    _firstKeyNs.reset();
    _state = item.isEmpty() ? State::Idle : State::Playing;
    return item;
}

void RecognitionPractice::ItemSounded(int64_t toneEndNs)
{
    if (_state != State::Playing)
        return;
    _toneEndNs = toneEndNs;
    _state = State::Waiting;
}

RecognitionPractice::KeyOutcome RecognitionPractice::OnKey(QChar key, int64_t nowNs)
{
    if (_state == State::Idle || _state == State::Judged || key.isNull())
        return KeyOutcome::Ignored;
    CountHeld();  // the learner is still answering
    // The second test covers the time when the item is reported as played but its tones still
    // sound.
    if (_state == State::Playing || nowNs < _toneEndNs) {
        if (key.isPrint() && key != QLatin1Char(' '))
            _current.early += key.toUpper();
        return KeyOutcome::Early;
    }
    const bool ended = key == QLatin1Char(' ') || key == kEnterKey || key == QChar(u'\n');
    if (key == kBackspaceKey) {
        if (_kind == recognition::ItemKind::Text && !_current.typed.isEmpty()) {
            _current.typed.chop(1);
            _lastKeyNs = nowNs;
        }
        return KeyOutcome::Ignored;
    }
    if (!ended && !key.isPrint())
        return KeyOutcome::Ignored;
    if (ended && _current.typed.isEmpty())
        return KeyOutcome::Ignored;  // no answer yet: a stray Space is not one
    if (!_firstKeyNs)
        _firstKeyNs = nowNs;
    _lastKeyNs = nowNs;
    if (!ended)
        _current.typed += key.toUpper();
    const Verdict verdict = recognition::Judge(_kind, _current.item, _current.typed, ended);
    if (verdict == Verdict::Pending)
        return KeyOutcome::Typed;
    Decide(verdict);
    return KeyOutcome::Judged;
}

int64_t RecognitionPractice::DeadlineNs() const
{
    const int64_t limitNs = int64_t(_iLimitMs) * 1000000;
    // Each key that counts moves the deadline of a begun answer on by a full limit.
    return (_firstKeyNs ? _lastKeyNs : _toneEndNs) + limitNs;
}

bool RecognitionPractice::Tick(int64_t nowNs)
{
    if (_state != State::Waiting)
        return _state == State::Judged;
    if (nowNs < DeadlineNs())
        return false;
    if (!_firstKeyNs) {
        Decide(Verdict::Wrong);
    } else {
        // Judged as if Enter had been pressed, so a complete word without a closing key is still
        // right.
        const Verdict verdict = recognition::Judge(_kind, _current.item, _current.typed, true);
        Decide(verdict == Verdict::Pending ? Verdict::Wrong : verdict);
    }
    return true;
}

void RecognitionPractice::Decide(Verdict verdict)
{
    _current.verdict = verdict;
    _current.responseMs = _firstKeyNs ? int(std::llround(double(*_firstKeyNs - _toneEndNs) / 1e6)) : -1;
    _state = State::Judged;
}

RecognitionPractice::Answer RecognitionPractice::TakeAnswer()
{
    if (_state != State::Judged)
        return Answer{};
    _state = State::Idle;
    // Missed as item 1, it is due at 3; items 2 and 3 come first and it returns as item 4.
    if (!_current.Right())
        _due.push_back(Due{_current.item, _iItemIndex + kRequeueAfter});
    // Settles the older held answer first, which keeps the answers in playing order.
    CountHeld();
    if (_current.Late() && _current.typed.isEmpty() && _current.early.isEmpty())
        _held = _current;
    else
        _answers.push_back(_current);
    return _current;
}

void RecognitionPractice::CountHeld()
{
    if (_held)
        _answers.push_back(*_held);
    _held.reset();
}

void RecognitionPractice::Abandon()
{
    _state = State::Idle;
    _current = Answer{};
    _firstKeyNs.reset();
}
