#include "engine/KestSoundCardTX.h"

#include "engine/IMessageBox.h"
#include "engine/OutputVolume.h"
#include "engine/RenderedTap.h"
#include "engine/WavRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <optional>
#include <thread>

namespace {
// With the 5 ms sleeps in CloseDevice, a device that keeps refusing costs about 100 ms for Reset
// and as much again for Close.
constexpr int kRetries = 20;
// A pulling device is looked at this often while it renders; it has stalled
// when it has asked for nothing for a second (three before its first block,
// as a sink that was idle may take).
constexpr auto kPullCheck = std::chrono::milliseconds(100);
constexpr auto kPullStall = std::chrono::seconds(1);
constexpr auto kPullStart = std::chrono::seconds(3);

QString TrimTrailingBlanks(QString s)
{
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
    return s;
}

QString SkipLeadingBlanks(const QString &s)
{
    int i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    return s.mid(i);
}
}  // namespace

// What the device's thread rendered, for the caller's thread to record.
struct KestSoundCardTX::Rendered {
    IAudioDevice::Render render;
    std::size_t pieceFrames = 1;
    RenderedTap tap;             // what the device's thread made, for the caller to record
    std::vector<int16_t> batch;  // the caller's: what it records next
    std::chrono::steady_clock::time_point startedAt;
    bool pulling = false;
    bool writing = false;  // the caller renders and plays the pieces
    std::vector<int16_t> piece;
};

KestSoundCardTX::KestSoundCardTX(std::unique_ptr<IAudioDevice> device, IMessageBox *messages)
    : _device(std::move(device)), _pMessages(messages)
{
}

KestSoundCardTX::~KestSoundCardTX()
{
    CloseDevice();
}

int KestSoundCardTX::DeviceCount()
{
    return _device ? _device->DeviceCount() : 0;
}

QString KestSoundCardTX::DeviceName(int index)
{
    return _device ? _device->DeviceName(index) : QString();
}

// Answers an index in every case; 0 also stands for no match, and the Open that follows shows
// whether that device works.
int KestSoundCardTX::FindWaveOutDevice(const QString &deviceName)
{
    if (!_device)
        return 0;
    const QString name = TrimTrailingBlanks(deviceName.left(127));
    const int count = _device->DeviceCount();
    // The list the learner picks from holds these same names, so a name that
    // is there in full is that device, even when another shares its start.
    for (int d = 0; d < count; ++d) {
        if (_device->DeviceName(d) == deviceName)
            return d;
    }
    // Otherwise the first 19 characters of a listed name are compared, and either text may be the
    // longer one. A stored "USB Audio CODEC" finds "USB Audio CODEC Analog Stereo", whose
    // shortened form "USB Audio CODEC Ana" starts with it.
    for (int d = 0; d < count; ++d) {
        const QString product = SkipLeadingBlanks(_device->DeviceName(d).left(19));
        if (product.startsWith(name) || name.startsWith(product))
            return d;
    }
    return 0;
}

bool KestSoundCardTX::OpenDevice(int rateHz, const QString &deviceName)
{
    if (_bOpen)
        CloseDevice();
    _strDeviceName = deviceName;
    _DeviceId = FindWaveOutDevice(deviceName);
    if (rateHz <= 0 || rateHz > kMaxRateHz) {
        ShowOpenError(IAudioDevice::BadFormat);
        return false;
    }
    _format.SetRate(static_cast<uint32_t>(rateHz));

    const std::size_t capacity = 20 * static_cast<std::size_t>(rateHz);
    try {
        std::vector<int16_t>().swap(_arrSamples);
        _arrSamples.assign(capacity + 10, 0);
    } catch (const std::bad_alloc &) {
        _iCapacity = 0;
        _iWritePos = 0;
        return false;
    }
    _iCapacity = capacity;
    _iWritePos = 0;

    if (!_device) {
        ShowOpenError(IAudioDevice::NoDriver);
        return false;
    }
    const int result = _device->Open(_DeviceId, rateHz);
    if (result == IAudioDevice::Ok) {
        _bOpen = true;
        _bStoppedPlaying = false;
        return true;
    }
    ShowOpenError(result);
    return false;
}

void KestSoundCardTX::ShowOpenError(int result)
{
    QString text;
    switch (result) {
    case IAudioDevice::BadDeviceId: text = QStringLiteral("Bad SoundCard Device"); break;
    case IAudioDevice::Allocated: text = QStringLiteral("Your SoundCard is Already in use By Another Program !"); break;
    case IAudioDevice::NoDriver: text = QStringLiteral("No SoundCard driver!"); break;
    case IAudioDevice::NoMemory: text = QStringLiteral("Not enough memory for SoundCard"); break;
    case IAudioDevice::BadFormat: text = QStringLiteral("Your SoundCard Driver cannot Support the Wave Format"); break;
    default: text = QStringLiteral("An Error occured !"); break;
    }
    if (_pMessages)
        _pMessages->Show(text, QStringLiteral("Telvaro"), IMessageBox::Icon::Error, IMessageBox::Buttons::Ok);
}

bool KestSoundCardTX::ReopenIfLost()
{
    if (!IsLost())
        return _bOpen;
    return Reopen();
}

bool KestSoundCardTX::Reopen()
{
    CloseDevice();
    return OpenDevice(static_cast<int>(_format.sampleRateHz), _strDeviceName);
}

// True when the device is open with the choice in effect. The choice counts only from the next
// Open, so a change reopens the device, which also discards samples not yet played.
bool KestSoundCardTX::SetQuickResponse(bool on)
{
    if (!_device)
        return false;
    const bool changes = _device->SetQuickResponse(on);
    // A device that went away keeps the choice for ReopenIfLost.
    if (!_bOpen || IsLost())
        return false;
    return !changes || Reopen();
}

bool KestSoundCardTX::Beep(int toneHz, int durationMs)
{
    return _bOpen && _device && _device->Beep(toneHz, durationMs);
}

void KestSoundCardTX::CloseDevice()
{
    if (!_bOpen)
        return;
    if (_pRendered && _pRendered->pulling) {
        _device->StopPulling();  // the mix is not asked for again
        _pRendered->pulling = false;
    }
    for (int i = 0; i < kRetries && !_device->Reset(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < kRetries && !_device->Close(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    _bOpen = false;
    _bStoppedPlaying = false;
}

void KestSoundCardTX::EnsureBuffer()
{
    if (_iCapacity > 0)
        return;
    // Synthesis before any device was opened: a buffer at the current rate.
    _iCapacity = 20 * static_cast<std::size_t>(_format.sampleRateHz);
    _arrSamples.assign(_iCapacity + 10, 0);
    _iWritePos = 0;
}

ToneShape KestSoundCardTX::LessonShape(int toneHz, int64_t edgeFrames)
{
    ToneShape shape;
    shape.toneHz = toneHz;
    shape.level = 32767.0;
    shape.edge = ToneShape::Edge::Element;
    shape.edgeFrames = static_cast<double>(edgeFrames);
    shape.silentLastFrame = true;
    shape.atLeastEdge = true;
    shape.carrier = ToneShape::Carrier::FrameSine;
    shape.order = ToneShape::Order::CarrierFirst;
    shape.wholeCarrier = true;
    shape.rounding = ToneShape::Rounding::TowardZero;
    return shape;
}

void KestSoundCardTX::AppendTone(int toneHz, int durationMs)
{
    EnsureBuffer();
    const double r = _format.sampleRateHz;
    const int64_t edgeFrames = static_cast<int64_t>(r * 0.008);
    const int64_t durFrames = static_cast<int64_t>(durationMs / 1000.0 * r);
    if (std::max(durFrames, edgeFrames) <= 0)
        return;
    // A gap keeps the tone before it, so the tone's sine values stay.
    if (toneHz != 0)
        _iShapeToneHz = toneHz;
    _tones.SetRate(static_cast<int>(_format.sampleRateHz));
    if (!_tones.Has(_iToneVoice)) {
        _iToneVoice = _tones.Add(LessonShape(_iShapeToneHz, edgeFrames), {});
        _tones.SetOpen(_iToneVoice, true);
    } else {
        _tones.SetShape(_iToneVoice, LessonShape(_iShapeToneHz, edgeFrames));
    }
    KeyingPlan piece;
    piece.Add(toneHz != 0, durFrames);
    _tones.Queue(_iToneVoice, piece);
    for (int64_t left = _tones.PendingFrames(_iToneVoice); left > 0; left = _tones.PendingFrames(_iToneVoice)) {
        // The capacity is even, so a frame never straddles its end.
        if (static_cast<std::size_t>(_iWritePos) >= _iCapacity)
            PlayPart(_pOverflowRecorder, false);
        const int64_t room = (static_cast<int64_t>(_iCapacity) - _iWritePos) / 2;
        const int64_t n = std::min(left, room);
        int16_t *at = _arrSamples.data() + _iWritePos;
        std::fill_n(at, 2 * n, int16_t{0});
        _tones.Fill(at, static_cast<std::size_t>(n));
        _iWritePos += static_cast<int>(2 * n);
    }
}

void KestSoundCardTX::PlayPart(WavRecorder *recorder, bool pump, bool conditions)
{
    const int n = _iWritePos;
    const bool conditioned = conditions && _conditions.IsActive();
    std::size_t sounding = static_cast<std::size_t>(n);
    if (conditioned) {
        while (sounding > 0 && _arrSamples[sounding - 1] == 0)
            --sounding;
        _conditions.Process(_arrSamples.data(), static_cast<std::size_t>(n), SampleRate());
    }
    outputvolume::Apply(_arrSamples.data(), static_cast<std::size_t>(n));
    if (recorder && recorder->IsWriting())
        recorder->WriteSamples(_arrSamples.data(), static_cast<std::size_t>(n));
    const bool written =
        _bOpen && (conditioned ? _device->WritePiece(_arrSamples.data(), static_cast<std::size_t>(n), sounding)
                               : _device->Write(_arrSamples.data(), static_cast<std::size_t>(n)));
    _iWritePos = 0;
    // Only a whole buffer waits in the event loop: a part played while a
    // piece is still being synthesised must not let other handlers run.
    const bool waitMessages = pump && _waitMessages;
    if (written) {
        // A device already lost only keeps time (by its own clock, or by the
        // watch below); the wait ends early only at the moment it is lost.
        const bool lostBefore = IsLost();
        const auto giveUpAt = GiveUpAt(static_cast<int64_t>(n / 2));
        while (!_device->IsDone()) {
            if (!lostBefore && _device->IsGone())
                break;
            const auto now = std::chrono::steady_clock::now();
            if (now >= giveUpAt) {
                // Nothing played for a second past the piece's end: the
                // device has stopped; what it holds is dropped.
                _bStoppedPlaying = true;
                _device->Reset();
                break;
            }
            const auto deadline = std::min({_device->CheckAgainAt(), now + kLongestWait, giveUpAt});
            if (!waitMessages || !_waitMessages(deadline))
                _device->WaitForDone(deadline);
        }
    }
    if (pump && _pump)
        _pump();
}

std::chrono::steady_clock::time_point KestSoundCardTX::GiveUpAt(int64_t frames)
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    const auto length = nanoseconds(frames * 1000000000 / std::max<int64_t>(1, _format.sampleRateHz));
    const auto own = now + duration_cast<steady_clock::duration>(length) + kSilentDeviceLimit;
    // A device that keeps a watch of its own (it turns done by its clock when
    // it stalls) is asked again at the moment it named, so it decides first.
    const auto named = _device->CheckAgainAt();
    if (named < own + kOwnWatchLimit)
        return std::max(own, named + kLongestWait);
    return own;
}

// The wake-up goes to the device because the message wait cannot otherwise learn that a buffer has
// ended.
void KestSoundCardTX::SetWaitMessages(WaitMessagesFn wait, std::function<void()> wakeUp)
{
    _waitMessages = std::move(wait);
    if (_device)
        _device->SetWakeUp(std::move(wakeUp));
}

// Plays a piece that is already mixed, so the conditions are not applied again. An odd last value
// is left out, and anything beyond the buffer's capacity is cut off.
void KestSoundCardTX::PlayMixed(const int16_t *values, std::size_t count, WavRecorder &recorder, bool fromWindow)
{
    EnsureBuffer();
    const std::size_t n = std::min(count - count % 2, _iCapacity);
    std::copy_n(values, n, _arrSamples.begin());
    _iWritePos = static_cast<int>(n);
    PlayPart(&recorder, fromWindow, false);
}

void KestSoundCardTX::StartRendered(IAudioDevice::Render render, std::size_t pieceFrames)
{
    _pRendered = std::make_unique<Rendered>();
    Rendered &made = *_pRendered;
    made.render = std::move(render);
    made.pieceFrames = std::max<std::size_t>(1, pieceFrames);
    made.startedAt = std::chrono::steady_clock::now();
    made.pulling = _bOpen && !IsLost() && _device->StartPulling([&made](int16_t *values, std::size_t frames) {
        const std::size_t n = std::min(frames, made.render(values, frames));
        outputvolume::Apply(values, 2 * n);
        made.tap.Made(values, n, n < frames);
        return n;
    });
    made.writing = !made.pulling;
}

void KestSoundCardTX::RecordRendered(WavRecorder &recorder, bool *ended, bool *stalled)
{
    Rendered &made = *_pRendered;
    const RenderedTap::State state = made.tap.Take(made.batch, std::chrono::milliseconds(0));
    if (ended)
        *ended = state.ended;
    if (stalled)
        *stalled = std::chrono::steady_clock::now() - state.lastAt.value_or(made.startedAt) >
                   (state.lastAt ? kPullStall : kPullStart);
    if (!made.batch.empty() && recorder.IsWriting())
        recorder.WriteSamples(made.batch.data(), made.batch.size());
    made.batch.clear();
}

std::optional<IAudioDevice::TimePoint> KestSoundCardTX::ServeRendered(WavRecorder &recorder, bool fromWindow)
{
    if (!_pRendered)
        return std::nullopt;
    Rendered &made = *_pRendered;
    if (made.pulling) {
        bool ended = false, stalled = false;
        RecordRendered(recorder, &ended, &stalled);
        if (!ended && !stalled && !IsLost())
            return std::chrono::steady_clock::now() + kPullCheck;
        _device->StopPulling();
        made.pulling = false;
        RecordRendered(recorder, &ended, nullptr);
        if (ended || !_bOpen || IsLost())
            return std::nullopt;
        // The device stopped asking: the caller feeds it itself now, ahead of
        // ordinary work where allowed.
        made.writing = true;
        if (!fromWindow)
            RaiseFeederPriority();
    }
    if (!made.writing || !_bOpen || IsLost())
        return std::nullopt;
    made.piece.resize(2 * made.pieceFrames);
    const std::size_t n = std::min(made.pieceFrames, made.render(made.piece.data(), made.pieceFrames));
    if (n > 0)
        PlayMixed(made.piece.data(), 2 * n, recorder, fromWindow);
    if (n < made.pieceFrames) {
        made.writing = false;
        return std::nullopt;
    }
    return std::chrono::steady_clock::now();
}

void KestSoundCardTX::StopRendered(WavRecorder &recorder)
{
    if (!_pRendered)
        return;
    if (_pRendered->pulling) {
        _device->StopPulling();
        _pRendered->pulling = false;
        RecordRendered(recorder, nullptr, nullptr);
    }
    _pRendered.reset();
}

void KestSoundCardTX::PlayRendered(const IAudioDevice::Render &render, std::size_t pieceFrames, WavRecorder &recorder)
{
    StartRendered(render, pieceFrames);
    if (!_pRendered->pulling)
        RaiseFeederPriority();
    while (const std::optional<IAudioDevice::TimePoint> next = ServeRendered(recorder, false)) {
        Rendered &made = *_pRendered;
        if (!made.pulling)
            continue;
        // Sleeps until the device's thread hands a block over or the moment comes.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
        made.tap.Take(made.batch, std::max(wait, std::chrono::milliseconds(0)));
    }
    StopRendered(recorder);
}

void KestSoundCardTX::PlayBuffer(WavRecorder &recorder)
{
    // Empty until a device has been opened or something synthesised; there is nothing to play
    // then, and the pump is not called.
    if (_arrSamples.empty())
        return;
    PlayPart(&recorder, true);
}
