// CFileLocation: the location information of a data file that a location filtering wrote (its
// measurement record holds the location mask, type and scheme values), in the form the kernel keeps
// for its location displays while the file is shown: a location type and six scheme values.
#pragma once

#include <cstdint>

struct TAG_MEAS_HEADER;

class CFileLocation
{
public:
    // The record's location type into type; the six scheme values when the record is
    // location-filtered (mask, type and the first scheme value all non-zero), else the first,
    // second, fourth and fifth become 0. The values a record does not give stay as they were (the
    // third and sixth for every type but the volumetric one).
    static void Take(const TAG_MEAS_HEADER& rec, int32_t& type, int32_t scheme[6]);
    // The location type of a volumetric scheme (its third value is the record's fourth).
    static constexpr uint32_t kVolumetric = 5;
};
