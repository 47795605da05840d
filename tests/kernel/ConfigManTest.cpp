// The configuration block store and its file: byte layout against images written out by hand
// from the layout table, block replacement and removal, exact-length reads, damaged images and
// failed saves.
#include "kernel/ConfigMan.h"
#include "BoxRecorder.h"
#include "kernel/Kernel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace
{

const QString kBadFile = QStringLiteral("Неверный файл настроек. Настройки не загружены.");
const QString kBadVersion = QStringLiteral("Неверная версия файла настроек. Невозможно прочитать.");

QByteArray Bytes(std::initializer_list<uint8_t> bytes)
{
    QByteArray a;
    for (uint8_t b : bytes)
        a.append(char(b));
    return a;
}

// The 80 reserved header bytes.
QByteArray Zeros80()
{
    return QByteArray(80, '\0');
}

// Two blocks: id 1 = 11 22 33, id 21 = AA BB.
QByteArray GoldenTwoBlocks()
{
    return Bytes({0xCF, 0xCF, 0x15, 0x15,               // magic 0x1515CFCF
                  0x19, 0x00, 0x00, 0x00,               // version 25
                  0x00, 0x00, 0x00, 0x00,               // reserved
                  0x20, 0x00, 0x00, 0x00})              // index size 8 + 12 x 2 = 32
           + Zeros80() + Bytes({0x02, 0x00, 0x00, 0x00, // entry count
                                0x05, 0x00, 0x00, 0x00, // block memory size
                                0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x03, 0x00, 0x00, 0x00, // id 1, at 0, 3 bytes
                                0x15, 0x00, 0x00, 0x00, 0x03, 0x00,
                                0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // id 21, at 3, 2 bytes
                                0x11, 0x22, 0x33, 0xAA, 0xBB});
}

// The same after block 1 was stored again with 4 bytes 01 02 03 04: the old copy is dead.
QByteArray GoldenWithDeadEntry()
{
    return Bytes({0xCF, 0xCF, 0x15, 0x15, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                  0x00}) // index size 8 + 12 x 3 = 44
           + Zeros80() +
           Bytes({0x03, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                  0x00, 0x03, 0x00, 0x00, 0x00, // dead, at 0, 3 bytes
                  0x15, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // id 21, at 3, 2
                                                                                          // bytes
                  0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
                  0x00, // id 1, at 5, 4 bytes
                  0x11, 0x22, 0x33, 0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04});
}

// An empty store: the index holds only its count and memory size.
QByteArray GoldenEmpty()
{
    return Bytes({0xCF, 0xCF, 0x15, 0x15, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
                  0x00}) +
           Zeros80() + Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
}

void Put32(QByteArray& image, int offset, uint32_t value)
{
    std::memcpy(image.data() + offset, &value, 4);
}

QByteArray BlockBytes(CConfigMan& store, UINT id)
{
    UINT len = 0;
    const void* p = store.GetBlockPtr(id, &len);
    return p ? QByteArray(static_cast<const char*>(p), int(len)) : QByteArray();
}

class ConfigManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = new CConfigMan(&kernel);
        kernel.m_pConfigMan = store; // owned by the kernel
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void AddTwoBlocks()
    {
        const uint8_t a[] = {0x11, 0x22, 0x33};
        const uint8_t b[] = {0xAA, 0xBB};
        kernel.UpdateConfigBlock(1, a, sizeof(a));
        kernel.UpdateConfigBlock(21, b, sizeof(b));
    }

    // What WriteCfgFile writes for the store.
    QByteArray Image()
    {
        QFile file(Path(QStringLiteral("image.bin")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(store->WriteCfgFile(&file));
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads an image from a file holding bytes; the file's position afterwards in *pos.
    int ReadImage(const QByteArray& bytes, qint64* pos = nullptr, bool* stillOpen = nullptr)
    {
        const QString path = Path(QStringLiteral("read.bin"));
        WriteFile(path, bytes);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const int result = store->ReadCfgFile(&file);
        if (pos)
            *pos = file.isOpen() ? file.pos() : -1;
        if (stillOpen)
            *stillOpen = file.isOpen();
        return result;
    }

    BoxRecorder boxes;
    QTemporaryDir dir;
    CKernel kernel;
    CConfigMan* store = nullptr;
};

TEST_F(ConfigManTest, WritesTheLayoutAndReadsItBack)
{
    AddTwoBlocks();
    EXPECT_EQ(Image(), GoldenTwoBlocks());
    EXPECT_EQ(kernel.LengthCfgBlock(), 133);

    // An image inside a data file: the records follow it, and the reader stops where they start.
    CKernel other;
    other.m_pConfigMan = new CConfigMan(&other);
    const QString path = Path(QStringLiteral("data.bin"));
    WriteFile(path, QByteArray("HEAD") + GoldenTwoBlocks() + QByteArray("RECORDS"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(4));
    ASSERT_EQ(other.m_pConfigMan->ReadCfgFile(&file), 1);
    EXPECT_EQ(file.pos(), 4 + other.LengthCfgBlock());
    EXPECT_EQ(file.readAll(), QByteArray("RECORDS"));
    EXPECT_EQ(BlockBytes(*other.m_pConfigMan, 1), Bytes({0x11, 0x22, 0x33}));
    EXPECT_EQ(BlockBytes(*other.m_pConfigMan, 21), Bytes({0xAA, 0xBB}));
    EXPECT_EQ(other.zknxm_get_cfg_ver_maj(), 25u);
    EXPECT_FALSE(other.m_pConfigMan->IsChanged());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ConfigManTest, StoringAnotherLengthLeavesADeadEntry)
{
    AddTwoBlocks();
    const uint8_t longer[] = {0x01, 0x02, 0x03, 0x04};
    kernel.UpdateConfigBlock(1, longer, sizeof(longer));
    EXPECT_EQ(Image(), GoldenWithDeadEntry());
    EXPECT_EQ(BlockBytes(*store, 1), Bytes({0x01, 0x02, 0x03, 0x04}));

    // The dead copy survives a round trip and is never found.
    ASSERT_EQ(ReadImage(GoldenWithDeadEntry()), 1);
    EXPECT_EQ(BlockBytes(*store, 1), Bytes({0x01, 0x02, 0x03, 0x04}));
    EXPECT_FALSE(kernel.QueryBlock(0xFFFFFFFF));
    EXPECT_EQ(Image(), GoldenWithDeadEntry());
}

TEST_F(ConfigManTest, StoringTheSameLengthReplacesInPlace)
{
    AddTwoBlocks();
    ASSERT_TRUE(store->SaveConfig(Path(QStringLiteral("a.cfg"))));
    ASSERT_FALSE(store->IsChanged());

    // Identical bytes: nothing changes, the store stays unchanged.
    const uint8_t same[] = {0x11, 0x22, 0x33};
    kernel.UpdateConfigBlock(1, same, sizeof(same));
    EXPECT_FALSE(store->IsChanged());
    EXPECT_EQ(Image(), GoldenTwoBlocks());

    // Other bytes of the same length: overwritten where they stand.
    const uint8_t other[] = {0x44, 0x55, 0x66};
    kernel.UpdateConfigBlock(1, other, sizeof(other));
    EXPECT_TRUE(store->IsChanged());
    QByteArray expected = GoldenTwoBlocks();
    expected.replace(128, 3, Bytes({0x44, 0x55, 0x66}));
    EXPECT_EQ(Image(), expected);
}

// The changed flag follows the contents, not the operations: what a program does at every exit
// (remove a block and store it again, replace it with the same bytes) is no change, and undoing a
// change is none either.
TEST_F(ConfigManTest, OnlyARealChangeCountsAsChanged)
{
    const QString path = Path(QStringLiteral("a.cfg"));
    AddTwoBlocks();
    ASSERT_TRUE(store->SaveConfig(path));
    const uint8_t first[] = {0x11, 0x22, 0x33};
    const uint8_t second[] = {0xAA, 0xBB};

    kernel.RemoveBlock(1);
    kernel.UpdateConfigBlock(1, first, sizeof(first));
    EXPECT_FALSE(store->IsChanged());
    const uint8_t longer[] = {0x11, 0x22, 0x33, 0x44};
    kernel.UpdateConfigBlock(21, longer, sizeof(longer));
    EXPECT_TRUE(store->IsChanged());
    kernel.UpdateConfigBlock(21, second, sizeof(second)); // back as it was, through a dead entry
    EXPECT_FALSE(store->IsChanged());
    kernel.UpdateConfigBlock(7, second, sizeof(second));
    EXPECT_TRUE(store->IsChanged());
    kernel.RemoveBlock(7);
    EXPECT_FALSE(store->IsChanged());

    // Reading the file again starts from its contents.
    kernel.UpdateConfigBlock(1, longer, sizeof(longer));
    ASSERT_TRUE(store->IsChanged());
    ASSERT_EQ(kernel.DoOpenConfig(path), 1);
    EXPECT_FALSE(store->IsChanged());

    // A store that never came from a file holds settings that exist nowhere else.
    CKernel fresh;
    fresh.m_pConfigMan = new CConfigMan(&fresh);
    fresh.UpdateConfigBlock(1, first, sizeof(first));
    EXPECT_TRUE(fresh.m_pConfigMan->IsChanged());
}

TEST_F(ConfigManTest, RemovingAMiddleBlockMovesTheNextDown)
{
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {4, 5, 6, 7};
    const uint8_t c[] = {8, 9};
    kernel.UpdateConfigBlock(10, a, 3);
    kernel.UpdateConfigBlock(20, b, 4);
    kernel.UpdateConfigBlock(30, c, 2);
    ASSERT_TRUE(store->SaveConfig(Path(QStringLiteral("a.cfg"))));

    EXPECT_EQ(kernel.RemoveBlock(20), 1);
    EXPECT_TRUE(store->IsChanged());
    const QByteArray image = Image();
    const QByteArray expected =
        Bytes({0xCF, 0xCF, 0x15, 0x15, 0x19, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00,
               0x00}) +
        Zeros80() +
        Bytes({0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,                         // id 10, at 0
               0x1E, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // id 30, now at 3
               1,    2,    3,    8,    9});
    EXPECT_EQ(image, expected);

    // An absent id in a non-empty store is removed already; an empty store has nothing to remove.
    EXPECT_EQ(kernel.RemoveBlock(20), 1);
    EXPECT_EQ(kernel.RemoveBlock(10), 1);
    EXPECT_EQ(kernel.RemoveBlock(30), 1);
    EXPECT_EQ(kernel.RemoveBlock(30), 0);
}

TEST_F(ConfigManTest, BlocksAreReadOnlyAtTheirExactLength)
{
    AddTwoBlocks();
    uint8_t buffer[8];
    for (UINT length : {2u, 4u}) {
        std::memset(buffer, 0x5A, sizeof(buffer));
        EXPECT_EQ(kernel.GetConfigBlock(1, buffer, length), 0) << length;
        for (uint8_t b : buffer)
            EXPECT_EQ(b, 0x5A);
    }
    ASSERT_EQ(kernel.GetConfigBlock(1, buffer, 3), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 3), Bytes({0x11, 0x22, 0x33}));
    EXPECT_EQ(kernel.GetConfigBlock(2, buffer, 3), 0);
    EXPECT_EQ(kernel.GetConfigBlock(1, nullptr, 3), 0);

    // Nothing is stored for no bytes or no length.
    kernel.UpdateConfigBlock(5, nullptr, 3);
    kernel.UpdateConfigBlock(5, buffer, 0);
    EXPECT_EQ(kernel.QueryBlock(5), 0);
}

TEST_F(ConfigManTest, EmptyStore)
{
    uint8_t buffer[4] = {};
    EXPECT_EQ(kernel.GetConfigBlock(1, buffer, 4), 0);
    EXPECT_EQ(kernel.QueryBlock(1), 0);
    EXPECT_EQ(kernel.GetBlockPtr_T(1, nullptr), nullptr);
    EXPECT_EQ(kernel.RemoveBlock(1), 0);
    EXPECT_EQ(Image(), GoldenEmpty());
    EXPECT_EQ(kernel.LengthCfgBlock(), 104);

    // Reading an empty image empties a filled store.
    AddTwoBlocks();
    qint64 pos = 0;
    ASSERT_EQ(ReadImage(GoldenEmpty(), &pos), 1);
    EXPECT_EQ(pos, 104);
    EXPECT_EQ(kernel.QueryBlock(1), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ConfigManTest, VersionAndReservedWord)
{
    struct Case {
        uint32_t version;
        uint32_t reserved;
        bool accepted;
    };
    for (const Case& c : {Case{24, 0, true}, Case{25, 0, true}, Case{0, 0, true}, Case{26, 0, false},
                          Case{0xFFFFFFFF, 0, false}, Case{25, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.reserved);
        boxes.texts.clear();
        QByteArray image = GoldenTwoBlocks();
        Put32(image, 4, c.version);
        Put32(image, 8, c.reserved);
        kernel.RemoveBlock(1);
        kernel.RemoveBlock(21);
        EXPECT_EQ(ReadImage(image), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(kernel.zknxm_get_cfg_ver_maj(), c.version);
            EXPECT_EQ(BlockBytes(*store, 21), Bytes({0xAA, 0xBB}));
            // The next write is of the present version.
            EXPECT_EQ(Image(), GoldenTwoBlocks());
        } else {
            EXPECT_EQ(boxes.texts, QStringList{kBadVersion});
            EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Orvesk")});
            boxes.captions.clear();
        }
    }
}

TEST_F(ConfigManTest, DamagedImagesAreRefusedAndTheStoreKept)
{
    struct Case {
        const char* name;
        QByteArray image;
    };
    auto patched = [](int offset, uint32_t value) {
        QByteArray image = GoldenTwoBlocks();
        Put32(image, offset, value);
        return image;
    };
    const QByteArray golden = GoldenTwoBlocks();
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"short header", golden.left(50)},
        {"bad magic", patched(0, 0x1515CFCE)},
        {"cut in the index", golden.left(96 + 20)},
        {"cut in the block memory", golden.left(131)},
        {"index size below its head", patched(12, 4)},
        {"index size not whole entries", patched(12, 33)},
        {"count disagrees with the index size", patched(96, 3)},
        {"index size past the end", patched(12, 8 + 12 * 1000)},
        {"memory size past the end", patched(100, 0x1000)},
        {"entry past the block memory", patched(124, 100)},
        {"entry offset past the block memory", patched(120, 5)},
        {"overlapping entries", patched(120, 1)},
        {"huge index",
         [] {
             QByteArray image = GoldenTwoBlocks();
             Put32(image, 12, 0xFFFFFFF8);
             Put32(image, 96, 0x15555554);
             return image;
         }()},
        {"huge block memory", patched(100, 0xFFFFFFFF)},
    };

    const uint8_t live[] = {'l', 'i', 'v', 'e'};
    kernel.UpdateConfigBlock(7, live, sizeof(live));
    const QByteArray before = Image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        bool stillOpen = true;
        EXPECT_EQ(ReadImage(c.image, nullptr, &stillOpen), 0);
        EXPECT_EQ(boxes.texts, QStringList{kBadFile});
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(Image(), before);
        EXPECT_EQ(BlockBytes(*store, 7), QByteArray("live"));
    }
}

TEST_F(ConfigManTest, SaveReplacesTheFileAndAdoptsItsName)
{
    const QString path = Path(QStringLiteral("zelkor.cfg"));
    WriteFile(path, QByteArray("old contents"));
    AddTwoBlocks();
    ASSERT_TRUE(store->IsChanged());
    ASSERT_EQ(kernel.DoSaveConfig(path), 1);
    EXPECT_EQ(ReadFile(path), GoldenTwoBlocks());
    EXPECT_FALSE(store->IsChanged());
    EXPECT_EQ(store->GetFileName(), path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zelkor.cfg")});
}

// A save whose write fails keeps the previous file and the changed flag.
TEST_F(ConfigManTest, FailedSaveKeepsTheOldFileAndTheChangedFlag)
{
    const QString path = Path(QStringLiteral("zelkor.cfg"));
    AddTwoBlocks();
    ASSERT_TRUE(store->SaveConfig(path));
    const std::vector<uint8_t> big(8192, 0x77);
    kernel.UpdateConfigBlock(40, big.data(), UINT(big.size()));
    ASSERT_TRUE(store->IsChanged());

    // Writes beyond 1 KiB fail (EFBIG) while the limit is in force.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL saved = store->SaveCfgFile(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(store->IsChanged());
    EXPECT_EQ(ReadFile(path), GoldenTwoBlocks());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zelkor.cfg")});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(path));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("На диске нет места.")));

    // A file that cannot be created at all.
    boxes.texts.clear();
    const QString nowhere = Path(QStringLiteral("missing/zelkor.cfg"));
    EXPECT_EQ(kernel.DoSaveConfig(nowhere), 0);
    EXPECT_TRUE(store->IsChanged());
    EXPECT_EQ(store->GetFileName(), path);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Ошибка доступа к файлу ") + nowhere));
}

TEST_F(ConfigManTest, OpeningAConfigurationFile)
{
    const QString path = Path(QStringLiteral("a.cfg"));
    WriteFile(path, GoldenTwoBlocks());
    kernel.m_bStartAllowed = 1;
    kernel.m_bFileLoaded = 1;
    kernel.m_bFileConfig = 1;

    // A missing file is reported; nothing changes.
    const QString missing = Path(QStringLiteral("missing.cfg"));
    EXPECT_EQ(kernel.DoOpenConfig(missing), 0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("Ошибка доступа к файлу %1 \nOS код ошибки = 2\nОписание = Файл не найден.")
                  .arg(missing));
    EXPECT_EQ(kernel.m_bStartAllowed, 1);
    EXPECT_EQ(kernel.m_bFileLoaded, 1);
    EXPECT_EQ(kernel.m_bFileConfig, 1);

    // A good one replaces the store; a measurement must be prepared anew.
    ASSERT_EQ(kernel.DoOpenConfig(path), 1);
    EXPECT_EQ(store->GetFileName(), path);
    EXPECT_EQ(BlockBytes(*store, 21), Bytes({0xAA, 0xBB}));
    EXPECT_EQ(kernel.m_bStartAllowed, 0);
    EXPECT_EQ(kernel.m_bFileLoaded, 0);
    EXPECT_EQ(kernel.m_bFileConfig, 0);
}

} // namespace

TEST_F(ConfigManTest, AFilesSettingsAreLookedAtAsideAndAppliedOnlyWhole)
{
    // The workstation's configuration.
    const uint8_t live[] = {0x55, 0x66};
    kernel.UpdateConfigBlock(27, live, sizeof live);
    store->SaveConfig(Path(QStringLiteral("live.cfg")));
    ASSERT_FALSE(store->IsChanged());

    // A data file's image, looked at (as the header dialog does): the file's blocks are read, the
    // live store stays as it was and has nothing to save.
    const QString path = Path(QStringLiteral("data.bin"));
    WriteFile(path, QByteArray("HEAD") + GoldenTwoBlocks() + QByteArray("RECORDS"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(4));
    ASSERT_EQ(kernel.ReadCfgFileData(&file), 1);
    EXPECT_EQ(file.pos(), 4 + 133);
    UINT len = 0;
    const void* p = kernel.GetFileBlockPtr_T(1, &len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QByteArray(static_cast<const char*>(p), int(len)), Bytes({0x11, 0x22, 0x33}));
    EXPECT_EQ(kernel.GetFileBlockPtr_T(27, &len), nullptr);
    EXPECT_EQ(BlockBytes(*store, 27), Bytes({0x55, 0x66}));
    EXPECT_FALSE(kernel.QueryBlock(1));
    EXPECT_FALSE(store->IsChanged());

    // A damaged image applied: refused, the live store untouched, no file settings left over.
    QByteArray damaged = GoldenTwoBlocks();
    damaged.truncate(damaged.size() - 1);
    WriteFile(path, damaged);
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(kernel.DoOpenConfigData(&bad, 0, 0), 0);
    EXPECT_EQ(BlockBytes(*store, 27), Bytes({0x55, 0x66}));
    EXPECT_EQ(kernel.GetFileBlockPtr_T(1, &len), nullptr);
    EXPECT_EQ(boxes.texts.size(), 1);

    // A sound image applied: the live store becomes the file's configuration.
    WriteFile(path, GoldenTwoBlocks());
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(kernel.DoOpenConfigData(&good, 0, 0), 1);
    EXPECT_EQ(BlockBytes(*store, 1), Bytes({0x11, 0x22, 0x33}));
    EXPECT_EQ(BlockBytes(*store, 27), QByteArray());
    EXPECT_EQ(store->GetFileName(), Path(QStringLiteral("live.cfg")));
}
