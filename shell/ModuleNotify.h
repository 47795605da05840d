// What the kernel's notifications ask of the subsystems' modules: the frame's notification
// dispatcher decides which of these run for each notification and in which order, and calls the
// module plugged in for each (the location, the velocity measurement, the channel calibration).
// An operation on a window or manager that does not exist does nothing.
#pragma once

#include "platform/Win.h"

// The location.
class ILocationNotify
{
public:
    virtual ~ILocationNotify() = default;
    virtual bool IsLocationOpen() const = 0;
    // A finished data block to the groups (final: the last block of a measurement or file).
    virtual void LocalProcessNewData(int group, UINT block, int final) = 0;
    // A prepared measurement: the groups restarted, then given a copy of the measurement record.
    virtual void LocalRestartGroups() = 0;
    virtual void LocalSetGroupsDataHeader() = 0;
    // The end of a measurement: the location-filtered files.
    virtual void LocalSaveLocFilterFiles() = 0;
    // A display command to the location windows.
    virtual void LocalUpdateWindows(LPARAM command) = 0;
};

// The velocity measurement.
class IVelocityNotify
{
public:
    virtual ~IVelocityNotify() = default;
    virtual bool IsVelocityOpen() const = 0;
    virtual void LocalProcessVelocityData(int flag) = 0;
    virtual void LocalRestartVelocity() = 0;
};

// The channel calibration.
class ICalibrNotify
{
public:
    virtual ~ICalibrNotify() = default;
    virtual bool IsCalibrationOpen() const = 0;
    virtual void LocalProcessCalibrData(int group, int flag) = 0;
    // The calibration group given a copy of the measurement record.
    virtual void LocalSetCalibrDataHeader() = 0;
    // The end of a measurement: the calibration's filtered file.
    virtual void LocalSaveCalibrFilterFile() = 0;
    // The calibration's next step.
    virtual void StartCalibrStep() = 0;
};
