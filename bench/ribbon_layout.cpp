// How long the ribbon takes to fit itself to a new width.
//
// 1. The program's whole ribbon is built in a main window (offscreen unless a
//    platform is named), as the application builds it.
// 2. One relayout: the ribbon is given a new width, the shown category is
//    resized and chooses its panels' modes, the other category is arranged
//    at the same width, and every posted layout request is handled.
// 3. The widths walk down and up through common window widths, so panels
//    shrink, collapse and grow back on most steps; each relayout is timed on
//    the steady clock. The same relayout at an unchanged width is timed too,
//    as the reference of a resize that changes no panel.
// 4. Printed: median and maximum per width, and over all the 95th percentile
//    too, in milliseconds, against the 2 ms that keeps dragging the window's
//    edge smooth. On a shared machine the wall-clock maximum also holds the
//    time the process waited for a core (the unchanged-width reference shows
//    how much), so each relayout's processor time of this thread is printed
//    beside it: that is the work the relayout itself costs.

#include "Median.h"
#include "shell/RibbonDefinition.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCategory.h"

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {
using benchsupport::Median;
double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time spent by this thread, in milliseconds.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double fraction)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(fraction * double(v.size())))];
}

double Max(const std::vector<double> &v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

void Relayout(QMainWindow &window, Ribbon &ribbon, int widthPx)
{
    window.resize(widthPx, window.height());
    ribbon.resize(widthPx, ribbon.height());
    for (int c = 0; c < ribbon.CategoryCount(); ++c)
        if (c != ribbon.CurrentCategory())
            ribbon.Category(c)->Arrange(widthPx);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QMainWindow window;
    auto *ribbon = new Ribbon(&window);
    ribbondefinition::Build(*ribbon, QStringLiteral("telvaro.example.org"));
    window.setMenuWidget(ribbon);
    window.resize(1920, 800);
    window.show();
    QApplication::processEvents();

    const std::vector<int> widths = {1920, 1600, 1366, 1280, 1152, 1024, 900, 800, 700, 600, 500};
    std::vector<int> walk = widths;
    walk.insert(walk.end(), widths.rbegin() + 1, widths.rend());
    constexpr int kRounds = 60;
    // Warm-up: fonts, style sheets and size hints are computed once.
    for (int w : walk)
        Relayout(window, *ribbon, w);

    std::map<int, std::vector<double>> perWidth;
    std::map<int, std::vector<double>> cpuPerWidth;
    std::vector<double> all;
    std::vector<double> allCpu;
    std::vector<double> unchanged;
    for (int round = 0; round < kRounds; ++round) {
        ribbon->SetCurrentCategory(round % ribbon->CategoryCount());
        for (int w : walk) {
            const double start = NowMs();
            const double startCpu = CpuMs();
            Relayout(window, *ribbon, w);
            const double tookCpu = CpuMs() - startCpu;
            const double took = NowMs() - start;
            perWidth[w].push_back(took);
            cpuPerWidth[w].push_back(tookCpu);
            all.push_back(took);
            allCpu.push_back(tookCpu);
            const double again = NowMs();
            Relayout(window, *ribbon, w);
            unchanged.push_back(NowMs() - again);
        }
    }

    std::printf("Ribbon relayout (whole ribbon, %d categories), %d rounds over %zu widths\n", ribbon->CategoryCount(),
                kRounds, walk.size());
    std::printf("%8s %12s %12s %14s %14s\n", "width", "median ms", "max ms", "cpu median ms", "cpu max ms");
    for (const auto &[w, times] : perWidth)
        std::printf("%8d %12.3f %12.3f %14.3f %14.3f\n", w, Median(times), Max(times), Median(cpuPerWidth[w]),
                    Max(cpuPerWidth[w]));
    std::printf("all widths:      median %.3f ms, 95th percentile %.3f ms, max %.3f ms (target: at most 2 ms)\n",
                Median(all), Percentile(all, 0.95), Max(all));
    std::printf("processor time:  median %.3f ms, 95th percentile %.3f ms, max %.3f ms (target: at most 2 ms)\n",
                Median(allCpu), Percentile(allCpu, 0.95), Max(allCpu));
    std::printf("unchanged width: median %.3f ms, 95th percentile %.3f ms, max %.3f ms (reference: no panel changes)\n",
                Median(unchanged), Percentile(unchanged, 0.95), Max(unchanged));
    std::printf("ratio of medians (new width / unchanged): %.2f\n", Median(all) / std::max(1e-6, Median(unchanged)));
    return 0;
}
