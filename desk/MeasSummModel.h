// The values and rules of the new-measurement dialog, without widgets: one value per control,
// the mapping between the values and the measurement settings record, the adjustments made when
// the dialog opens, the checks made when values are read back from the controls, the effects of
// the dialog's check boxes and buttons on the other controls, and the acceptance on OK. The
// dialog window (CMeasSumm) only shows the values and passes the operator's actions here.
#pragma once

#include "platform/Win.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

struct TAG_MEAS_HEADER;

// What the dialog needs of the rest of the program. The main frame hands in an implementation
// over the kernel and the application object's folder helpers; tests use fakes. (The file dialog
// is the program's prompt, files/FilePrompt.h, through the file-name seam.)
class IMeasSummEnv
{
public:
    virtual ~IMeasSummEnv() = default;
    // Non-zero when every acquisition device supports the fast mode (the averaging time may be
    // edited then).
    virtual int GetFastAbility() = 0;
    // Splits path into its folder (full path with a final '/', empty when the path has none) and
    // its name; FALSE when the folder cannot be entered.
    virtual BOOL SplitFilePath(const QString& path, QString* folder, QString* name) = 0;
    // The remembered folder of a file type ("ZKD", "OSC", "CFG") for saving or loading, else the
    // folder of path; it may become the current folder.
    virtual QString GetFolder(const QString& type, int forSave, const QString& path) = 0;
    // Remembers the folder of path for type: mode 1 for loading, 0 for saving, 2 both.
    virtual void StoreFolder(const QString& path, const QString& type, int mode) = 0;
    // The pre-filter editor over the 672-byte pre-filter record; true when it ended with OK and
    // changed the record. Without an editor the dialog's settings button stays disabled.
    virtual bool HasPreFilterEditor() { return false; }
    virtual bool EditPreFilter(uint8_t* /*preFilter*/, int /*size*/) { return false; }
    // The bytes available to the program on the volume that holds folder, and the volume's root
    // path; false when they cannot be read.
    virtual bool GetDiskFree(const QString& folder, double* bytes, QString* volume);
};

class CMeasSummModel
{
public:
    // Control ids: edits, check boxes, buttons and texts of the dialog.
    static constexpr int IDC_MEAS_HOURS = 1113;
    static constexpr int IDC_MEAS_MINUTES = 1114;
    static constexpr int IDC_TIME_LIMIT = 1076;
    static constexpr int IDC_MAX_HITS = 1082;
    static constexpr int IDC_HIT_LIMIT = 1077;
    static constexpr int IDC_MAX_COUNTS = 1083;
    static constexpr int IDC_COUNT_LIMIT = 1078;
    static constexpr int IDC_MAX_FILE_SIZE = 1084;
    static constexpr int IDC_SIZE_LIMIT = 1079;
    static constexpr int IDC_MAX_SDO = 1085;
    static constexpr int IDC_SDO_LIMIT = 1080;
    static constexpr int IDC_REPEAT = 1081;
    static constexpr int IDC_SCALE_HOURS = 1121;
    static constexpr int IDC_SCALE_MINUTES = 1122;
    static constexpr int IDC_AVG_TIME = 1120;
    static constexpr int IDC_SCROLLING = 1040;
    static constexpr int IDC_NO_DATA = 1168;
    static constexpr int IDC_NO_PARAM = 1170;
    static constexpr int IDC_NO_NOISE = 1172;
    static constexpr int IDC_NO_SDO = 1169;
    static constexpr int IDC_USE_PREFILTER = 1171;
    static constexpr int IDC_PREFILTER_SETUP = 1315;
    static constexpr int IDC_OBJECT = 1110;
    static constexpr int IDC_OPERATOR = 1111;
    static constexpr int IDC_REFERENCE = 1125;
    static constexpr int IDC_COMMENT = 1112;
    static constexpr int IDC_DATA_NAME = 1116;
    static constexpr int IDC_CONFIG_NAME = 1118;
    static constexpr int IDC_SDO_NAME = 1123;
    static constexpr int IDC_FRAMES = 1446;
    static constexpr int IDC_BROWSE_DATA = 1364;
    static constexpr int IDC_BROWSE_SDO = 1126;
    static constexpr int IDC_FREE_SPACE = 1436;

    // Sizes of the record's text fields and the longest texts the edits take.
    static constexpr int TEXT_FIELD = 255;
    static constexpr int COMMENT_FIELD = 1000;
    static constexpr int NAME_CHARS = 255;
    // Number of oscillogram frames: no limit.
    static constexpr uint32_t FRAMES_UNLIMITED = 0xFFFFFFFF;
    // Items of the frame combo; the last one is "unlimited".
    static constexpr int FRAME_ITEMS = 4;

    // What the controls hold. Edits and check boxes by control id (a control missing from the
    // maps is left as it is when read back); the frame combo's text and selected item (-1 none).
    struct Controls {
        QHash<int, QString> text;
        QHash<int, int> check;
        QString framesText;
        int framesSel = -1;
    };

    // ---- Values (the constructor's defaults) -------------------------------------------------
    uint32_t m_nMeasHours = 0; // maximum measurement time
    uint32_t m_nMeasMinutes = 0;
    int m_bTimeLimit = 1;
    uint32_t m_nMaxHits = 1;
    int m_bHitLimit = 0;
    uint32_t m_nMaxCounts = 1;
    int m_bCountLimit = 0;
    uint32_t m_nMaxFileSize = 100; // kilobytes
    int m_bSizeLimit = 0;
    uint32_t m_nMaxSdo = 10;
    int m_bSdoLimit = 0;
    int m_bRepeat = 0;
    uint32_t m_nScaleHours = 0; // initial span of the time axis
    uint32_t m_nScaleMinutes = 0;
    float m_fAvgTime = 1.0f; // averaging time, seconds
    int m_nScrolling = 0;    // 0 no window scrolls, 1 all, 2 some
    int m_bNoData = 0;
    int m_bNoParam = 0;
    int m_bNoNoise = 0;
    int m_bNoSdo = 1;
    int m_bUsePreFilter = 0;
    uint8_t m_PreFilter[672] = {};
    QString m_strObject;
    QString m_strOperator;
    QString m_strReference;
    QString m_strComment;
    QString m_strDataName; // names without folder once the dialog is open
    QString m_strConfigName;
    QString m_strSdoName;
    uint32_t m_nNumSdo = 0; // oscillogram frames to record; FRAMES_UNLIMITED
    int m_bFastAbility = 0; // the averaging time may be edited
    int m_bPreFilterEditor = 0;

    // ---- Mapping to and from the measurement settings record ---------------------------------
    // Takes every value from the record. The averaging time only with the fast ability (else the
    // default 1 s stays). The data and oscillogram names are the proposed ones (the base name
    // with its counter), not the record's; the configuration name is the record's.
    void Load(const TAG_MEAS_HEADER& rec, int fastAbility, const QString& dataName, const QString& sdoName,
              int scrolling);
    // Writes every value into the record: texts through the field codec, the comment's length
    // as its flag, the averaging time in microseconds, the names joined with the remembered
    // saving folder of their type. The current folder is restored afterwards.
    void Store(TAG_MEAS_HEADER* rec, IMeasSummEnv& env) const;

    // ---- The dialog's life --------------------------------------------------------------------
    // Opening: default texts and times, the names split into folder and name with their folders
    // remembered per type, the pre-filter editor's presence.
    void Open(IMeasSummEnv& env);
    // The items of the frame combo.
    static QStringList FrameItems();
    // Whether a control is enabled by the present values.
    bool IsEnabled(int id) const;
    // The averaging edit is read-only without the fast ability.
    bool IsAvgReadOnly() const { return !m_bFastAbility; }
    // The free-space text for the names as the name edits show them: one line for the volume of
    // the data file's folder and one more for that of the oscillogram file's folder when it is
    // another volume.
    static QString FreeSpaceText(IMeasSummEnv& env, const QString& dataName, const QString& sdoName);

    // Writes the values into the controls.
    void ToControls(Controls* c) const;
    // Reads the values back from the controls. The check boxes are always taken. Numbers are
    // range-checked in the order of the controls and texts must fit their record fields; with an
    // environment, the names of the files to be written must also be names without folder that
    // fit their record fields with the folder they are saved in. The first failure is shown,
    // *focus receives its control, the numbers and texts are left as they were and the result
    // is 0.
    int FromControls(const Controls& c, int* focus, IMeasSummEnv* env = nullptr);

    // ---- Actions (after the values were read back) ---------------------------------------------
    void OnNoData();      // "Не сохранять данные" clicked
    void OnNoSdo();       // "Не сохранять данные OSC" clicked
    void OnLimit(int id); // a limit check box clicked
    void OnScrolling();   // the scrolling box clicked: on unless it was fully on
    // A browse button: the file dialog in save mode; an accepted file's name goes into the name
    // field and its folder is remembered. 1 when a file was accepted.
    int Browse(int sdo, IMeasSummEnv& env);
    // The settings button: the pre-filter editor; 1 when the pre-filter changed.
    int EditPreFilter(IMeasSummEnv& env);
    // OK: reads the values back, checks the names of the files to be written and the frame
    // count, asks about the pre-filter and requires a limit. 1: the dialog ends with OK. 0: it
    // stays open, with *focus the control to focus (0 none) and *rewrite set when the controls
    // are to be written again from the values (after the pre-filter question).
    int OnOk(const Controls& c, IMeasSummEnv& env, int* focus, bool* rewrite = nullptr);

private:
    // folder + name, with the current folder for an empty folder.
    static QString JoinPath(const QString& folder, const QString& name);
    // The full path a name is stored with; the current folder is restored afterwards.
    static QString SavePath(IMeasSummEnv& env, const QString& type, const QString& name);
    static bool CheckName(IMeasSummEnv& env, const QString& type, const QString& name);
};
