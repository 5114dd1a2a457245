// Compiling a generated 200,000-line scenario against the floor of converting the same
// Shift-JIS text to UTF-16 in one pass. Items are script lines; the ratio of the two
// times is printed after the runs. The same for 40,000 distinct variable names, which the
// variables' hash puts under one key: their creation must stay linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_ratio.h"
#include "platform/debug.h"
#include "platform/text.h"
#include "script/script_group.h"
#include "script/variables.h"

namespace {

constexpr int kLines = 200000;

// Text blocks of one to three lines, commands between them and a page break after each
// block, roughly as scenario files run.
const std::string& Scenario() {
    static const std::string text = [] {
        const std::string line1 = platform::Utf16ToSjis(u"「今日はいい天気だね」と彼女は言った。");
        const std::string line2 = platform::Utf16ToSjis(u"　僕は空を見上げて、小さくうなずいた。");
        std::string s;
        int lines = 0, n = 0;
        auto add = [&](const std::string& line) {
            s += line + "\n";
            ++lines;
        };
        while (lines < kLines) {
            switch (n++ % 8) {
            case 0: add(".GRP bg" + std::to_string(n % 40)); break;
            case 1: add("@v" + std::to_string(10000 + n)); break;
            case 2: add(".PST flag" + std::to_string(n % 50) + " + 1"); break;
            case 3: add(".CHR ch" + std::to_string(n % 12)); break;
            case 4: add("// note"); break;
            case 5: add(".LAB l" + std::to_string(n)); break;
            default: break;
            }
            add(line1);
            if (n % 3) add(line2);
            add("");
        }
        return s;
    }();
    return text;
}

// ".PST vN = N" for N distinct names, all beginning with the same letter.
const std::string& DistinctNames() {
    static const std::string text = [] {
        std::string s;
        for (int i = 0; i < 40000; ++i) s += ".PST v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        return s;
    }();
    return text;
}

int CountLines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

void CompileText(benchmark::State& state, const std::string& text) {
    platform::SetDebugCapture([](const std::u16string&) {});
    for (auto _ : state) {
        TextScript::ScriptStateGroup group;
        group.CompileScript(text.data(), text.size(), u"bench.txt");
        benchmark::DoNotOptimize(group.m_nCount);
        LiveVariables().Clear();
    }
    platform::SetDebugCapture(nullptr);
    state.SetItemsProcessed(state.iterations() * CountLines(text));
}

void ConvertText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::u16string wide = platform::SjisToUtf16(text);
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetItemsProcessed(state.iterations() * CountLines(text));
}

void Compile(benchmark::State& state) { CompileText(state, Scenario()); }
void ConvertOnly(benchmark::State& state) { ConvertText(state, Scenario()); }
void CompileNames(benchmark::State& state) { CompileText(state, DistinctNames()); }
void ConvertNamesOnly(benchmark::State& state) { ConvertText(state, DistinctNames()); }

BENCHMARK(Compile)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(CompileNames)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertNamesOnly)->Unit(benchmark::kMillisecond);

void PrintRatio(const velm_bench::RunTimes& times) {
    double compile = times.Of("Compile"), convert = times.Of("ConvertOnly");
    if (compile > 0 && convert > 0)
        std::printf("compile / convert-only time: %.2f (%d lines)\n", compile / convert, CountLines(Scenario()));
    times.PrintRatio("compile / convert-only time, 40000 distinct names", "CompileNames", "ConvertNamesOnly");
}

}  // namespace

int main(int argc, char** argv) { return velm_bench::RunWithRatios(argc, argv, PrintRatio); }
