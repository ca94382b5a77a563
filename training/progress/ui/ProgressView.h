#pragma once
// The Progress view: what the recorded sessions say, as charts and as text.
//
// 1. A list of the lessons and sources practised; the current lesson is
//    chosen first when it has sessions, else the source practised last.
// 2. For the chosen one: accuracy per session over time (a line chart), the
//    accuracy per character worst first (a bar chart), and the ten commonest
//    confusions "sent X, typed Y". A session's accuracy is its aligned score
//    where it has one (the figure the rule for moving on weighs), else its
//    positional one; the table says which, and the positional figure stands
//    beside it in the table and as a second, fainter line in the chart.
// 3. The rule for moving on for the current lesson: "Ready for Lesson N+1"
//    when its last three compared sessions reached 90 % or more.
// 4. Instant Recognition's answers: each character's median response time
//    (a column of Characters, and bars slowest first), the median per run over
//    time (a line), and which characters are mastered by the rule in the
//    settings, all in the tab Response times.
// 5. Every figure also stands in a table (Sessions, Characters, Confusions,
//    Response times), so that a screen reader gets all of it.
// The data arrives as a Snapshot read on the progress store's thread; the
// view itself never touches the store.

#include "training/progress/ProgressReport.h"

#include <QDialog>

class AccuracyLineChart;
class CharacterBarChart;
class MedianBarChart;
class MedianLineChart;
class QComboBox;
class QLabel;
class QTableView;
class QTableWidget;
class QTabWidget;
class SessionRowsModel;

class ProgressView : public QDialog {
    Q_OBJECT
public:
    // lesson: the current lesson's number as shown (1-based); charMode 0 KOCH, 1 MFJ.
    ProgressView(int lesson, int charMode, QWidget *parent = nullptr);

    void SetCurrentLesson(int lesson, int charMode);
    void ShowSnapshot(progressreport::Snapshot snapshot);

    QComboBox *SourceList() const { return _pSources; }
    QLabel *AdvancementLabel() const { return _pAdvancement; }
    QLabel *StatusLabel() const { return _pStatus; }
    QTableView *SessionsTable() const { return _pSessions; }
    QTableWidget *CharactersTable() const { return _pCharacters; }
    QTableWidget *ConfusionsTable() const { return _pConfusions; }
    AccuracyLineChart *LineChart() const { return _pLine; }
    CharacterBarChart *BarChart() const { return _pBars; }
    QTableWidget *ResponsesTable() const { return _pResponses; }
    QLabel *MasteryLabel() const { return _pMastery; }
    MedianBarChart *MedianBars() const { return _pMedianBars; }
    MedianLineChart *MedianLine() const { return _pMedianLine; }

private:
    void ShowSource(int index);
    void ShowAdvancement();
    void ShowResponses();

    int _iLesson;
    int _iCharMode;
    progressreport::Snapshot _snapshot;
    QComboBox *_pSources;
    QLabel *_pAdvancement;
    QLabel *_pStatus;
    AccuracyLineChart *_pLine;
    CharacterBarChart *_pBars;
    QTabWidget *_pTabs;
    QTableView *_pSessions;
    SessionRowsModel *_pSessionRows;
    QTableWidget *_pCharacters;
    QTableWidget *_pConfusions;
    QTableWidget *_pResponses;
    QLabel *_pMastery;
    MedianBarChart *_pMedianBars;
    MedianLineChart *_pMedianLine;
};
