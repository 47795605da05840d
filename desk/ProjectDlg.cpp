/*
 * Asks for a new project's name, folder and four optional file names, and leaves the answers in
 * public members. Each handler follows one pattern: UpdateData(true) reads the controls into the
 * members, the members are changed, and UpdateData(false) shows them again. Values set from
 * outside therefore need UpdateData(false) before the dialog runs, or the next read overwrites
 * them with what the controls hold. Accepting goes through Validate, which also makes the project
 * folder the process's current directory.
 */
#include "ProjectDlg.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Limits typed text and also text set from the members: QLineEdit cuts what is longer, and the
// next UpdateData(true) reads back the cut text.
constexpr int kMaxText = 260;

} // namespace

CProjectDlg::CProjectDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("253"));
    setWindowTitle(zk::LoadString(prj::IDS_NEW_PROJECT_TITLE));
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(zk::LoadString(prj::IDS_NEW_PROJECT_NAME), this);
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("1320"));
    m_pName->setMaxLength(kMaxText);
    nameLabel->setBuddy(m_pName);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_pName, 0, 1, 1, 2);
    auto* pathLabel = new QLabel(zk::LoadString(prj::IDS_NEW_PROJECT_PATH), this);
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("1454"));
    m_pPath->setMaxLength(kMaxText);
    m_pPath->setMinimumWidth(320);
    pathLabel->setBuddy(m_pPath);
    auto* browse = new QPushButton(zk::LoadString(prj::IDS_NEW_PROJECT_BROWSE), this);
    browse->setObjectName(QStringLiteral("1119"));
    grid->addWidget(pathLabel, 1, 0);
    grid->addWidget(m_pPath, 1, 1);
    grid->addWidget(browse, 1, 2);
    const int checkIds[4] = {1467, 1468, 1469, 1470};
    const int editIds[4] = {1321, 1322, 1323, 1324};
    for (int i = 0; i < 4; ++i) {
        // The label ids are reached by adding i, so they must be consecutive and in the order
        // location, speed, loading, settings, the same order as the arrays in UpdateData and
        // Validate.
        m_pChecks[i] = new QCheckBox(zk::LoadString(prj::IDS_NEW_PROJECT_LOC_FILE + uint32_t(i)), this);
        m_pChecks[i]->setObjectName(QString::number(checkIds[i]));
        m_pFiles[i] = new QLineEdit(this);
        m_pFiles[i]->setObjectName(QString::number(editIds[i]));
        m_pFiles[i]->setMaxLength(kMaxText);
        grid->addWidget(m_pChecks[i], 2 + i, 0);
        grid->addWidget(m_pFiles[i], 2 + i, 1, 1, 2);
        connect(m_pChecks[i], &QCheckBox::toggled, this, [this] {
            UpdateData(true);
            EnableFiles();
        });
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(prj::IDS_NEW_PROJECT_CREATE), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("1"));
    buttons->addButton(zk::LoadString(viewstr::IDS_CANCEL), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 6, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CProjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited comes only from the user's typing, so the setText calls in UpdateData do not
    // start OnNameChanged again.
    connect(m_pName, &QLineEdit::textEdited, this, [this] { OnNameChanged(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    EnableFiles();
}

void CProjectDlg::UpdateData(bool save)
{
    // setChecked below emits toggled, whose handler calls UpdateData(true). Without this guard
    // that nested call would read file fields not yet filled and overwrite the members still
    // waiting to be shown.
    if (m_bUpdating)
        return;
    QString* files[4] = {&m_strLocFile, &m_strVelFile, &m_strLoadFile, &m_strCfgFile};
    int* checks[4] = {&m_bLocFile, &m_bVelFile, &m_bLoadFile, &m_bCfgFile};
    if (save) {
        m_strName = m_pName->text();
        m_strPath = m_pPath->text();
        for (int i = 0; i < 4; ++i) {
            *checks[i] = m_pChecks[i]->isChecked() ? 1 : 0;
            *files[i] = m_pFiles[i]->text();
        }
        return;
    }
    m_bUpdating = true;
    m_pName->setText(m_strName);
    m_pPath->setText(m_strPath);
    for (int i = 0; i < 4; ++i) {
        m_pChecks[i]->setChecked(*checks[i] != 0);
        m_pFiles[i]->setText(*files[i]);
    }
    m_bUpdating = false;
    EnableFiles();
}

void CProjectDlg::EnableFiles()
{
    for (int i = 0; i < 4; ++i)
        m_pFiles[i]->setEnabled(m_pChecks[i]->isChecked());
}

void CProjectDlg::OnNameChanged()
{
    // Reading first keeps the state of the check boxes through the round trip. The path and file
    // names are then replaced even if they were typed by hand: base folder C:/Work and name Well
    // give C:/Work/Well and four times Well.
    UpdateData(true);
    m_strPath = QDir(m_strBaseFolder).filePath(m_strName);
    m_strLocFile = m_strVelFile = m_strLoadFile = m_strCfgFile = m_strName;
    UpdateData(false);
}

void CProjectDlg::OnBrowse()
{
    UpdateData(true);
    const QString start = QFileInfo(m_strPath).isDir() ? m_strPath : m_strBaseFolder;
    platform::FileNameRequest request;
    request.mode = platform::FileNameRequest::chooseFolder;
    request.folder = start;
    request.parent = this;
    QString chosen;
    if (!platform::AskFileName(request, &chosen))
        return;
    // The chosen folder becomes the new base, so later edits of the name stay under it. Choosing
    // D:/Data for the name Well gives D:/Data/Well, not D:/Data itself.
    m_strBaseFolder = chosen;
    m_strPath = QDir(m_strBaseFolder).filePath(m_strName);
    UpdateData(false);
}

bool CProjectDlg::Validate()
{
    UpdateData(true);
    const QString path = QDir::cleanPath(m_strPath);
    // The folder is made one level deep when it does not exist yet.
    bool ok = !m_strName.trimmed().isEmpty() && !path.isEmpty() && QDir::setCurrent(path);
    // Reached when the current directory could not be set. mkdir makes just the last level and
    // fails if the parent is missing, so the second setCurrent runs only for a folder made here.
    if (!ok && !m_strName.trimmed().isEmpty() && !path.isEmpty() && QDir().mkdir(path))
        ok = QDir::setCurrent(path);
    if (!ok) {
        QString text = zk::LoadString(prj::IDS_BAD_PROJECT_NAME);
        text.replace(QLatin1String("%s"), m_strName);
        platform::MessageBox(text, zk::LoadString(prj::IDS_NEW_PROJECT_TITLE), MB_OK | MB_ICONWARNING);
        return false;
    }
    m_strPath = path;
    QString* files[4] = {&m_strLocFile, &m_strVelFile, &m_strLoadFile, &m_strCfgFile};
    // Only the last extension goes, along with the folder: D:/in/lines.v2.dat becomes lines.v2. An
    // empty name stays empty.
    for (QString* f : files)
        *f = QFileInfo(*f).completeBaseName();
    UpdateData(false);
    return true;
}

void CProjectDlg::accept()
{
    if (Validate())
        QDialog::accept();
}
