/*
 * Turns the contest's replies and the learner's overs into one sound stream, on a clock of frames
 * that Render moves forward. Send and Schedule plan voices; Render mixes them with the band noise
 * and drops those that have ended. The end of the learner's over is what makes the contest hear
 * it, and the replies are timed from there. When the band stays quiet long enough, Render lets the
 * callers call again.
 */
#include "material/pileup/PileupRun.h"

#include "engine/KeyingPlan.h"
#include "engine/MorseTable.h"
#include "engine/SeededRandom.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFullScale = 32767.0;

const MorseTable &Table()
{
    static const MorseTable table(MorseTable::Kind::Transmitter);
    return table;
}

// Whole milliseconds, rounded down: 25 wpm gives 48 ms and 35 wpm gives 34. A speed below 1 counts
// as 1, which avoids a division by zero.
int DotMs(int speedWpm)
{
    return 1200 / std::max(1, speedWpm);
}

// The bend starts with the slope of the straight part, so there is no corner at the knee. An input
// of 32767 comes out near 31410, and louder sums bend further instead of wrapping round in 16
// bits.
int16_t SoftLimit(double x)
{
    // Linear up to 85 % of full scale, then bent towards 98.5 %.
    constexpr double knee = 0.85 * kFullScale, top = 0.985 * kFullScale;
    const double a = std::abs(x);
    if (a > knee)
        x = std::copysign(knee + (top - knee) * std::tanh((a - knee) / (top - knee)), x);
    return static_cast<int16_t>(std::lround(x));
}
}  // namespace

PileupRun::PileupRun(const PileupRunSettings &settings, PileupContest::Config contest)
    : _settings(settings), _contest([&] {
          contest.practiceWpm = settings.speedWpm;
          return std::move(contest);
      }())
{
    _settings.minutes = std::clamp(_settings.minutes, 1, 60);
    _band.Configure(_settings.conditions);
    _band.SetPractice(_settings.toneHz, _settings.speedWpm);
    // At least one frame, because Render divides by it for the mute step.
    _iRampFrames = std::max(1, _settings.rateHz * kEdgeMs / 1000);
    _stationTones.SetRate(_settings.rateHz);
    _learnerTones.SetRate(_settings.rateHz);
}

PileupRun::Voice PileupRun::MakeVoice(ToneRenderer &tones, int stationId, const QString &text, int64_t start,
                                      int toneHz, int speedWpm, double amplitude, KeyingFist *fist, QsbFade *fade)
{
    const KeyingPlan plan = KeyingPlan::Text(text, Table(), DotMs(speedWpm), fist).InFrames(_settings.rateHz);
    ToneShape shape;
    shape.toneHz = toneHz;
    shape.level = amplitude;
    shape.edge = ToneShape::Edge::Key;
    shape.edgeFrames = _iRampFrames;
    shape.carrier = ToneShape::Carrier::Rotor;
    shape.order = ToneShape::Order::EdgeFirst;
    Voice v;
    v.stationId = stationId;
    v.startFrame = start;
    v.planFrames = plan.Length();
    // The last edge falls after the plan's end, so the voice lasts one ramp longer.
    v.endFrame = start + v.planFrames + _iRampFrames;
    v.toneId = tones.Add(shape, plan, start, fade);
    if (_observer)
        _observer({stationId, text, start, v.endFrame, toneHz, speedWpm});
    return v;
}

void PileupRun::Send(const PileupOver &part)
{
    const QString text = _contest.TextOf(part, _strMyExchange);
    if (text.isEmpty())
        return;
    if (_learner && !_learner->stopping) {
        // Joins the over being keyed, after a word gap.
        _learnerOver.Merge(part);
        const int dotMs = DotMs(_settings.speedWpm);
        KeyingPlan more;
        // At 25 wpm and 48000 frames per second, 7 dots of 48 ms are 16128 frames.
        more.Add(false, static_cast<int64_t>(7) * dotMs * _settings.rateHz / 1000);
        more.Append(KeyingPlan::Text(text, Table(), dotMs, nullptr).InFrames(_settings.rateHz));
        _learner->planFrames += more.Length();
        // A part that comes while the over's last edge falls follows it
        // after a single frame.
        if (_learnerTones.Started(_learner->toneId) && _learnerTones.PlanDone(_learner->toneId))
            more[0].length = 1;
        _learnerTones.Queue(_learner->toneId, more);
        _learner->endFrame = _learner->startFrame + _learner->planFrames + _iRampFrames;
        // The merged over is reported again with the same start frame, so an observer can get
        // several reports for one over; the latest holds the full text.
        if (_observer)
            _observer({0, _contest.TextOf(_learnerOver, _strMyExchange), _learner->startFrame, _learner->endFrame,
                       _settings.toneHz, _settings.speedWpm});
        return;
    }
    _learnerOver = part;
    _learner = MakeVoice(_learnerTones, 0, text, _nowFrames, _settings.toneHz, _settings.speedWpm, kLearnerLevel,
                         nullptr, nullptr);
}

void PileupRun::Stop()
{
    // Voices that have not begun are removed at once, here and in the renderer. Those already
    // sounding are told to stop and stay listed until Mix reports them gone.
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                 [this](const Voice &v) {
                                     if (v.startFrame < _nowFrames)
                                         return false;
                                     _stationTones.Remove(v.toneId);
                                     return true;
                                 }),
                  _voices.end());
    for (Voice &v : _voices) {
        v.stopping = true;
        _stationTones.Stop(v.toneId);
    }
    if (_learner) {
        _learner->stopping = true;
        _learnerTones.Stop(_learner->toneId);
        _learnerOver = {};
    }
}

PileupLoggedContact PileupRun::Log(const QString &call, const QString &exchange)
{
    return _contest.Log(call, exchange, NowMs());
}

void PileupRun::Schedule(const std::vector<PileupReply> &replies)
{
    for (const PileupReply &r : replies) {
        const PileupStation *s = _contest.Station(r.stationId);
        if (!s)
            continue;
        // One fist per station, set up on its first reply and then kept for its later
        // transmissions.
        auto [it, fresh] = _fists.try_emplace(s->id);
        if (fresh)
            it->second.Configure(s->jitterPercent, s->weight, s->fistSeed);
        // A station answering alone answers sooner than a crowd calling.
        const int delayMs = replies.size() == 1 ? 100 + s->startDelayMs / 4 : s->startDelayMs;
        // A start delay of 400 ms stays 400 in a crowd but becomes 100 + 400 / 4 = 200 ms for a
        // lone reply.
        int64_t start = _nowFrames + static_cast<int64_t>(delayMs) * _settings.rateHz / 1000;
        // A station with a transmission already planned waits until 0.3 s after it, so it does not
        // send over itself.
        for (const Voice &v : _voices)
            if (v.stationId == s->id)
                start = std::max(start, v.endFrame + _settings.rateHz * 3 / 10);
        const double amplitude = kStationScale * std::pow(10.0, s->levelDb / 20.0);
        QsbFade *fade = nullptr;
        if (_band.IsActive() && _settings.conditions.qsbDepthDb > 0.0) {
            // Each station keeps one fade, seeded from the band's seed and its id, so stations
            // have fades of their own that a repeated seed brings back.
            auto [path, first] = _fades.try_emplace(s->id);
            if (first) {
                path->second.Configure(_settings.conditions.qsbDepthDb, _settings.conditions.qsbPeriodS,
                                       seeded::SplitMix(_band.Seed() ^ (0x9E57ull + static_cast<uint64_t>(s->id))));
                path->second.SetRate(_settings.rateHz);
            }
            fade = &path->second;
        }
        _voices.push_back(MakeVoice(_stationTones, s->id, r.text, start, _settings.toneHz + s->pitchOffsetHz,
                                    s->speedWpm, amplitude, &it->second, fade));
    }
}

void PileupRun::HearLearner()
{
    // Taken and cleared before the callback, so an over sent from _heard is not wiped afterwards.
    const PileupOver over = _learnerOver;
    _learnerOver = {};
    const auto replies = _contest.Hear(over);
    if (_heard)
        _heard(over, replies);
    Schedule(replies);
}

void PileupRun::Render(int16_t *values, std::size_t frames)
{
    _stations.assign(frames, 0.0);
    _own.assign(frames, 0.0);
    const std::vector<int> gone = _stationTones.Mix(_stations.data(), frames);
    if (!gone.empty()) {
        _lastSoundFrame = std::max(_lastSoundFrame, _nowFrames + static_cast<int64_t>(frames));
        _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                     [&gone](const Voice &v) {
                                         return std::find(gone.begin(), gone.end(), v.toneId) != gone.end();
                                     }),
                      _voices.end());
    }
    const bool learnerOn = _learner && _learner->startFrame < _nowFrames + static_cast<int64_t>(frames);
    bool learnerDone = false, learnerStopped = false;
    if (!_learnerTones.Mix(_own.data(), frames).empty() && _learner) {
        learnerDone = true;
        learnerStopped = _learner->stopping;
        _learner.reset();
    }

    const bool band = _band.IsActive();
    if (band) {
        _noise.assign(frames * 2, 0);
        _band.Process(_noise.data(), _noise.size(), _settings.rateHz);
    }
    const double gain = (band ? _band.SignalGain() : 1.0) * kFullScale;
    const double muteTarget = (_settings.breakIn && learnerOn) ? 0.0 : 1.0;
    // The gain moves one step per frame and carries over between blocks, so muting takes a full
    // ramp and does not click.
    const double muteStep = 1.0 / _iRampFrames;
    for (std::size_t i = 0; i < frames; ++i) {
        if (_muteGain < muteTarget)
            _muteGain = std::min(muteTarget, _muteGain + muteStep);
        else if (_muteGain > muteTarget)
            _muteGain = std::max(muteTarget, _muteGain - muteStep);
        double incoming = _stations[i] * gain;
        if (band)
            incoming += _noise[2 * i];
        // The learner's own tone is added after the mute, so it stays audible under break-in.
        const int16_t v = SoftLimit(incoming * _muteGain + _own[i] * kFullScale);
        values[2 * i] = v;
        values[2 * i + 1] = v;
    }
    // Moved on before the contest hears the over, so reply delays count from the end of this
    // block.
    _nowFrames += static_cast<int64_t>(frames);
    if (learnerOn)
        _lastSoundFrame = _nowFrames;
    if (learnerDone && !learnerStopped)
        HearLearner();
    // Checked after HearLearner, whose scheduled replies fill _voices and so hold this back.
    if (!_learner && _voices.empty() && QuietFrames() >= static_cast<int64_t>(kQuietMs) * _settings.rateHz / 1000) {
        Schedule(_contest.Silence());
        // Restarts the quiet time even when no caller answered; otherwise Silence could run again
        // on the next block.
        _lastSoundFrame = _nowFrames;
    }
}
