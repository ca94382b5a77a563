/*
 * Adds noise, fading, a neighbouring station and static crashes to stereo samples in place.
 * Configure seeds the generators and marks the design stale, as SetPractice does when the tone
 * changes. Process lets Prepare rebuild filters, noise scale and output gain if needed, then
 * builds the frames: the neighbour is added to the faded signal, noise and crashes come in through
 * the filters, and the sum is scaled and softly limited. Generators, filter memory and crash state
 * carry over between calls, so pieces must arrive in order.
 */
#include "engine/BandConditions.h"

#include "engine/ElementTiming.h"
#include "engine/SeededRandom.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullScale = 32767.0;
constexpr double kSnrBandHz = 500.0;
constexpr double kHalfPassbandHz = 1000.0;
constexpr double kLowestEdgeHz = 100.0;
constexpr double kKnee = 0.85;
constexpr double kCeiling = 0.985;
constexpr double kNoisePeakSigmas = 4.5;
constexpr double kQrmAmplitude = 0.45;  // -7 dB against the signal
constexpr double kQrnAllowance = 1.5;
constexpr double kQrmEdgeS = 0.005;  // [s]
// Quality factors of the two sections of a fourth-order Butterworth filter.
constexpr double kButterworthQ[2] = {0.54119610014619698, 1.3065629648763766};

using seeded::SplitMix;
using seeded::Unit;

// Uniform from -1 to below 1, so its variance is 1/3; callers multiply by the square root of 3 to
// get unit variance.
double Symmetric(std::mt19937_64 &rng)
{
    return 2.0 * Unit(rng) - 1.0;
}

const char *const kPrefixes[] = {"W",  "K",  "N",  "AA", "G",  "M",  "DL", "F",  "I",  "EA", "PA", "ON", "OK", "SP",
                                 "OH", "SM", "LA", "JA", "VK", "VE", "UA", "HA", "YU", "9A", "S5", "OE", "HB9"};
const char *const kWords[] = {"TNX", "FER", "CALL", "UR",  "RST", "NAME", "QTH", "WX",     "RIG",   "ANT",
                              "PWR", "HR",  "ES",   "GL",  "73",  "OM",   "FB",  "CONDX",  "AGN",   "PSE",
                              "QSL", "VIA", "BURO", "599", "5NN", "TU",   "OP",  "DIPOLE", "SUNNY", "COLD"};

template <typename T, std::size_t N>
const T &Pick(const T (&items)[N], std::mt19937_64 &rng)
{
    // Works only while Unit stays below 1; at 1 the index would be N, past the end.
    return items[static_cast<std::size_t>(Unit(rng) * N)];
}
}  // namespace

double BandConditions::Biquad::PowerGain(double fHz, double rateHz) const
{
    const double w = 2.0 * kPi * fHz / rateHz;
    const std::complex<double> e1 = std::polar(1.0, -w), e2 = std::polar(1.0, -2.0 * w);
    const std::complex<double> h = (b0 + b1 * e1 + b2 * e2) / (1.0 + a1 * e1 + a2 * e2);
    return std::norm(h);
}

BandConditions::BandConditions()
{
    Configure(BandConditionsSettings{});
}

void BandConditions::Configure(const BandConditionsSettings &settings)
{
    _settings = settings;
    _seed =
        settings.seed ? *settings.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    _noiseRng.seed(SplitMix(_seed ^ 1));
    _qrmRng.seed(SplitMix(_seed ^ 3));
    _qrnRng.seed(SplitMix(_seed ^ 4));
    for (Biquad &f : _filters)
        f.z1 = f.z2 = 0;

    _qsb.Configure(_settings.qsbDepthDb, _settings.qsbPeriodS, SplitMix(_seed ^ 2));

    _qrmOffsetHz = (Unit(_qrmRng) < 0.5 ? -1.0 : 1.0) * (250.0 + 300.0 * Unit(_qrmRng));
    _iQrmSpeedWpm = (Unit(_qrmRng) < 0.5 ? -1 : 1) * (4 + static_cast<int>(Unit(_qrmRng) * 8));  // a difference here
    _qrmTones.Clear();
    _iQrmVoice = 0;

    _qrnWait = -1;  // drawn once the rate is known
    _qrnLevel = 0;
    _bQrnRising = false;
    _bNeedsDesign = true;
}

void BandConditions::SetPractice(int toneHz, int speedWpm)
{
    if (toneHz != _iToneHz)
        _bNeedsDesign = true;
    _iToneHz = toneHz;
    // Speed needs no redesign: PlanQrmMessage reads it for the next message, so one already queued
    // keeps its old speed.
    _iSpeedWpm = speedWpm < 1 ? 1 : speedWpm;
}

double BandConditions::PassbandPowerGain(double fHz) const
{
    double g = 1.0;
    for (const Biquad &f : _filters)
        g *= f.PowerGain(fHz, _iRateHz);
    return g;
}

void BandConditions::Prepare(int rateHz)
{
    // A design takes some 4500 evaluations of the filters' response, so it runs only after a
    // change. Filter memory is left alone, to carry the sound across.
    if (!_bNeedsDesign && rateHz == _iRateHz)
        return;
    _bNeedsDesign = false;
    _iRateHz = rateHz;
    const double rate = rateHz;
    const double nyquist = rate / 2.0;
    // Keeps the tone between 150 Hz and 0.8 of Nyquist, so that the edges stay in order. An 850 Hz
    // tone at 48000 Hz gives a band from 100 to 1850 Hz.
    const double tone = std::clamp(static_cast<double>(_iToneHz), kLowestEdgeHz + 50.0, nyquist * 0.8);
    const double lowHz = std::max(kLowestEdgeHz, tone - kHalfPassbandHz);
    const double highHz = std::min(nyquist * 0.9, tone + kHalfPassbandHz);

    for (int k = 0; k < 2; ++k) {
        for (int pass = 0; pass < 2; ++pass) {
            // Filters 0 and 1 are the high-pass at lowHz, 2 and 3 the low-pass at highHz; Passband
            // runs them in series.
            Biquad &f = _filters[2 * pass + k];
            const double w0 = 2.0 * kPi * (pass == 0 ? lowHz : highHz) / rate;
            const double c = std::cos(w0), alpha = std::sin(w0) / (2.0 * kButterworthQ[k]);
            const double a0 = 1.0 + alpha;
            if (pass == 0) {  // high-pass
                f.b0 = (1.0 + c) / 2.0 / a0;
                // b1 is -2 * b0 here and +2 * b0 below, which puts a double zero at 0 Hz and at
                // half the rate respectively.
                f.b1 = -(1.0 + c) / a0;
            } else {  // low-pass
                f.b0 = (1.0 - c) / 2.0 / a0;
                f.b1 = (1.0 - c) / a0;
            }
            f.b2 = f.b0;
            f.a1 = -2.0 * c / a0;
            f.a2 = (1.0 - alpha) / a0;
        }
    }

    // Noise power the passband lets through: in all, and in the 500 Hz
    // around the tone, for white noise of unit variance (one-sided density
    // 2 / rate), by the trapezoid rule over the filters' response.
    auto integrate = [&](double from, double to, int steps) {
        const double h = (to - from) / steps;
        double sum = 0.5 * (PassbandPowerGain(from) + PassbandPowerGain(to));
        for (int i = 1; i < steps; ++i)
            sum += PassbandPowerGain(from + i * h);
        return sum * h * 2.0 / rate;
    };
    _bandPowerGain = integrate(0.0, nyquist, 4000);
    const double snrBandGain =
        integrate(std::max(0.0, _iToneHz - kSnrBandHz / 2), std::min(nyquist, _iToneHz + kSnrBandHz / 2), 500);

    if (_settings.noise && snrBandGain > 0) {
        // The keyed tone has power 1/2, so an SNR of 10 dB leaves 0.05 for the noise. If the
        // filters passed the 500 Hz in full at 48000 Hz, snrBandGain would be 500 * 2 / 48000 =
        // 0.0208 and the scale about 1.55.
        const double noiseInBand = 0.5 / std::pow(10.0, _settings.snrDb / 10.0);
        _noiseScale = std::sqrt(noiseInBand / snrBandGain);
        _noiseSigma = _noiseScale * std::sqrt(_bandPowerGain);
    } else {
        _noiseScale = _noiseSigma = 0;
    }

    double peak = 1.0;
    if (_settings.qrm)
        peak += kQrmAmplitude;
    if (_settings.noise)
        peak += kNoisePeakSigmas * _noiseSigma;
    if (_settings.qrnPerMinute > 0)
        peak += kQrnAllowance;
    // Dividing by the sum of the peaks leaves headroom: with the neighbour alone 0.85 / 1.45 =
    // 0.586.
    _gain = kKnee / peak;

    // An offset that lands within 100 Hz of a band edge is mirrored: for a 600 Hz tone, -450 gives
    // 150 Hz, below 200, so the neighbour moves to 1050 Hz.
    double qrmHz = _iToneHz + _qrmOffsetHz;
    if (qrmHz < lowHz + 100.0 || qrmHz > highHz - 100.0)
        qrmHz = _iToneHz - _qrmOffsetHz;
    _qrmTones.SetRate(rateHz);
    if (_settings.qrm) {
        // The neighbour: a carrier keyed on 5 ms raised-cosine edges that
        // sweep at the rate, its phase running on through its silences.
        ToneShape shape;
        shape.toneHz = qrmHz;
        shape.level = kQrmAmplitude;
        shape.edge = ToneShape::Edge::Sweep;
        shape.edgeFrames = kQrmEdgeS * _iRateHz;
        shape.carrier = ToneShape::Carrier::Rotor;
        shape.continuous = true;
        shape.turnFirst = true;
        shape.renormFrames = 1024;
        shape.order = ToneShape::Order::EdgeFirst;
        // The voice is added once after Configure; a later redesign finds it and changes only its
        // shape, so its keying goes on.
        if (!_qrmTones.Has(_iQrmVoice)) {
            _iQrmVoice = _qrmTones.Add(shape, {});
            _qrmTones.SetOpen(_iQrmVoice, true);
        }
        _qrmTones.SetShape(_iQrmVoice, shape);
    }
    _qsb.SetRate(rateHz);
}

double BandConditions::Passband(double x)
{
    for (Biquad &f : _filters)
        x = f.Run(x);
    return x;
}

std::string BandConditions::RandomCall()
{
    std::string call = Pick(kPrefixes, _qrmRng);
    // A prefix that ends in a digit, such as S5, is complete; 9A or DL gets one more digit.
    if (!std::isdigit(static_cast<unsigned char>(call.back())))
        call += static_cast<char>('0' + static_cast<int>(Unit(_qrmRng) * 10));
    const int letters = 1 + static_cast<int>(Unit(_qrmRng) * 3);
    for (int i = 0; i < letters; ++i)
        call += static_cast<char>('A' + static_cast<int>(Unit(_qrmRng) * 26));
    return call;
}

KeyingPlan BandConditions::PlanQrmMessage()
{
    const std::string a = RandomCall(), b = RandomCall();
    std::string text;
    switch (static_cast<int>(Unit(_qrmRng) * 4)) {
    case 0: text = "CQ CQ DE " + a + " " + a + " K"; break;
    case 1: text = b + " DE " + a + " TU 5NN 5NN"; break;
    case 2: text = a + " DE " + b + " R UR RST 599 599 " + Pick(kWords, _qrmRng); break;
    default:
        for (int i = 0, n = 4 + static_cast<int>(Unit(_qrmRng) * 3); i < n; ++i)
            text += std::string(i ? " " : "") + Pick(kWords, _qrmRng);
        break;
    }
    const int speedWpm = std::clamp(_iSpeedWpm + _iQrmSpeedWpm, 10, 45);
    const int64_t dot = ElementTiming::DotSamples(speedWpm, _iRateHz);
    KeyingPlan plan = KeyingPlan::Text(QString::fromStdString(text), _table, dot, nullptr);
    plan.Add(false, 3 * dot);
    plan.Add(false, std::llround((1.0 + 3.0 * Unit(_qrmRng)) * _iRateHz));
    return plan;
}

// Yields one white sample of the crash input, going through three states in turn: waiting, rising,
// decaying. A wait of -1 means none has been drawn; the next is drawn only when the crash before
// it has faded out.
double BandConditions::NextQrnInput()
{
    if (_qrnLevel <= 0.0 && !_bQrnRising) {
        // Exponential gaps: at 6 a minute and 48000 Hz the mean is 480000 frames, and a draw of
        // 0.5 gives 332711.
        if (_qrnWait < 0)
            _qrnWait = std::llround(-std::log(1.0 - Unit(_qrnRng)) * 60.0 * _iRateHz / _settings.qrnPerMinute);
        if (_qrnWait-- > 0)
            return 0.0;
        // A crash: a burst of 0.5 to 1.5 times the signal's amplitude (as
        // deviation after the passband), rising in 2 ms, decaying in 10 to 60 ms.
        _qrnPeak = (0.5 + Unit(_qrnRng)) / std::sqrt(_bandPowerGain);
        _qrnRise = _qrnPeak / (0.002 * _iRateHz);
        _qrnDecay = std::exp(-1.0 / ((0.010 + 0.050 * Unit(_qrnRng)) * _iRateHz));
        _bQrnRising = true;
        _qrnLevel = 0.0;
        _qrnWait = -1;
    }
    if (_bQrnRising) {
        _qrnLevel += _qrnRise;
        if (_qrnLevel >= _qrnPeak) {
            _qrnLevel = _qrnPeak;
            _bQrnRising = false;
        }
    } else {
        _qrnLevel *= _qrnDecay;
        // The decay only creeps towards zero, so it is cut at a thousandth of the peak, after
        // about 6.9 time constants; a level of zero is what starts the next wait.
        if (_qrnLevel < _qrnPeak * 1e-3)
            _qrnLevel = 0.0;
    }
    return _qrnLevel * std::sqrt(3.0) * Symmetric(_qrnRng);
}

void BandConditions::Process(int16_t *values, std::size_t count, int rateHz)
{
    if (!IsActive() || rateHz <= 0)
        return;
    Prepare(rateHz);
    const bool noise = _settings.noise, qsb = _settings.qsbDepthDb > 0.0, qrm = _settings.qrm;
    const bool qrn = _settings.qrnPerMinute > 0.0;
    const double white = _noiseScale * std::sqrt(3.0);
    const double scale = kFullScale * _gain;
    const double knee = kKnee * kFullScale, room = (kCeiling - kKnee) * kFullScale;
    if (qrm) {
        // The neighbour plans its next message once the last one has been
        // keyed, as often as this piece needs.
        while (_qrmTones.PendingFrames(_iQrmVoice) < static_cast<int64_t>(count / 2))
            _qrmTones.Queue(_iQrmVoice, PlanQrmMessage());
        _qrmBlock.assign(count / 2, 0.0);
        _qrmTones.Mix(_qrmBlock.data(), _qrmBlock.size());
    }
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        double y = values[i] / kFullScale;
        // Fading comes before the neighbour and the noise are added, so they keep their level
        // while the signal sinks.
        if (qsb)
            y *= _qsb.Next();
        if (qrm)
            y += _qrmBlock[i / 2];
        if (noise || qrn) {
            double in = noise ? white * Symmetric(_noiseRng) : 0.0;
            if (qrn)
                in += NextQrnInput();
            y += Passband(in);
        }
        double v = y * scale;
        const double a = std::fabs(v);
        // Up to 85 % of full scale nothing is bent. Above it tanh starts with slope 1, so there is
        // no kink at the knee, and levels off at 98.5 %, about 32275, which keeps the rounded
        // value within int16_t.
        if (a > knee)
            v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
        const auto out = static_cast<int16_t>(std::lround(v));
        values[i] = out;
        values[i + 1] = out;
    }
}
