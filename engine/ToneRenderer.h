#pragma once
// The one place where keying becomes a tone: voices, each a keying plan in
// frames and the shape of its tone, filled into blocks of samples.
//
// 1. Add queues a voice: its plan (KeyingPlan, in frames), the shape of its
//    tone (ToneShape), the frame it starts at, and a fade (QsbFade) that
//    scales it frame by frame from its start. Queue adds segments to a
//    voice's plan; PendingFrames says how much of it is still to come.
//    Stop keys a voice up at once.
// 2. Fill adds the voices, each rounded to whole values (toward zero or to
//    the nearest) and held within 16 bits, to both channels of a block of
//    interleaved stereo; Mix adds them, unrounded, to a block of one
//    channel. Either moves the renderer's clock on by the block. A block
//    boundary changes no sample, but for a rotor brought back to unit
//    length at the end of every block (renormFrames 0), whose blocks are
//    part of its sound.
// 3. Plans: each segment lasts its length (at least one frame); with
//    atLeastEdge, every key-down and key-up lasts at least the edge.
// 4. The edge is a raised cosine, w(x) = (1 - cos(pi x)) / 2:
//    - Element: each key-down is shaped as a whole, rising from 0 on its
//      first frame (w(i / edge)) and falling within its own length, to 0 on
//      its last frame (silentLastFrame) or to the fall's first step; the
//      rise wins where the two meet. Key-ups are silence.
//    - Key: a count of edge frames follows the key one frame at a time, up
//      while it is down and down after it rose, so the fall runs into the
//      key-up; w(count / edge).
//    - Sweep: as Key, but the edge's position moves 1 / edge a frame, the
//      edge not necessarily whole frames; w(position).
// 5. The carrier: FrameSine sin(i 2 pi f / r) and StepSine sin(step i)
//    (step = 2 pi f / r) of the frames i since the phase began; Running, a
//    phase that adds its step on every frame it is used, kept within 2 pi;
//    Rotor, a unit phasor turned by the step, read before it turns (or
//    after, turnFirst), brought back to unit length every renormFrames
//    turns or at the end of every block. The phase begins at zero with
//    every key-down (Element) or every sound from silence (Key, Sweep),
//    unless it is continuous, when it runs on through the silence too.
// 6. The value, with the gain the level times the fade (where there is one):
//    CarrierFirst (carrier x gain, cut to a whole value when wholeCarrier) x
//    edge, or EdgeFirst (gain x edge) x carrier.
//    Silent frames add nothing. Each voice's rule of edge, carrier and
//    rounding is its own, so every sound made here is sample for sample the
//    sound its owner made before it was made here.
// 7. Done: a voice that is not open ends when its plan has
//    run out (or it was stopped) and its edge has fallen; Fill and Mix
//    answer the voices that ended in the block. An open voice stays, keyed
//    up, until it is removed.

#include "engine/KeyingPlan.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

class QsbFade;

struct ToneShape {
    enum class Edge { Element, Key, Sweep };
    enum class Carrier { FrameSine, StepSine, Running, Rotor };
    enum class Order { CarrierFirst, EdgeFirst };
    enum class Rounding { TowardZero, Nearest };

    double toneHz = 800;     // [Hz]
    double level = 32767.0;  // the peak, in the output's unit
    Edge edge = Edge::Key;
    double edgeFrames = 1;        // [frames] of the rise (and of the fall)
    bool silentLastFrame = true;  // Element: the fall ends at 0 on the last frame
    bool atLeastEdge = false;     // every segment lasts at least the edge
    Carrier carrier = Carrier::Running;
    bool continuous = false;  // the phase runs on through silence
    bool turnFirst = false;   // Rotor: turned before it is read
    int renormFrames = 0;     // Rotor: turns between renormalisations; 0: at each block's end
    Order order = Order::CarrierFirst;
    bool wholeCarrier = false;                 // CarrierFirst: carrier x level cut toward zero first
    Rounding rounding = Rounding::TowardZero;  // Fill
};

class ToneRenderer {
public:
    explicit ToneRenderer(int rateHz = 44100) : _iRateHz(rateHz) {}

    void SetRate(int rateHz) { _iRateHz = rateHz; }
    int RateHz() const { return _iRateHz; }
    int64_t NowFrames() const { return _nowFrames; }

    // A voice starting at startFrame (the renderer's clock; now when earlier)
    // with its plan in frames. Answers the voice's id.
    int Add(const ToneShape &shape, KeyingPlan plan, int64_t startFrame = 0, QsbFade *fade = nullptr);
    // Keyed up, not ended, when the plan runs out.
    void SetOpen(int id, bool open);
    void Queue(int id, const KeyingPlan &more);
    void Queue(int id, bool down, int64_t length);
    void SetShape(int id, const ToneShape &shape);
    void Stop(int id);
    void Remove(int id);
    void Clear();

    bool Has(int id) const { return Find(id) != nullptr; }
    bool Empty() const { return _voices.empty(); }
    // The voice has rendered a frame.
    bool Started(int id) const;
    // Every segment of the plan has been keyed (the edge may still fall).
    bool PlanDone(int id) const;
    // Frames until the voice's plan has run out (0 for no such voice).
    int64_t PendingFrames(int id) const;

    std::vector<int> Fill(int16_t *stereo, std::size_t frames);
    std::vector<int> Mix(double *mono, std::size_t frames);

private:
    struct Voice {
        int id = 0;
        ToneShape shape;
        KeyingPlan plan;
        int64_t startFrame = 0;
        QsbFade *fade = nullptr;
        bool open = false;
        bool stopping = false;

        // The plan's progress.
        bool started = false;
        std::size_t index = 0;
        bool loaded = false;
        int64_t left = 0;          // [frames] of the current segment
        int64_t segmentFrame = 0;  // frames into the current segment

        // The edge.
        int64_t count = 0;    // Key: frames up the edge
        double position = 0;  // Sweep: 0..1

        // The carrier.
        int64_t phaseFrames = 0;  // FrameSine, StepSine
        double phase = 0;         // Running [rad]
        std::complex<double> osc{1, 0};
        int turns = 0;

        // The raised cosine at whole frames of the edge, and the carrier's
        // values from phase zero (FrameSine), while shape and rate stay.
        std::vector<double> edgeTable;
        std::vector<double> sineTable;
        double sineToneHz = 0;
        int sineRateHz = 0;
    };

    Voice *Find(int id);
    const Voice *Find(int id) const;
    // Renders frames [from, from + n) of the block; false once the voice ended.
    template <typename Out>
    bool Render(Voice &v, std::size_t n, Out out);
    template <ToneShape::Edge kEdge, ToneShape::Carrier kCarrier, typename Out>
    bool RenderAs(Voice &v, std::size_t n, Out out);
    const double *EdgeTable(Voice &v, int64_t edge);
    // The carrier's values from phase zero up to `frames` (FrameSine).
    void FrameSines(Voice &v, int64_t frames);

    int _iRateHz;
    int64_t _nowFrames = 0;
    int _nextId = 1;
    std::vector<Voice> _voices;
};
