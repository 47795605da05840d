// The location as a whole: the location paragraph of the test protocol from the groups' defect
// zones, the picture sections that alarms light and put out, and the message naming the
// location-filtered files.
#include "LocTestEnv.h"

#include "../kernel/BoxRecorder.h"
#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "location/LGroupPicture.h"
#include "location/LocalMan.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using loctest::CTestEnv;

// What the windows of each group were told about picture sections.
class CSectionViews : public CLocGroupViews
{
public:
    void LightZone(const TAGLocCritData* z) override { lit.push_back(z); }
    void ExtinguishZone(const TAGLocCritData* z) override { out.push_back(z); }
    std::vector<const TAGLocCritData*> lit, out;
};

class CSectionEnv : public CTestEnv
{
public:
    CLocGroupViews* CreateGroupViews(CLGroup&) override
    {
        made.push_back(std::make_unique<CSectionViews>());
        return made.back().get();
    }
    int RunLocFilterDialog(CGroup& r, int axes) override
    {
        filterAxes.push_back(axes);
        r.m_bSaveFiltered = saveFiltered;
        r.m_strFilteredFile = QStringLiteral("out.zkd");
        r.m_aCoordFilter[8] = 77; // a Z bound a plane group may not keep
        return filterAnswer;
    }
    // The data file read again: the first group writes its filtered file, and the frame names the
    // filtered files after every data file it reads.
    int ReloadDataFile(int) override
    {
        if (frameReports) {
            const TAG_MEAS_HEADER record{};
            CLGroup& g = *frameReports->GetGroup(0);
            g.OpenFilterFile(record);
            g.CloseFilterFile(record);
            frameReports->ReportFilterFiles();
        }
        return ++reloads, reloadAnswer;
    }
    CLocalMan* frameReports = nullptr;
    std::vector<std::unique_ptr<CSectionViews>> made;
    std::vector<int> filterAxes;
    int filterAnswer = 1, saveFiltered = 1, reloads = 0, reloadAnswer = 1;
};

TAGLocCritData Zone(const char* name, uint32_t threshold, int32_t picture = -1)
{
    TAGLocCritData z;
    zk::zones::InitDefaults(z, picture);
    std::memset(z.szName, 0, sizeof z.szName);
    CopyWideToAnsi(QString::fromUtf8(name), z.szName, int(sizeof z.szName));
    z.nGroup = picture;
    z.abAccumOn[0] = 1;
    z.abAccumOn[1] = z.abAccumOn[2] = 0;
    z.anAccumLevel[0] = threshold;
    return z;
}

CGroup Plate(const QString& name, std::vector<TAGLocCritData> zones)
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = name;
    r.m_nLength = 2000;
    r.m_nWidth = 1000;
    r.m_nChannels = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0}, {2, 0, 2000, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    r.m_nZones = 1;
    r.m_PackFilter.nDuration = 2500;
    r.m_PackFilter.nDeadTime = 1;
    r.m_pZoneRecs = std::move(zones);
    r.m_bLocCriterion = 1;
    return r;
}

CGroup Picture()
{
    CGroup r;
    r.m_nType = LOC_TYPE_PICTURE;
    r.m_strName = QStringLiteral("Сосуд");
    r.m_nLength = 450;
    r.m_nWidth = 300;
    r.m_nChannels = 1;
    r.m_nAntenna = 1; // a 2-D picture
    r.m_aPoints = {{0, 0, 100, 100, 0}};
    return r;
}

class LocationReport : public ::testing::Test
{
protected:
    void Open(std::vector<CGroup> groups)
    {
        ASSERT_TRUE(dir.isValid());
        CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = std::move(groups);
        const QString path = dir.filePath(QStringLiteral("loc.lfg"));
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(man.OpenLocation(path, 0), 1);
    }
    // Sets the count of zone k of group g.
    void Count(int g, int k, uint32_t n) { man.GetGroup(uint32_t(g))->GetZoneArray(k)[k].nAccumCount = n; }
    QString Report(int crlf)
    {
        QString text;
        last = man.GetLocationReport(&text, crlf);
        return text;
    }

    QTemporaryDir dir;
    CSectionEnv env;
    BoxRecorder boxes;
    CLocalMan man{env};
    int last = -1;
};

TEST_F(LocationReport, FollowsTheDefectZonesOfAllGroups)
{
    Open({Plate(QStringLiteral("A"), {Zone("Шов %d", 2), Zone("Люк", 5)}),
          Plate(QStringLiteral("B"), {Zone("Течь у фланца", 1)})});
    // Nothing passed its level: only the no-defect sentence.
    EXPECT_EQ(Report(1), QStringLiteral("Дефектов и течи не обнаружено."));
    EXPECT_EQ(last, 0);

    // One defect zone, no leak: the no-leak line, the summary with the count, the zone line (its
    // name formatted with its count).
    Count(0, 0, 3);
    EXPECT_EQ(Report(1), QStringLiteral("Течь не обнаружена.\r\nДефектных зон выявлено: 1\r\n1. Шов 3;\r\n"));
    EXPECT_EQ(last, 1);
    EXPECT_EQ(Report(0), QStringLiteral("Течь не обнаружена.\nДефектных зон выявлено: 1\n1. Шов 3;\n"));

    // A zone that names a leak drops the no-leak line; the lines are numbered across the groups.
    Count(1, 0, 2);
    EXPECT_EQ(Report(1), QStringLiteral("Дефектных зон выявлено: 2\r\n1. Шов 3;\r\n2. Течь у фланца;\r\n"));
    EXPECT_EQ(last, 2);
}

TEST_F(LocationReport, AlarmsLightAndPutOutPictureSections)
{
    // Group 0 is the picture; group 1's zone 0 is a section of it, zone 1 is linked to no picture.
    Open({Picture(), Plate(QStringLiteral("Обечайка"), {Zone("Люк\r\nверхний", 5, 0), Zone("Шов", 5, 1)})});
    ASSERT_EQ(man.GetGroupCount(), 2u);
    ASSERT_EQ(man.IsPictureGroup(0), 1);
    CSectionViews& picture = *env.made[0];
    const TAGLocCritData* section = &man.GetGroup(1)->GetZoneArray(0)[0];

    // The query names the section on one line and its picture.
    QString name;
    int linked = -5;
    EXPECT_EQ(man.PictureSectionAction(1, 0, &name, &linked, 0), 1);
    EXPECT_EQ(name, QStringLiteral("Люк верхний"));
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(man.PictureSectionAction(1, 7, &name, &linked, 0), 0);
    EXPECT_EQ(man.PictureSectionAction(2, 0, &name, &linked, 0), 0);
    EXPECT_EQ(man.PictureSectionAction(-1, 0, &name, &linked, 0), 0);

    // Lighting a lit section or putting out a dark one changes nothing.
    man.PictureSectionAction(1, 0, nullptr, nullptr, 1);
    man.PictureSectionAction(1, 0, nullptr, nullptr, 1);
    ASSERT_EQ(picture.lit.size(), 1u);
    EXPECT_EQ(picture.lit[0], section);
    EXPECT_EQ(section->byLit, 255);
    man.PictureSectionAction(1, 0, nullptr, nullptr, -1);
    man.PictureSectionAction(1, 0, nullptr, nullptr, -1);
    ASSERT_EQ(picture.out.size(), 1u);
    EXPECT_EQ(section->byLit, 0);

    // A zone whose linked group is not a picture does nothing.
    man.PictureSectionAction(1, 1, nullptr, nullptr, 1);
    EXPECT_EQ(picture.lit.size(), 1u);
    EXPECT_EQ(env.made[1]->lit.size(), 0u);

    // Section -2 puts out every section of a picture group.
    man.PictureSectionAction(0, -2, nullptr, nullptr, -1);
    ASSERT_EQ(picture.out.size(), 2u);
    EXPECT_EQ(picture.out[1], nullptr);

    // A zone reaching its alarm count lights its section on its picture.
    man.LightPictureSection(1, 0);
    ASSERT_EQ(picture.lit.size(), 2u);
    EXPECT_EQ(picture.lit[1], section);
    man.LightPictureSection(1, 1); // linked to no picture
    EXPECT_EQ(picture.lit.size(), 2u);
}

TEST_F(LocationReport, APictureGroupWithAChannelBeyondTheSystemRefusesIt)
{
    CSectionEnv e;
    CLGroupPicture g(e, QStringLiteral("P"), 1, 1);
    CGroup r = Picture();
    r.m_aPoints = {{9, 0, 10, 10, 0}};
    g.TakeSettings(r);
    g.CalculateAll();
    EXPECT_EQ(g.UpdateMaxChan(8), -1);
    EXPECT_EQ(g.UpdateMaxChan(10), 1);
}

TEST_F(LocationReport, TheFilteredFilesAreNamedOnceAfterTheLocationReadsTheDataFile)
{
    env.frameReports = &man;
    CGroup a = Plate(QStringLiteral("A"), {});
    a.m_bSaveFiltered = 1;
    a.m_strFilteredFile = dir.filePath(QStringLiteral("a_loc.zkd"));
    CGroup b = Plate(QStringLiteral("B"), {});
    Open({a, b});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("В результате фильтрации по локации созданы файлы:\n") +
                                       a.m_strFilteredFile + QLatin1Char('\n')});
    // A data file the operator opens later is named after as well.
    boxes.Clear();
    man.ReportFilterFiles();
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(LocationReport, TheLocationFilterOfAGroup)
{
    Open({Plate(QStringLiteral("A"), {}), loctest::LineRecord(QStringLiteral("Line"), 4, 5)});
    const int reloadsAtOpen = env.reloads;
    QString file;
    // A plane offers X and Y, a line X only; the file's name comes back with the option.
    EXPECT_EQ(man.EditLocFilter(0, &file), 1);
    EXPECT_EQ(file, QStringLiteral("out.zkd"));
    CGroup back;
    man.GetGroup(0)->GiveSettings(back);
    EXPECT_EQ(back.m_strFilteredFile, QStringLiteral("out.zkd"));
    EXPECT_EQ(back.m_aCoordFilter[8], 0);
    EXPECT_EQ(man.EditLocFilter(1, &file), 1);
    EXPECT_EQ(env.filterAxes, (std::vector<int>{2, 1}));
    EXPECT_EQ(env.reloads, reloadsAtOpen + 2);
    // Without the file option, cancelled, or without a file run again: 0, nothing to offer.
    env.saveFiltered = 0;
    EXPECT_EQ(man.EditLocFilter(0, &file), 0);
    env.saveFiltered = 1;
    env.filterAnswer = 0;
    EXPECT_EQ(man.EditLocFilter(0, &file), 0);
    env.filterAnswer = 1;
    env.reloadAnswer = 0;
    EXPECT_EQ(man.EditLocFilter(0, &file), 0);
    EXPECT_EQ(man.EditLocFilter(5, &file), 0);
}

} // namespace
