// The images of the frame's tool bars in their two states: as drawn while the command is
// available, and plainly faded (light grey, half transparent) while it is not, so that an
// unavailable button is told apart at a glance; the style's own disabled rendering leaves grey
// images almost as they were.
#pragma once

#include <QIcon>

class QImage;

// The icon for a tool bar: the source's image for the normal, active and selected states, the
// faded one for the disabled state; made at 16 pixels and twice that for scaled screens.
QIcon ToolBarIcon(const QIcon& source);
// The faded form of an image.
QImage FadedToolImage(const QImage& image);
