/* Entry point of zepTrend6.dll. The DLL links no C or C++ runtime, so
 * nothing starts or stops with it: loading and unloading do nothing, and the
 * exports may be called at once. */
#include <windows.h>

extern "C" BOOL WINAPI trd_dll_entry(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
