#pragma once
// Instant Recognition's items as random callsigns, drawn as Send Calls draws
// them: the first field of a line of the callsign file, picked by DrawIndex.
//
// 1. The list is CallsignSender::LoadCallsigns of the file (the file in the
//    current directory by default); empty entries are left out, so an item
//    is never empty while the file holds a callsign. A file whose read fails
//    part-way gives no calls, and CutShort tells it.
// 2. The source is "calls".

#include "training/recognition/IRecognitionItems.h"

#include <QStringList>

class CallsignRecognitionItems : public IRecognitionItems {
public:
    explicit CallsignRecognitionItems(const QString &path = QString());

    QString Next() override;
    QString SourceName() const override;
    const QStringList &Callsigns() const { return _calls; }
    bool CutShort() const { return _bCutShort; }

private:
    QStringList _calls;
    bool _bCutShort = false;
};
