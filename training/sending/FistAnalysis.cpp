/*
 * Measures a run of keyed dots, dashes and gaps and reports how evenly and how fast it was sent.
 * Analyse takes the statistics of each kind first, because the learner's own dot then scales the
 * spacing figures, and lays out the last line as sent and ideal marks from a common start. Report
 * words the result and has TimelineText draw those marks. The given text and its score are not
 * filled by Analyse; Report adds them when they have been set.
 */
#include "training/sending/FistAnalysis.h"

#include "engine/ElementTiming.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
using keying::Element;
using keying::ElementKind;

// Two passes: the mean first, then the deviation around it. The spread cv is the deviation divided
// by the mean, so it compares across speeds: lengths of 50 and 70 ms give a mean of 60, a
// deviation of 10 and a cv of about 0.17.
FistStat Measure(const std::vector<Element> &elements, ElementKind kind)
{
    FistStat s;
    double sum = 0;
    for (const Element &e : elements) {
        if (e.kind == kind) {
            ++s.count;
            sum += e.lengthMs;
        }
    }
    if (s.count == 0)
        return s;
    s.meanMs = sum / s.count;
    double squares = 0;
    for (const Element &e : elements) {
        if (e.kind == kind)
            squares += (e.lengthMs - s.meanMs) * (e.lengthMs - s.meanMs);
    }
    // Dividing by the full count makes the spread of a single element 0.
    s.cv = s.meanMs > 0 ? std::sqrt(squares / s.count) / s.meanMs : 0;
    return s;
}

double IdealUnits(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Dot: return 1;
    case ElementKind::Dash: return 3;
    case ElementKind::ElementGap: return 1;
    case ElementKind::CharGap: return 3;
    case ElementKind::WordGap: return 7;
    }
    return 0;
}

bool IsMark(ElementKind kind)
{
    return kind == ElementKind::Dot || kind == ElementKind::Dash;
}

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString Percent(double cv)
{
    return QString::number(static_cast<int>(std::lround(cv * 100))) + QStringLiteral(" %");
}
}  // namespace

FistAnalysis FistAnalysis::Analyse(const std::vector<Element> &elements, const QString &text, int speedWpm, int effWpm)
{
    FistAnalysis a;
    a.text = text.trimmed();
    a.idealWpm = speedWpm;
    a.dot = Measure(elements, ElementKind::Dot);
    a.dash = Measure(elements, ElementKind::Dash);
    a.elementGap = Measure(elements, ElementKind::ElementGap);
    a.charGap = Measure(elements, ElementKind::CharGap);
    a.wordGap = Measure(elements, ElementKind::WordGap);
    // Gaps alone give neither a speed nor a dot to measure by. Past this point at least one kind
    // of mark has a mean for dotMs.
    if (a.dot.count + a.dash.count == 0)
        return a;
    a.valid = true;

    // Two sums run side by side: the first pair leaves out the gaps between characters and words,
    // the second takes everything. Dot 60, gap 60 and dash 180 ms make 5 units in 300 ms; a
    // character gap of 300 ms brings the second pair to 8 units in 600 ms, a lower speed.
    double units = 0, ms = 0, allUnits = 0, allMs = 0;
    for (const Element &e : elements) {
        const bool inCharacter = IsMark(e.kind) || e.kind == ElementKind::ElementGap;
        if (inCharacter) {
            units += IdealUnits(e.kind);
            ms += e.lengthMs;
        }
        allUnits += IdealUnits(e.kind);
        allMs += e.lengthMs;
    }
    a.charSpeedWpm = ElementTiming::WpmOf(units, ms);
    a.effSpeedWpm = ElementTiming::WpmOf(allUnits, allMs);

    // The learner's own dot; with no dots sent, a third of the dash.
    const double dotMs = a.dot.count > 0 ? a.dot.meanMs : a.dash.meanMs / 3.0;
    for (FistStat *s : {&a.dot, &a.dash, &a.elementGap, &a.charGap, &a.wordGap})
        s->meanDots = s->count > 0 ? s->meanMs / dotMs : 0;
    // 0 stands for "cannot be told", and Report then leaves the line out.
    a.dashDotRatio = (a.dot.count > 0 && a.dash.count > 0) ? a.dash.meanMs / a.dot.meanMs : 0;

    // At 20 WPM with an effective 10 the stretch is 2, so the practice's character gap is 1 + 8 =
    // 9 dots and its word gap 9 + 14 = 23. Without a stretch they are 5 and 12.
    const double stretch = effWpm > 0 ? static_cast<double>(speedWpm) / effWpm : 1.0;
    const double practiceChar = 1.0 + 4.0 * stretch;
    const double practiceWord = practiceChar + 7.0 * stretch;
    // The learner is held to whichever character gap is nearer, the practice's or the standard 3
    // dots. With a practice gap of 5, a mean of 4.5 picks the practice and a tie at 4 stays with
    // the standard; the word gap follows the same choice.
    if (a.charGap.count > 0 && std::abs(a.charGap.meanDots - practiceChar) < std::abs(a.charGap.meanDots - 3.0)) {
        a.practiceSpacing = true;
        a.idealCharGapDots = practiceChar;
        a.idealWordGapDots = practiceWord;
    }

    // The last line: whole words from the end, at most kLineChars characters
    // (spaces counted), or the one last word if it is longer.
    std::size_t first = 0;
    std::size_t fit = 0;
    bool haveFit = false;
    bool tooLong = false;
    // Starts at 1 for the last character, as gaps are counted and not characters. Going back over
    // "CQ DE", the gap in DE makes 2, the word gap 4 (the space and the Q) and the gap in CQ 5.
    int chars = 1;
    for (std::size_t i = elements.size(); i-- > 0;) {
        const ElementKind kind = elements[i].kind;
        if (kind == ElementKind::WordGap) {
            // Here chars covers everything after this gap. If that is too much, the line starts at
            // the last word start that still fitted, or at this word if none did.
            if (chars > kLineChars) {
                tooLong = true;
                first = haveFit ? fit : i + 1;
                break;
            }
            fit = i + 1;
            haveFit = true;
            chars += 2;
        } else if (kind == ElementKind::CharGap) {
            ++chars;
        }
    }
    // No word gap stands before the very first word, so its length is checked here, after the
    // loop.
    if (!tooLong && chars > kLineChars && haveFit)
        first = fit;
    // Starting on a mark gives both rows the same zero; a leading gap would shift them apart.
    while (first < elements.size() && !IsMark(elements[first].kind))
        ++first;
    // The ideal row runs at the speed the learner sent, not the practice speed, so the rows differ
    // by rhythm and not by overall pace.
    const double unitMs = a.charSpeedWpm > 0 ? ElementTiming::ExactDotMs(a.charSpeedWpm) : dotMs;
    if (first < elements.size()) {
        const double origin = elements[first].startMs;
        double idealAt = 0;
        for (std::size_t i = first; i < elements.size(); ++i) {
            const Element &e = elements[i];
            const double idealMs = IdealUnits(e.kind) * unitMs;
            // Gaps are not drawn but still move idealAt on. Each mark adds one span to both lists,
            // so they stay equally long, which TimelineText needs when it takes the last of each.
            if (IsMark(e.kind)) {
                a.sentMarks.push_back(TimelineSpan{e.startMs - origin, e.lengthMs});
                a.idealMarks.push_back(TimelineSpan{idealAt, idealMs});
            }
            idealAt += idealMs;
        }
    }
    return a;
}

QString FistAnalysis::TimelineText() const
{
    if (sentMarks.empty())
        return QString();
    const double unitMs = charSpeedWpm > 0 ? ElementTiming::ExactDotMs(charSpeedWpm) : 60.0;
    // Two columns to a dot: an ideal dot shows as "##" and an ideal dash as "######".
    const double columnMs = unitMs / 2;
    const double endMs = std::max(sentMarks.back().startMs + sentMarks.back().lengthMs,
                                  idealMarks.back().startMs + idealMarks.back().lengthMs);
    const int columns = static_cast<int>(std::ceil(endMs / columnMs));
    auto row = [&](const std::vector<TimelineSpan> &spans) {
        QString line(columns, QLatin1Char('_'));
        for (const TimelineSpan &s : spans) {
            // Both edges are rounded from the start of the line, so rounding errors do not add up.
            // With columns of 30 ms, a mark from 125 to 175 ms fills columns 4 and 5.
            const int from = static_cast<int>(std::lround(s.startMs / columnMs));
            const int to = static_cast<int>(std::lround((s.startMs + s.lengthMs) / columnMs));
            for (int c = from; c < std::min(to, columns); ++c)
                line[c] = QLatin1Char('#');
        }
        return line;
    };
    const QString sent = row(sentMarks);
    const QString ideal = row(idealMarks);
    // Pairs of rows of at most kTimelineColumns, cut where both rows are
    // silent when such a column lies near the end, so no mark is split.
    QStringList pairs;
    for (int at = 0; at < columns;) {
        int end = std::min(columns, at + kTimelineColumns);
        if (end < columns) {
            // Looks back over the last quarter of the row for a column silent in both; if there is
            // none, the full width stands. The cut stays well past the start, so the loop moves
            // on.
            for (int cut = end; cut > end - kTimelineColumns / 4; --cut) {
                if (sent[cut - 1] == QLatin1Char('_') && ideal[cut - 1] == QLatin1Char('_')) {
                    end = cut;
                    break;
                }
            }
        }
        pairs << QStringLiteral("sent  ") + sent.mid(at, end - at) + QStringLiteral("\nideal ") +
                     ideal.mid(at, end - at);
        at = end;
    }
    return pairs.join(QStringLiteral("\n\n"));
}

QString FistAnalysis::Report() const
{
    if (!valid)
        return QStringLiteral("Nothing was sent.");
    // Unlike the timeline, the ideal lengths here come from the practice speed.
    const double idealDotMs = ElementTiming::ExactDotMs(idealWpm);
    QStringList lines;
    lines << QStringLiteral("Speed sent: %1 WPM (ideal %2 WPM); with spacing %3 WPM")
                 .arg(Number(charSpeedWpm, 1), Number(idealWpm, 0), Number(effSpeedWpm, 1));
    if (dot.count > 0)
        lines << QStringLiteral("Dot: %1 ms, spread %2 (ideal %3 ms)")
                     .arg(Number(dot.meanMs, 0), Percent(dot.cv), Number(idealDotMs, 0));
    if (dash.count > 0)
        lines << QStringLiteral("Dash: %1 ms, spread %2 (ideal %3 ms)")
                     .arg(Number(dash.meanMs, 0), Percent(dash.cv), Number(3 * idealDotMs, 0));
    if (dashDotRatio > 0)
        lines << QStringLiteral("Dot to dash: 1 : %1 (ideal 1 : 3)").arg(Number(dashDotRatio, 1));
    // Skips a kind of gap that was not sent. A whole ideal is printed without decimals, as "3",
    // and a broken one with one, as "6.3".
    auto spacing = [&](const QString &name, const FistStat &s, double ideal, bool practice) {
        if (s.count == 0)
            return;
        lines << QStringLiteral("%1: %2 dots, spread %3 (ideal %4%5)")
                     .arg(name, Number(s.meanDots, 1), Percent(s.cv), Number(ideal, ideal == std::floor(ideal) ? 0 : 1),
                          practice ? QStringLiteral(", the practice's own") : QString());
    };
    spacing(QStringLiteral("Element spacing"), elementGap, 1, false);
    spacing(QStringLiteral("Character spacing"), charGap, idealCharGapDots, practiceSpacing);
    spacing(QStringLiteral("Word spacing"), wordGap, idealWordGapDots, practiceSpacing);
    lines << QStringLiteral("Characters decoded: %1").arg(text);
    if (!givenText.isEmpty()) {
        lines << QStringLiteral("Text to send: %1").arg(givenText);
        if (!givenScore.isEmpty())
            lines << QStringLiteral("Against the text to send: %1").arg(givenScore);
    }
    const QString timeline = TimelineText();
    if (!timeline.isEmpty())
        lines << QStringLiteral("Last line against ideal timing:") << timeline;
    return lines.join(QLatin1Char('\n'));
}
