// Command-line tokens: ArgIterator splits the program's option text into blank-separated
// tokens (double quotes group, \" is a quote), and a token "@FILE" brings in the tokens
// of that response file (Shift-JIS text, one level deep). The settings code gives the
// tokens their meaning.
#pragma once

#include <string>

class ArgIterator {
public:
    // The text belongs to the caller and must outlive the iterator (null counts as empty).
    explicit ArgIterator(const char16_t* commandLine);
    ~ArgIterator();
    ArgIterator(const ArgIterator&) = delete;
    ArgIterator& operator=(const ArgIterator&) = delete;

    // The next token, valid until the next call; null when there are no more. A response
    // file that does not open shows "File not found '%s'" (captioned "Error") and ends
    // the process with exit code 1. Tokens of any length.
    const char16_t* Next();

private:
    enum State { kFinished = 0, kCommandLine = 1, kResponseFile = 2 };

    // Reads one token at cursor into the buffer; false when only blanks are left.
    // In a response file a line feed also separates and ends tokens and quoted parts.
    bool ReadToken(const char16_t*& cursor, bool lineFeedEnds);
    bool ReadLineToken();
    bool ReadFileToken();
    // Opens the response file, or shows the box and exits.
    void OpenResponseFile(const char16_t* name);

    std::u16string m_strToken;
    const char16_t* m_pCursor;
    int m_nState;
    // The open response file's text, decoded whole when it is opened, and the place in it.
    std::u16string m_strFileText;
    const char16_t* m_pFileCursor = nullptr;
};
