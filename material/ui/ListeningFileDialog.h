#pragma once
// "Make Listening File": the current practice as a listening file.
//
// 1. The dialog opens on the practice the window holds (lesson, character
//    order, length, speed, effective speed, tone, band conditions) and adds
//    the source, answer mode, delay, ladder, length of the parts, format and
//    file name (in the Documents folder unless another is chosen).
// 2. Make renders on a thread of its own through ListeningRender, in the
//    listening-file module loaded at the first Make (ListeningModule); the
//    progress bar follows it and Cancel stops it between two pieces,
//    leaving no file. The dialog is not modal: the window goes on, and a
//    lesson can be played meanwhile.
// 3. A render that fails, or a module that cannot be loaded, says why in
//    the dialog's status line; the dialog stays open for another try.
//    Closing the dialog cancels a render.

#include "engine/ISpeechSynth.h"
#include "material/ListeningRender.h"

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>

class QComboBox;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class ListeningFileDialog : public QDialog {
    Q_OBJECT
public:
    struct Start {
        int lesson = 1;  // 1..49
        int charMode = 0;
        int minutes = 5;
        int speedWpm = 20;
        int effWpm = 20;
        int toneHz = 800;
        bool standardSpacing = false;  // the practice's Standard Spacing
        BandConditionsSettings conditions;
        QString folder;  // where the file goes by default
    };
    using SpeechFactory = std::function<std::unique_ptr<ISpeechSynth>()>;

    ListeningFileDialog(const Start &start, SpeechFactory speech, QWidget *parent = nullptr);
    ~ListeningFileDialog() override;

    // The job the fields describe; false with a message when one is wrong.
    bool Job(ListeningJob &job, QString &error) const;
    bool IsRendering() const { return _worker.joinable(); }
    QString Status() const;

    // For tests and the window: the controls by role.
    QComboBox *SourceBox() const { return _source; }
    QLineEdit *SourceFileEdit() const { return _sourceFile; }
    QComboBox *AnswersBox() const { return _answers; }
    QComboBox *FormatBox() const { return _format; }
    QLineEdit *FileEdit() const { return _file; }
    QSpinBox *MinutesBox() const { return _minutes; }
    QLineEdit *LadderEdit() const { return _ladder; }
    QPushButton *MakeButton() const { return _make; }
    QPushButton *CancelButton() const { return _cancel; }
    QProgressBar *Progress() const { return _progress; }

signals:
    void RenderFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void OnMake();
    void OnCancel();
    void OnFinished(int result, const QString &error, const QStringList &files);
    void OnFormatChanged();
    void UpdateSourceFields();
    void StopWorker();

    Start _start;
    SpeechFactory _speechFactory;
    QComboBox *_source;
    QLineEdit *_sourceFile;
    QSpinBox *_lesson;
    QComboBox *_order;
    QSpinBox *_minutes;
    QSpinBox *_count;
    QSpinBox *_speed;
    QSpinBox *_eff;
    QSpinBox *_tone;
    QCheckBox *_conditions;
    QComboBox *_answers;
    QDoubleSpinBox *_delay;
    QCheckBox *_phonetic;
    QLineEdit *_ladder;
    QSpinBox *_split;
    QComboBox *_format;
    QLineEdit *_file;
    QProgressBar *_progress;
    QLabel *_status;
    QPushButton *_make;
    QPushButton *_cancel;

    std::thread _worker;
    std::shared_ptr<std::atomic<bool>> _stop;
};
