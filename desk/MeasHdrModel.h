// What the data-file header dialog shows of a measurement settings record, and the one write it
// makes: the texts it edits put back into its copy of the record, and that record written over the
// 3864 bytes at offset 96 of the data file, nothing else of the file touched.
#pragma once

#include "files/FileHeaders.h"

#include <QString>

#include <cstdint>

class CFileException;

class CMeasHdrModel
{
public:
    CMeasHdrModel();

    // Fills the shown values from the record and keeps a copy of it. A record whose averaging
    // interval is in whole seconds (+4 = 0) is converted to microseconds in the caller's record.
    void SetMeasData(TAG_MEAS_HEADER* rec);
    // The record copy (changed only by StoreTexts and the conversion above).
    void GetMeasData(TAG_MEAS_HEADER* rec) const;
    // Object, operator, reference and comment into the record copy; the record marked edited.
    void StoreTexts();
    // Writes the record copy over the record of the file at path. 1 on success; 0 with *error
    // (when given) describing the failure. The file is never created or cut.
    int WriteRecord(const QString& path, CFileException* error) const;

    // The tables of the record's codes.
    static QString FileKindText(uint16_t kind, uint16_t changed);
    static QString StopReasonText(uint32_t reason);
    // The name of a location scheme code, empty for codes that name none.
    static QString SchemeName(uint32_t code);
    // "dd.mm.yy  -  hh:mm:ss" in local time.
    static QString TimeText(uint32_t seconds);

    // ---- shown values ----
    QString m_strStopReason;
    uint32_t m_nScaleHours = 0;
    uint32_t m_nScaleMinutes = 0;
    float m_fInterval = 1.0f; // seconds
    QString m_strStartTime;
    QString m_strEndTime;
    QString m_strHits;
    QString m_strSourceFile;
    QString m_strDataSource;
    QString m_strLocation;
    int m_bNoise = 0;
    int m_bParam = 0;
    int m_bPreFilter = 0;
    int m_bSdoSaved = 0;
    int32_t m_nSdoOrdered = 0;
    QString m_strSdoFile;
    QString m_strConfigFile;
    QString m_strObject;
    QString m_strOperator;
    QString m_strReference;
    QString m_strComment;

    TAG_MEAS_HEADER m_Header{};
    uint8_t m_PreFilter[sizeof(TAG_MEAS_HEADER::PreFilter)] = {};
};
