#include "training/sending/MorseDecoder.h"

#include "engine/ElementTiming.h"
#include "engine/MorseTable.h"

#include <algorithm>
#include <cmath>

namespace {
// How fast the running estimates follow what is sent (weight of the newest value).
constexpr double kMarkWeight = 0.3;
constexpr double kDashRatioWeight = 0.2;
constexpr double kGapWeight = 0.3;
constexpr double kGapCouplingWeight = 0.3;
constexpr double kCharRatioWeight = 0.25;
// Two marks of one character whose lengths differ at least this much are a dot and a dash.
constexpr double kSplitRatio = 1.75;
// Spaces between characters kept for learning where word gaps begin, and the
// jump in length that separates the two.
constexpr std::size_t kRecentSpaces = 24;
constexpr double kWordSplitRatio = 1.6;
constexpr double kRelearnChange = 0.25;
// An element gap is one dot and a character gap three or more, however wide
// the learner spaces: the split between them never needs to lie higher than
// between one dot and five (Telvaro's own spacing).
constexpr double kHighestElementSplitRatio = 5.0;
// Until the learner's word gaps have been seen, the word threshold lies above
// the widest character gap and below the narrowest word gap of the two usual
// spacings (3 and 7 dots, Telvaro's 5 and 12): at 6 element gaps, or higher
// when the learnt character gap is wider, by the ratio word gaps keep to
// character gaps in both (7 / 3 and 12 / 5 are both about 2.35).
constexpr double kLowestWordSplit = 6.0;
constexpr double kWordToCharRatio = 2.35;

// The weight of a new value: the plain mean of the first few, so the very
// first characters already set the estimates, then the running weight.
double Weight(double running, int &samples)
{
    ++samples;
    return std::max(running, 1.0 / samples);
}

const std::map<std::string, QString> &PatternTable()
{
    static const std::map<std::string, QString> table = [] {
        std::map<std::string, QString> t;
        const MorseTable morse(MorseTable::Kind::Transmitter);
        for (int32_t code = 33; code < 128; ++code) {
            if (code >= 'a' && code <= 'z')
                continue;
            if (auto symbols = morse.Lookup(code))
                t.emplace(*symbols, QString(QChar(code)));
        }
        const std::pair<int32_t, const char *> prosigns[] = {
            {morse::ProsignAR, "^AR"}, {morse::ProsignAS, "^AS"}, {morse::ProsignBK, "^BK"}, {morse::ProsignCL, "^CL"},
            {morse::ProsignKN, "^KN"}, {morse::ProsignSK, "^SK"}, {morse::ProsignSN, "^SN"},
        };
        for (const auto &[code, name] : prosigns) {
            if (auto symbols = morse.Lookup(code))
                t.emplace(*symbols, QString::fromLatin1(name));  // letters keep their patterns
        }
        return t;
    }();
    return table;
}
}  // namespace

MorseDecoder::MorseDecoder() : MorseDecoder(Options{}) {}

MorseDecoder::MorseDecoder(const Options &options) : _options(options)
{
    _dotMs = ElementTiming::ExactDotMs(std::max(1, options.startWpm));
    _gapMs = _dotMs;
    _learntGapMs = _gapMs;
    _charRatio = std::max(2.0, options.charGapDots);
}

QString MorseDecoder::PatternText(const std::string &pattern)
{
    const auto &table = PatternTable();
    auto it = table.find(pattern);
    return it == table.end() ? QStringLiteral("*") : it->second;
}

double MorseDecoder::CharGapThresholdMs() const
{
    return _gapMs * std::sqrt(std::min(_charRatio, kHighestElementSplitRatio));
}

double MorseDecoder::WordGapThresholdMs() const
{
    if (_wordSplit > 0)
        return _gapMs * _wordSplit;
    return _gapMs * std::max(kLowestWordSplit, _charRatio * std::sqrt(kWordToCharRatio));
}

void MorseDecoder::LearnSpacing(double lengthMs)
{
    // Spaces measured against an element gap that has since moved much (the
    // start, a change of speed) say nothing about the spacing now.
    if (std::abs(_gapMs / _learntGapMs - 1.0) > kRelearnChange) {
        _recentSpaces.clear();
        _wordSplit = 0;
        _learntGapMs = _gapMs;
    }
    _recentSpaces.push_back(lengthMs / _gapMs);
    if (_recentSpaces.size() > kRecentSpaces)
        _recentSpaces.pop_front();
    std::vector<double> sorted(_recentSpaces.begin(), _recentSpaces.end());
    std::sort(sorted.begin(), sorted.end());
    // The character gaps are the shortest cluster: the first clear jump above
    // them is where word gaps begin (longer pauses lie above that anyway).
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] / sorted[i - 1] >= kWordSplitRatio) {
            _wordSplit = std::sqrt(sorted[i] * sorted[i - 1]);
            return;
        }
    }
}

void MorseDecoder::AppendText(const QString &text)
{
    _text += text;
}

QString MorseDecoder::TakeNewText()
{
    QString fresh = _text.mid(_iTaken);
    _iTaken = static_cast<int>(_text.size());
    return fresh;
}

void MorseDecoder::Edge(bool down, double timeMs)
{
    if (!_bStarted) {
        if (!down)
            return;
        _bStarted = true;
        _bDown = true;
        _markStartMs = timeMs;
        return;
    }
    if (down == _bDown)
        return;

    if (down) {
        const double space = timeMs - _lastUpMs;
        _bDown = true;
        if (!_marks.empty() && space < _options.debounceMs) {
            // The contact bounced open: the mark goes on.
            _markStartMs = _marks.back().startMs;
            _marks.pop_back();
            return;
        }
        _markStartMs = timeMs;
        ClassSpace(_lastUpMs, space);
        return;
    }

    const double mark = timeMs - _markStartMs;
    _bDown = false;
    if (mark < _options.debounceMs) {
        // A bounce while the key was up: no mark, and the space before it goes on.
        if (!_innerGaps.empty() && _innerGaps.size() == _marks.size())
            _innerGaps.pop_back();
        else if (!_elements.empty() && _elements.back().startMs == _lastUpMs &&
                 _elements.back().kind != keying::ElementKind::Dot &&
                 _elements.back().kind != keying::ElementKind::Dash)
            _elements.pop_back();
        return;
    }
    _marks.push_back(Mark{_markStartMs, mark});
    _lastUpMs = timeMs;
}

void MorseDecoder::ClassSpace(double startMs, double lengthMs)
{
    if (lengthMs < CharGapThresholdMs() && !_marks.empty()) {
        _innerGaps.push_back(lengthMs);
        return;
    }
    if (!_marks.empty())
        CloseCharacter();
    if (_elements.empty())
        return;  // silence before the first character is no gap
    LearnSpacing(lengthMs);
    if (lengthMs >= WordGapThresholdMs()) {
        _elements.push_back(keying::Element{keying::ElementKind::WordGap, startMs, lengthMs});
        if (!_bWordSpaceShown) {
            AppendText(QStringLiteral(" "));
            _bWordSpaceShown = true;
        }
        return;
    }
    _elements.push_back(keying::Element{keying::ElementKind::CharGap, startMs, lengthMs});
    const double ratio = std::clamp(lengthMs / _gapMs, 2.0, 12.0);
    _charRatio += Weight(kCharRatioWeight, _iCharGapSamples) * (ratio - _charRatio);
}

void MorseDecoder::Idle(double nowMs)
{
    if (!_bStarted || _bDown)
        return;
    const double space = nowMs - _lastUpMs;
    if (!_marks.empty() && space >= CharGapThresholdMs())
        CloseCharacter();
    if (space >= WordGapThresholdMs() && !_bWordSpaceShown && !_text.isEmpty()) {
        AppendText(QStringLiteral(" "));
        _bWordSpaceShown = true;
    }
}

void MorseDecoder::Flush()
{
    if (!_marks.empty() && !_bDown)
        CloseCharacter();
}

void MorseDecoder::CloseCharacter()
{
    // Dots and dashes: split where two lengths clearly differ, else by the estimates.
    std::vector<double> sorted;
    for (const Mark &m : _marks)
        sorted.push_back(m.lengthMs);
    std::sort(sorted.begin(), sorted.end());
    double threshold = std::sqrt(_dotMs * DashMs());
    double widest = 1.0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double ratio = sorted[i] / sorted[i - 1];
        if (ratio >= kSplitRatio && ratio > widest) {
            widest = ratio;
            threshold = std::sqrt(sorted[i] * sorted[i - 1]);
        }
    }

    std::string pattern;
    bool hasDot = false;
    for (const Mark &m : _marks)
        hasDot = hasDot || m.lengthMs < threshold;
    const double heldMs = 3.0 * DashMs();  // longer marks are a key held down, not an element
    for (std::size_t i = 0; i < _marks.size(); ++i) {
        const Mark &m = _marks[i];
        const bool dot = m.lengthMs < threshold;
        pattern += dot ? '.' : '-';
        _elements.push_back(
            keying::Element{dot ? keying::ElementKind::Dot : keying::ElementKind::Dash, m.startMs, m.lengthMs});
        if (i + 1 < _marks.size() && i < _innerGaps.size())
            _elements.push_back(
                keying::Element{keying::ElementKind::ElementGap, m.startMs + m.lengthMs, _innerGaps[i]});
        if (m.lengthMs > heldMs)
            continue;
        if (dot) {
            _dotMs += Weight(kMarkWeight, _iDotSamples) * (m.lengthMs - _dotMs);
        } else if (hasDot) {
            const double ratio = std::clamp(m.lengthMs / _dotMs, 2.0, 6.0);
            _dashRatio += kDashRatioWeight * (ratio - _dashRatio);
        } else {
            _dotMs += Weight(kMarkWeight, _iDotSamples) * (m.lengthMs / _dashRatio - _dotMs);
        }
    }
    for (double gap : _innerGaps) {
        if (gap < CharGapThresholdMs())
            _gapMs += Weight(kGapWeight, _iGapSamples) * (gap - _gapMs);
    }
    // An element gap is about a dot long: a sender far from the expected speed
    // first shows it in the marks, and the spaces follow.
    _gapMs += Weight(kGapCouplingWeight, _iCouplings) * (_dotMs - _gapMs);
    _marks.clear();
    _innerGaps.clear();
    AppendText(PatternText(pattern));
    _bWordSpaceShown = false;
}

QString DecodeMorse(const std::vector<keying::KeyEdge> &edges, const MorseDecoder::Options &options)
{
    MorseDecoder decoder(options);
    for (const keying::KeyEdge &edge : edges)
        decoder.Edge(edge);
    decoder.Flush();
    return decoder.Text();
}
