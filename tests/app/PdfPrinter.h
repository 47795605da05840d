// The frame's printer made to write a PDF file, as the print tests read it: 72 dpi (a point a
// pixel), A4, the whole sheet.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QString>

inline void PrintIntoPdf(QPrinter* printer)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(72);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
}

// The pages of a PDF file written by Qt (one page object each); -1 without the file.
inline int PdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page/"));
}
