// The record-decoder members until the decoders join the library (KernelDecoders.cpp, which
// needs the data manager and the hardware manager): 0 for every field and energy, and no hit read.
#include "Kernel.h"

double CKernel::ConvertEnergy(TAG_EV_AVG_OUT* /*rec*/)
{
    return 0.0;
}

double CKernel::ConvertEnergy(TAG_EV_DATA_OUT* /*hit*/)
{
    return 0.0;
}

double CKernel::ExtractData(void* /*hit*/, WORD /*code*/)
{
    return 0.0;
}

DWORD CKernel::ExtractAvData(void* /*rec*/, BYTE /*code*/)
{
    return 0;
}

DWORD CKernel::ExtractUAvData(void* /*rec*/, BYTE /*code*/)
{
    return 0;
}

DWORD CKernel::ExtractChData(WORD* /*rec*/, BYTE /*code*/)
{
    return 0;
}

double CKernel::ExtractTimeQuant(WORD /*flags*/, int /*a*/)
{
    return 0.0;
}

int CKernel::ExtractTimeDigit(WORD /*flags*/)
{
    return 0;
}

int CKernel::H_ReadDataOnPosition(QFile* /*file*/, void* /*rec*/)
{
    return 0;
}
