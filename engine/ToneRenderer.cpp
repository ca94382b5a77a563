#include "engine/ToneRenderer.h"

#include "engine/QsbFade.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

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
    v.fade = fade;
    _voices.push_back(std::move(v));
    return _voices.back().id;
}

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

bool ToneRenderer::PlanDone(int id) const
{
    const Voice *v = Find(id);
    return !v || v->index >= v->plan.Size();
}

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

const double *ToneRenderer::EdgeTable(Voice &v, int64_t edge)
{
    if (static_cast<int64_t>(v.edgeTable.size()) != edge + 1) {
        v.edgeTable.resize(static_cast<std::size_t>(edge + 1));
        for (int64_t k = 0; k <= edge; ++k)
            v.edgeTable[static_cast<std::size_t>(k)] = RaisedCosine(k, edge);
    }
    return v.edgeTable.data();
}

double ToneRenderer::FrameSine(Voice &v, int64_t i)
{
    if (v.shape.toneHz != v.sineToneHz || _iRateHz != v.sineRateHz) {
        v.sineTable.clear();
        v.sineToneHz = v.shape.toneHz;
        v.sineRateHz = _iRateHz;
    }
    const double r = _iRateHz;
    for (auto k = static_cast<int64_t>(v.sineTable.size()); k <= i; ++k)
        v.sineTable.push_back(std::sin(static_cast<double>(k) * 2.0 * kPi * v.shape.toneHz / r));
    return v.sineTable[static_cast<std::size_t>(i)];
}

template <typename Out>
bool ToneRenderer::Render(Voice &v, std::size_t n, Out out)
{
    const int64_t from = _nowFrames;
    if (v.startFrame >= from + static_cast<int64_t>(n))
        return true;
    v.started = true;
    const ToneShape &s = v.shape;
    const double rate = _iRateHz;
    const auto edge = static_cast<int64_t>(s.edgeFrames);
    const double *table = s.edge == ToneShape::Edge::Sweep ? nullptr : EdgeTable(v, edge);
    const double sweep = 1.0 / s.edgeFrames;
    const double step = 2.0 * kPi * s.toneHz / rate;
    const std::complex<double> rotor =
        s.carrier == ToneShape::Carrier::Rotor ? std::polar(1.0, 2.0 * kPi * s.toneHz / rate) : 1.0;
    const auto restart = [&] {
        v.phaseFrames = 0;
        v.phase = 0;
        v.osc = {1, 0};
        v.turns = 0;
    };
    const auto turn = [&] {
        v.osc *= rotor;
        if (s.renormFrames > 0 && ++v.turns == s.renormFrames) {
            v.osc /= std::abs(v.osc);
            v.turns = 0;
        }
    };

    for (auto i = static_cast<std::size_t>(std::max<int64_t>(0, v.startFrame - from)); i < n; ++i) {
        if (!v.loaded && v.index < v.plan.Size()) {
            const int64_t length = v.plan[v.index].length;
            v.left = s.atLeastEdge ? std::max(length, edge) : length;
            v.segmentFrame = 0;
            v.loaded = true;
        }
        const bool inPlan = v.index < v.plan.Size();
        const bool down = inPlan && v.plan[v.index].down && !v.stopping;
        const double gain = v.fade ? v.fade->Next() * s.level : s.level;

        bool sounding = false;
        double w = 0;
        switch (s.edge) {
        case ToneShape::Edge::Element:
            if (down) {
                if (v.segmentFrame == 0 && !s.continuous)
                    restart();
                sounding = true;
                const int64_t rise = v.segmentFrame;
                const int64_t fall = v.plan[v.index].length - rise - (s.silentLastFrame ? 1 : 0);
                w = rise < edge ? table[rise] : fall < edge ? table[fall] : 1.0;
            }
            break;
        case ToneShape::Edge::Key:
            if (down) {
                if (v.count == 0 && !s.continuous)
                    restart();
                if (v.count < edge)
                    ++v.count;
            } else if (v.count > 0) {
                --v.count;
            }
            if (v.count > 0) {
                sounding = true;
                w = v.count <= edge ? table[v.count] : RaisedCosine(v.count, edge);
            }
            break;
        case ToneShape::Edge::Sweep:
            if (down && v.position <= 0.0 && !s.continuous)
                restart();
            v.position = std::clamp(v.position + (down ? sweep : -sweep), 0.0, 1.0);
            if (v.position > 0.0) {
                sounding = true;
                w = v.position >= 1.0 ? 1.0 : (1.0 - std::cos(kPi * v.position)) / 2.0;
            }
            break;
        }

        if (sounding || s.continuous) {
            double c = 0;
            switch (s.carrier) {
            case ToneShape::Carrier::FrameSine: c = FrameSine(v, v.phaseFrames++); break;
            case ToneShape::Carrier::StepSine: c = std::sin(step * static_cast<double>(v.phaseFrames++)); break;
            case ToneShape::Carrier::Running:
                c = std::sin(v.phase);
                v.phase += step;
                if (v.phase > 2.0 * kPi)
                    v.phase -= 2.0 * kPi;
                break;
            case ToneShape::Carrier::Rotor:
                if (s.turnFirst)
                    turn();
                c = v.osc.imag();
                if (!s.turnFirst)
                    turn();
                break;
            }
            if (sounding) {
                if (s.order == ToneShape::Order::CarrierFirst) {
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
            ++v.segmentFrame;
            if (--v.left <= 0) {
                ++v.index;
                v.loaded = false;
            }
        }
        if (!v.open && !sounding && (v.index >= v.plan.Size() || v.stopping))
            return false;
    }
    if (s.carrier == ToneShape::Carrier::Rotor && s.renormFrames == 0)
        v.osc /= std::abs(v.osc);
    // What has been keyed is not kept, so a voice that goes on for ever
    // (the sidetone, the neighbour's calling) keeps a short plan.
    if (v.index > 0) {
        v.plan.DropFront(v.index);
        v.index = 0;
    }
    return true;
}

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
