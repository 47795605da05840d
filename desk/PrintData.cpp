#include "PrintData.h"

void TAGPrintData::Copy(const TAGPrintData& other)
{
    if (this != &other)
        *this = other; // the strings and arrays are values: element by element
}
