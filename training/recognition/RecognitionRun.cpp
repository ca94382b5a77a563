/*
 * Runs Instant Recognition on a practice session: it plays an item, waits for the verdict, shows
 * and records it, and goes on until the items end or a stop is asked for. Run blocks in its own
 * loop, but the waits pump the window's messages, so OnKey is called from inside them and changes
 * the same practice object. Answers reach the item source and the sink only once the practice
 * counts them, and _iRecorded marks how far that has gone. A lost device ends the loop by the same
 * test as Stop.
 */
#include "training/recognition/RecognitionRun.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"
#include "training/recognition/IRecognitionItems.h"

#include <QDateTime>
#include <QList>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// A steady clock does not jump when the system time is set, so response times and deadlines stay
// right; the wall clock is used for the stored dates only.
int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t NsOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::chrono::steady_clock::time_point TimeOf(int64_t ns)
{
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}
}  // namespace

RecognitionRun::RecognitionRun(PracticeSession &session, IRecognitionItems &items, Settings settings)
    : _session(session), _items(items), _settings(settings), _practice(items, settings.limitMs), _nowNs(&SteadyNs),
      _wallMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

// Right is tested first and late second, since a late answer has no response time to print.
QString RecognitionRun::Line(const RecognitionPractice::Answer &a)
{
    QString line;
    if (a.Right())
        line = QStringLiteral("%1  right  %2 ms").arg(a.item).arg(a.responseMs);
    else if (a.Late())
        line =
            QStringLiteral("%1  late  typed %2").arg(a.item, a.typed.isEmpty() ? QStringLiteral("nothing") : a.typed);
    else
        line = QStringLiteral("%1  wrong  typed %2  %3 ms").arg(a.item, a.typed).arg(a.responseMs);
    if (!a.early.isEmpty())
        line += QStringLiteral("  (early: %1)").arg(a.early);
    return line;
}

void RecognitionRun::SetStatusNote(const QString &note)
{
    _strStatusNote = note;
    if (_bRunning)
        _session.View().ShowActivity(StatusText());
}

QString RecognitionRun::StatusText() const
{
    const QString score = Summary().StatusText();
    return _strStatusNote.isEmpty() ? score : score + QStringLiteral(" - ") + _strStatusNote;
}

bool RecognitionRun::StopAsked() const
{
    return _session._bMustStop || !_session._bSending || _bDeviceVanished;
}

// Keys come in here during the waits of Run. Such a key can also release a held answer, so newly
// counted ones are recorded at once.
void RecognitionRun::OnKey(QChar key)
{
    if (!_bRunning)
        return;
    const RecognitionPractice::KeyOutcome outcome = _practice.OnKey(key, _nowNs());
    RecordCounted();
    if (outcome != RecognitionPractice::KeyOutcome::Ignored)
        ShowPane();
    _session.View().WakeUp();
}

void RecognitionRun::ShowPane()
{
    QString text;
    for (const RecognitionPractice::Answer &a : _practice.Answers())
        text += Line(a) + QLatin1Char('\n');
    if (const RecognitionPractice::Answer *held = _practice.Held())
        text += Line(*held) + QLatin1Char('\n');
    if (_practice.CurrentState() == RecognitionPractice::State::Playing ||
        _practice.CurrentState() == RecognitionPractice::State::Waiting) {
        text += QStringLiteral("?  ") + _practice.Typed();
        if (!_practice.Early().isEmpty())
            text += QStringLiteral("  (early: %1)").arg(_practice.Early());
    }
    _session.View().SetUpperText(text);
}

// Catches up from the mark, as one step may count two answers: the held one and the one just
// judged. The mark keeps each from being recorded twice.
void RecognitionRun::RecordCounted()
{
    const std::vector<RecognitionPractice::Answer> &counted = _practice.Answers();
    for (; _iRecorded < counted.size(); ++_iRecorded)
        Record(counted[_iRecorded]);
}

void RecognitionRun::Record(const RecognitionPractice::Answer &a)
{
    AnswerRecord record;
    record.answeredAtMs = _wallMs();
    record.runStartedAtMs = _runStartedAtMs;
    record.source = _items.SourceName();
    record.lesson = _items.Lesson();
    record.item = a.item;
    record.typed = a.typed;
    record.correct = a.Right();
    record.responseMs = a.responseMs;
    // The source learns before the next item is drawn, so the answer can already bear on that
    // draw.
    _items.Learn(record);
    if (_sink)
        _sink(record);
}

int64_t RecognitionRun::ToneEndNs()
{
    CWTransmitter &engine = _session.Engine();
    const int64_t now = _nowNs();
    // On the serial port the closing gap of the last character is taken off again: at 5000 ms with
    // a gap of 180 ms the tones ended at 4820 ms.
    if (engine.IsSerialMode())
        return now - int64_t(engine.Timing().CharGapMs()) * 1000000;
    if (engine.IsSoundCardReady() && engine.SoundCard().IsOpen()) {
        if (const auto end = engine.SoundCard().Device().ToneEndsAt())
            return NsOf(*end);
    }
    return now;
}

// Sends the item character by character, by code point, and tests for a stop before each, so a
// long word can be broken off. False means that the item was not played to its end or that a stop
// was asked for meanwhile.
bool RecognitionRun::Play(const QString &item)
{
    CWTransmitter &engine = _session.Engine();
    for (const uint code : item.toUcs4()) {
        if (StopAsked())
            return false;
        _session.ApplyParameters();
        engine.SendCharacter(int(code));
        if (engine.TakeSerialPortGone() || engine.SoundCard().IsLost()) {
            _bDeviceVanished = true;
            return false;
        }
    }
    return !StopAsked();
}

// Makes the next item begin at startNs. Where the sound card can tell when new sound will be
// heard, the gap is queued as silence; otherwise the method simply waits.
void RecognitionRun::StartAt(int64_t startNs)
{
    CWTransmitter &engine = _session.Engine();
    std::optional<IAudioDevice::TimePoint> soundsAt;
    if (!engine.IsSerialMode() && engine.IsSoundCardReady() && engine.SoundCard().IsOpen()) {
        // The answer came after the item's tones: what is still queued of it
        // is its closing gap, silence only, which the gap after the key replaces.
        engine.SoundCard().Device().Reset();
        soundsAt = engine.SoundCard().Device().NextWriteSoundsAt();
    }
    if (!soundsAt) {
        WaitUntil(startNs);
        return;
    }
    // The silence goes ahead of the item into the device's queue, so the item
    // starts on time however long the way to the speaker.
    const int64_t silenceMs = (startNs - NsOf(*soundsAt)) / 1000000;
    // If the next write sounds at 120 ms and the start is due at 500 ms, 380 ms of silence are
    // queued. When the start has passed already, nothing is added.
    if (silenceMs > 0 && !StopAsked())
        engine.SendPause(int(silenceMs));
}

// Returns at the deadline, on a stop, on a lost device or once done holds. Callers have to test
// which it was.
void RecognitionRun::WaitUntil(int64_t deadlineNs, const std::function<bool()> &done)
{
    while (!StopAsked() && !(done && done())) {
        if (_session.Engine().SoundCardLost()) {
            _bDeviceVanished = true;  // also while nothing plays
            return;
        }
        const int64_t now = _nowNs();
        if (now >= deadlineNs)
            return;
        if (!_session.View().WaitMessages(TimeOf(deadlineNs))) {
            // Without a message wait the thread sleeps in short slices and pumps after each, so
            // keys and Stop are noticed long before a distant deadline.
            const int64_t sleepNs =
                std::min<int64_t>(deadlineNs - now, int64_t(PracticeSession::kIdlePollMs) * 1000000);
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleepNs));
            _session.View().PumpMessages();
        }
    }
}

void RecognitionRun::Run()
{
    // The entry object lives until Run returns; if it is refused, nothing has been started yet.
    SenderRun entry(_session, SenderRun::Entry{PracticeSession::Question::Other, true, true});
    if (!entry)
        return;
    _session.StartSending(ProgressSource{}, QString::fromLatin1(kActivity),
                          PracticeSession::Compared::NothingToCompare);
    _session.View().FocusLowerPaneAndActivate();
    _runStartedAtMs = _wallMs();
    _bRunning = true;
    // Answers already there from before this run are skipped, not recorded again.
    _iRecorded = _practice.Answers().size();
    IPracticeView &view = _session.View();

    while (!StopAsked()) {
        const QString item = _practice.NextItem();
        if (item.isEmpty())
            break;
        ShowPane();
        if (_itemStarted)
            _itemStarted(item);
        if (!Play(item))
            break;
        _practice.ItemSounded(ToneEndNs());
        // The deadline given to the wait is fixed, but each key of a text answer moves the real
        // one. Tick therefore looks again after every wait and sends the loop back if time is
        // left.
        while (!_practice.Tick(_nowNs()) && !StopAsked())
            WaitUntil(_practice.DeadlineNs(), [this] { return _practice.HasVerdict(); });
        if (!_practice.HasVerdict())
            break;
        // Taken before recording and drawing, so the time these need does not lengthen the gap to
        // the next item.
        const int64_t judgedNs = _nowNs();
        const RecognitionPractice::Answer answer = _practice.TakeAnswer();
        RecordCounted();
        ShowPane();
        view.ShowActivity(StatusText());
        if (!answer.Right()) {
            if (!_session.Engine().Beep(kBuzzHz, kBuzzMs))
                view.PlayBeep();
            // The item is repeated only after the buzz has had its full length. By then the answer
            // has been taken, so keys during the repeat are ignored.
            WaitUntil(_nowNs() + int64_t(kBuzzMs) * 1000000);
            if (!Play(answer.item))
                break;
            // The gap counts from the end of the repeated tones, which may still lie ahead, and
            // never from a moment already past.
            WaitUntil(std::max(_nowNs(), ToneEndNs()) + int64_t(_settings.gapMs) * 1000000);
        } else {
            StartAt(judgedNs + int64_t(_settings.gapMs) * 1000000);
        }
    }

    // Leaves nothing of an item broken off before its verdict; after a finished one it changes
    // nothing that counts.
    _practice.Abandon();
    // The item that ran out untouched just before Stop was not answered; one
    // the items' end left so was.
    if (StopAsked())
        _practice.DropHeld();
    else
        _practice.CountHeld();
    // Must follow the choice above, as an answer counted there would otherwise never reach the
    // sink.
    RecordCounted();
    _bRunning = false;
    CWTransmitter &engine = _session.Engine();
    if (engine.IsSoundCardReady() && engine.SoundCard().IsOpen())
        engine.SoundCard().Device().Reset();  // nothing is left sounding
    ShowPane();
    if (_bDeviceVanished) {
        _session.OnActionsStopcw();
        _session.Messages().Show(QString::fromLatin1(kDeviceGoneText),
                                 QString::fromLatin1(PracticeSession::kMessageCaption), IMessageBox::Icon::Error,
                                 IMessageBox::Buttons::Ok);
    }
    if (_session._bSending)
        _session.FinishSending();
    view.ShowActivity(StatusText());
}
