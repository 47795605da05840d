// The new-project dialog: the project's name and folder (the folder follows the name inside the
// base folder, or one chosen with "Обзор") and four optional files (location, velocity, loading
// lines, settings) with their names. "Создать" makes the folder when it does not exist yet (one
// level) and refuses a folder that cannot be made; the file names come back bare (no folder, no
// extension).
#pragma once

#include <QDialog>
#include <QString>


class QCheckBox;
class QLineEdit;

class CProjectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CProjectDlg(QWidget* parent = nullptr);

    // Controls into the members and back.
    void UpdateData(bool save);
    // The name edited: the path becomes base folder / name, the four files the name.
    void OnNameChanged();
    // The folder chosen in the folder dialog (the dialog seam's).
    void OnBrowse();
    // "Создать": true when the dialog may close (the folder exists or was made).
    bool Validate();
    void accept() override;

    QString m_strName;
    QString m_strPath;
    QString m_strBaseFolder;
    int m_bLocFile = 0;
    int m_bVelFile = 0;
    int m_bLoadFile = 0;
    int m_bCfgFile = 0;
    QString m_strLocFile;
    QString m_strVelFile;
    QString m_strLoadFile;
    QString m_strCfgFile;

private:
    void EnableFiles();

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pPath = nullptr;
    QCheckBox* m_pChecks[4] = {};
    QLineEdit* m_pFiles[4] = {};
    bool m_bUpdating = false;
};
