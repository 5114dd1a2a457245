// The byte reader over a Shift-JIS script or "iv.txt" (line counting, line-end folding,
// a two-byte push-back stack, small scanners) and the script lexer on top of it.
// The reader lives in the ScriptStateGroup being compiled; one text is read at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace TextScript {
class ScriptStateGroup;
}

class ScriptReader {
public:
    // Starts reading a text of size bytes. A text whose first byte is NUL carries a
    // 128-byte header and is read from byte 128 (from its end when it is shorter).
    // The text ends at size or at its first NUL, whichever comes first.
    void Start(const char* text, size_t size);

    // The next byte 0..255 (0 at the end, without moving past it). CR LF and a lone CR
    // read as LF; every LF read adds one to the line number.
    int ReadChar();
    // Pushes a byte back (at most two are ever pending); an LF takes a line back.
    void PushBack(int c);
    void SkipBlanks();  // blanks and tabs
    void SkipWhite();   // blanks, tabs and line ends
    // Reads through the next line end; at the end of the text the 0 stays pending.
    void SkipLine();
    // The bytes up to (not including) the line end or the end of the text; the byte that
    // stopped it is pushed back.
    std::string ReadRestOfLine();
    std::string ReadDigits();  // "0"-"9"; the first other byte is pushed back
    std::string ReadName();    // "0"-"9", "@", "A"-"Z", "_", "a"-"z"
    std::u16string ReadNumber();
    std::u16string ReadWord();
    // ReadChar, but "//" skips the rest of the line and reading goes on with its line end.
    int ReadCharSkipComments();
    // SkipWhite over ReadCharSkipComments: blanks, tabs, line ends and "//" comments.
    void SkipWhiteAndComments();

    int GetLine() const { return m_nLine; }

private:
    std::string ReadWhile(bool (*accept)(int c));

    int m_nLine = 1;
    const char* m_pCursor = nullptr;
    const char* m_pStart = nullptr;
    const char* m_pEnd = nullptr;
    uint8_t m_Pushed[2] = {};
    int m_nPushed = 0;
};

// The lexer's tokens besides single characters (returned as their byte 1..255).
// A keyword's token is KEYWORD + the node type it makes.
namespace ScriptToken {
enum : int {
    END = 0,
    NEWLINE = 256,
    TEXT,         // a run of text lines joined by LF, converted to UTF-16
    WORD,         // a number, or a name upper-cased
    SHARPLINE,    // a line starting with the full-width number sign: the rest of it
    COMMENTLINE,  // a line starting with "////": the rest of it, bytes widened
    AT,
    KEYWORD = 512,
};
}  // namespace ScriptToken

// The node type of a keyword (compared ignoring case), or -1 when it is none.
int FindScriptKeyword(const char* name);

// Reads the next token from the group's reader; for TEXT, WORD, SHARPLINE and
// COMMENTLINE stores its text in value. A full stop followed by a word that is no
// keyword throws ScriptError2 ("コマンド名が違います。") with the current line.
int ReadScriptToken(std::u16string* value, TextScript::ScriptStateGroup* group);
