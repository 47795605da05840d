// The stored-data view's commands over generated files: the paired oscillogram file and the flags
// column, deleting hits and saving the reduced copy with its reduced oscillogram file, closing
// with unsaved deletions, the clipboard text, the oscillogram of a row, column widths.
#include "ViewFixture.h"

using namespace dftest;

namespace
{

// Eight hits over two pages of four (hit 7 names a channel the file does not have, hit 8 is of the
// older form), a gain change, a record of an unknown kind and an averaged record; frames for hits
// 1, 2, 5 and 6, and a frame accompanying hit 2's frame.
struct SPair {
    QString data, sdo;
};

std::vector<TAG_SDO_FRAME> Frames()
{
    return {Frame(0, 100010, 16), Frame(1, 200010, 8), Frame(1, 200011, 4, 2), Frame(0, 1000010, 16),
            Frame(0, 1100010, 16)};
}

SPair WritePair(CKernel& kernel, const QString& folder, const QString& storedSdo = QString(),
                uint32_t sdoStart = kStart, uint32_t countInHeader = 5)
{
    SPair p{folder + QStringLiteral("/run.zkd"), folder + QStringLiteral("/run.osc")};
    const QString stored = storedSdo.isEmpty() ? p.sdo : storedSdo;
    WriteDataFile(kernel, p.data, MeasRecord(p.data, stored), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 100000));
        s.AddHit(Hit(1, 2000, 200000));
        s.AddHit(Hit(2, 500, 300000));
        s.AddHit(Hit(3, 700, 400000));
        s.AddHit(Hit(0, 1000, 1000000));
        s.AddCommand(0, 14, 40);
        s.AddHit(Hit(0, 1000, 1100000));
        s.AddHit(Hit(9, 1000, 1200000));
        s.AddOldHit(Hit(3, 3000, 1300000));
        const uint32_t unknownHead = zk::records::MakeRecordHeader(12, 8);
        s.AddRaw(QByteArray(reinterpret_cast<const char*>(&unknownHead), 4) + QByteArray(8, 'x'));
        s.AddAverage(1);
    });
    TAG_MEAS_HEADER rec = MeasRecord(p.data, stored);
    rec.dwStartTime = sdoStart;
    WriteSdoFile(kernel, p.sdo, rec, Frames(), countInHeader);
    return p;
}

QString Flags(const CFilterViewModel& m, int row)
{
    for (int c = 0; c < m.ColumnCount(); ++c)
        if (m.m_arColumns[size_t(c)].nCode == 19)
            return m.GetItemText(row, c);
    return QString();
}

} // namespace

TEST_F(ViewTest, TheOscillogramFileIsPairedWhenItFits)
{
    const QString folder = dir.path();
    const QString notFound = QStringLiteral("Файл осциллограмм: %1 не найден!\nЖелаете найти его самостоятельно "
                                            "или выбрать другой?");
    // Stored under another folder: the file of that name next to the data file is taken.
    SPair p = WritePair(env.kernel, folder, QStringLiteral("/elsewhere/run.osc"));
    auto m = Open(p.data);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(m->m_Osc.m_strPath, p.sdo);
    EXPECT_EQ(m->m_Osc.Count(), 5u);
    EXPECT_EQ(Flags(*m, 0), QStringLiteral("<++> -  - 1"));
    EXPECT_EQ(Flags(*m, 1), QStringLiteral("<++> -  - 2"));
    EXPECT_EQ(Flags(*m, 2), QStringLiteral("<++> -  -  - "));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A frame count of 0 in the summary: the frames are counted; a last frame cut short is left out.
    p = WritePair(env.kernel, folder, QString(), kStart, 0);
    QFile cut(p.sdo);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(cut.size() - 3));
    cut.close();
    m = Open(p.data);
    EXPECT_EQ(m->m_Osc.Count(), 4u);

    // Started before the data file: not paired, the operator is asked (No).
    p = WritePair(env.kernel, folder, QString(), kStart - 5);
    boxes.Clear();
    m = Open(p.data);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(m->m_Osc.Count(), 0u);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файл данных: %1 и файл осциллограмм: %2 несовместимы!\n"
                                                      "Желаете выбрать другой файл осциллограмм?")
                                           .arg(p.data, p.sdo)});
    EXPECT_EQ(Flags(*m, 0), QStringLiteral("<++> -  -  - "));
    // ... and not asked at all when the program filters from the command line.
    boxes.Clear();
    CFilterViewModel batch(p.data, 0, 1, 1);
    batch.m_strFltFile = Path(QStringLiteral("f.flt"));
    ASSERT_TRUE(batch.LoadData(TRUE));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Not found: Yes lets the operator pick another file, which is then paired.
    const QString other = Path(QStringLiteral("other.osc"));
    p = WritePair(env.kernel, folder);
    ASSERT_TRUE(QFile::rename(p.sdo, other));
    boxes.Clear();
    boxes.answers = {IDYES};
    env.files.push_back(other);
    m = Open(p.data);
    EXPECT_EQ(boxes.texts, QStringList{notFound.arg(p.sdo)});
    EXPECT_EQ(m->m_Osc.m_strPath, other);
    EXPECT_EQ(m->m_Osc.Count(), 5u);
    // Without the option to open it, nothing is looked for.
    boxes.Clear();
    m = Open(p.data, 1, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(m->m_Osc.Count(), 0u);
}

TEST_F(ViewTest, SavingLeavesOutTheDeletedHitsAndTheirFrames)
{
    const SPair p = WritePair(env.kernel, dir.path());
    auto m = Open(p.data);
    ASSERT_TRUE(loaded);
    // Page 2: hits 5, 6 and the old-form hit 8 (hit 7 names a channel the file does not have).
    ASSERT_TRUE(m->OnNextPage());
    ASSERT_EQ(Items(*m), (std::vector<LPARAM>{5, 6, 8}));
    EXPECT_EQ(m->DeleteRows({1}), 1);
    EXPECT_EQ(Items(*m), (std::vector<LPARAM>{5, 8}));
    EXPECT_EQ(m->m_bUnsaved, 1);
    // A page change asks first; Cancel stays.
    boxes.answers = {IDCANCEL};
    EXPECT_FALSE(m->OnPrevPage());
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Изменения в файле не сохранены!\nПродолжить?")});
    EXPECT_EQ(m->m_nCurPage, 1u);

    const QString outData = Path(QStringLiteral("out.zkd")), outSdo = Path(QStringLiteral("out.osc"));
    env.files = {outData, outSdo};
    boxes.Clear();
    m->OnSave(); // "Загрузить полученный файл?" answered No
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Загрузить полученный файл?")});
    EXPECT_EQ(m->m_bUnsaved, 0);
    EXPECT_EQ(env.projectFiles, QStringList{outData + QStringLiteral(" <- ") + p.data});
    ASSERT_EQ(env.prompts.size(), 2);
    EXPECT_TRUE(env.prompts[0].startsWith(QStringLiteral("0|Данные Zelkor (*.zkd)|")));
    EXPECT_TRUE(env.prompts[1].startsWith(QStringLiteral("0|Данные Zelkor OSC (*.osc)|")));

    // The data copy: the same heads with the origin "filtered" and the new total, the image, and
    // the records without hit 6 and hit 7, every hit in the 52-byte form, no unknown kinds.
    const QByteArray src = ReadAll(p.data), out = ReadAll(outData);
    EXPECT_EQ(out.left(96), src.left(96));
    const TAG_MEAS_HEADER hdr = As<TAG_MEAS_HEADER>(out, 96);
    EXPECT_EQ(hdr.wDataFileKind, 1);
    EXPECT_EQ(hdr.dwHitTotal, 6u);
    EXPECT_EQ(CopyAnsiToWide(hdr.szSdoFile, 255), QStringLiteral("out.osc"));
    EXPECT_EQ(out.mid(3960, qsizetype(m->m_nFirstRecord) - 3960), src.mid(3960, qsizetype(m->m_nFirstRecord) - 3960));
    std::vector<SRecord> records;
    ASSERT_TRUE(ParseStream(out, qsizetype(m->m_nFirstRecord), &records));
    std::vector<uint16_t> kinds;
    std::vector<uint16_t> channels;
    for (const SRecord& r : records) {
        kinds.push_back(r.kind);
        if (r.kind == 5)
            channels.push_back(As<TAG_EV_DATA_OUT>(r.payload).wChannel);
    }
    EXPECT_EQ(kinds, (std::vector<uint16_t>{5, 5, 5, 5, 5, 1, 5, 4}));
    EXPECT_EQ(channels, (std::vector<uint16_t>{0, 1, 2, 3, 0, 3}));
    // The old-form hit in its new form: no third coordinate, no gain.
    const TAG_EV_DATA_OUT old = As<TAG_EV_DATA_OUT>(records[6].payload);
    EXPECT_EQ(old.wChannel, 3);
    EXPECT_EQ(old.nResult[2], HIT_NO_VALUE);
    EXPECT_EQ(old.nGain, 0);

    // The oscillogram copy: hit 6's frame gone; the accompanying frame stays with hit 2's; every
    // frame names its new place; the heads carry the new count.
    const QByteArray osc = ReadAll(outSdo), sdoSrc = ReadAll(p.sdo);
    EXPECT_EQ(osc.left(96), sdoSrc.left(96));
    const TAG_MEAS_HEADER oscHdr = As<TAG_MEAS_HEADER>(osc, 96);
    EXPECT_EQ(oscHdr.nNumSdo, 4);
    EXPECT_EQ(oscHdr.dwHitTotal, 6u);
    EXPECT_EQ(As<TAG_SDO_HEADER>(osc, 3960).dwFrames, 4u);
    qsizetype pos = qsizetype(m->m_Osc.m_nFirstFrame);
    std::vector<uint64_t> times;
    while (pos < osc.size()) {
        const TAG_SDO_FRAME f = As<TAG_SDO_FRAME>(osc, pos);
        EXPECT_EQ(uint64_t(f.dwPosLow) | uint64_t(f.dwPosHigh) << 32, uint64_t(pos));
        times.push_back(uint64_t(f.Time.nSec - kStart) * 1000000 + uint64_t(f.Time.nMicroSec));
        pos += 160 + qsizetype(f.nPoints) * 2;
    }
    EXPECT_EQ(pos, osc.size());
    EXPECT_EQ(times, (std::vector<uint64_t>{100010, 200010, 200011, 1000010}));
    // The view still shows the source, its frames all kept again.
    EXPECT_EQ(m->m_strDataPath, p.data);
    for (uint32_t i = 0; i < m->m_Osc.Count(); ++i)
        EXPECT_TRUE(m->m_Osc.Keep(i));

    // Saving again (the list still lacks hit 6) and loading the result.
    env.files = {outData, QString()};
    boxes.Clear();
    boxes.answers = {IDYES, IDYES}; // the result replaced, then loaded
    m->OnSave();
    EXPECT_EQ(m->m_strDataPath, outData);
    EXPECT_EQ(m->m_MeasHdr.dwHitTotal, 6u);
    EXPECT_EQ(m->m_nCurPage, 0u);
    EXPECT_EQ(m->m_strTitle, QStringLiteral("1. run.zkd -> out.zkd"));
}

// The list's Save never writes over the view's files, and never gives both outputs one name: an
// output named as the view's data or oscillogram file (the data output too, whose typed extension
// stays) is refused with a message and nothing is written; names without an extension take their
// kinds', so one bare name given to both outputs gives two files beside the sources.
TEST_F(ViewTest, SavingNeverReplacesASourceNorJoinsTheOutputs)
{
    const SPair p = WritePair(env.kernel, dir.path());
    const QByteArray data = ReadAll(p.data), osc = ReadAll(p.sdo);
    const QString source =
        QStringLiteral("Результирующий файл\n%1\nсовпадает с исходным файлом.\nВыберите другое имя.");
    const QString same = Path(QStringLiteral("same"));
    struct {
        QString data, sdo, message;
    } cases[] = {
        {p.data, QString(), source.arg(p.data)},
        {Path(QStringLiteral("out.zkd")), p.sdo, source.arg(p.sdo)},
        {p.sdo, Path(QStringLiteral("out.osc")), source.arg(p.sdo)},
    };
    for (const auto& c : cases) {
        auto m = Open(p.data);
        ASSERT_TRUE(loaded);
        ASSERT_GT(m->m_Osc.Count(), 0u);
        env.files = {c.data, c.sdo};
        boxes.Clear();
        // A name that exists is first asked about, as every file to write is; replacing it is agreed.
        QStringList expected;
        for (const QString& name : {c.data, c.sdo})
            if (!name.isEmpty() && QFileInfo::exists(name)) {
                expected << QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(name);
                boxes.answers.push_back(IDYES);
            }
        expected << c.message;
        m->OnSave();
        EXPECT_EQ(boxes.texts, expected) << qPrintable(c.data);
        EXPECT_TRUE(env.projectFiles.isEmpty());
    }
    EXPECT_EQ(ReadAll(p.data), data);
    EXPECT_EQ(ReadAll(p.sdo), osc);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.zkd"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.osc"))));

    // One bare name for both outputs.
    {
        auto m = Open(p.data);
        ASSERT_TRUE(loaded);
        env.files = {same, same};
        boxes.Clear();
        boxes.answers = {IDNO}; // the result not loaded
        m->OnSave();
    }
    EXPECT_EQ(ReadAll(p.data), data);
    EXPECT_EQ(ReadAll(p.sdo), osc);
    EXPECT_TRUE(QFileInfo::exists(same + QStringLiteral(".zkd")));
    EXPECT_TRUE(QFileInfo::exists(same + QStringLiteral(".osc")));
    EXPECT_FALSE(QFileInfo::exists(same));
}

// A damaged head in the file shown: the list's Save says where reading stopped and writes no copy;
// a file cut inside its last record is copied up to the cut, which is said as well.
TEST_F(ViewTest, SavingADamagedFileMakesNoCopy)
{
    const QString src = Path(QStringLiteral("damaged.zkd"));
    const QString damaged = QStringLiteral("Файл\n%1\nповрежден: записи после смещения %2 не прочитаны.");
    for (const bool cut : {false, true}) {
        uint64_t bad = 0;
        WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [&](CStream& s) {
            s.AddHit(Hit(0, 1000, 100));
            bad = s.AddHit(Hit(1, 1000, 200)) + 4 + sizeof(TAG_EV_DATA_OUT);
            if (cut) {
                s.AddHit(Hit(2, 1000, 300));
                return;
            }
            const uint32_t head = zk::records::MakeRecordHeader(zk::records::REC_HIT, 8);
            s.AddRaw(QByteArray(reinterpret_cast<const char*>(&head), 4) + QByteArray(8, 'x'));
            s.AddHit(Hit(2, 1000, 300));
        });
        if (cut) {
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(f.size() - 10));
        }
        auto m = Open(src);
        const QString out = Path(cut ? QStringLiteral("cutcopy.zkd") : QStringLiteral("copy.zkd"));
        env.files = {out};
        boxes.Clear();
        boxes.answers = {IDNO};
        EXPECT_EQ(m->SaveCopy(out, QString()), cut ? TRUE : FALSE);
        EXPECT_EQ(boxes.texts, QStringList{damaged.arg(src).arg(bad)}) << cut;
        EXPECT_EQ(QFileInfo::exists(out), cut);
        if (cut) {
            EXPECT_EQ(As<TAG_MEAS_HEADER>(ReadAll(out), 96).dwHitTotal, 2u);
        }
    }
}

TEST_F(ViewTest, ClosingWithUnsavedDeletionsAsksToSaveThem)
{
    const SPair p = WritePair(env.kernel, dir.path());
    const QString outData = Path(QStringLiteral("closed.zkd"));
    const struct {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{IDCANCEL, false, false}, {IDNO, true, false}, {IDYES, true, true}};
    for (const auto& c : cases) {
        QFile::remove(outData);
        auto m = Open(p.data, 1, 0);
        m->DeleteRows({0});
        env.viewNotices.clear();
        env.files = {outData};
        boxes.Clear();
        boxes.answers = {c.answer};
        EXPECT_EQ(m->OnClose() != FALSE, c.closes);
        // Saving on the way out does not offer to load the result.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Есть несохраненные данные.\nСохранить?")});
        EXPECT_EQ(QFile::exists(outData), c.saved);
        EXPECT_EQ(env.viewNotices, c.closes ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(ViewTest, TheClipboardTextHoldsTheHeaderAndTheSelectedRowsWhole)
{
    // One hit a page: the header line alone is longer than 256 characters.
    env.kernel.m_pHard->m_General.nPageSize = 1;
    const SPair p = WritePair(env.kernel, dir.path());
    auto m = Open(p.data);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(m->RowCount(), 1);
    QString header, row;
    for (int c = 0; c < m->ColumnCount(); ++c) {
        header += m->m_arColumns[size_t(c)].strHeader + QLatin1Char('\t');
        row += m->GetItemText(0, c) + QLatin1Char('\t');
    }
    const QString text = m->CopyText({0}, false);
    EXPECT_EQ(text, header + QStringLiteral("\r\n") + row + QStringLiteral("\r\n"));
    EXPECT_GT(text.size(), 256);
    EXPECT_EQ(m->CopyText({}, true), QString(header).replace(QLatin1Char('\t'), QLatin1Char(';')) +
                                         QStringLiteral("\r\n"));
}

TEST_F(ViewTest, ADoubleClickShowsTheRowsOscillogram)
{
    const SPair p = WritePair(env.kernel, dir.path());
    auto m = Open(p.data);
    ASSERT_TRUE(m->OnDblClk(1));
    EXPECT_EQ(env.oscShown, QStringList{p.sdo + QStringLiteral("#1")});
    EXPECT_FALSE(m->OnDblClk(2)); // " - ": no oscillogram
    EXPECT_FALSE(m->OnDblClk(-1));
    EXPECT_EQ(env.oscShown.size(), 1);
    m->OnOpen();
    EXPECT_EQ(env.opened, QStringList{p.data});
}

TEST_F(ViewTest, ColumnWidthsAndHiddenColumnsLiveInTheExportSettings)
{
    const SPair p = WritePair(env.kernel, dir.path());
    auto* info = static_cast<uint8_t*>(env.kernel.H_GetExportInfo());
    ASSERT_NE(info, nullptr);
    auto word = [&](int code) {
        uint32_t w;
        std::memcpy(&w, info + 1292 + 4 * code, 4);
        return w;
    };
    auto setWord = [&](int code, uint32_t w) { std::memcpy(info + 1292 + 4 * code, &w, 4); };
    setWord(0, 1);                 // "Номер" shown, default width
    setWord(3, 0);                 // "Время (с)" hidden
    setWord(5, 120u * 65536 + 1);  // amplitude in counts 120 pixels wide
    auto m = Open(p.data);
    ASSERT_TRUE(loaded);
    for (const auto& c : m->m_arColumns)
        EXPECT_NE(c.nCode, 3);
    EXPECT_EQ(m->m_arColumns[3].nCode, 4);
    EXPECT_EQ(m->m_arColumns[4].nCode, 5);
    EXPECT_EQ(m->m_arColumns[4].nWidth, 120);
    EXPECT_EQ(m->m_arColumns[0].nWidth, 50);
    m->OnColumnWidth(0, 77);
    EXPECT_EQ(word(0), 77u * 65536 + 1);
    // The frame reloads a view after the settings changed.
    setWord(3, 1);
    ASSERT_TRUE(m->ReloadData());
    EXPECT_EQ(m->m_arColumns[3].nCode, 3);
    EXPECT_EQ(m->m_arColumns[0].nWidth, 77);
    EXPECT_EQ(m->RowCount(), 4);
}
