/*
 * Walks each voice through its plan frame by frame and hands the values to a sink that Fill or Mix
 * supplies. Render picks the loop for the voice's edge and carrier; RenderAs runs it on the state
 * kept in the Voice, so a voice goes on where the last block stopped. All voices of a block start
 * from the same _nowFrames, which moves only after the last one. Changes made between blocks take
 * effect with the next block. A voice whose loop answers false is erased, and its id is then
 * unknown.
 */
#include "engine/ToneRenderer.h"

#include "engine/QsbFade.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Gives 0 at k = 0 and 1 at k = edge; an edge of 4 frames gives 0, 0.146, 0.5, 0.854 and 1. The
// edge is the divisor, so it must not be 0.
double RaisedCosine(int64_t k, int64_t edge)
{
    return (1.0 - std::cos(kPi * static_cast<double>(k) / static_cast<double>(edge))) / 2.0;
}
}  // namespace

int ToneRenderer::Add(const ToneShape &shape, KeyingPlan plan, int64_t startFrame, QsbFade *fade)
{
    Voice v;
    v.id = _nextId++;
    v.shape = shape;
    v.plan = std::move(plan);
    v.startFrame = std::max(startFrame, _nowFrames);
    // The fade is not owned and must live as long as the voice uses it.
    v.fade = fade;
    _voices.push_back(std::move(v));
    return _voices.back().id;
}

// The pointer holds only until a voice is next added or erased; it is null for an id that is
// unknown or has ended.
ToneRenderer::Voice *ToneRenderer::Find(int id)
{
    for (Voice &v : _voices)
        if (v.id == id)
            return &v;
    return nullptr;
}

const ToneRenderer::Voice *ToneRenderer::Find(int id) const
{
    for (const Voice &v : _voices)
        if (v.id == id)
            return &v;
    return nullptr;
}

void ToneRenderer::SetOpen(int id, bool open)
{
    if (Voice *v = Find(id))
        v->open = open;
}

void ToneRenderer::Queue(int id, const KeyingPlan &more)
{
    if (Voice *v = Find(id))
        v->plan.Append(more);
}

void ToneRenderer::Queue(int id, bool down, int64_t length)
{
    if (Voice *v = Find(id))
        v->plan.Add(down, length);
}

void ToneRenderer::SetShape(int id, const ToneShape &shape)
{
    if (Voice *v = Find(id))
        v->shape = shape;
}

// Sets a flag that makes RenderAs read every segment as key-up: a Key or Sweep edge falls from the
// height it has reached, an Element goes silent at once.
void ToneRenderer::Stop(int id)
{
    if (Voice *v = Find(id))
        v->stopping = true;
}

void ToneRenderer::Remove(int id)
{
    _voices.erase(std::remove_if(_voices.begin(), _voices.end(), [id](const Voice &v) { return v.id == id; }),
                  _voices.end());
}

void ToneRenderer::Clear()
{
    _voices.clear();
}

bool ToneRenderer::Started(int id) const
{
    const Voice *v = Find(id);
    return v && v->started;
}

// An unknown id counts as done, since Fill and Mix erase a voice when it ends.
bool ToneRenderer::PlanDone(int id) const
{
    const Voice *v = Find(id);
    return !v || v->index >= v->plan.Size();
}

// Uses the segment lengths of RenderAs. With atLeastEdge and an edge of 220 frames, a segment of
// 100 counts as 220; the one being keyed counts what is left of it. A fall that outlasts the plan
// is not counted.
int64_t ToneRenderer::PendingFrames(int id) const
{
    const Voice *v = Find(id);
    if (!v)
        return 0;
    const int64_t edge = static_cast<int64_t>(v->shape.edgeFrames);
    const auto frames = [&](const KeyingPlan::Segment &s) {
        return std::max<int64_t>(1, v->shape.atLeastEdge ? std::max(s.length, edge) : s.length);
    };
    int64_t n = 0;
    for (std::size_t i = v->index; i < v->plan.Size(); ++i)
        n += i == v->index && v->loaded ? std::max<int64_t>(1, v->left) : frames(v->plan[i]);
    return n;
}

// The values depend on the edge alone, so the size tells whether the table still fits. It has edge
// + 1 entries because Key reads the full level at count = edge.
const double *ToneRenderer::EdgeTable(Voice &v, int64_t edge)
{
    if (static_cast<int64_t>(v.edgeTable.size()) != edge + 1) {
        v.edgeTable.resize(static_cast<std::size_t>(edge + 1));
        for (int64_t k = 0; k <= edge; ++k)
            v.edgeTable[static_cast<std::size_t>(k)] = RaisedCosine(k, edge);
    }
    return v.edgeTable.data();
}

// The table grows on demand and is emptied when tone or rate has changed, as its values belong to
// one pair of them. Called with 0 frames, it does only the emptying.
void ToneRenderer::FrameSines(Voice &v, int64_t frames)
{
    if (v.shape.toneHz != v.sineToneHz || _iRateHz != v.sineRateHz) {
        v.sineTable.clear();
        v.sineToneHz = v.shape.toneHz;
        v.sineRateHz = _iRateHz;
    }
    const double r = _iRateHz;
    for (auto k = static_cast<int64_t>(v.sineTable.size()); k < frames; ++k)
        v.sineTable.push_back(std::sin(static_cast<double>(k) * 2.0 * kPi * v.shape.toneHz / r));
}

template <typename Out>
bool ToneRenderer::Render(Voice &v, std::size_t n, Out out)
{
    using E = ToneShape::Edge;
    using C = ToneShape::Carrier;
    // One loop for each edge and carrier, so the frame's work has no choice
    // to make but the key's.
    const auto as = [&]<E edge, C carrier>() { return RenderAs<edge, carrier>(v, n, out); };
    const auto carried = [&]<E edge>() {
        switch (v.shape.carrier) {
        case C::FrameSine: return as.template operator()<edge, C::FrameSine>();
        case C::StepSine: return as.template operator()<edge, C::StepSine>();
        case C::Running: return as.template operator()<edge, C::Running>();
        case C::Rotor: break;
        }
        return as.template operator()<edge, C::Rotor>();
    };
    switch (v.shape.edge) {
    case E::Element: return carried.template operator()<E::Element>();
    case E::Key: return carried.template operator()<E::Key>();
    case E::Sweep: break;
    }
    return carried.template operator()<E::Sweep>();
}

template <ToneShape::Edge kEdge, ToneShape::Carrier kCarrier, typename Out>
bool ToneRenderer::RenderAs(Voice &v, std::size_t n, Out out)
{
    using E = ToneShape::Edge;
    using C = ToneShape::Carrier;
    const int64_t from = _nowFrames;
    if (v.startFrame >= from + static_cast<int64_t>(n))
        return true;
    v.started = true;
    const ToneShape s = v.shape;
    const double rate = _iRateHz;
    const auto edge = static_cast<int64_t>(s.edgeFrames);
    const double *table = kEdge == E::Sweep ? nullptr : EdgeTable(v, edge);
    const double sweep = 1.0 / s.edgeFrames;
    const double step = 2.0 * kPi * s.toneHz / rate;
    const std::complex<double> rotor = kCarrier == C::Rotor ? std::polar(1.0, 2.0 * kPi * s.toneHz / rate) : 1.0;
    const bool carrierFirst = s.order == ToneShape::Order::CarrierFirst;
    const int64_t fallOffset = s.silentLastFrame ? 1 : 0;
    const KeyingPlan::Segment *plan = v.plan.Segments().data();
    const std::size_t planSize = v.plan.Size();
    if (kCarrier == C::FrameSine && (s.toneHz != v.sineToneHz || _iRateHz != v.sineRateHz))
        FrameSines(v, 0);

    // The voice's state, kept here while the block is made.
    std::size_t index = v.index;
    bool loaded = v.loaded;
    int64_t left = v.left, segmentFrame = v.segmentFrame;
    int64_t count = v.count, phaseFrames = v.phaseFrames;
    double position = v.position, phase = v.phase;
    std::complex<double> osc = v.osc;
    int turns = v.turns;
    const auto keep = [&] {
        v.index = index;
        v.loaded = loaded;
        v.left = left;
        v.segmentFrame = segmentFrame;
        v.count = count;
        v.phaseFrames = phaseFrames;
        v.position = position;
        v.phase = phase;
        v.osc = osc;
        v.turns = turns;
    };
    const auto restart = [&] {
        phaseFrames = 0;
        phase = 0;
        osc = {1, 0};
        turns = 0;
    };
    const auto turn = [&] {
        osc *= rotor;
        if (s.renormFrames > 0 && ++turns == s.renormFrames) {
            osc /= std::abs(osc);
            turns = 0;
        }
    };
    // Key up, the edge fallen: silent until keyed again.
    const auto quiet = [&] { return kEdge == E::Element || (kEdge == E::Key ? count == 0 : position <= 0.0); };
    // A fade moves on every frame, and a continuous carrier turns on every
    // frame, silent or not.
    const bool quietInSilence = !v.fade && !s.continuous;

    // In its first block a voice may begin part way: with the clock at 512 and a start at 700, i
    // begins at 188.
    for (auto i = static_cast<std::size_t>(std::max<int64_t>(0, v.startFrame - from)); i < n; ++i) {
        if (!loaded && index < planSize) {
            const int64_t length = plan[index].length;
            left = s.atLeastEdge ? std::max(length, edge) : length;
            segmentFrame = 0;
            loaded = true;
        }
        const bool inPlan = index < planSize;
        const bool down = inPlan && plan[index].down && !v.stopping;
        if (!down && quietInSilence && quiet()) {
            // Silence that stays silent: nothing sounds and nothing turns
            // until the segment ends, so its frames pass at once.
            const int64_t run =
                std::min<int64_t>(inPlan ? std::max<int64_t>(1, left) : INT64_MAX, static_cast<int64_t>(n - i));
            if (inPlan) {
                segmentFrame += run;
                left -= run;
                if (left <= 0) {
                    ++index;
                    loaded = false;
                }
            }
            // The loop adds the last frame itself: a run of 100 from i = 20 goes on at 120.
            i += static_cast<std::size_t>(run) - 1;
            if (!v.open && (index >= planSize || v.stopping)) {
                keep();
                return false;
            }
            continue;
        }
        // Next is called once for each frame from the voice's start, which is why a voice with a
        // fade never takes the shortcut above.
        const double gain = v.fade ? v.fade->Next() * s.level : s.level;

        bool sounding = false;
        double w = 0;
        if constexpr (kEdge == E::Element) {
            if (down) {
                if (segmentFrame == 0 && !s.continuous)
                    restart();
                sounding = true;
                const int64_t rise = segmentFrame;
                // With length 10, edge 3 and silentLastFrame, frames 7, 8 and 9 have a fall of 2,
                // 1 and 0, so the last is silent; without it they have 3, 2 and 1. A key-down too
                // short for both slopes rises for its first edge frames and only then falls.
                const int64_t fall = plan[index].length - rise - fallOffset;
                w = rise < edge ? table[rise] : fall < edge ? table[fall] : 1.0;
            }
        } else if constexpr (kEdge == E::Key) {
            if (down) {
                if (count == 0 && !s.continuous)
                    restart();
                // Counting comes before reading, so an edge of 3 gives 1, 2, 3 while down and 2,
                // 1, 0 after the release. A shorter key-down falls from the height it reached.
                if (count < edge)
                    ++count;
            } else if (count > 0) {
                --count;
            }
            if (count > 0) {
                sounding = true;
                // count can stand above edge after SetShape has shortened it; the table ends at
                // edge, so such a value is computed.
                w = count <= edge ? table[count] : RaisedCosine(count, edge);
            }
        } else {
            if (down && position <= 0.0 && !s.continuous)
                restart();
            // An edge of 2.5 frames gives 0.4, 0.8, 1 and then 0.6, 0.2, 0. The clamp makes
            // position stop exactly at 0 and 1, which the tests for silence and full level rely
            // on.
            position = std::clamp(position + (down ? sweep : -sweep), 0.0, 1.0);
            if (position > 0.0) {
                sounding = true;
                w = position >= 1.0 ? 1.0 : (1.0 - std::cos(kPi * position)) / 2.0;
            }
        }

        if (sounding || s.continuous) {
            double c = 0;
            if constexpr (kCarrier == C::FrameSine) {
                // Grows to the end of the current segment at once, so a first key-down of 2000
                // frames fills the table in one go. Once the plan has run out, left is 0 or less,
                // and phaseFrames + 1 still covers the value read next.
                if (phaseFrames >= static_cast<int64_t>(v.sineTable.size()))
                    FrameSines(v, std::max<int64_t>(phaseFrames + 1, left + phaseFrames));
                c = v.sineTable[static_cast<std::size_t>(phaseFrames++)];
            } else if constexpr (kCarrier == C::StepSine) {
                c = std::sin(step * static_cast<double>(phaseFrames++));
            } else if constexpr (kCarrier == C::Running) {
                c = std::sin(phase);
                // One subtraction is enough while the tone is below the sample rate, as the step
                // is then under 2 pi; 800 Hz at 44100 steps by about 0.114.
                phase += step;
                if (phase > 2.0 * kPi)
                    phase -= 2.0 * kPi;
            } else {
                if (s.turnFirst)
                    turn();
                c = osc.imag();
                if (!s.turnFirst)
                    turn();
            }
            if (sounding) {
                if (carrierFirst) {
                    // Cutting before the edge gives another sample than cutting after it: 1001.8
                    // at w = 0.5 becomes 1001 and then 500.5, not 500.9.
                    double carrier = c * gain;
                    if (s.wholeCarrier)
                        carrier = static_cast<int16_t>(static_cast<int>(carrier));
                    out(i, carrier * w);
                } else {
                    out(i, gain * w * c);
                }
            }
        }

        if (inPlan) {
            ++segmentFrame;
            if (--left <= 0) {
                ++index;
                loaded = false;
            }
        }
        // A Key or Sweep edge may still be falling after the plan, so the voice lives on until a
        // frame makes no sound.
        if (!v.open && !sounding && (index >= planSize || v.stopping)) {
            keep();
            return false;
        }
    }
    if (kCarrier == C::Rotor && s.renormFrames == 0)
        osc /= std::abs(osc);
    keep();
    // What has been keyed is not kept, so a voice that goes on for ever
    // (the sidetone, the neighbour's calling) keeps a short plan.
    if (v.index > 0) {
        // Index 0 then names the same segment as before, so loaded, left and segmentFrame still
        // fit. This has to wait for the end of the loop, which reads the plan through a bare
        // pointer.
        v.plan.DropFront(v.index);
        v.index = 0;
    }
    return true;
}

// Adds to what the block already holds, so the caller sets its first contents. Each voice is
// clamped as it is added, so their order counts: 30000 + 10000 - 10000 gives 32767 and then 22767.
std::vector<int> ToneRenderer::Fill(int16_t *stereo, std::size_t frames)
{
    std::vector<int> ended;
    for (auto it = _voices.begin(); it != _voices.end();) {
        const ToneShape::Rounding rounding = it->shape.rounding;
        const bool live = Render(*it, frames, [stereo, rounding](std::size_t i, double value) {
            const int whole = rounding == ToneShape::Rounding::TowardZero ? static_cast<int>(value)
                                                                          : static_cast<int>(std::lround(value));
            for (std::size_t c = 0; c < 2; ++c) {
                int16_t &sample = stereo[2 * i + c];
                sample = static_cast<int16_t>(std::clamp(sample + whole, -32768, 32767));
            }
        });
        if (live) {
            ++it;
        } else {
            ended.push_back(it->id);
            it = _voices.erase(it);
        }
    }
    _nowFrames += static_cast<int64_t>(frames);
    return ended;
}

std::vector<int> ToneRenderer::Mix(double *mono, std::size_t frames)
{
    std::vector<int> ended;
    for (auto it = _voices.begin(); it != _voices.end();) {
        if (Render(*it, frames, [mono](std::size_t i, double value) { mono[i] += value; })) {
            ++it;
        } else {
            ended.push_back(it->id);
            it = _voices.erase(it);
        }
    }
    _nowFrames += static_cast<int64_t>(frames);
    return ended;
}
