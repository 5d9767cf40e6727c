#pragma once

#include <QString>

namespace quellix {

class TDM_VisualCard;

// The printer settings one options dialog edits, apart from its widgets:
// read from the facade, replaced by a printer's own defaults, and written back
// through the facade for that printer's keys only.
struct VisualCardOptions
{
    // The printers the dialogs are for.
    enum Device { Smj = 1, Rcpv11 = 2 };

    int comIndex = 1;
    int baudRate = 9600;
    int byteSize = 8;
    int parityIndex = 1;
    int timeOut = 8000;
    bool dsrCheck = true;
    int printMode = 0;
    int originX = 8;
    int originY = 25;
    int rowHeight = 30;
    int trackNo = 1;
    QString printer;
    QString fontName;
    int fontSize = 10;
    bool useRfidCard = false;

    static VisualCardOptions Load(const TDM_VisualCard &visual);
    // The device's own defaults over `current`; keys the device's dialog does
    // not show keep their values.
    static VisualCardOptions Defaults(int device, const VisualCardOptions &current);
    // Writes the device's keys, in the order its dialog always wrote them.
    void Save(TDM_VisualCard &visual, int device) const;

    // Only tracks 2 and 3 are told apart; anything else is track 1.
    static int NormalTrack(int track) { return track == 2 || track == 3 ? track : 1; }
};

} // namespace quellix
