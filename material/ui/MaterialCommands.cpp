#include "material/ui/MaterialCommands.h"

#include "material/ui/KestFileDialog.h"

#include <QWidget>

MaterialCommands::MaterialCommands(PracticeSession &session, QWidget *view)
    : QObject(view),
      _pView(view),
      _words(session, _lists),
      _qsos(session, _lists),
      _textFile(session, [this] { return ChooseTextFile(); }),
      _calls(session),
      _typeAndHear(session)
{
}

std::optional<QString> MaterialCommands::ChooseTextFile()
{
    KestFileDialog dialog(QString::fromLatin1(kTextFileFilter), _pView);
    if (dialog.Show() != 1)
        return std::nullopt;
    return dialog.FileName;
}
