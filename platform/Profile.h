// Per-user settings (the program's profile) under the organisation "Kestrova".
#pragma once

#include <QByteArray>
#include <QString>

namespace platform
{

// Sets the application name the profile is kept under (default "Zelkor").
void SetProfileApplication(const QString& appName);
int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
QString GetProfileString(const QString& section, const QString& entry, const QString& defaultValue = {});
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
QByteArray GetProfileBinary(const QString& section, const QString& entry);
bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);

} // namespace platform
