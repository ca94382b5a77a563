#pragma once
// The practice material's commands in the practice view.
//
// 1. Install is called once while the view is created: the word and QSO
//    folders are listed, every file becomes a sub-item of Send Words / Send
//    QSO with its own command number, and the numbers are routed back to the
//    senders.
// 2. Send Text File, Send Calls and Type and Hear are added as commands of
//    the view; Send Text File asks for its file with KestFileDialog.
// 3. The object is a child of the view and lives exactly as long as it.

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/TypeAndHear.h"
#include "material/WordFileSender.h"

#include <QObject>

class CChildView;

class MaterialCommands : public QObject {
public:
    static constexpr const char *kTextFileFilter = "Text Files(Ansi) (*.txt)|*.txt||";

    static MaterialCommands *Install(CChildView &view);

    const PracticeFileLists &Lists() const { return _lists; }

private:
    explicit MaterialCommands(CChildView &view);
    void AddFileItems(int buttonId, const QVector<PracticeFileLists::WORDSQSOsFILENAMES> &files);
    std::optional<QString> ChooseTextFile();

    CChildView &_view;
    PracticeFileLists _lists;
    WordFileSender _words;
    QsoFileSender _qsos;
    TextFileSender _textFile;
    CallsignSender _calls;
    TypeAndHear _typeAndHear;
};
