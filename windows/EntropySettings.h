// The statistical criterion's settings: the record TAGEntropyParams (held in memory only, with its
// defaults at every start), its channel selection and export names, and the criterion's parameter
// list (twelve hit parameters by key; a position in the list indexes every per-parameter array).
// The main frame owns one CEntropySettings; the record's two pointers point into it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CZKNXMComboBox;

// The settings record. Natural alignment (it is never stored): the double at 96 is preceded by four
// bytes of padding, kept as a field so that comparing the record's leading bytes is well defined.
struct TAGEntropyParams {
    static constexpr int kParams = 12;

    int32_t nShow;               // 1 = the criterion window exists and computes
    int32_t nChanged;            // non-zero after an OK that changed a setting or the channels
    int32_t nPerChannel;         // samples per channel; always 1
    int32_t nTimeWindow;         // the time window option; kept off
    int32_t nAutoRange[kParams]; // per position: range taken from the replayed file
    int32_t nSaveToFile;         // write every sample's values to the export file
    int32_t nReserved;           // written 0
    int32_t nSameName;           // the export file is named after the data file
    int32_t nSampling;           // 0 fixed number of hits, 1 fixed duration
    uint32_t nPulses;            // hits in one sample (N)
    uint32_t nHitsAvailable;     // hits of the replayed file on the selected channels
    uint32_t nMeasDuration;      // seconds of the replayed measurement, all bits set when unknown
    uint32_t nPad;               // alignment, always 0
    double dSampleDuration;      // seconds, for sampling by duration
    uint32_t nOverlap;           // hits shared by consecutive samples
    float fRangeMin[kParams];    // per position: lower end of the histogram range
    float fRangeMax[kParams];    // per position: upper end
    int32_t nXParam;             // key of the parameter whose entropy is X
    int32_t nYParam;             // key of the parameter whose function is Y
    int32_t nYFunc;              // 66 maximum, 67 mode, 68 mean
    int32_t nChannelCount;       // entries of the channel selection
    int32_t nSelChannels;        // -1 all channels, else the number selected
    int32_t nParamCount;         // entries of the parameter list (12)
    uint32_t nIntervals;         // bins per histogram, 4 to 64
    int32_t* pChannels;          // one flag per channel, 1 = selected
    QString* pExportName;        // the export file's path
};
static_assert(offsetof(TAGEntropyParams, nSameName) == 72);
static_assert(offsetof(TAGEntropyParams, dSampleDuration) == 96);
static_assert(offsetof(TAGEntropyParams, nChannelCount) == 216);
static_assert(offsetof(TAGEntropyParams, nSelChannels) == 220);
static_assert(offsetof(TAGEntropyParams, pChannels) == 232);
static_assert(offsetof(TAGEntropyParams, pExportName) == 240);

class CEntropySettings
{
public:
    // Y functions.
    static constexpr int FUNC_MAX = 66;
    static constexpr int FUNC_MODE = 67;
    static constexpr int FUNC_MEAN = 68;
    // The position of the sample interval (key 64) in the list.
    static constexpr int POS_INTERVAL = 6;
    // Bytes compared to tell a change: every field before the two pointers.
    static constexpr size_t kComparedBytes = offsetof(TAGEntropyParams, pChannels);

    CEntropySettings();
    CEntropySettings(const CEntropySettings&) = delete;
    CEntropySettings& operator=(const CEntropySettings&) = delete;

    // The record filled with its defaults, without channels and with null pointers.
    static TAGEntropyParams Defaults();

    // ---- The parameter list ----
    // Key of a position (0 to 11), -1 outside the list.
    static int KeyAt(int position);
    // Position of a key, -1 when the list has none.
    static int PositionOf(int key);
    // Duration, rise time, counts and frequency take whole values.
    static bool IsIntegerValued(int position);
    // Text of a key in the lists (system types 6 and 7 call key 16 the frequency).
    static QString ParamName(int key, uint16_t systemType);
    // Title of a key in the window's caption.
    static QString ParamTitle(int key, uint16_t systemType);
    // The window's caption: the Y function ("max( ", "mode( ", "mean( ", else " "), the Y
    // parameter's title, " ) / ", "X( ", the X parameter's title and " )".
    static QString WindowCaption(const TAGEntropyParams& params, uint16_t systemType);
    // The upper end L of the Y axis (in the Y parameter's units) for a Y parameter key.
    static int YAxisLimit(int key);
    // Whether the Y axis offers a logarithmic scale for a Y parameter key.
    static bool OffersLogScale(int key);
    // Empties the combo and fills it with the twelve parameters, in list order.
    static void FillParamCombo(CZKNXMComboBox& combo, uint16_t systemType);
    // Empties the combo and fills it with "max", "mode" and "mean".
    static void FillFuncCombo(CZKNXMComboBox& combo);

    // ---- Export names ----
    // The export name that goes with a data file: its path with the extension of the file's name
    // (not of a folder) replaced by ".txt", or ".txt" appended when it has none; a data file that
    // already ends in ".txt" gets a second ".txt", so the export never overwrites it. Empty for an
    // empty path.
    static QString SameNameExport(const QString& dataPath);
    // A name with its file's extension replaced by ".txt" (appended when it has none); empty stays
    // empty.
    static QString WithTxtExtension(const QString& name);

    // ---- The frame's copy ----
    // Makes the channel selection cover count channels: a new selection, or one made while every
    // channel was selected, selects every channel; otherwise the flags of the channels both counts
    // cover stay and new channels are cleared, and the selected number is counted anew. False when
    // the selection cannot be allocated (reported by the caller).
    bool ResizeChannels(uint32_t count);

    TAGEntropyParams m_Rec;
    std::vector<int32_t> m_arrChannels;
    QString m_strExportName; // what the record's export name points at
    QString m_strOwnName;    // the export name the operator chose for himself
};
