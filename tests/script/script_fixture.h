// Shared pieces of the script tests: Shift-JIS texts written as UTF-8 literals, a
// fixture that captures the debug output and empties the variable tables, and compile
// helpers that give the tool's dump or the error record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/debug.h"
#include "platform/text.h"
#include "script/script_dump.h"
#include "script/script_group.h"
#include "script/variables.h"

// A UTF-8 literal as the Shift-JIS bytes a script file holds.
inline std::string Sjis(const char* utf8) { return platform::Utf16ToSjis(platform::Utf8ToUtf16(utf8)); }

inline std::string Utf8(const char16_t* text) { return platform::Utf16ToUtf8(text, platform::U16Length(text)); }

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        LiveVariables().Clear();
        VariableSnapshot().Clear();
        platform::SetDebugCapture([this](const std::u16string& text) { m_debug += platform::Utf16ToUtf8(text); });
    }
    void TearDown() override {
        platform::SetDebugCapture(nullptr);
        LiveVariables().Clear();
        VariableSnapshot().Clear();
    }

    // Compiles into group and returns the dump; a compile error fails the test.
    std::string CompileDump(TextScript::ScriptStateGroup& group, const std::string& sjis) {
        try {
            group.CompileScript(sjis.data(), sjis.size(), u"test.txt");
        } catch (const ExceptionHandle& e) {
            ADD_FAILURE() << "compile error at line " << e.Line << ": " << Utf8(e.Message);
        }
        return DumpScriptNodes(group);
    }
    std::string CompileDump(const std::string& sjis) {
        TextScript::ScriptStateGroup group;
        return CompileDump(group, sjis);
    }

    // The error record of a script that must not compile.
    ExceptionHandle CompileError(const std::string& sjis) {
        TextScript::ScriptStateGroup group;
        try {
            group.CompileScript(sjis.data(), sjis.size(), u"test.txt");
        } catch (const ExceptionHandle& e) {
            return e;
        }
        ADD_FAILURE() << "compiled without error";
        return ExceptionHandle();
    }

    std::string m_debug;
};
