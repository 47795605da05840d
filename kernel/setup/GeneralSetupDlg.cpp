#include "GeneralSetupDlg.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}

QCheckBox* Box(uint32_t text, QWidget* parent)
{
    return new QCheckBox(S(text), parent);
}

// The ten separators of the numbering list.
const char* const kSeparators[] = {"/", "\\", "_", " ", ".", ":", ",", "*", "~", "^"};

bool Refuse(QLineEdit* edit, uint32_t lo, uint32_t hi)
{
    platform::MessageBox(S(61714).arg(lo).arg(hi), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
    return false;
}
} // namespace

CGeneralSetupDlg::CGeneralSetupDlg(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(S(25049));
    auto* top = new QVBoxLayout(this);

    auto* constants = new QGroupBox(S(25050), this);
    auto* cl = new QFormLayout(constants);
    m_pDin = new QLineEdit(constants);
    m_pPageSize = new QLineEdit(constants);
    cl->addRow(S(25051), m_pDin);
    cl->addRow(S(25052), m_pPageSize);
    top->addWidget(constants);

    auto* display = new QGroupBox(S(25053), this);
    auto* dl = new QGridLayout(display);
    m_pDouble = new QRadioButton(S(25054), display);
    m_pThrough = new QRadioButton(S(25055), display);
    m_pSep = new QComboBox(display);
    for (const char* s : kSeparators)
        m_pSep->addItem(QString::fromLatin1(s));
    m_pMirrorSep = new QComboBox(display);
    m_pMirrorSep->addItem(QStringLiteral("-"));
    auto* mirrorLabel = new QLabel(S(25057), display);
    m_pMirrorSep->setVisible(false);
    m_pMirrorSep->setEnabled(false);
    mirrorLabel->setVisible(false);
    dl->addWidget(m_pDouble, 0, 0);
    dl->addWidget(new QLabel(S(25056), display), 0, 1);
    dl->addWidget(m_pSep, 0, 2);
    dl->addWidget(m_pThrough, 1, 0);
    dl->addWidget(mirrorLabel, 2, 0);
    dl->addWidget(m_pMirrorSep, 2, 1);
    top->addWidget(display);

    auto* unitRow = new QHBoxLayout;
    m_pUnit = new QComboBox(this);
    for (uint32_t id : {25059u, 25060u, 25061u, 25062u})
        m_pUnit->addItem(S(id));
    unitRow->addWidget(new QLabel(S(25058), this));
    unitRow->addWidget(m_pUnit);
    unitRow->addStretch(1);
    top->addLayout(unitRow);

    m_pAutoSave = Box(25063, this);
    m_pOscScale = Box(25064, this);
    m_pServiceData = Box(25065, this);
    m_pOnLineSpect = Box(25066, this);
    m_pRefinedSpect = Box(25067, this);
    m_pParDefaults = Box(25068, this);
    m_pNoOscPause = Box(25069, this);
    for (QCheckBox* b : {m_pAutoSave, m_pOscScale, m_pServiceData, m_pOnLineSpect, m_pRefinedSpect,
                         m_pParDefaults, m_pNoOscPause})
        top->addWidget(b);
    auto* legendRow = new QHBoxLayout;
    m_pNoLegend = Box(25070, this);
    m_pFont = new QPushButton(S(25073), this);
    legendRow->addWidget(m_pNoLegend);
    legendRow->addWidget(m_pFont);
    legendRow->addStretch(1);
    top->addLayout(legendRow);
    m_pSyncStatic = Box(101, this);
    m_pCalibSyncOsc = Box(21226, this);
    m_pFullVersion = Box(21227, this);
    m_pFirmwareMsg = Box(25075, this);
    m_pFirmwareMsg->setVisible(false);
    for (QCheckBox* b : {m_pSyncStatic, m_pCalibSyncOsc, m_pFullVersion})
        top->addWidget(b);

    auto* protocolRow = new QHBoxLayout;
    m_pProtocol = Box(25071, this);
    m_pProtocolFile = new QLineEdit(this);
    m_pProtocolFile->setMaxLength(260);
    protocolRow->addWidget(m_pProtocol);
    protocolRow->addWidget(m_pProtocolFile, 1);
    top->addLayout(protocolRow);

    auto* colourRow = new QHBoxLayout;
    m_pColour = new QPushButton(S(25073), this);
    colourRow->addWidget(new QLabel(S(25072), this));
    colourRow->addWidget(m_pColour);
    colourRow->addStretch(1);
    top->addLayout(colourRow);

    auto* thickRow = new QHBoxLayout;
    m_pThickness = new QSpinBox(this);
    m_pThickness->setRange(0, 10);
    thickRow->addWidget(new QLabel(S(25074), this));
    thickRow->addWidget(m_pThickness);
    thickRow->addStretch(1);
    top->addLayout(thickRow);
    top->addStretch(1);

    connect(m_pDouble, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
    connect(m_pProtocol, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        const QColor start(int(m_crTotal & 0xFF), int((m_crTotal >> 8) & 0xFF),
                           int((m_crTotal >> 16) & 0xFF));
        const QColor c = QColorDialog::getColor(start, this);
        if (c.isValid())
            m_crTotal = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    });
    connect(m_pFont, &QPushButton::clicked, this, [this] {
        if (m_fnSelectFont)
            m_fnSelectFont();
    });
}

void CGeneralSetupDlg::UpdateEnabling()
{
    m_pDin->setEnabled(m_bEditable);
    m_pSep->setEnabled(m_bEditable && m_pDouble->isChecked());
    m_pProtocolFile->setEnabled(m_pProtocol->isChecked());
}

void CGeneralSetupDlg::Load(const CGeneralSetupData& d)
{
    m_bEditable = d.m_bEditable != 0;
    m_crTotal = d.m_crTotal;
    m_pAutoSave->setChecked(d.m_bAutoSaveCfg);
    (d.m_nNumbering == 0 ? m_pDouble : m_pThrough)->setChecked(true);
    const int sep = m_pSep->findText(d.m_strSep);
    m_pSep->setCurrentIndex(sep);
    if (sep < 0 && !d.m_strSep.isEmpty()) {
        // A stored character the list does not offer stays selectable as it is.
        m_pSep->addItem(d.m_strSep);
        m_pSep->setCurrentIndex(m_pSep->count() - 1);
    }
    m_pMirrorSep->setEditText(d.m_strMirrorSep);
    m_strMirror = d.m_strMirrorSep;
    m_pDin->setText(QString::number(d.m_nDin));
    m_pServiceData->setChecked(d.m_bServiceData);
    m_pPageSize->setText(QString::number(d.m_nPageSize));
    m_pOscScale->setChecked(d.m_bOscAutoScale);
    m_pOnLineSpect->setChecked(d.m_bOnLineSpect);
    m_pRefinedSpect->setChecked(d.m_bRefinedSpect);
    m_pParDefaults->setChecked(d.m_bParDefaults);
    m_pNoOscPause->setChecked(d.m_bNoOscPause);
    m_pNoLegend->setChecked(d.m_bNoLegend);
    m_pProtocol->setChecked(d.m_bProtocol);
    m_pProtocolFile->setText(d.m_strProtocolFile.left(260));
    m_pThickness->setValue(d.m_nThickness);
    m_pFirmwareMsg->setChecked(d.m_bFirmwareMsg);
    m_pSyncStatic->setChecked(d.m_bSyncStatic);
    m_pCalibSyncOsc->setChecked(d.m_bCalibSyncOsc);
    m_pFullVersion->setChecked(d.m_bFullVersion);
    m_pUnit->setCurrentIndex(d.m_nLengthUnit >= 0 && d.m_nLengthUnit < 4 ? d.m_nLengthUnit : -1);
    UpdateEnabling();
}

bool CGeneralSetupDlg::Save(CGeneralSetupData& d)
{
    uint32_t din = 0, pageSize = 0;
    if (!CGeneralSetupData::ParseUnsigned(m_pDin->text(), 1, 1000000, &din))
        return Refuse(m_pDin, 1, 1000000);
    if (!CGeneralSetupData::ParseUnsigned(m_pPageSize->text(), 100, 100000, &pageSize))
        return Refuse(m_pPageSize, 100, 100000);
    d.m_nDin = din;
    d.m_nPageSize = pageSize;
    d.m_bAutoSaveCfg = m_pAutoSave->isChecked();
    d.m_nNumbering = m_pThrough->isChecked() ? 1 : 0;
    d.m_strSep = m_pSep->currentText().left(1);
    d.m_strMirrorSep = m_strMirror;
    d.m_bServiceData = m_pServiceData->isChecked();
    d.m_bOscAutoScale = m_pOscScale->isChecked();
    d.m_bOnLineSpect = m_pOnLineSpect->isChecked();
    d.m_bRefinedSpect = m_pRefinedSpect->isChecked();
    d.m_bParDefaults = m_pParDefaults->isChecked();
    d.m_bNoOscPause = m_pNoOscPause->isChecked();
    d.m_bNoLegend = m_pNoLegend->isChecked();
    d.m_bProtocol = m_pProtocol->isChecked();
    d.m_strProtocolFile = m_pProtocolFile->text();
    d.m_nThickness = m_pThickness->value();
    d.m_bFirmwareMsg = m_pFirmwareMsg->isChecked();
    d.m_bSyncStatic = m_pSyncStatic->isChecked();
    d.m_bCalibSyncOsc = m_pCalibSyncOsc->isChecked();
    d.m_bFullVersion = m_pFullVersion->isChecked();
    if (m_pUnit->currentIndex() >= 0)
        d.m_nLengthUnit = m_pUnit->currentIndex();
    d.m_crTotal = m_crTotal;
    return true;
}
