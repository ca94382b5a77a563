#pragma once
// Instant Recognition, item by item: which item comes next, when a key is an
// answer, its verdict and its response time. No sound and no window: the run
// (RecognitionRun) plays the items and hands the keys and the times in.
//
// 1. NextItem draws the next item from the source, unless an item answered
//    wrong is due again: a missed item comes back as the kRequeueAfter + 1-th
//    item after it (within the next few items), before any new one.
// 2. While the item plays (NextItem until ItemSounded) and until the moment
//    its tones stop sounding at the device (toneEndNs, which may still lie
//    ahead when the device reports the piece played), keys are early: they
//    are kept for the view and never judged.
// 3. The first key after that moment starts the answer; its time is the
//    response time (first key minus toneEndNs, in ms). Keys are judged by
//    recognition::Judge: a character item at the first key, a text item at
//    Space or Enter or as soon as it can no longer match. Backspace takes
//    back the last typed character of a text answer.
// 4. No key by toneEndNs + the limit is a late answer: wrong, with no
//    response time (-1). A text answer begun but not ended is judged as it
//    stands once no key came for the limit.
// 5. TakeAnswer hands the judged answer over once, and Abandon drops an
//    item that has no verdict (Stop in the middle of it): nothing of it is
//    kept.
// 6. An item that ran out of time with no key at all may only mean that the
//    learner has gone for Stop: it is held back from Answers() until the
//    learner shows they are still answering (a key for a later item, or the
//    next item's verdict). DropHeld (Stop) drops it; CountHeld (the items ran
//    out) counts it. So at most the one last item is left out.

#include "training/recognition/RecognitionJudge.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class IRecognitionItems;

class RecognitionPractice {
public:
    static constexpr int kRequeueAfter = 2;
    static constexpr QChar kEnterKey = QChar(u'\r');
    static constexpr QChar kBackspaceKey = QChar(u'\b');

    enum class State { Idle, Playing, Waiting, Judged };
    enum class KeyOutcome { Ignored, Early, Typed, Judged };

    struct Answer {
        QString item;
        QString typed;
        recognition::Verdict verdict = recognition::Verdict::Wrong;
        int responseMs = -1;  // -1: no answer within the limit
        QString early;        // keys typed while the item still sounded
        bool Right() const { return verdict == recognition::Verdict::Right; }
        bool Late() const { return responseMs < 0; }
    };

    RecognitionPractice(IRecognitionItems &items, int limitMs);

    // The next item (empty: the source has none), now playing.
    QString NextItem();
    // The item's tones stop sounding at toneEndNs (may be ahead of now).
    void ItemSounded(int64_t toneEndNs);
    // A key that types text (Space ' ', Enter kEnterKey, Backspace
    // kBackspaceKey), pressed at nowNs.
    KeyOutcome OnKey(QChar key, int64_t nowNs);
    // Judges a late answer when its time is up; true when there is a verdict.
    bool Tick(int64_t nowNs);
    // When Tick has to look next (waiting for an answer only).
    int64_t DeadlineNs() const;
    bool HasVerdict() const { return _state == State::Judged; }
    Answer TakeAnswer();
    void Abandon();
    // The last item ran out of time untouched and is not counted yet.
    bool HasHeld() const { return _held.has_value(); }
    const Answer *Held() const { return _held ? &*_held : nullptr; }
    void CountHeld();
    void DropHeld() { _held.reset(); }

    State CurrentState() const { return _state; }
    const QString &CurrentItem() const { return _current.item; }
    const QString &Typed() const { return _current.typed; }
    const QString &Early() const { return _current.early; }
    int64_t ToneEndNs() const { return _toneEndNs; }
    int LimitMs() const { return _iLimitMs; }
    const std::vector<Answer> &Answers() const { return _answers; }

private:
    void Decide(recognition::Verdict verdict);

    IRecognitionItems &_items;
    int _iLimitMs;
    State _state = State::Idle;
    Answer _current;
    recognition::ItemKind _kind = recognition::ItemKind::Character;
    int64_t _toneEndNs = 0;
    std::optional<int64_t> _firstKeyNs;
    int64_t _lastKeyNs = 0;
    int _iItemIndex = 0;  // items started so far
    struct Due {
        QString item;
        int atIndex;
    };
    std::deque<Due> _due;
    std::vector<Answer> _answers;
    std::optional<Answer> _held;
};
