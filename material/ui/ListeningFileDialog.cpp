/*
 * Collects the settings of a listening file in a form, turns them into a job and renders it on a
 * worker thread. OnMake has Job check the fields and then starts the thread; progress and the
 * result come back as calls queued to the dialog's own thread, where OnFinished joins the worker
 * and resets the buttons. The shared flag _stop is how the dialog asks a render to end. A joinable
 * _worker counts as a render in progress, so it must be joined before another starts or the dialog
 * goes away.
 */
#include "material/ui/ListeningFileDialog.h"

#include "material/ListeningModule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The values are the positions of the entries in the source box, so both must keep the same order.
enum SourceIndex { kLesson, kWords, kQso, kCalls, kTextFile };
const char *const kExtensions[] = {"mp3", "ogg", "opus", "flac", "wav"};

// The range is set first because a new QSpinBox accepts only 0 to 99: a tone of 800 set before it
// would be cut to 99. A start value outside the range is likewise moved to the nearer end, so
// lesson 60 becomes 49.
QSpinBox *Spin(int low, int high, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}
}  // namespace

ListeningFileDialog::ListeningFileDialog(const Start &start, SpeechFactory speech, QWidget *parent)
    : QDialog(parent), _start(start), _speechFactory(std::move(speech))
{
    setWindowTitle(QStringLiteral("Make Listening File"));
    setModal(false);
    auto *form = new QFormLayout;

    _source = new QComboBox(this);
    _source->addItems({QStringLiteral("Lesson"), QStringLiteral("Word file"), QStringLiteral("QSO file"),
                       QStringLiteral("Callsigns"), QStringLiteral("Text file")});
    form->addRow(QStringLiteral("Source"), _source);
    _sourceFile = new QLineEdit(this);
    auto *browseSource = new QPushButton(QStringLiteral("Browse…"), this);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(_sourceFile);
    sourceRow->addWidget(browseSource);
    form->addRow(QStringLiteral("Source file"), sourceRow);
    _lesson = Spin(1, 49, start.lesson, this);
    form->addRow(QStringLiteral("Lesson No"), _lesson);
    _order = new QComboBox(this);
    _order->addItems({QStringLiteral("KOCH"), QStringLiteral("MFJ")});
    _order->setCurrentIndex(start.charMode == 1 ? 1 : 0);
    form->addRow(QStringLiteral("Char Mode"), _order);
    _minutes = Spin(1, 600, start.minutes, this);
    form->addRow(QStringLiteral("Length (min)"), _minutes);
    _count = Spin(1, 100000, 10, this);
    form->addRow(QStringLiteral("QSO lines or callsigns"), _count);

    _speed = Spin(1, 200, start.speedWpm, this);
    form->addRow(QStringLiteral("Speed (WPM)"), _speed);
    _eff = Spin(1, 200, start.effWpm, this);
    form->addRow(QStringLiteral("Effective Speed"), _eff);
    _tone = Spin(100, 4000, start.toneHz, this);
    form->addRow(QStringLiteral("Tone Frequency"), _tone);
    _conditions = new QCheckBox(QStringLiteral("Band conditions of the Conditions panel"), this);
    _conditions->setChecked(start.conditions.noise || start.conditions.qrm || start.conditions.qsbDepthDb > 0 ||
                            start.conditions.qrnPerMinute > 0 || start.conditions.jitterPercent > 0);
    form->addRow(QString(), _conditions);

    _answers = new QComboBox(this);
    _answers->addItems({QStringLiteral("None"), QStringLiteral("Spoken"), QStringLiteral("Repeat in Morse")});
    _answers->setCurrentIndex(1);
    form->addRow(QStringLiteral("Answers"), _answers);
    _delay = new QDoubleSpinBox(this);
    _delay->setRange(0, 60);
    _delay->setSingleStep(0.5);
    _delay->setValue(1.5);
    form->addRow(QStringLiteral("Answer delay (s)"), _delay);
    _phonetic = new QCheckBox(QStringLiteral("Phonetic alphabet"), this);
    form->addRow(QString(), _phonetic);
    _ladder = new QLineEdit(this);
    _ladder->setPlaceholderText(QStringLiteral("e.g. 20,25,30"));
    form->addRow(QStringLiteral("Speed ladder"), _ladder);
    _split = Spin(0, 600, 0, this);
    _split->setSpecialValueText(QStringLiteral("One file"));
    form->addRow(QStringLiteral("Parts of (min)"), _split);
    _format = new QComboBox(this);
    _format->addItems({QStringLiteral("MP3"), QStringLiteral("Ogg Vorbis"), QStringLiteral("Opus"),
                       QStringLiteral("FLAC"), QStringLiteral("WAV")});
    form->addRow(QStringLiteral("Format"), _format);
    _file = new QLineEdit(this);
    auto *browseFile = new QPushButton(QStringLiteral("Browse…"), this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(_file);
    fileRow->addWidget(browseFile);
    form->addRow(QStringLiteral("File"), fileRow);
    const QString folder = start.folder.isEmpty() ? QDir::homePath() : start.folder;
    _file->setText(QDir(folder).filePath(QStringLiteral("Telvaro Lesson %1.mp3").arg(start.lesson)));

    _progress = new QProgressBar(this);
    _progress->setRange(0, 1000);
    _progress->setValue(0);
    _status = new QLabel(this);
    _status->setWordWrap(true);
    _make = new QPushButton(QStringLiteral("Make"), this);
    _make->setDefault(true);
    _cancel = new QPushButton(QStringLiteral("Cancel"), this);
    _cancel->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_make);
    buttons->addWidget(_cancel);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(_progress);
    layout->addWidget(_status);
    layout->addLayout(buttons);

    // Connected after the fields are filled, so the initial values set off no handler;
    // UpdateSourceFields is therefore called once by hand at the end.
    connect(_source, &QComboBox::currentIndexChanged, this, [this] { UpdateSourceFields(); });
    connect(_format, &QComboBox::currentIndexChanged, this, [this] { OnFormatChanged(); });
    connect(_make, &QPushButton::clicked, this, [this] { OnMake(); });
    connect(_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(browseSource, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Source file"), _sourceFile->text());
        if (!path.isEmpty())
            _sourceFile->setText(path);
    });
    connect(browseFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Listening file"), _file->text());
        if (!path.isEmpty())
            _file->setText(path);
    });
    UpdateSourceFields();
}

ListeningFileDialog::~ListeningFileDialog()
{
    StopWorker();
}

void ListeningFileDialog::UpdateSourceFields()
{
    const int source = _source->currentIndex();
    _sourceFile->setEnabled(source != kLesson);
    _lesson->setEnabled(source == kLesson);
    _order->setEnabled(source == kLesson);
    _minutes->setEnabled(source == kLesson);
    _count->setEnabled(source == kQso || source == kCalls);
}

// Job does not read the format box: the choice reaches the render as the ending of the output
// file's name. completeBaseName cuts at the last dot only, so "Set 3.b.mp3" becomes "Set 3.b.ogg",
// and a name without an ending gains one.
void ListeningFileDialog::OnFormatChanged()
{
    QFileInfo info(_file->text());
    const QString ext = QLatin1String(kExtensions[std::clamp(_format->currentIndex(), 0, 4)]);
    _file->setText(info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + ext));
}

// On false, job may be partly filled and must not be used. The fields are checked before the
// module is fetched, so a wrong entry is reported without loading it.
bool ListeningFileDialog::Job(ListeningJob &job, QString &error) const
{
    ListeningSource &s = job.source;
    switch (_source->currentIndex()) {
    case kLesson: s.kind = ListeningSource::Kind::Lesson; break;
    case kWords: s.kind = ListeningSource::Kind::Words; break;
    case kQso: s.kind = ListeningSource::Kind::Qso; break;
    case kCalls: s.kind = ListeningSource::Kind::Calls; break;
    default: s.kind = ListeningSource::Kind::TextFile; break;
    }
    s.file = _sourceFile->text().toLocal8Bit().toStdString();
    s.lesson = _lesson->value();
    s.charMode = _order->currentIndex();
    s.minutes = _minutes->value();
    s.count = _count->value();
    if (s.kind != ListeningSource::Kind::Lesson && s.file.empty()) {
        error = QStringLiteral("Choose the source file.");
        return false;
    }
    job.speedWpm = _speed->value();
    job.effWpm = _eff->value();
    job.toneHz = _tone->value();
    job.spacing = _start.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own;
    // Unticked means default settings; ticked means the conditions as they were when the dialog
    // was created.
    job.conditions = _conditions->isChecked() ? _start.conditions : BandConditionsSettings{};
    job.answers = _answers->currentIndex() == 1   ? AnswerMode::Spoken
                  : _answers->currentIndex() == 2 ? AnswerMode::Repeat
                                                  : AnswerMode::None;
    job.answerDelayS = _delay->value();
    job.phonetic = _phonetic->isChecked();
    job.ladderWpm.clear();
    // Empty steps are skipped but blank ones are not: "20, 25,,30" gives 20, 25 and 30, while "20,
    // ,30" is refused. An empty field gives no ladder.
    for (const QString &step : _ladder->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int wpm = step.trimmed().toInt(&ok);
        if (!ok || wpm < 1 || wpm > 200) {
            error = QStringLiteral("The speed ladder must be speeds from 1 to 200 separated by commas.");
            return false;
        }
        job.ladderWpm.push_back(wpm);
    }
    // With speed and effective speed both 20, the ladder 20,25,30 drops the effective speed, which
    // would otherwise stay in the job as 20 for the faster steps too. With 20 and 15, the 15 is
    // kept.
    if (!job.ladderWpm.empty() && _eff->value() == _speed->value())
        job.effWpm.reset();  // each step at its own speed
    job.splitMinutes = _split->value();
    job.outPath = _file->text().toLocal8Bit().toStdString();
    QString problem;
    const ListeningModule::Api *api = ListeningModule::Get(problem);
    if (!api) {
        error = problem;
        return false;
    }
    job.rateHz = api->defaultRateHz(job.outPath);
    return true;
}

QString ListeningFileDialog::Status() const
{
    return _status->text();
}

void ListeningFileDialog::OnMake()
{
    // A thread stays joinable after its function has returned, until it is joined. Assigning a new
    // thread over a joinable one would end the program, so a second Make is ignored until then.
    if (IsRendering())
        return;
    ListeningJob job;
    QString error;
    if (!Job(job, error)) {
        _status->setText(error);
        return;
    }
    _status->setText(QStringLiteral("Writing %1…").arg(QFileInfo(_file->text()).fileName()));
    _progress->setValue(0);
    _make->setEnabled(false);
    _cancel->setEnabled(true);
    // Each render gets a flag of its own, so an earlier cancel cannot carry over; the thread holds
    // a share of it.
    _stop = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> stop = _stop;
    std::shared_ptr<ISpeechSynth> speech(_speechFactory ? _speechFactory().release() : nullptr);
    QPointer<ListeningFileDialog> self(this);
    QString problem;
    const ListeningModule::Api *api = ListeningModule::Get(problem);  // Job has loaded it
    if (!api) {
        _status->setText(problem);
        _make->setEnabled(true);
        _cancel->setEnabled(false);
        return;
    }
    // The job is captured by copy, so later edits to the fields do not reach a running render. The
    // worker names this as the target of its queued calls, so the dialog must outlive the thread.
    _worker = std::thread([api, job, stop, speech, self, this] {
        ListeningModule::Render render;
        render.cancel = [stop] { return stop->load(); };
        render.progress = [self, this](double fraction) {
            // Widgets may only be touched on the GUI thread, so the fraction is queued to it;
            // 0.437 sets the bar to 437 of 1000, and a negative fraction sets it to 0.
            QMetaObject::invokeMethod(
                this,
                [self, fraction] {
                    if (self)
                        self->_progress->setValue(fraction < 0 ? 0 : static_cast<int>(fraction * 1000));
                },
                Qt::QueuedConnection);
        };
        const ListeningRender::Result result = api->run(speech.get(), job, render);
        QStringList files;
        for (const std::string &f : render.files)
            files << QString::fromLocal8Bit(f.c_str());
        const QString text = QString::fromStdString(render.error);
        QMetaObject::invokeMethod(
            this,
            [self, result, text, files] {
                if (self)
                    self->OnFinished(static_cast<int>(result), text, files);
            },
            Qt::QueuedConnection);
    });
}

// Only raises the flag; the buttons stay as they are until the worker has returned and OnFinished
// runs. A render that completes before it notices the flag still reports its own result.
void ListeningFileDialog::OnCancel()
{
    if (_stop)
        _stop->store(true);
    _status->setText(QStringLiteral("Cancelling…"));
}

void ListeningFileDialog::OnFinished(int result, const QString &error, const QStringList &files)
{
    // Queuing this call is the worker's last step, so the join is short. It must come before Make
    // is enabled, because OnMake does nothing while the thread is joinable.
    StopWorker();
    _make->setEnabled(true);
    _cancel->setEnabled(false);
    switch (static_cast<ListeningRender::Result>(result)) {
    case ListeningRender::Result::Done:
        _progress->setValue(1000);
        _status->setText(files.size() == 1
                             ? QStringLiteral("Written: %1").arg(files.front())
                             : QStringLiteral("Written: %1 files, %2 to %3")
                                   .arg(files.size())
                                   .arg(QFileInfo(files.front()).fileName(), QFileInfo(files.back()).fileName()));
        break;
    case ListeningRender::Result::Cancelled:
        _progress->setValue(0);
        _status->setText(QStringLiteral("Cancelled; no file was written."));
        break;
    default:
        _progress->setValue(0);
        _status->setText(QStringLiteral("The listening file was not written: %1").arg(error));
        break;
    }
    // Emitted last, so a listener finds the status text, the buttons and IsRendering already
    // settled.
    emit RenderFinished(static_cast<ListeningRender::Result>(result) == ListeningRender::Result::Done);
}

// Waits without asking the render to stop: a caller that wants it cut short sets _stop first.
// Before the first Make, or after an earlier join, it returns at once.
void ListeningFileDialog::StopWorker()
{
    if (!_worker.joinable())
        return;
    _worker.join();
}

// The Close button and Escape arrive here. The flag is raised before the join, or the window would
// stand still until the whole render was done. The worker's queued OnFinished may still run
// afterwards and then finds nothing left to join.
void ListeningFileDialog::reject()
{
    if (_stop)
        _stop->store(true);
    StopWorker();
    QDialog::reject();
}

void ListeningFileDialog::closeEvent(QCloseEvent *event)
{
    if (_stop)
        _stop->store(true);
    StopWorker();
    QDialog::closeEvent(event);
}
