#pragma once
// The pileup's window: the call and exchange fields, the keys of a contest
// logger, the log list and the summary at the end.
//
// 1. F1 to F8 and Enter in either field go to the key handler; Space moves
//    from the call field to the exchange field, and back from an empty
//    exchange field (in a begun exchange it types the blank of "5NN 001").
//    Typed letters are shown in capitals.
// 2. The log list shows time (mm:ss into the run), call, exchange and the
//    check: "OK", or what was wrong ("Busted call", "Wrong exchange", "Not in
//    log", several joined by ", ").
// 3. Save Log asks for a file: Cabrillo (.log) or ADIF (.adi), offered in the
//    log folder (the program's documents folder) under a name of the run's
//    date and time, and hands the name and the kind to the save handler,
//    which writes it and answers with the error text ("" on success).
// 4. Closing the window while a run goes on stops the run (the stop handler).

#include "material/pileup/PileupContest.h"
#include "material/pileup/PileupOperator.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class PileupWindow : public QWidget {
public:
    enum class LogFormat { Cabrillo, Adif };

    explicit PileupWindow(QWidget *parent);

    void SetKeyHandler(std::function<void(PileupOperator::Key)> handler) { _onKey = std::move(handler); }
    void SetStopHandler(std::function<void()> handler) { _onStop = std::move(handler); }
    void SetSaveHandler(std::function<QString(const QString &path, LogFormat format)> handler)
    {
        _onSave = std::move(handler);
    }

    // Where Save Log offers to save; "" leaves the choice to the file dialog.
    void SetLogFolder(const QString &folder) { _strLogFolder = folder; }
    QString LogFolder() const { return _strLogFolder; }

    QString Call() const;
    QString Exchange() const;
    void SetFields(const QString &call, const QString &exchange);
    void FocusCall();

    void ClearLog();
    void AddLogRow(const PileupLoggedContact &contact);
    void ShowState(const QString &text);
    void ShowSummary(const QString &text);
    void SetRunning(bool running);

    // For tests and the accessibility of the list.
    QTreeWidget *LogList() const { return _pLog; }
    QLabel *Summary() const { return _pSummary; }
    QLineEdit *CallField() const { return _pCall; }
    QLineEdit *ExchangeField() const { return _pExchange; }

    static QString CheckText(const PileupLoggedContact &contact);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void SaveLog();

    QLineEdit *_pCall;
    QLineEdit *_pExchange;
    QTreeWidget *_pLog;
    QLabel *_pState;
    QLabel *_pSummary;
    QPushButton *_pSave;
    QPushButton *_pStop;
    bool _bRunning = false;
    QString _strLogFolder;
    std::function<void(PileupOperator::Key)> _onKey;
    std::function<void()> _onStop;
    std::function<QString(const QString &, LogFormat)> _onSave;
};
