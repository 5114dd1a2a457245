// Ini files with the semantics the game's settings code relies on: section and key names
// compared without regard to ASCII case, values trimmed and stripped of one pair of
// quotes, a missing key told apart from an empty one, and every line the writer does not
// set (comments, other sections, odd spacing, bytes of any encoding) written back byte for
// byte with its own line break. Lines end at CR LF, LF or CR. A file with a UTF-16 BOM is
// read and written as UTF-16; any other file line by line: a line that is valid UTF-8 is
// UTF-8, any other line Shift-JIS, and lines the writer sets are UTF-8. The file is
// replaced atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class IniFile {
public:
    enum class LoadResult {
        Loaded,   // the file was read
        Missing,  // there is no such file: the document is empty
        Failed,   // the file exists but cannot be read (or is unreasonably large): empty
    };

    // Reads path into the document, replacing what it held; error (may be null) says why
    // a load failed.
    LoadResult Load(const std::string& path, std::string* error = nullptr);
    // Decodes a whole file's bytes into the document (never fails: a line that is not
    // valid UTF-8 is read as Shift-JIS).
    void Parse(const uint8_t* data, size_t size);

    // The value of key in section: blanks around it removed, then one pair of matching
    // outer quotes (" or '). The first of duplicate sections or keys counts. False (value
    // untouched) when the section or the key is missing; true with "" for an empty value.
    bool Get(const std::u16string& section, const std::u16string& key, std::u16string* value) const;

    // Sets key in section: the key's first line is rewritten, or the key is added after the
    // last line of the section, or the section is added at the end. Line breaks in the
    // value become blanks; a value the reader would alter (outer blanks or quotes) is
    // written in double quotes, so that Get gives back exactly what was set.
    void Set(const std::u16string& section, const std::u16string& key, const std::u16string& value);

    // The document's bytes: the lines read as they were, each with its own line break; the
    // lines set in the file's encoding, new ones ended by the file's first line break (LF
    // for a new file).
    std::string Serialize() const;
    // Writes Serialize() over path with ReplaceFileAtomically; false leaves the old file.
    bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    enum class Encoding { Bytes, Utf16Le, Utf16Be };
    struct Line {
        std::u16string text;  // decoded, for the lookups
        std::string raw;      // the bytes written back
        std::string ending;   // "\r\n", "\n", "\r", or "" for a last line without one
    };

    // A line of the document holding text, encoded as the file is.
    Line MakeLine(const std::u16string& text) const;
    void InsertLine(size_t at, const std::u16string& text);

    // Index of the section's header line, or -1.
    long FindSection(const std::u16string& section) const;
    // Index of the key's line inside the section that starts after header, or -1; end
    // receives the index one past the section's last non-blank line.
    long FindKey(long header, const std::u16string& key, size_t* end) const;

    std::vector<Line> m_vLines;
    std::string m_strBom;  // the byte-order mark read, written back before the first line
    Encoding m_eEncoding = Encoding::Bytes;
    std::string m_strNewline = "\n";
};

}  // namespace platform
