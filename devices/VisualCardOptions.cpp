/*
 * Carries printer settings between the TDM_VisualCard facade and a plain struct. Load copies the
 * facade's values, Defaults replaces the ones belonging to one printer, and Save writes those
 * back. Both device-dependent methods test for Rcpv11 alone, so any other number is handled as the
 * SMJ printer.
 */
#include "VisualCardOptions.h"

#include "TDM_VisualCard.h"

namespace quellix {

VisualCardOptions VisualCardOptions::Load(const TDM_VisualCard &visual)
{
    VisualCardOptions o;
    o.comIndex = visual.ComIndex();
    o.baudRate = visual.BaudRate();
    o.byteSize = visual.ByteSize();
    o.parityIndex = visual.ParityIndex();
    o.timeOut = visual.TimeOut();
    o.dsrCheck = visual.DsrCheck();
    o.printMode = visual.PrintMode();
    o.originX = visual.PrintOriginX();
    o.originY = visual.PrintOriginY();
    o.rowHeight = visual.PrintRowHeight();
    o.trackNo = NormalTrack(visual.TrackNO());
    o.printer = visual.Printer();
    o.fontName = visual.FontName();
    o.fontSize = visual.FontSize();
    o.useRfidCard = visual.UseRfidCard();
    return o;
}

VisualCardOptions VisualCardOptions::Defaults(int device, const VisualCardOptions &current)
{
    // Starting from a copy is what preserves the other printer's values: the Rcpv11 branch leaves
    // byteSize, parityIndex, timeOut, dsrCheck and rowHeight as they came.
    VisualCardOptions o = current;
    o.comIndex = 1;
    o.trackNo = 1;
    if (device == Rcpv11) {
        o.baudRate = 57600;
        o.printMode = 1;
        o.originX = 0;
        o.originY = 0;
        o.printer = QStringLiteral("RDPrinter1.1");
        o.fontName = QStringLiteral("黑体");
        o.fontSize = 10;
        o.useRfidCard = false;
    } else {
        o.baudRate = 9600;
        o.byteSize = 8;
        o.parityIndex = 1;
        o.timeOut = 8000;
        o.dsrCheck = true;
        o.printMode = 0;
        o.originX = 8;
        o.originY = 25;
        o.rowHeight = 30;
    }
    return o;
}

void VisualCardOptions::Save(TDM_VisualCard &visual, int device) const
{
    // trackNo is a public field and may have changed since Load, so it is normalised again; 7
    // would be stored as 1.
    const int track = NormalTrack(trackNo);
    visual.SetComIndex(comIndex);
    visual.SetBaudRate(baudRate);
    if (device == Rcpv11) {
        visual.SetPrinter(printer);
        visual.SetPrintMode(printMode);
        visual.SetPrintOriginX(originX);
        visual.SetPrintOriginY(originY);
        visual.SetFontName(fontName);
        visual.SetFontSize(fontSize);
        visual.SetUseRfidCard(useRfidCard);
        visual.SetTrackNO(track);
        // Returning here keeps the serial and row-height setters below from running for this
        // printer.
        return;
    }
    visual.SetByteSize(byteSize);
    visual.SetParityIndex(parityIndex);
    visual.SetTimeOut(timeOut);
    visual.SetDsrCheck(dsrCheck);
    visual.SetPrintMode(printMode);
    visual.SetPrintOriginX(originX);
    visual.SetPrintOriginY(originY);
    visual.SetPrintRowHeight(rowHeight);
    visual.SetTrackNO(track);
}

} // namespace quellix
