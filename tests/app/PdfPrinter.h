// The frame's printer made to write a PDF file, as the print tests read it: 72 dpi (a point a
// pixel), A4, the whole sheet.
#pragma once

#include <QPageSize>
#include <QPrinter>

inline void PrintIntoPdf(QPrinter* printer)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(72);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
}
