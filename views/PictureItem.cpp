/*
 * Defines the two shared hooks, which stay empty until assigned.
 */
#include "PictureItem.h"

std::function<bool(const void*, SPictureItem&)> CPictureItem::s_fnRead;
std::function<bool(void*)> CPictureItem::s_fnClearHighlight;
