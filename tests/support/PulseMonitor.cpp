#include "support/PulseMonitor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
QString RunPactl(const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

PulseMonitor::PulseMonitor(const QString &sinkName) : _sinkName(sinkName) {}

PulseMonitor::~PulseMonitor()
{
    if (_parec)
        Stop();
}

bool PulseMonitor::Available()
{
    const char *flag = std::getenv("TELVARO_PULSE");
    return flag && std::strcmp(flag, "1") == 0;
}

bool PulseMonitor::Required()
{
    const char *flag = std::getenv("TELVARO_REQUIRE_PULSE");
    return flag && std::strcmp(flag, "1") == 0;
}

bool PulseMonitor::SinkLoaded()
{
    const QString sinks = RunPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    for (const QString &line : sinks.split(QLatin1Char('\n'))) {
        if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String(kSinkName))
            return true;
    }
    return false;
}

bool PulseMonitor::UnloadSink()
{
    return UnloadNullSink(QString::fromLatin1(kSinkName));
}

bool PulseMonitor::LoadNullSink(const QString &name, const QString &description)
{
    bool ok = false;
    RunPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
              QStringLiteral("sink_properties=device.description=") + description},
             &ok);
    return ok;
}

bool PulseMonitor::UnloadNullSink(const QString &name)
{
    const QString modules = RunPactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    for (const QString &line : modules.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("module-null-sink"))
            && line.section(QLatin1Char('\t'), 2).split(QLatin1Char(' ')).contains(QStringLiteral("sink_name=") + name)) {
            bool ok = false;
            RunPactl({QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)}, &ok);
            return ok;
        }
    }
    return false;
}

bool PulseMonitor::LoadSink()
{
    if (SinkLoaded())
        return true;
    bool ok = false;
    RunPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
              QStringLiteral("sink_name=%1").arg(QLatin1String(kSinkName)),
              QStringLiteral("sink_properties=device.description=%1").arg(QLatin1String(kSinkDescription))},
             &ok);
    if (ok)
        RunPactl({QStringLiteral("set-default-sink"), QLatin1String(kSinkName)});
    return ok;
}

long PulseMonitor::ServerPid()
{
    const char *runtime = std::getenv("PULSE_RUNTIME_PATH");
    if (!runtime)
        return 0;
    QFile file(QString::fromLocal8Bit(runtime) + QStringLiteral("/pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLong();
}

bool PulseMonitor::Start()
{
    if (!_dir.isValid())
        return false;
    _parec = std::make_unique<QProcess>();
    _parec->setStandardOutputFile(_dir.filePath(QStringLiteral("monitor.raw")));
    _parec->start(QStringLiteral("parec"),
                  {QStringLiteral("--device=%1.monitor").arg(_sinkName), QStringLiteral("--raw"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRateHz),
                   QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=10")});
    if (!_parec->waitForStarted(5000))
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (QFileInfo(_dir.filePath(QStringLiteral("monitor.raw"))).size() >= kRateHz / 10 * 4)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<int16_t> PulseMonitor::Stop()
{
    if (!_parec)
        return {};
    _parec->terminate();
    if (!_parec->waitForFinished(5000)) {
        _parec->kill();
        _parec->waitForFinished(5000);
    }
    _parec.reset();
    QFile file(_dir.filePath(QStringLiteral("monitor.raw")));
    std::vector<int16_t> values;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        values.resize(static_cast<std::size_t>(bytes.size()) / 4 * 2);
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(int16_t));
    }
    return values;
}

std::vector<SoundRun> SplitRuns(const std::vector<int16_t> &values, int mergeFrames)
{
    std::vector<SoundRun> runs;
    const int64_t frames = static_cast<int64_t>(values.size() / 2);
    int64_t i = 0;
    while (i < frames) {
        const bool sounding = values[static_cast<std::size_t>(2 * i)] != 0;
        int64_t j = i + 1;
        if (sounding) {
            // Sound goes on over silences shorter than mergeFrames.
            int64_t lastSounding = i;
            while (j < frames && j - lastSounding <= mergeFrames) {
                if (values[static_cast<std::size_t>(2 * j)] != 0)
                    lastSounding = j;
                ++j;
            }
            j = lastSounding + 1;
        } else {
            while (j < frames && values[static_cast<std::size_t>(2 * j)] == 0)
                ++j;
        }
        if (!runs.empty() && runs.back().sounding == sounding)
            runs.back().frames += j - i;
        else
            runs.push_back({sounding, i, j - i});
        i = j;
    }
    return runs;
}
