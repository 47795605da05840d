/*
 * Shows the general settings as a page of controls and reads them back. Load copies a
 * CGeneralSetupData into the controls and Save does the reverse, refusing bad input with a warning
 * before it changes the caller's object. Values with no usable control, such as the mirror
 * separator and the total line's colour, are held in members between the two calls. UpdateEnabling
 * derives which fields can be edited from m_bEditable and the current choices, and runs after Load
 * and whenever one of those choices is toggled.
 */
#include "GeneralSetupDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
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

using namespace kernelids;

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

// Puts the operator back in the field with its text selected, ready to be overtyped. The constant
// false lets Save warn and return in one statement.
bool Refuse(QLineEdit* edit, uint32_t lo, uint32_t hi)
{
    platform::MessageBox(S(IDS_PARSE_INT_RANGE).arg(lo).arg(hi), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
    return false;
}
} // namespace

CGeneralSetupDlg::CGeneralSetupDlg(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(S(IDS_GEN_TITLE));
    auto* top = new QVBoxLayout(this);

    auto* constants = new QGroupBox(S(IDS_GEN_CONSTANTS), this);
    auto* cl = new QFormLayout(constants);
    m_pDin = new QLineEdit(constants);
    m_pPageSize = new QLineEdit(constants);
    cl->addRow(S(IDS_GEN_DIN), m_pDin);
    cl->addRow(S(IDS_GEN_PAGE_SIZE), m_pPageSize);
    top->addWidget(constants);

    auto* display = new QGroupBox(S(IDS_GEN_CHANNEL_DISPLAY), this);
    auto* dl = new QGridLayout(display);
    m_pDouble = new QRadioButton(S(IDS_GEN_DOUBLE_NUMBERING), display);
    m_pThrough = new QRadioButton(S(IDS_GEN_THROUGH_NUMBERING), display);
    m_pSep = new QComboBox(display);
    for (const char* s : kSeparators)
        m_pSep->addItem(QString::fromLatin1(s));
    m_pMirrorSep = new QComboBox(display);
    m_pMirrorSep->addItem(QStringLiteral("-"));
    auto* mirrorLabel = new QLabel(S(IDS_GEN_MIRROR_SEPARATOR), display);
    // The mirror separator stays hidden and disabled; its value travels through m_strMirror
    // instead of this control.
    m_pMirrorSep->setVisible(false);
    m_pMirrorSep->setEnabled(false);
    mirrorLabel->setVisible(false);
    dl->addWidget(m_pDouble, 0, 0);
    dl->addWidget(new QLabel(S(IDS_GEN_SEPARATOR), display), 0, 1);
    dl->addWidget(m_pSep, 0, 2);
    dl->addWidget(m_pThrough, 1, 0);
    dl->addWidget(mirrorLabel, 2, 0);
    dl->addWidget(m_pMirrorSep, 2, 1);
    top->addWidget(display);

    auto* unitRow = new QHBoxLayout;
    m_pUnit = new QComboBox(this);
    // The order matters: the item's index is the stored length unit, from 0 for the first entry to
    // 3 for the last.
    for (uint32_t id : {IDS_UNIT_MM, IDS_UNIT_CM, IDS_UNIT_DM, IDS_UNIT_M})
        m_pUnit->addItem(S(id));
    unitRow->addWidget(new QLabel(S(IDS_GEN_LENGTH_UNIT), this));
    unitRow->addWidget(m_pUnit);
    unitRow->addStretch(1);
    top->addLayout(unitRow);

    m_pAutoSave = Box(IDS_GEN_ASK_SAVE_CFG, this);
    m_pOscScale = Box(IDS_GEN_OSC_SCALE, this);
    m_pServiceData = Box(IDS_GEN_SERVICE_DATA, this);
    m_pOnLineSpect = Box(IDS_GEN_ONLINE_SPECTRUM, this);
    m_pRefinedSpect = Box(IDS_GEN_REFINED_SPECTRUM, this);
    m_pParDefaults = Box(IDS_GEN_PAR_DEFAULTS, this);
    m_pNoOscPause = Box(IDS_GEN_NO_OSC_PAUSE, this);
    for (QCheckBox* b : {m_pAutoSave, m_pOscScale, m_pServiceData, m_pOnLineSpect, m_pRefinedSpect,
                         m_pParDefaults, m_pNoOscPause})
        top->addWidget(b);
    auto* legendRow = new QHBoxLayout;
    m_pNoLegend = Box(IDS_GEN_NO_LEGEND, this);
    m_pFont = new QPushButton(S(IDS_GEN_CHOOSE), this);
    legendRow->addWidget(m_pNoLegend);
    legendRow->addWidget(m_pFont);
    legendRow->addStretch(1);
    top->addLayout(legendRow);
    m_pSyncStatic = Box(IDS_SYNC_TEXT_STATIC, this);
    m_pCalibSyncOsc = Box(IDS_GEN_CALIB_SYNC_OSC, this);
    m_pFullVersion = Box(IDS_GEN_FULL_VERSION, this);
    m_pFirmwareMsg = Box(IDS_GEN_FIRMWARE_MSG, this);
    // This box is hidden and put in no layout, yet Load and Save still use it, so the stored flag
    // survives an edit.
    m_pFirmwareMsg->setVisible(false);
    for (QCheckBox* b : {m_pSyncStatic, m_pCalibSyncOsc, m_pFullVersion})
        top->addWidget(b);

    auto* protocolRow = new QHBoxLayout;
    m_pProtocol = Box(IDS_GEN_PROTOCOL, this);
    m_pProtocolFile = new QLineEdit(this);
    // The field accepts up to 260 characters, while ToRecord keeps at most 255; Save therefore
    // checks the length before accepting a name.
    m_pProtocolFile->setMaxLength(260);
    protocolRow->addWidget(m_pProtocol);
    protocolRow->addWidget(m_pProtocolFile, 1);
    top->addLayout(protocolRow);

    auto* colourRow = new QHBoxLayout;
    m_pColour = new QPushButton(S(IDS_GEN_CHOOSE), this);
    colourRow->addWidget(new QLabel(S(IDS_GEN_SUM_LINE_COLOUR), this));
    colourRow->addWidget(m_pColour);
    colourRow->addStretch(1);
    top->addLayout(colourRow);

    auto* thickRow = new QHBoxLayout;
    m_pThickness = new QSpinBox(this);
    // The same limits as the clamp in ToRecord. A stored thickness of 15 is shown, and then saved,
    // as 10.
    m_pThickness->setRange(0, 10);
    thickRow->addWidget(new QLabel(S(IDS_GEN_LINE_THICKNESS), this));
    thickRow->addWidget(m_pThickness);
    thickRow->addStretch(1);
    top->addLayout(thickRow);
    top->addStretch(1);

    // One connection is enough for the two radio buttons: they share a parent and exclude each
    // other, so choosing either one toggles this one.
    connect(m_pDouble, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
    connect(m_pProtocol, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        // The colour is packed with red in the lowest byte, then green, then blue: 0xFF8000 means
        // red 0, green 128, blue 255. Cancelling the colour dialog returns an invalid colour and
        // keeps the old value. The choice reaches the settings only through Save.
        const QColor start(int(m_crTotal & 0xFF), int((m_crTotal >> 8) & 0xFF),
                           int((m_crTotal >> 16) & 0xFF));
        const QColor c = QColorDialog::getColor(start, this);
        if (c.isValid())
            m_crTotal = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    });
    connect(m_pFont, &QPushButton::clicked, this, [this] {
        // Without a font callback the button does nothing.
        if (m_fnSelectFont)
            m_fnSelectFont();
    });
}

void CGeneralSetupDlg::UpdateEnabling()
{
    // While the settings are not editable, only this constant and the separator are locked. The
    // separator also needs double numbering, and the file name follows its own check box alone.
    m_pDin->setEnabled(m_bEditable);
    m_pSep->setEnabled(m_bEditable && m_pDouble->isChecked());
    m_pProtocolFile->setEnabled(m_pProtocol->isChecked());
}

void CGeneralSetupDlg::Load(const CGeneralSetupData& d)
{
    // Set before the controls, because changing a button or box below can already run
    // UpdateEnabling, which reads this flag.
    m_bEditable = d.m_bEditable != 0;
    m_crTotal = d.m_crTotal;
    m_pAutoSave->setChecked(d.m_bAutoSaveCfg);
    (d.m_nNumbering == 0 ? m_pDouble : m_pThrough)->setChecked(true);
    // A missing text gives -1, which clears the selection. For an empty separator it stays that
    // way, so Save reads an empty text and the record gets its zero byte back.
    const int sep = m_pSep->findText(d.m_strSep);
    m_pSep->setCurrentIndex(sep);
    if (sep < 0 && !d.m_strSep.isEmpty()) {
        // A stored character the list does not offer stays selectable as it is.
        m_pSep->addItem(d.m_strSep);
        m_pSep->setCurrentIndex(m_pSep->count() - 1);
    }
    m_pMirrorSep->setEditText(d.m_strMirrorSep);
    // Save returns this copy, so the mirror separator passes through the page unchanged.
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
    // An unknown unit such as 7 leaves the list without a selection instead of showing a wrong
    // one. Save then skips the field, and the value already in the caller's object remains.
    m_pUnit->setCurrentIndex(d.m_nLengthUnit >= 0 && d.m_nLengthUnit < 4 ? d.m_nLengthUnit : -1);
    // Needed even after the signals above, since toggled is emitted only on a change: a protocol
    // box that was clear and is loaded clear would leave the file name enabled.
    UpdateEnabling();
}

bool CGeneralSetupDlg::Save(CGeneralSetupData& d)
{
    // Parsed into locals, so a refusal of any field leaves d exactly as it was. The ranges are 1
    // to 1000000 for the first constant and 100 to 100000 for the page size.
    uint32_t din = 0, pageSize = 0;
    if (!CGeneralSetupData::ParseUnsigned(m_pDin->text(), 1, 1000000, &din))
        return Refuse(m_pDin, 1, 1000000);
    if (!CGeneralSetupData::ParseUnsigned(m_pPageSize->text(), 100, 100000, &pageSize))
        return Refuse(m_pPageSize, 100, 100000);
    // A name the record would keep cut would send the next periods to another file.
    if (!CGeneralSetupData::ProtocolNameFits(m_pProtocolFile->text())) {
        const QString name = m_pProtocolFile->text();
        platform::MessageBox(zk::FormatString<IDS_PROTOCOL_NAME_TOO_LONG>(name.toUtf8().constData()),
                             zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
        m_pProtocolFile->setFocus();
        m_pProtocolFile->selectAll();
        return false;
    }
    // All checks have passed by this point, and nothing below can refuse.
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
    // With no unit selected the index is -1, which must not be stored as a unit.
    if (m_pUnit->currentIndex() >= 0)
        d.m_nLengthUnit = m_pUnit->currentIndex();
    d.m_crTotal = m_crTotal;
    return true;
}
