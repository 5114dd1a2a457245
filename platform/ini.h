// Ini files with the semantics the game's settings code relies on: section and key names
// compared without regard to ASCII case, values trimmed and stripped of one pair of
// quotes, a missing key told apart from an empty one, and every line the reader does not
// understand (comments, other sections, odd spacing) kept as it was when the file is
// written back. Reads UTF-8 (with or without a BOM), UTF-16 with a BOM, or Shift-JIS;
// writes UTF-8 and replaces the file atomically.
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
    // Decodes a whole file's bytes into the document (never fails: bytes that are not
    // valid UTF-8 make the text Shift-JIS).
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

    // The document as UTF-8 text, every line ended by the file's own line break (LF for a
    // new file, CR LF when the file read used it).
    std::string Serialize() const;
    // Writes Serialize() over path with ReplaceFileAtomically; false leaves the old file.
    bool Save(const std::string& path, std::string* error = nullptr) const;

private:
    // Index of the section's header line, or -1.
    long FindSection(const std::u16string& section) const;
    // Index of the key's line inside the section that starts after header, or -1; end
    // receives the index one past the section's last non-blank line.
    long FindKey(long header, const std::u16string& key, size_t* end) const;

    std::vector<std::u16string> m_vLines;
    bool m_bCrLf = false;
};

}  // namespace platform
