/*
 * Checks that integers, texts and byte blocks written through the profile functions read back
 * unchanged, and that they land in an ordinary QSettings store. The fixture points QSettings at a
 * temporary folder and switches the application name before the test body runs. The test then
 * reads defaults, writes, reads back, and opens the same store directly.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// The profile goes to a fresh folder, under a test application name.
class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        SetProfileApplication(QStringLiteral("ZelkorTest"));
    }
    // The name is kept outside the fixture object, so it must be set back for the tests that
    // follow in this process.
    void TearDown() override { SetProfileApplication(QStringLiteral("Zelkor")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Profile, ValuesRoundTripUnderTheOrganisationAndApplication)
{
    EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Count"), -5), -5);
    EXPECT_EQ(GetProfileString(QStringLiteral("Settings"), QStringLiteral("Name"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob")).isEmpty());

    // The length is given because the first byte is zero, where a plain C string would end.
    const QByteArray blob("\x00\x01\xFF\x7F", 4);
    EXPECT_TRUE(WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Count"), -123456));
    EXPECT_TRUE(
        WriteProfileString(QStringLiteral("Settings"), QStringLiteral("Name"), QStringLiteral("Датчик 1")));
    EXPECT_TRUE(WriteProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob"), blob));

    EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Count"), 0), -123456);
    EXPECT_EQ(GetProfileString(QStringLiteral("Settings"), QStringLiteral("Name")),
              QStringLiteral("Датчик 1"));
    EXPECT_EQ(GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("Blob")), blob);
    // A text that is not a number reads as the default.
    EXPECT_EQ(GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Name"), 9), 9);

    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("Kestrova/ZelkorTest.conf"))));
    // Section and entry are joined as "Settings/Count", the key that plain QSettings code would
    // use.
    QSettings raw(QStringLiteral("Kestrova"), QStringLiteral("ZelkorTest"));
    EXPECT_EQ(raw.value(QStringLiteral("Settings/Count")).toInt(), -123456);
}
