/*
 * Builds the right-aligned read-only number box and turns numbers into edit text and back, with no
 * state kept between calls.
 */
#include "ClbDlgControls.h"

#include "DlgExchange.h"

#include "common/TextField.h"

#include <QLineEdit>

QLineEdit* CClbDlgControls::ReadOnlyEdit(QWidget* parent, int width)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignRight);
    QPalette pal = e->palette();
    // Base is the fill behind the text; giving it the window colour makes the box blend into the
    // dialog.
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

QString CClbDlgControls::Int3(int64_t v)
{
    // Three is a minimum width: 7 gives two blanks and a 7, while 1000 keeps all four digits.
    return QString::asprintf("%3lld", static_cast<long long>(v));
}

uint32_t CClbDlgControls::ReadUInt(const QLineEdit* edit)
{
    // A negative number wraps here: -1 becomes 4294967295.
    return uint32_t(CDlgExchange::LeadingInt(edit->text()));
}

int32_t CClbDlgControls::ReadInt(const QLineEdit* edit)
{
    return CDlgExchange::LeadingInt(edit->text());
}

double CClbDlgControls::ReadReal(const QLineEdit* edit)
{
    return zk::ParseDecimal(edit->text());
}
