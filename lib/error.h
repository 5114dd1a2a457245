// The error record thrown by value for every fatal error, and the throw-site macro.
// Type 0 is an error to report; type 1 a request to quit, ended on quietly.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace velm_detail {
void CopyUnits(char16_t* out, size_t capacity, const char16_t* text);
size_t FormatUnitsV(char16_t* out, size_t capacity, const char16_t* format, va_list args);
}  // namespace velm_detail

enum : int32_t {
    kErrorTypeError = 0,
    kErrorTypeQuit = 1,
};

template <typename TChar>
struct ExceptionHandleT {
    static_assert(sizeof(TChar) == 2, "program text is UTF-16");
    static constexpr size_t kTextUnits = 256;

    TChar Source[kTextUnits];
    int32_t Line;
    const void* Ptr;
    TChar Message[kTextUnits];
    int32_t Type;

    // Empty Source and Message; Line, Ptr and Type stay as they are, as the record
    // is always filled through SetSource and Format before it is thrown.
    ExceptionHandleT() : Line(0), Ptr(nullptr), Type(kErrorTypeError) {
        Source[0] = 0;
        Message[0] = 0;
    }

    // Copies the source name (cut to fit) and the line; returns the record itself.
    ExceptionHandleT& SetSource(const TChar* source, int line) {
        velm_detail::CopyUnits(Source, kTextUnits, source);
        Line = line;
        return *this;
    }

    // Stores type and pointer, formats Message ("%s" is a UTF-16 string; a longer text
    // is cut to 255 units) and returns a copy of the whole record.
    ExceptionHandleT Format(int type, const void* ptr, const TChar* format, ...) {
        Type = type;
        Ptr = ptr;
        va_list args;
        va_start(args, format);
        velm_detail::FormatUnitsV(Message, kTextUnits, format, args);
        va_end(args);
        return *this;
    }
};

using ExceptionHandle = ExceptionHandleT<char16_t>;

// One throw site: throw VELM_ERROR(u"act", kErrorTypeError, nullptr, u"...%d", n);
#define VELM_ERROR(source, type, ptr, ...) \
    ExceptionHandleT<char16_t>().SetSource(source, __LINE__).Format(type, ptr, __VA_ARGS__)
