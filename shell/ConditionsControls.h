#pragma once
// The Conditions panel of the ribbon: the Band Conditions check box (off by
// default), the SNR, QSB depth, QRN rate and jitter boxes and the QRM check
// box.
//
// 1. The CONDITIONS section is loaded at construction; Install runs once
//    when the window is created: it shows the values, hands them to the
//    engine and adds the handlers to the command table.
// 2. Each handler takes the new value (a box's leading whole number, held to
//    its range), writes its key at once and hands the whole set to the
//    engine, so the next piece is heard under the new conditions.

#include "training/ConditionsSettings.h"

class CommandTable;
class CWTransmitter;
class IProfileStore;
class Ribbon;

class ConditionsControls {
public:
    ConditionsControls(Ribbon &ribbon, CWTransmitter &engine, IProfileStore &store);

    void Install(CommandTable &table);

    void ShowSettings();
    void OnChBandconditions();
    void OnChQrm();
    // The four number boxes, by command id.
    void OnSpValue(int id);

    const ConditionsSettings &Settings() const { return _settings; }

private:
    void Apply();

    Ribbon &_ribbon;
    CWTransmitter &_engine;
    IProfileStore &_store;
    ConditionsSettings _settings;
};
