#pragma once
// Reads back what the engine played into a RecordingAudioDevice, from the
// samples themselves and the hand-written code chart (support/MorseCodes.h),
// never from the engine's own tables.
//
// 1. A silent buffer (a pause) reads as one space.
// 2. In any other buffer the tone's elements are the runs of sounding frames
//    (left channel) that are not broken by 2 ms or more of silence; a run
//    shorter than two dots is a dot, a longer one a dash.
// 3. The buffer must also last what those elements, their element gaps of
//    one dot and the character gap of four dots at the effective speed last,
//    and its tone must cross zero as often as the given frequency does;
//    otherwise, or when the chart has no such code, it reads as "#".
// 4. Characters read as themselves, prosigns as "<AR>", "<SK>" ...; the
//    prosign K sounds exactly like the letter K and reads as "K".

#include "support/MorseCodes.h"
#include "support/RecordingAudioDevice.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class SentMorse {
public:
    SentMorse(int rateHz, int speedWpm, int speedEffWpm, int toneHz)
        : _rateHz(rateHz), _dotMs(1200 / std::max(1, speedWpm)), _charGapMs(4 * (1200 / std::max(1, speedEffWpm))),
          _toneHz(toneHz)
    {
        for (const morsecodes::Code &c : morsecodes::kProsigns)
            _chart[c.symbols] = QString::fromLatin1(c.label);
        for (const morsecodes::Code &c : morsecodes::kCharacters)
            _chart[c.symbols] = QString::fromLatin1(c.label);  // the letter K wins over the prosign
    }

    QString Decode(const RecordingAudioDevice::Log &log) const
    {
        QString text;
        for (const auto &buffer : log.buffers)
            text += DecodeBuffer(buffer);
        return text;
    }

private:
    QString DecodeBuffer(const std::vector<int16_t> &buffer) const
    {
        const std::size_t frames = buffer.size() / 2;
        auto left = [&](std::size_t i) { return buffer[2 * i]; };
        const std::size_t breakFrames = std::max<std::size_t>(4, static_cast<std::size_t>(_rateHz) / 500);

        std::string symbols;
        long soundMs = 0;
        std::size_t i = 0;
        while (i < frames) {
            if (left(i) == 0) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            std::size_t end = i;  // one past the last sounding frame
            while (i < frames && i - end < breakFrames) {
                if (left(i) != 0)
                    end = i + 1;
                ++i;
            }
            const double runMs = 1000.0 * static_cast<double>(end - start) / _rateHz;
            const bool dot = runMs < 2.0 * _dotMs;
            symbols += dot ? '.' : '-';
            soundMs += dot ? _dotMs : 3 * _dotMs;
            i = end;
        }
        if (symbols.empty())
            return QStringLiteral(" ");
        const auto found = _chart.find(symbols);
        if (found == _chart.end())
            return QStringLiteral("#");

        const long expectedMs = soundMs + static_cast<long>(symbols.size()) * _dotMs + _charGapMs;
        const double lengthMs = 1000.0 * static_cast<double>(frames) / _rateHz;
        if (std::abs(lengthMs - static_cast<double>(expectedMs)) > 1.0 + 0.5 * static_cast<double>(symbols.size()))
            return QStringLiteral("#");

        int crossings = 0;
        int16_t last = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const int16_t v = left(f);
            if (v == 0)
                continue;
            if (last > 0 && v < 0)
                ++crossings;
            last = v;
        }
        const double expectedCrossings = _toneHz * static_cast<double>(soundMs) / 1000.0;
        if (std::abs(crossings - expectedCrossings) >
            0.05 * expectedCrossings + 2.0 * static_cast<double>(symbols.size()))
            return QStringLiteral("#");
        return found->second;
    }

    int _rateHz;
    int _dotMs;
    int _charGapMs;
    int _toneHz;
    std::map<std::string, QString> _chart;
};
