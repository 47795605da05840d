// The profile is kept by QSettings under "Kestrova/<application>", one key per "section/entry".
#include "Profile.h"

#include <QSettings>
#include <QVariant>

#include <mutex>

namespace platform
{

namespace
{

struct ProfileName {
    std::mutex m;
    QString app = QStringLiteral("Zelkor");
};

// Allocated once and never destroyed, so the name and its mutex stay usable while the process
// exits.
ProfileName& name()
{
    static auto* n = new ProfileName;
    return *n;
}

// Returns a copy made under the lock, so callers use the name without holding it.
QString ApplicationName()
{
    std::lock_guard lk(name().m);
    return name().app;
}

QString Key(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

// sync comes before status so that a failure to store the value shows in the result. The settings
// object is opened anew on each call, and so follows a changed application name.
bool Write(const QString& section, const QString& entry, const QVariant& value)
{
    QSettings settings(QStringLiteral("Kestrova"), ApplicationName());
    settings.setValue(Key(section, entry), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QVariant Read(const QString& section, const QString& entry)
{
    QSettings settings(QStringLiteral("Kestrova"), ApplicationName());
    return settings.value(Key(section, entry));
}

} // namespace

void SetProfileApplication(const QString& appName)
{
    std::lock_guard lk(name().m);
    name().app = appName;
}

int GetProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const QVariant v = Read(section, entry);
    if (!v.isValid())
        return defaultValue;
    // A stored text such as "abc" does not convert and gives the default, while "12" gives 12.
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? value : defaultValue;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return Write(section, entry, value);
}

QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue)
{
    const QVariant v = Read(section, entry);
    // The default stands in only for a missing entry; a stored empty string is returned as it is.
    return v.isValid() ? v.toString() : defaultValue;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return Write(section, entry, value);
}

QByteArray GetProfileBinary(const QString& section, const QString& entry)
{
    // A missing entry reads as an invalid QVariant, which converts to an empty array, so callers
    // cannot tell it from stored empty data.
    return Read(section, entry).toByteArray();
}

bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return Write(section, entry, value);
}

} // namespace platform
