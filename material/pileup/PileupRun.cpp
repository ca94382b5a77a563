/*
 * Renders a pileup as two-channel 16-bit sound, with the contest deciding who answers. Send keys
 * the learner's over as a voice; Render mixes the voices and the band, moves the frame clock on
 * and, once that over has ended, passes it to the contest through HearLearner. Schedule turns the
 * replies into station voices at later frames, which the following Render calls play. Stop fades
 * what is sounding and keeps the cut-off over from being heard.
 */
#include "material/pileup/PileupRun.h"

#include "engine/SeededRandom.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullScale = 32767.0;

// The curve meets the straight part with the same slope and stays below 32276, so the result fits
// 16 bits: 40000 comes out near 32239.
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

// The contest takes its practice speed from the settings, whatever its own config says, so this is
// set before the config is moved in.
PileupRun::PileupRun(const PileupRunSettings &settings, PileupContest::Config contest)
    : _settings(settings), _contest([&] {
          contest.practiceWpm = settings.speedWpm;
          return std::move(contest);
      }())
{
    _settings.minutes = std::clamp(_settings.minutes, 1, 60);
    _band.Configure(_settings.conditions);
    _band.SetPractice(_settings.toneHz, _settings.speedWpm);
    // At least one frame, since the ramp and the mute step divide by it. The table has one entry
    // more, from 0 for silence to 1 for full level: with 4 frames it is 0, 0.146, 0.5, 0.854, 1.
    _iRampFrames = std::max(1, _settings.rateHz * kEdgeMs / 1000);
    _ramp.resize(static_cast<std::size_t>(_iRampFrames) + 1);
    for (int k = 0; k <= _iRampFrames; ++k)
        _ramp[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(kPi * k / _iRampFrames);
}

PileupRun::Voice PileupRun::MakeVoice(int stationId, const QString &text, int64_t start, int toneHz, int speedWpm,
                                      double amplitude, KeyingFist *fist)
{
    Voice v;
    v.stationId = stationId;
    v.startFrame = start;
    v.plan = pileup::PlanKeying(text, speedWpm, _settings.rateHz, fist);
    v.amplitude = amplitude;
    // Turn per frame: 600 Hz at 8000 frames a second is 27 degrees.
    v.rotor = std::polar(1.0, 2 * kPi * toneHz / _settings.rateHz);
    // The ramp is added because the last element fades out after its key-up.
    v.endFrame = start + pileup::PlanFrames(v.plan) + _iRampFrames;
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
        const int dotMs = 1200 / std::max(1, _settings.speedWpm);
        const auto more = pileup::PlanKeying(text, _settings.speedWpm, _settings.rateHz, nullptr);
        // A plan has no leading gap, so the word gap is put in here; the observer then gets the
        // same start frame again with the whole text and a later end.
        _learner->plan.push_back({false, static_cast<int64_t>(7) * dotMs * _settings.rateHz / 1000});
        _learner->plan.insert(_learner->plan.end(), more.begin(), more.end());
        _learner->endFrame = _learner->startFrame + pileup::PlanFrames(_learner->plan) + _iRampFrames;
        if (_observer)
            _observer({0, _contest.TextOf(_learnerOver, _strMyExchange), _learner->startFrame, _learner->endFrame,
                       _settings.toneHz, _settings.speedWpm});
        return;
    }
    _learnerOver = part;
    _learner = MakeVoice(0, text, _nowFrames, _settings.toneHz, _settings.speedWpm, kLearnerLevel, nullptr);
}

void PileupRun::Stop()
{
    // Voices still waiting to start are dropped; those already sounding fade over the ramp.
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(),
                                 [this](const Voice &v) { return v.startFrame >= _nowFrames; }),
                  _voices.end());
    for (Voice &v : _voices)
        v.stopping = true;
    if (_learner) {
        _learner->stopping = true;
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
        auto [it, fresh] = _fists.try_emplace(s->id);
        // Set up once per station, so its hand carries on from one over to the next.
        if (fresh)
            it->second.Configure(s->jitterPercent, s->weight, s->fistSeed);
        // A station answering alone answers sooner than a crowd calling.
        const int delayMs = replies.size() == 1 ? 100 + s->startDelayMs / 4 : s->startDelayMs;
        int64_t start = _nowFrames + static_cast<int64_t>(delayMs) * _settings.rateHz / 1000;
        // Keeps a station from overlapping itself: a new over waits until 0.3 s after its previous
        // one.
        for (const Voice &v : _voices)
            if (v.stationId == s->id)
                start = std::max(start, v.endFrame + _settings.rateHz * 3 / 10);
        const double amplitude = kStationScale * std::pow(10.0, s->levelDb / 20.0);
        _voices.push_back(MakeVoice(s->id, r.text, start, _settings.toneHz + s->pitchOffsetHz, s->speedWpm,
                                    amplitude, &it->second));
        if (_band.IsActive() && _settings.conditions.qsbDepthDb > 0.0) {
            auto [fade, first] = _fades.try_emplace(s->id);
            if (first) {
                fade->second.Configure(_settings.conditions.qsbDepthDb, _settings.conditions.qsbPeriodS,
                                       seeded::SplitMix(_band.Seed() ^ (0x9E57ull + static_cast<uint64_t>(s->id))));
                fade->second.SetRate(_settings.rateHz);
            }
            // The voice points into _fades, so that container must keep its values in place while
            // the voice lives.
            _voices.back().fade = &fade->second;
        }
    }
}

// Adds the voice to mix and returns false once its plan is done or stopped and the ramp is back at
// 0. A voice starting inside the block begins at an offset: start 1500 in a block from 1024 begins
// at 476.
bool PileupRun::RenderVoice(Voice &v, double *mix, int64_t from, std::size_t n)
{
    const int64_t end = from + static_cast<int64_t>(n);
    if (v.startFrame >= end)
        return true;
    if (!v.started) {
        v.started = true;
        v.step = 0;
        v.left = v.plan.empty() ? 0 : v.plan[0].frames;
    }
    const std::size_t steps = v.plan.size();
    const double *ramp = _ramp.data();
    for (std::size_t i = static_cast<std::size_t>(std::max<int64_t>(0, v.startFrame - from)); i < n; ++i) {
        const double fade = v.fade ? v.fade->Next() : 1.0;
        const bool down = !v.stopping && v.step < steps && v.plan[v.step].down;
        if (down) {
            if (v.ramp == 0)
                v.osc = {1, 0};  // every element from silence starts at phase zero
            if (v.ramp < _iRampFrames)
                ++v.ramp;
        } else if (v.ramp > 0) {
            --v.ramp;
        }
        if (v.ramp > 0) {
            mix[i] += fade * v.amplitude * ramp[v.ramp] * v.osc.imag();
            v.osc *= v.rotor;
        }
        // The step count runs on while the ramp moves, so the edges do not shift the keying.
        if (v.step < steps && --v.left <= 0) {
            ++v.step;
            v.left = v.step < steps ? v.plan[v.step].frames : 0;
        }
        if ((v.step >= steps || v.stopping) && v.ramp == 0)
            return false;
    }
    // Rounding in the repeated products would slowly change the length of osc, and with it the
    // level.
    v.osc /= std::abs(v.osc);
    return true;
}

void PileupRun::HearLearner()
{
    // Taken out before the callback, so an over sent from within _heard is not cleared afterwards.
    const PileupOver over = _learnerOver;
    _learnerOver = {};
    const auto replies = _contest.Hear(over);
    if (_heard)
        _heard(over, replies);
    Schedule(replies);
}

void PileupRun::Render(int16_t *values, std::size_t frames)
{
    // Kept apart because break-in mutes the stations and the band but not the learner's own tone.
    _stations.assign(frames, 0.0);
    _own.assign(frames, 0.0);
    for (auto it = _voices.begin(); it != _voices.end();) {
        if (!RenderVoice(*it, _stations.data(), _nowFrames, frames)) {
            _lastSoundFrame = std::max(_lastSoundFrame, _nowFrames + static_cast<int64_t>(frames));
            it = _voices.erase(it);
        } else {
            ++it;
        }
    }
    const bool learnerOn = _learner && _learner->startFrame < _nowFrames + static_cast<int64_t>(frames);
    bool learnerDone = false, learnerStopped = false;
    if (_learner && !RenderVoice(*_learner, _own.data(), _nowFrames, frames)) {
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
    const double muteStep = 1.0 / _iRampFrames;
    for (std::size_t i = 0; i < frames; ++i) {
        if (_muteGain < muteTarget)
            _muteGain = std::min(muteTarget, _muteGain + muteStep);
        else if (_muteGain > muteTarget)
            _muteGain = std::max(muteTarget, _muteGain - muteStep);
        double incoming = _stations[i] * gain;
        if (band)
            incoming += _noise[2 * i];
        const int16_t v = SoftLimit(incoming * _muteGain + _own[i] * kFullScale);
        values[2 * i] = v;
        values[2 * i + 1] = v;
    }
    // The clock moves first, so replies are scheduled from the end of this block and not into
    // sound already written.
    _nowFrames += static_cast<int64_t>(frames);
    if (learnerOn)
        _lastSoundFrame = _nowFrames;
    if (learnerDone && !learnerStopped)
        HearLearner();
    // _voices also holds replies still to start, so Silence is asked only when none is pending;
    // resetting _lastSoundFrame starts a new wait.
    if (!_learner && _voices.empty() && QuietFrames() >= static_cast<int64_t>(kQuietMs) * _settings.rateHz / 1000) {
        Schedule(_contest.Silence());
        _lastSoundFrame = _nowFrames;
    }
}
