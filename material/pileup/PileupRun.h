#pragma once
// A pileup as it sounds: the contest's stations, the band and the learner's
// own keying, mixed frame by frame into one stereo stream.
//
// 1. Time is the count of frames rendered (Render). The learner's parts
//    (Send) are keyed at the practice speed as soon as they arrive; a part
//    that arrives while the learner is still keying joins that transmission,
//    so keys pressed faster than they can be sent make one over, never a
//    second run. When the over ends the contest hears it, and each reply is
//    keyed by its station after that station's own delay.
// 2. Each station keys with its own hand (KeyingFist), pitch, speed and
//    level, fixed while it is on the air: its text becomes a keying plan
//    (KeyingPlan::Text, standard spacing) and a voice on the tone renderer
//    (ToneRenderer), whose every element rises and falls on a raised-cosine
//    edge of kEdgeMs that follows the key, so nothing clicks.
// 3. The band (BandConditions) adds its noise, the neighbour and the static
//    under the stations; the stations are scaled by its signal gain, a 0 dB
//    station at kStationScale of full scale, and the sum is bent softly
//    below full scale. With QSB on, each station fades on a path of its own
//    (QsbFade, the band's depth and period, seeded from the band and the
//    station), whose course runs on while the station is on the air. The
//    learner's own keying is added clean, at the sidetone's level.
// 4. Full break-in: while the learner keys, everything incoming fades out
//    over kEdgeMs and back afterwards (SetBreakIn(false) keeps it).
// 5. When the band has been quiet for kQuietMs with nobody keying, the
//    contest hears the silence and the callers call again or give up.
// 6. Stop ends every transmission at once on a falling edge; Finished tells
//    that the run's time is up.

#include "engine/BandConditions.h"
#include "engine/KeyingFist.h"
#include "engine/QsbFade.h"
#include "engine/ToneRenderer.h"
#include "material/pileup/PileupContest.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct PileupRunSettings {
    int rateHz = 44100;
    int toneHz = 850;   // the practice tone: the learner's and the stations' centre
    int speedWpm = 25;  // the learner's keying
    int minutes = 10;   // 1..60
    bool breakIn = true;
    BandConditionsSettings conditions;
};

class PileupRun {
public:
    static constexpr int kEdgeMs = 5;
    static constexpr int kQuietMs = 2500;
    static constexpr double kStationScale = 0.45;
    static constexpr double kLearnerLevel = 0.25;

    PileupRun(const PileupRunSettings &settings, PileupContest::Config contest);

    // Fills frames of interleaved stereo and moves time on.
    void Render(int16_t *values, std::size_t frames);

    // The learner's part, keyed now or joined to the over being keyed.
    void Send(const PileupOver &part);
    // What the learner's exchange is (F2); follows the serial.
    void SetMyExchange(const QString &exchange) { _strMyExchange = exchange; }
    const QString &MyExchange() const { return _strMyExchange; }
    void SetBreakIn(bool on) { _settings.breakIn = on; }
    void Stop();

    PileupLoggedContact Log(const QString &call, const QString &exchange);

    bool LearnerKeying() const { return _learner.has_value(); }
    // Anyone keying, the learner or a station, now or scheduled.
    bool BandBusy() const { return _learner.has_value() || !_voices.empty(); }
    int64_t NowFrames() const { return _nowFrames; }
    int64_t NowMs() const { return _nowFrames * 1000 / _settings.rateHz; }
    int64_t LengthFrames() const { return static_cast<int64_t>(_settings.minutes) * 60 * _settings.rateHz; }
    bool Finished() const { return _nowFrames >= LengthFrames(); }
    int64_t QuietFrames() const { return _nowFrames - _lastSoundFrame; }
    const PileupRunSettings &Settings() const { return _settings; }
    PileupContest &Contest() { return _contest; }
    const PileupContest &Contest() const { return _contest; }

    // Told of every transmission when it starts: station id (0: the learner),
    // its text, start frame, end frame, tone.
    struct Transmission {
        int stationId = 0;
        QString text;
        int64_t startFrame = 0, endFrame = 0;
        int toneHz = 0;
        int speedWpm = 0;
    };
    void SetTransmissionObserver(std::function<void(const Transmission &)> observer)
    {
        _observer = std::move(observer);
    }
    // Told when the learner's over has been heard, with the replies.
    void SetHeardObserver(std::function<void(const PileupOver &, const std::vector<PileupReply> &)> observer)
    {
        _heard = std::move(observer);
    }

private:
    // A transmission on the air; its sound is a voice on a tone renderer.
    struct Voice {
        int stationId = 0;
        int toneId = 0;
        int64_t startFrame = 0;
        int64_t planFrames = 0;  // the whole over's keying, joined parts included
        int64_t endFrame = 0;
        bool stopping = false;
    };
    Voice MakeVoice(ToneRenderer &tones, int stationId, const QString &text, int64_t start, int toneHz, int speedWpm,
                    double amplitude, KeyingFist *fist, QsbFade *fade);
    void HearLearner();
    void Schedule(const std::vector<PileupReply> &replies);

    PileupRunSettings _settings;
    PileupContest _contest;
    BandConditions _band;
    QString _strMyExchange = QStringLiteral("5NN 001");
    std::map<int, KeyingFist> _fists;
    std::map<int, QsbFade> _fades;
    std::vector<Voice> _voices;
    std::optional<Voice> _learner;
    PileupOver _learnerOver;
    int64_t _nowFrames = 0;
    int64_t _lastSoundFrame = 0;
    int _iRampFrames = 1;
    ToneRenderer _stationTones, _learnerTones;
    double _muteGain = 1.0;
    std::vector<double> _stations, _own;
    std::vector<int16_t> _noise;
    std::function<void(const Transmission &)> _observer;
    std::function<void(const PileupOver &, const std::vector<PileupReply> &)> _heard;
};
