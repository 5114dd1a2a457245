// The script grammar: one node per command line or block of text lines, one PAGE node
// per run of page-break lines, then the end node and the page numbers.
//
//   script     := line*
//   line       := pagebreak+ | TEXT NEWLINE | AT WORD NEWLINE | keyword form NEWLINE
//   pagebreak  := NEWLINE | SHARPLINE NEWLINE | COMMENTLINE NEWLINE
//
// A statement's node is made as soon as its NEWLINE has been read, so its line is the
// line after it; a PAGE node is made once the token after the run has been read.
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/misc.h"
#include "script/script_error.h"
#include "script/script_group.h"
#include "script/variables.h"

using TextScript::ScriptStateGroup;
using TextScript::ScriptStateNode;

namespace {

// The group being compiled, for the parser's error routine.
ScriptStateGroup* g_pCompilingGroup = nullptr;

struct CompilingGroupScope {
    explicit CompilingGroupScope(ScriptStateGroup* group) { g_pCompilingGroup = group; }
    ~CompilingGroupScope() { g_pCompilingGroup = nullptr; }
};

// What follows a keyword: w a WORD, text a TEXT, op one of the form's operator tokens.
enum class Form {
    kNone,          // nothing
    kWord,          // w
    kOneOrTwo,      // w [w]
    kOptionalWord,  // [w]
    kText,          // text
    kWordText,      // w text
    kAssign,        // w (= + -) w
    kCompare,       // w (= < >) w w
    kChar,          // w of one character
};

struct CommandForm {
    Form form;
    uint8_t ensureMask;  // arguments named as variables, created with 0 while compiling
};

CommandForm FormOf(int type) {
    switch (type) {
    case SN_GRP: return {Form::kOneOrTwo, 0};
    case SN_PST: return {Form::kAssign, 1};
    case SN_SEL: return {Form::kWordText, 0};
    case SN_RMS:
    case SN_CLM: return {Form::kText, 0};
    case SN_PJP: return {Form::kCompare, 3};
    case SN_RSP:
    case SN_DON: return {Form::kWord, 1};
    case SN_RST:
    case SN_RSX: return {Form::kChar, 0};
    case SN_DOF:
    case SN_TOF:
    case SN_SED:
    case SN_S1M:
    case SN_S2M: return {Form::kNone, 0};
    case SN_END:
    case SN_END1:
    case SN_END2: return {Form::kOptionalWord, 0};
    default: return {Form::kWord, 0};
    }
}

class Parser {
public:
    explicit Parser(ScriptStateGroup& group) : m_group(group) {}

    void Run() {
        Next();
        while (m_nToken != ScriptToken::END) ParseLine();
    }

private:
    void Next() { m_nToken = ReadScriptToken(&m_strValue, &m_group); }
    [[noreturn]] void SyntaxError() { ThrowParseError(u"syntax error"); }

    bool AtPageBreak() const {
        return m_nToken == ScriptToken::NEWLINE || m_nToken == ScriptToken::SHARPLINE ||
               m_nToken == ScriptToken::COMMENTLINE;
    }

    std::u16string Take(int token) {
        if (m_nToken != token) SyntaxError();
        std::u16string value = std::move(m_strValue);
        Next();
        return value;
    }

    uint8_t TakeOperator(const char* allowed) {
        uint8_t op = 0;
        for (const char* p = allowed; *p; ++p)
            if (m_nToken == *p) op = static_cast<uint8_t>(*p);
        if (!op) SyntaxError();
        Next();
        return op;
    }

    void ExpectLineEnd() {
        if (m_nToken != ScriptToken::NEWLINE) SyntaxError();
    }

    void ParseLine() {
        using namespace ScriptToken;
        if (AtPageBreak()) return ParsePageBreaks();
        if (m_nToken == TEXT) {
            std::vector<std::u16string> args{Take(TEXT)};
            return FinishStatement(SN_MESSAGE, 0, args, {Form::kText, 0});
        }
        if (m_nToken == AT) {
            Next();
            std::vector<std::u16string> args{Take(WORD)};
            return FinishStatement(SN_VOI, 0, args, {Form::kWord, 0});
        }
        if (m_nToken >= KEYWORD) return ParseCommand(m_nToken - KEYWORD);
        SyntaxError();
    }

    void ParsePageBreaks() {
        do {
            if (m_nToken != ScriptToken::NEWLINE) {
                Next();
                ExpectLineEnd();
            }
            Next();
        } while (AtPageBreak());
        Emit(SN_PAGE, 0, {});
    }

    void ParseCommand(int type) {
        using namespace ScriptToken;
        Next();
        CommandForm form = FormOf(type);
        std::vector<std::u16string> args;
        uint8_t op = 0;
        switch (form.form) {
        case Form::kNone: break;
        case Form::kWord:
        case Form::kChar: args.push_back(Take(WORD)); break;
        case Form::kOneOrTwo:
            args.push_back(Take(WORD));
            if (m_nToken == WORD) args.push_back(Take(WORD));
            break;
        case Form::kOptionalWord:
            if (m_nToken == WORD) args.push_back(Take(WORD));
            break;
        case Form::kText: args.push_back(Take(TEXT)); break;
        case Form::kWordText:
            args.push_back(Take(WORD));
            args.push_back(Take(TEXT));
            break;
        case Form::kAssign:
            args.push_back(Take(WORD));
            op = TakeOperator("=+-");
            args.push_back(Take(WORD));
            break;
        case Form::kCompare:
            args.push_back(Take(WORD));
            op = TakeOperator("=<>");
            args.push_back(Take(WORD));
            args.push_back(Take(WORD));
            break;
        }
        FinishStatement(type, op, args, form);
    }

    // The statement's NEWLINE is the current token; the node is made before the token
    // after it is read.
    void FinishStatement(int type, uint8_t op, const std::vector<std::u16string>& args, CommandForm form) {
        ExpectLineEnd();
        if (form.form == Form::kChar && args[0].size() != 1) ThrowParseError(u"変数名は１文字にして下さい");
        Emit(type, op, args);
        for (size_t i = 0; i < args.size(); ++i)
            if (form.ensureMask & (1u << i)) EnsureVariable(args[i].c_str(), 0);
        Next();
    }

    void Emit(int type, uint8_t op, const std::vector<std::u16string>& args) {
        std::unique_ptr<ScriptStateNode> node(m_group.CreateNode());
        node->m_nType = static_cast<uint8_t>(type);
        node->m_nOperator = op;
        for (const std::u16string& a : args) node->AddArgument(CreateScriptValue(1, a.c_str()));
        m_group.AppendNode(node.release());
    }

    ScriptStateGroup& m_group;
    int m_nToken = ScriptToken::END;
    std::u16string m_strValue;
};

}  // namespace

void ParseScript(ScriptStateGroup* group) { Parser(*group).Run(); }

void ThrowParseError(const char16_t* message) {
    const ScriptStateGroup* group = g_pCompilingGroup;
    const char16_t* name = group ? group->m_strFileName.c_str() : u"";
    const int line = group ? group->m_Reader.GetLine() : 0;
    DebugPrint(u"%s(%d): %s\n", name, line, message);
    throw ExceptionHandle().SetSource(name, line).Format(kErrorTypeError, nullptr, u"%s", message);
}

namespace TextScript {

int ScriptStateGroup::CompileScript(const char* text, size_t size, const char16_t* fileName) {
    m_strFileName = fileName ? fileName : u"";
    m_Reader.Start(text, size);
    CompilingGroupScope scope(this);
    try {
        ParseScript(this);
    } catch (const ScriptError2& error) {
        ReportScriptError(m_strFileName.c_str(), error, u"Compile");
    }
    ScriptStateNode* end = CreateNode();
    end->m_nType = SN_RETURN;
    AppendNode(end);
    int page = 0;
    for (ScriptStateNode* node = GetHead(); node; node = node->GetNext())
        if (node->m_nType == SN_PAGE) node->m_nPage = ++page;
    return 0;
}

}  // namespace TextScript
