#pragma once
// Volume (dB), -40 to 0, in the Copying panel of the "Training" category.
//
// 1. Install reads the stored volume (SOUND/VOLUMEDB, 0 dB when none or out
//    of range), shows it and sets it for everything played (OutputVolume).
// 2. A value typed or spun is brought into -40..0, shown, stored at once and
//    heard from the next buffer on.

class CommandTable;
class IProfileStore;
class Ribbon;

class VolumeControls {
public:
    VolumeControls(Ribbon &ribbon, IProfileStore &store) : _ribbon(ribbon), _store(store) {}
    void Install(CommandTable &table);

private:
    void Show(int db);
    void OnSpVolume();

    Ribbon &_ribbon;
    IProfileStore &_store;
    int _iDb = 0;
};
