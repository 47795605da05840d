/*
 * Makes display-only number edits and converts between their text and numbers through static
 * helpers that hold no data.
 */
#include "ClbDlgParts.h"

#include "DlgExchange.h"

#include "common/TextField.h"

#include <QLineEdit>

QLineEdit* CClbDlgParts::ReadOnlyEdit(QWidget* parent, int width)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    // The palette is changed on a copy, so it takes effect only once setPalette hands it back.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

QString CClbDlgParts::Int3(int64_t v)
{
    // The cast matches %lld on platforms where int64_t is long rather than long long.
    return QString::asprintf("%3lld", static_cast<long long>(v));
}

uint32_t CClbDlgParts::ReadUInt(const QLineEdit* edit)
{
    // The cast keeps the bit pattern, so a caller that must refuse negative input has to read it
    // with ReadInt.
    return uint32_t(CDlgExchange::LeadingInt(edit->text()));
}

int32_t CClbDlgParts::ReadInt(const QLineEdit* edit)
{
    return CDlgExchange::LeadingInt(edit->text());
}

double CClbDlgParts::ReadReal(const QLineEdit* edit)
{
    return zk::ParseDecimal(edit->text());
}
