#include "PictureItem.h"

std::function<bool(const void*, SPictureItem&)> CPictureItem::s_fnRead;
