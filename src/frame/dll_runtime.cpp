/* What zepTrend6.dll has in place of a C runtime, which it does not link:
 * its entry point, and memset and memcpy, which GCC calls for large clears
 * and copies of records even where no code names them. Loading and unloading
 * do nothing, and the exports may be called at once. The string instructions
 * do the copying, so that the compiler cannot turn a routine back into a
 * call of itself. */
#include <windows.h>

#include <cstddef>

extern "C" BOOL WINAPI trd_dll_entry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" void *memset(void *destination, int value, size_t count)
{
    void *d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

extern "C" void *memcpy(void *destination, const void *source, size_t count)
{
    void *d = destination;
    const void *s = source;
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}
