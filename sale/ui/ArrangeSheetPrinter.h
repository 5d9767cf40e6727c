#pragma once

#include "sale/Tdm_Arrange.h"

class QPrinter;

namespace quellix {

// Prints the dispatch sheet ("派工单") for the workroom, 60 mm wide.
class ArrangeSheetPrinter
{
public:
    ArrangeSheetPrinter() = delete;
    static QString Html(const Tdm_Arrange::Sheet &sheet);
    // On the given printer, else on the default one.
    static void Print(const Tdm_Arrange::Sheet &sheet, QPrinter *printer = nullptr);
};

// The dispatch module's sheets on the default printer.
class ArrangeSheetPrinting : public Tdm_Arrange::ISheetPrinter
{
public:
    void Print(const Tdm_Arrange::Sheet &sheet) override { ArrangeSheetPrinter::Print(sheet); }
};

} // namespace quellix
