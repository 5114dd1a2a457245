// Small helpers every part of the engine leans on: the assertion box, debug output,
// formatted message boxes, UTF-16 and Shift-JIS text, files and paths, a rectangle hit
// test, a memory exchange and the script engine's locked random generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/file.h"
#include "platform/types.h"

// The engine's Abort/Retry/Ignore assertion. Shows "Assert(expr);\nFile file, line n."
// (with "  message" when one is given). Abort throws an error record (source "misc",
// line 55); Retry breaks into an attached debugger and returns 0; Ignore returns 1.
int AssertBox(const char* expression, const char* file, int line, const char* message);

// The window message boxes belong to (null until the game window exists).
void SetMainWindowHandle(void* window);
void* GetMainWindowHandle();

// The runtime assertion that stays on in released builds: reports expression, file and
// line on stderr and aborts.
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);
// The same report for a check that outside data can fail (a file of another format): the
// caller goes on with its failure result instead of aborting.
void ReportAssertion(const char* expression, const char* file, int line);
#define VELM_ASSERT(expr) ((expr) ? static_cast<void>(0) : AssertFailed(#expr, __FILE__, __LINE__))

// Formats printf-style (bounded) and writes the text to the debug output.
void DebugPrint(const char16_t* format, ...);

// Formats printf-style into at most 1024 units and shows it in an OK box; returns the
// button pressed.
int MessageBoxFormat(void* owner, const char16_t* caption, const char16_t* format, ...);

// Writes a code point as one unit (below 0x10000) or a surrogate pair; returns 1 or 2.
int EncodeUtf16(char16_t* out, uint32_t codePoint);

// Reads one code point and returns the position after it; length is the units still
// available, negative for no limit (the text ends at its NUL). Only a high surrogate
// followed by a low one makes a pair; an unpaired surrogate is a code point of its own.
// Returns null when no unit is available. codePoint may be null.
const char16_t* DecodeUtf16(const char16_t* text, int length, uint32_t* codePoint);

// Width of a NUL-terminated text in half-width cells: 1..0xFF and U+FF61..U+FF9F count
// one, every other code point two.
int GetDisplayWidth(const char16_t* text);

// Shift-JIS to UTF-16. sourceLength -1 means NUL-terminated (the NUL is converted too).
// With destUnits 0 returns the units needed; otherwise writes at most destUnits units
// and returns the number written.
int SjisToWide(char16_t* dest, int destUnits, const char* source, int sourceLength);

// Moves the file position (method 0 begin, 1 current, 2 end); returns the new position,
// or all bits set on failure.
uint64_t SeekFile64(platform::File& file, int64_t distance, int method);

// Creates or truncates a file for writing; the result is closed on failure.
platform::File CreateFileForWrite(const char16_t* path);

// Reads a whole file into out; false when it does not open or read.
bool ReadWholeFile(const char16_t* path, std::vector<uint8_t>* out);

// Splits path into drive (always empty here), folder (with its trailing "/"), name and
// extension (with its "."), replaces each part whose argument is not null, and joins.
std::u16string MakePathFromParts(const char16_t* path, const char16_t* drive, const char16_t* folder,
                                 const char16_t* name, const char16_t* extension);

// A UTF-16 path as the UTF-8 the file system takes.
std::string PathToUtf8(const char16_t* path);

// Index of the first rectangle holding the point (right and bottom exclusive), or -1.
int FindRectAt(const RECT* rects, int count, int x, int y);

// Exchanges the contents of two blocks that do not overlap.
void SwapMemory(void* a, void* b, uint32_t bytes);

// The script engine's random source: 0..32767, the same sequence on every run
// (41, 18467, 6334, ...). Safe from any thread.
int SyncRand();
// Starts the sequence again from the state seed (1 is where every run starts). For the
// tests that play the game several times in one process as separate runs of the program.
void SeedSyncRand(uint32_t seed);
