// The lesson run and the steps every sender shares.
//
// 1. OnActionsStartcw checks for an output and for an uncompared text, clears
//    both panes, sets _bSending and runs lesson steps until the lesson time is
//    up or Stop is seen. Each step shows the elapsed time and either ends a
//    group (word pause, one space) or draws a character of the lesson's pool,
//    repeating the last one instead when it was answered wrongly. A group's
//    length is drawn (0..9, so an empty group is two word pauses in a row)
//    unless Group Length fixes it.
// 2. SendCharacter pumps, pushes the current parameters into the engine,
//    sends the character, and with Wait Before Next waits for the learner's
//    key, asleep in the view's event loop between events; the answer is the
//    first key released after the character. The engine waits for its
//    buffers in the same event loop, woken by the sound card.
// 3. Other commands run inside those pumps: Stop sets _bMustStop and clears
//    _bSending, which ends the wait and, at the next test, the run. Stop also
//    drops the characters the engine holds and the typed keys waiting to be
//    sent, so the sound ends with the character in progress. A start command
//    is refused while any sender is on the stack, stopped or not.
// 4. Key releases record the answer and beep on a wrong key. In Type and Hear
//    mode they are sent; a key released while another is being sent waits
//    its turn here, so the keys are heard one at a time in their order and
//    the nesting never grows beyond one level.
// 5. A lost sound card is looked for after every piece a run sends and in
//    the key wait (EndIfSoundCardLost); the first look that finds it stops
//    the run, forgets it for the progress record and says so once.
// 6. With Hide Sent Text on, a scored run closes the curtain in front of the
//    upper pane as it begins; Stop and FinishSending open it, so the sent
//    text shows once the run is over, before Compare Text reads it.
// 7. HearCharacter (Hear the Table) is admitted as a sender that needs an
//    output and asks nothing about the comparison, then sends its one
//    character through SendCharacter; _bSending stays clear, so no key wait
//    holds it.

#include "training/PracticeSession.h"

#include "engine/CWTransmitter.h"
#include "engine/ElementTiming.h"
#include "engine/IMessageBox.h"
#include "training/AlignedComparison.h"
#include "training/AnswerComparison.h"
#include "training/DrawIndex.h"
#include "training/IAnnouncer.h"
#include "training/IPracticeView.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSettings.h"
#include "training/SenderRun.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace {
const QString kCopyingSection = QStringLiteral("COPYING");
const QString kHideSentTextKey = QStringLiteral("HIDESENTTEXT");

int64_t SystemNowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString CharacterText(int32_t ch)
{
    const char32_t code = static_cast<char32_t>(ch);
    return QString::fromUcs4(&code, 1);
}
}  // namespace

PracticeSession::PracticeSession(CWTransmitter &engine, const LessonCharSets &charSets, IProfileStore &store,
                                 IPracticeView &view, IMessageBox &messages)
    : _engine(engine), _charSets(charSets), _store(store), _curtain(view), _view(_curtain), _messages(messages),
      _nowSeconds(SystemNowSeconds), _sleep(SleepMs), _idleWait([this] { IdleWait(); })
{
    _engine.SetPumpMessages([this] { _view.PumpMessages(); });
    _engine.SetWaitMessages([this](IAudioDevice::TimePoint deadline) { return _view.WaitMessages(deadline); },
                            [view = &_view] { view->WakeUp(); });
}

PracticeSession::~PracticeSession()
{
    _bMustStop = true;
    _engine.SetWaitMessages({}, {});
    _engine.SetPumpMessages({});
}

void PracticeSession::IdleWait()
{
    if (!_view.WaitMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleWaitMs)))
        SleepMs(kIdlePollMs);
}

void PracticeSession::LoadSettings()
{
    const PracticeSettings settings = PracticeSettings::Load(_store);
    _iSpeed = settings.speedWpm;
    _iSpeedEff = settings.speedEffWpm;
    _iToneFrq = settings.toneFrqHz;
    _iLesson = settings.lesson;
    _iLessonLength = settings.lessonLengthMin;
    _iCharMode = settings.charMode;
    _bShowAfterSent = settings.showAfterSent;
    _bStandardSpacing = settings.standardSpacing;
    _iGroupLength = settings.groupLength;
}

QString PracticeSession::LessonTimeText(int64_t elapsedSeconds)
{
    return QString::asprintf("%.2d:%.2d", static_cast<int>(elapsedSeconds / 60), static_cast<int>(elapsedSeconds % 60));
}

void PracticeSession::OnActionsStartcw()
{
    const SenderRun run(*this, {.question = Question::Lesson, .needsOutput = true});
    if (!run)
        return;
    if (_beforeLesson)
        _beforeLesson();

    try {
        RunLesson();
    } catch (...) {
        // The run ends where it stands; Stop brings the view back to idle.
        _messages.Show(QString::fromLatin1(kRunFailedText), QString::fromLatin1(kMessageCaption),
                       IMessageBox::Icon::Error, IMessageBox::Buttons::Ok);
    }
}

void PracticeSession::RunLesson()
{
    _bCompared = false;
    _bMustStop = false;
    _bSending = true;
    _bScoredRun = true;
    if (_bHideSentText)
        _curtain.Close();
    _view.PumpMessages();

    _view.RecalcRibbonLayout();
    _view.ShowActivity(QString::fromLatin1(kLessonActivity));

    _view.FocusLowerPaneAndActivate();
    _view.PumpMessages();

    QString sentText;
    ClearPanes();

    const int64_t startSeconds = NowSeconds();
    BeginRun(ProgressSource::Lesson(_iLesson, _iCharMode));
    _run.startSec = startSeconds;
    if (_bSave2File)
        _engine.StartWavFile();

    const auto groupLength = [this] { return _iGroupLength > 0 ? _iGroupLength : DrawIndex(10); };
    int groupCounter = groupLength();
    int32_t pendingRepeat = -1;
    for (;;) {
        const int64_t elapsed = NowSeconds() - startSeconds;
        _view.ShowLessonTime(LessonTimeText(elapsed));
        if (elapsed >= static_cast<int64_t>(_iLessonLength) * 60) {
            _view.PlayInformationSound();
            LessonEndSteps();
            return;
        }

        if (groupCounter == 0) {
            groupCounter = groupLength();
            SendWordPause();
            if (_bSoundCardLossTold)
                return;
            sentText += QLatin1Char(' ');
            _view.SetUpperText(sentText);
            _view.PumpMessages();
            continue;
        }

        --groupCounter;
        const std::vector<int32_t> pool = _charSets.Pool(_iLesson, _iCharMode);
        if (pool.empty()) {
            // No lesson of that number: nothing to draw from.
            LessonEndSteps();
            return;
        }
        const int32_t drawn = pool[static_cast<std::size_t>(DrawPoolIndex(pool))];
        _iCurrentChar = pendingRepeat != -1 ? pendingRepeat : drawn;

        if (!_bShowAfterSent) {
            sentText += CharacterText(_iCurrentChar);
            _view.SetUpperText(sentText);
        }

        const bool answeredRight = SendCharacter(_iCurrentChar);
        pendingRepeat = answeredRight ? -1 : _iCurrentChar;

        if (_bMustStop) {
            if (_bSending)
                LessonEndSteps();
            return;
        }

        if (_bShowAfterSent) {
            sentText += CharacterText(_iCurrentChar);
            _view.SetUpperText(sentText);
        }

        if (PumpAndTestStop()) {
            LessonEndSteps();
            return;
        }
    }
}

int PracticeSession::DrawPoolIndex(const std::vector<int32_t> &pool) const
{
    if (!_bFavourWeak)
        return DrawIndex(static_cast<int>(pool.size()));
    constexpr int kSteps = 1 << 30;
    const double unit = double(DrawIndex(kSteps)) / double(kSteps);
    return weakcharacters::PickWeighted(weakcharacters::Weights(pool, _charHistory), unit);
}

void PracticeSession::LessonEndSteps()
{
    FinishSending(ThenPump::No);
    _iCurrentChar = 0;
}

void PracticeSession::ApplyParameters()
{
    _engine.SetSpacing(Spacing());
    _engine.SetParameters(_iSpeed, _iSpeedEff, _iToneFrq);
}

bool PracticeSession::SendCharacter(int32_t ch)
{
    _bKeyEvent = false;
    _view.PumpMessages();

    ApplyParameters();
    _engine.SendCharacter(ch);
    if (_engine.TakeSerialPortGone()) {
        // The transceiver port vanished (a USB adapter pulled out): the run
        // ends here, and the learner is told once.
        OnActionsStopcw();
        _messages.Show(QString::fromLatin1(kSerialPortGoneText), QString::fromLatin1(kMessageCaption),
                       IMessageBox::Icon::Error, IMessageBox::Buttons::Ok);
        return false;
    }
    if (EndIfSoundCardLost())
        return false;

    _KeyPressed = -1;

    if (_bWaitBeforeNext && !_bTypeAndHear) {
        _bKeyEvent = false;
        while (_bSending && !_bKeyEvent) {
            _view.PumpMessages();
            if (EndIfSoundCardLost())
                return false;
            if (_bSending && !_bKeyEvent)
                _idleWait();
        }
    }

    _view.PumpMessages();
    return _KeyPressed == -1 || _KeyPressed == ch;
}

int PracticeSession::WordPauseMs() const
{
    return ElementTiming(_iSpeed, _iSpeedEff, Spacing()).WordPauseMs();
}

void PracticeSession::SendWordPause()
{
    _engine.SendPause(WordPauseMs());
    EndIfSoundCardLost();
}

void PracticeSession::SendTextCharacter(QChar c, QString &sent, int pauseMs)
{
    sent += c;
    if (c == QLatin1Char(' ')) {
        _engine.SendPause(pauseMs);
        if (EndIfSoundCardLost())
            return;
        _view.SetUpperText(sent);
        _view.PumpMessages();
    } else {
        SendCharacter(c.unicode());
    }
}

bool PracticeSession::ConfirmUncompared(Question question)
{
    if (_bCompared)
        return true;
    const char *text = question == Question::Lesson ? kLessonUncomparedText : kUncomparedText;
    return _messages.Show(QString::fromLatin1(text), QString::fromLatin1(kMessageCaption), IMessageBox::Icon::Question,
                          IMessageBox::Buttons::YesNo) == IMessageBox::Yes;
}

void PracticeSession::BeginSending(const ProgressSource &source, Compared compared)
{
    if (compared == Compared::Clear)
        _bCompared = false;
    else if (compared == Compared::NothingToCompare)
        _bCompared = true;  // the panes it clears held the only copy there was
    _bMustStop = false;
    _bSending = true;
    _fileFault = FileFault::None;
    _strFileFaultPath.clear();
    _bScoredRun = source.IsValid();
    if (_bHideSentText && _bScoredRun)
        _curtain.Close();
    BeginRun(source);
}

void PracticeSession::NoteFileUnopened(const QString &path)
{
    _fileFault = FileFault::Unopened;
    _strFileFaultPath = path;
}

void PracticeSession::NoteFileCutShort(const QString &path)
{
    if (_fileFault == FileFault::CutShort)
        return;  // said once
    _fileFault = FileFault::CutShort;
    _strFileFaultPath = path;
    _messages.Show(QString::fromLatin1(kFileCutShortText).arg(QDir::toNativeSeparators(path)),
                   QString::fromLatin1(kMessageCaption), IMessageBox::Icon::Warning, IMessageBox::Buttons::Ok);
}

void PracticeSession::StartSending(const ProgressSource &source, const QString &activity, Compared compared)
{
    BeginSending(source, compared);
    if (!activity.isEmpty())
        _view.ShowActivity(activity);
    _view.PumpMessages();
    ClearPanes();
}

void PracticeSession::ShowSenderActivity(const QString &text, Layout layout)
{
    if (layout == Layout::Relayout)
        _view.RecalcRibbonLayout();
    _view.ShowActivity(text);
    _view.PumpMessages();
}

void PracticeSession::ClearPanes()
{
    _view.SetUpperText(QString());
    _view.SetLowerText(QString());
    _view.PumpMessages();
}

bool PracticeSession::PumpAndTestStop()
{
    _view.PumpMessages();
    EndIfSoundCardLost();
    return _bMustStop;
}

void PracticeSession::FinishSending(ThenPump pump)
{
    EndRun();
    if (std::exchange(_bRunAnnounced, false))
        Announcer().Announce(QString::fromLatin1(kFinishedText));
    _bSending = false;
    _bScoredRun = false;
    _curtain.Open();
    _view.ShowActivity(QString::fromLatin1(kIdleActivity));
    if (pump == ThenPump::Yes)
        _view.PumpMessages();
}

void PracticeSession::OnKeyReleased(int32_t key)
{
    _bKeyEvent = true;
    _KeyPressed = key;
    if (_bBeepOnError && _iCurrentChar != 0 && _KeyPressed != _iCurrentChar)
        _view.PlayBeep();

    if (!_bTypeAndHear)
        return;
    _typeAndHearKeys.push_back(key);
    if (_bSendingTypedKeys)
        return;  // the loop below, further up the stack, sends it in turn
    _bSendingTypedKeys = true;
    const SenderScope onStack(*this);
    while (!_typeAndHearKeys.empty()) {
        const int32_t next = _typeAndHearKeys.front();
        _typeAndHearKeys.pop_front();
        SendCharacter(next);
    }
    _bSendingTypedKeys = false;
}

bool PracticeSession::HearCharacter(int32_t ch)
{
    SenderRun::Entry entry;
    entry.needsOutput = true;
    entry.asksCompared = false;
    const SenderRun run(*this, entry);
    if (!run)
        return false;
    SendCharacter(ch);
    return true;
}

void PracticeSession::OnActionsStopcw()
{
    EndRun();
    if (std::exchange(_bRunAnnounced, false))
        Announcer().Announce(QString::fromLatin1(kStoppedText));
    _bMustStop = true;
    _bTypeAndHear = false;
    _bSending = false;
    _typeAndHearKeys.clear();
    _engine.DropHeldRequests();
    _bScoredRun = false;
    _curtain.Open();
    _view.ShowActivity(QString::fromLatin1(kIdleActivity));
    _view.PumpMessages();
    _engine.CloseWavFile();
}

bool PracticeSession::OnCloseRequest()
{
    if (StartCommandsEnabled())
        return true;
    OnActionsStopcw();
    return false;
}

void PracticeSession::OnChPreshow()
{
    _bShowAfterSent = !_bShowAfterSent;
    _store.WriteProfileInt(settingskeys::Settings, settingskeys::ShowAfterSent, _bShowAfterSent ? 1 : 0);
}

void PracticeSession::LoadHideSentText()
{
    _bHideSentText = _store.GetProfileInt(kCopyingSection, kHideSentTextKey, 0) != 0;
}

void PracticeSession::OnChHideSentText()
{
    _bHideSentText = !_bHideSentText;
    _store.WriteProfileInt(kCopyingSection, kHideSentTextKey, _bHideSentText ? 1 : 0);
    // At once: turned off shows what is held, turned on in a scored run hides
    // the pane from now on.
    if (!_bHideSentText)
        _curtain.Open();
    else if (_bSending && _bScoredRun)
        _curtain.Close();
}

void PracticeSession::OnChWaitbeforenext()
{
    _bWaitBeforeNext = !_bWaitBeforeNext;
}

void PracticeSession::OnChBeeponerror()
{
    _bBeepOnError = !_bBeepOnError;
}

void PracticeSession::ReviveOutput()
{
    _bSoundCardLossTold = false;
    if (!_engine.HasOutput() && _outputWhenNone)
        _outputWhenNone();
    _engine.ReviveSoundCard();
}

bool PracticeSession::EndIfSoundCardLost()
{
    if (_bSoundCardLossTold)
        return true;
    if (!_bSending || !_engine.SoundCardLost())
        return false;
    _bSoundCardLossTold = true;
    OnActionsStopcw();
    // Whatever was copied of it, a run cut short by its device is no session.
    ForgetRun();
    _messages.Show(QString::fromLatin1(kSoundCardGoneText), QString::fromLatin1(kMessageCaption),
                   IMessageBox::Icon::Error, IMessageBox::Buttons::Ok);
    return true;
}

void PracticeSession::OnChSave2file()
{
    _bSave2File = !_bSave2File;
}

namespace {
NullAnnouncer g_silent;
}

IAnnouncer &PracticeSession::Announcer() const
{
    if (_pAnnouncer)
        return *_pAnnouncer;
    return g_silent;
}

QString PracticeSession::RunStartText(const ProgressSource &source, int speedWpm, int effWpm)
{
    QString what;
    if (source.IsLesson())
        what = QStringLiteral("Lesson %1").arg(source.lesson);
    else if (source.kind == QLatin1String(ProgressSource::kWords))
        what = QStringLiteral("Words");
    else if (source.kind == QLatin1String(ProgressSource::kQso))
        what = QStringLiteral("QSO");
    else if (source.kind == QLatin1String(ProgressSource::kText))
        what = QStringLiteral("Text file");
    else if (source.kind == QLatin1String(ProgressSource::kCalls))
        what = QStringLiteral("Calls");
    else
        what = QStringLiteral("Sending");
    QString text = QStringLiteral("%1 started, %2 words per minute").arg(what).arg(speedWpm);
    if (effWpm > 0 && effWpm < speedWpm)
        text += QStringLiteral(", effective %1").arg(effWpm);
    return text;
}

void PracticeSession::BeginRun(const ProgressSource &source)
{
    if (source.IsValid()) {
        _bRunAnnounced = true;
        Announcer().Announce(RunStartText(source, _iSpeed, _iSpeedEff));
    }
    _run = RunInfo{};
    _run.source = source;
    _run.startSec = NowSeconds();
    _run.speedWpm = _iSpeed;
    _run.effWpm = _iSpeedEff;
    _run.toneHz = _iToneFrq;
}

void PracticeSession::EndRun()
{
    if (_run.source.IsValid() && _run.endSec < 0)
        _run.endSec = NowSeconds();
}

void PracticeSession::RecordComparison(const AnswerComparison &result)
{
    if (!result.scored || !_run.source.IsValid())
        return;
    RecordComparison(result, AlignedComparison::Compare(result.sent, result.typed));
}

void PracticeSession::RecordComparison(const AnswerComparison &result, const AlignedComparison &aligned)
{
    if (!result.scored || !_run.source.IsValid())
        return;
    SessionRecord record = SessionRecord::FromComparison(result, aligned);
    record.startedAtSec = _run.startSec;
    record.source = _run.source;
    record.speedWpm = _run.speedWpm;
    record.effWpm = _run.effWpm;
    record.toneHz = _run.toneHz;
    const int64_t end = _run.endSec >= 0 ? _run.endSec : NowSeconds();
    record.seconds = static_cast<int>(std::max<int64_t>(0, end - _run.startSec));
    _run.source = ProgressSource{};
    if (_resultSink)
        _resultSink(record);
}
