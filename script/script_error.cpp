// Filling, throwing and reporting the script error record.
#include "script/script_error.h"

#include <cstdarg>

#include "lib/error.h"
#include "lib/misc.h"
#include "platform/format.h"

namespace {

// Takes a va_list so that both variadic functions below can share it; the caller keeps va_start
// and va_end.
void MakeScriptErrorV(TextScript::ScriptError2* out, int line, const char16_t* format, va_list args) {
    out->line = line;
    platform::FormatV(out->text, TextScript::ScriptError2::kTextUnits, format, args);
}

}  // namespace

void MakeScriptError(TextScript::ScriptError2* out, int line, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    MakeScriptErrorV(out, line, format, args);
    va_end(args);
}

void ThrowScriptError(int line, const char16_t* format, ...) {
    TextScript::ScriptError2 error;
    va_list args;
    va_start(args, format);
    MakeScriptErrorV(&error, line, format, args);
    // Must come before the throw, which leaves the function at once. The throw copies the record,
    // so the local one may go out of scope.
    va_end(args);
    throw error;
}

ExceptionHandle ScriptErrorRecord(const char16_t* fileName, const TextScript::ScriptError2& error,
                                  const char16_t* stage) {
    // The name is printed with "%s" and stored as the source below, so null becomes an empty
    // string first.
    if (!fileName) fileName = u"";
    DebugPrint(u"%s(%d): %s Error: %s\n", fileName, error.line, stage, error.text);
    // The text passes through "%s" because it is already formatted: a "%" in a label name must not
    // be read as a new conversion.
    return ExceptionHandle().SetSource(fileName, error.line).Format(kErrorTypeError, nullptr, u"%s", error.text);
}

void ReportScriptError(const char16_t* fileName, const TextScript::ScriptError2& error, const char16_t* stage) {
    throw ScriptErrorRecord(fileName, error, stage);
}
