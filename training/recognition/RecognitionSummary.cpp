/*
 * Boils judged answers down to counts, times and two short rankings, then words them. Of makes one
 * pass that counts and groups, and derives the medians and the sorted lists from those groups.
 * StatusText and Text format the stored fields without computing anew, so they show the answers as
 * they stood when Of ran.
 */
#include "training/recognition/RecognitionSummary.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

int RecognitionSummary::MedianMs(std::vector<int> times)
{
    if (times.empty())
        return -1;
    // The times came by value, so sorting leaves the caller's order alone.
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    if (n % 2 == 1)
        return times[n / 2];
    // Times 300 and 401 give 350.5, rounded to 351; adding as doubles keeps two large times from
    // overflowing int.
    return int(std::lround((double(times[n / 2 - 1]) + double(times[n / 2])) / 2.0));
}

int RecognitionSummary::PercentileMs(std::vector<int> times, int percent)
{
    if (times.empty())
        return -1;
    std::sort(times.begin(), times.end());
    // Seven times at 90 percent give 6.3, rounded up to rank 7, the last one. The clamp keeps a
    // rank of 0 from wrapping round when 1 is taken off.
    const auto rank = static_cast<std::size_t>(std::ceil(double(percent) / 100.0 * double(times.size())));
    return times[std::clamp<std::size_t>(rank, 1, times.size()) - 1];
}

RecognitionSummary RecognitionSummary::Of(const std::vector<RecognitionPractice::Answer> &answers)
{
    RecognitionSummary s;
    std::vector<int> times;
    // Both maps hand out their entries in key order, which the stable sorts below keep for ties.
    std::map<QString, std::vector<int>> byItem;
    std::map<std::pair<QString, QString>, int> confusions;
    for (const RecognitionPractice::Answer &a : answers) {
        ++s.items;
        if (a.Right())
            ++s.right;
        if (!a.Late()) {
            times.push_back(a.responseMs);
            byItem[a.item].push_back(a.responseMs);
        }
        // A confusion has a direction: R typed for K counts apart from K typed for R.
        if (!a.Right() && !a.typed.isEmpty() && a.typed != a.item)
            ++confusions[{a.item, a.typed}];
    }
    s.medianMs = MedianMs(times);
    s.p90Ms = PercentileMs(times, 90);
    for (const auto &[item, itemTimes] : byItem)
        s.slowest.push_back(Slow{item, MedianMs(itemTimes)});
    std::stable_sort(s.slowest.begin(), s.slowest.end(),
                     [](const Slow &a, const Slow &b) { return a.medianMs > b.medianMs; });
    // Cut after sorting, or the first five by name would stay instead of the slowest.
    if (s.slowest.size() > 5)
        s.slowest.resize(5);
    for (const auto &[pair, count] : confusions)
        s.confused.push_back(Confusion{pair.first, pair.second, count});
    std::stable_sort(s.confused.begin(), s.confused.end(),
                     [](const Confusion &a, const Confusion &b) { return a.count > b.count; });
    if (s.confused.size() > 5)
        s.confused.resize(5);
    return s;
}

namespace {
QString MsText(int ms)
{
    return ms < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(ms);
}
}  // namespace

QString RecognitionSummary::StatusText() const
{
    return QStringLiteral("Instant Recognition: %1 of %2 right, median %3").arg(right).arg(items).arg(MsText(medianMs));
}

QString RecognitionSummary::Text() const
{
    QStringList lines;
    lines << QStringLiteral("Items: %1").arg(items);
    lines << QStringLiteral("Right: %1").arg(right);
    lines << QStringLiteral("Median time: %1").arg(MsText(medianMs));
    lines << QStringLiteral("90th percentile: %1").arg(MsText(p90Ms));
    QStringList slow;
    for (const Slow &x : slowest)
        slow << QStringLiteral("%1 (%2)").arg(x.item, MsText(x.medianMs));
    lines << QStringLiteral("Slowest: %1").arg(slow.isEmpty() ? QStringLiteral("-") : slow.join(QStringLiteral(", ")));
    QStringList conf;
    // One arg call fills all three places, so a typed "%1" is not taken for a place marker.
    for (const Confusion &x : confused)
        conf << QStringLiteral("%1 as %2 (%3)")
                    .arg(x.item, x.typed,
                         x.count == 1 ? QStringLiteral("1 time") : QStringLiteral("%1 times").arg(x.count));
    lines << QStringLiteral("Most confused: %1")
                 .arg(conf.isEmpty() ? QStringLiteral("-") : conf.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}
