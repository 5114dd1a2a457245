// The script engine's own error record: a script line and a message. The compiler,
// the judge tables and the interpreter throw it by value; whoever reports it turns it
// into an ExceptionHandleT naming the script's file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/error.h"

namespace TextScript {

struct ScriptError2 {
    static constexpr size_t kTextUnits = 1024;

    int32_t line;
    char16_t text[kTextUnits];  // NUL-terminated, at most 1023 units
};

}  // namespace TextScript

// Fills a record: the line, and the text formatted printf-style ("%s" a UTF-16 string),
// cut at 1023 units. The caller throws the record.
void MakeScriptError(TextScript::ScriptError2* out, int line, const char16_t* format, ...);

// MakeScriptError, then throws the record.
[[noreturn]] void ThrowScriptError(int line, const char16_t* format, ...);

// Writes "fileName(line): STAGE Error: text\n" to the debug output and returns the
// ExceptionHandleT of the record (type 0, Source = fileName, Line = its line).
ExceptionHandleT<char16_t> ScriptErrorRecord(const char16_t* fileName, const TextScript::ScriptError2& error,
                                             const char16_t* stage);
// ScriptErrorRecord, then throws the record.
[[noreturn]] void ReportScriptError(const char16_t* fileName, const TextScript::ScriptError2& error,
                                    const char16_t* stage);
