// A picture group's zones as the plot area paints them: the zone records (TAGLocCritData) are the
// plot area's picture items, and the location installs the readers that turn one into the plain
// values the plot area draws and clear its highlight marks (views/PictureItem.h lies below the
// location). The location module installs them while it exists; installs are counted, so that the
// readers stay while any module that installed them does.
#pragma once

struct SPictureItem;

namespace zk::zones
{

// The zone's corners, the colour of its display level, its count, label and name position.
bool ReadPictureItem(const void* item, SPictureItem& out);
// Clears the zone's highlight marks (the low four bits of its light byte); true when one was set.
bool ClearPictureHighlight(void* item);

void InstallPictureReaders();
void RemovePictureReaders();

} // namespace zk::zones
