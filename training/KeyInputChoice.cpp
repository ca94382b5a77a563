// The choice of key for sending practice; see the header.

#include "training/KeyInputChoice.h"

#include "engine/CWTransmitter.h"
#include "engine/IKeyInput.h"
#include "engine/ISerialLine.h"
#include "training/IProfileStore.h"
#include "training/ISerialKeyFactory.h"
#include "training/PracticeSettings.h"

#include <QStringList>

KeyInputChoice::KeyInputChoice(CWTransmitter &engine, IProfileStore &store) : _engine(engine), _store(store) {}

bool KeyInputChoice::ParseChoice(const QString &choice, QString *port, bool *dsr)
{
    // Skipping empty parts tolerates extra blanks between the words, but a port name that itself
    // holds a blank gives more than three words and is refused.
    const QStringList words = choice.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 3 || words[1] != QLatin1String("with"))
        return false;
    // The line names must match in letter case. The outputs are written only after this test, so a
    // refused text leaves the caller's port and dsr untouched.
    if (words[2] != QLatin1String("CTS") && words[2] != QLatin1String("DSR"))
        return false;
    *port = words[0];
    *dsr = words[2] == QLatin1String("DSR");
    return true;
}

void KeyInputChoice::OnCbKey(const QString &itemText)
{
    _store.WriteProfileString(settingskeys::Settings, settingskeys::CwKey, itemText);
}

KeyInputChoice::Key KeyInputChoice::Decide() const
{
    Key key;
    if (!ParseChoice(_store.GetProfileString(settingskeys::Settings, settingskeys::CwKey, QString()), &key.port,
                     &key.dsr))
        return Key{};
    key.serial = true;
    const QString trx = _store.GetProfileString(settingskeys::Settings, settingskeys::CwPtt, QString());
    // The line is tested for null before it is asked whether it is open. The port is the first
    // word of the stored transceiver text and must equal the key's port exactly, letter case
    // included; otherwise sharedFd stays -1.
    const ISerialLine *line = _engine.Keyer().Line();
    if (_engine.IsSerialMode() && line && line->IsOpen() &&
        trx.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) == key.port)
        key.sharedFd = line->Descriptor();
    return key;
}

std::unique_ptr<IKeyInput> KeyInputChoice::MakeSerialKey(ISerialKeyFactory &factory) const
{
    // The choice is decided afresh on each call, so a key picked or a transceiver port opened
    // since the last call counts.
    const Key key = Decide();
    if (!key.serial)
        return nullptr;
    return factory.MakeSerialKey(key.port, key.dsr, key.sharedFd);
}
