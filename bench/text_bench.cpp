// Typing a 120-character Japanese message into the 768 x 140 message view one glyph at a
// time, as the game types a page: the antialiased path with shadow, against the plain path
// with the same passes and against the bare bilevel render of the large glyph (the floor
// every antialiased glyph pays). Times are per glyph; a table of ratios follows the runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/font.h"
#include "dxdraw/surface.h"
#include "dxdraw/textstate.h"
#include "lib/misc.h"
#include "lib/refptr.h"
#include "platform/font.h"

namespace {

using namespace DxDraw;

const platform::FontLocation kMincho = {"/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", 0};
constexpr int32_t kHeight = 24;

// 120 characters of an ordinary page: kana, kanji and punctuation.
std::vector<uint32_t> Message() {
    const std::u16string text =
        u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        u"ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。しかもあとで"
        u"聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。";
    std::vector<uint32_t> codes;
    for (const char16_t* p = text.c_str(); *p && codes.size() < 120;) {
        uint32_t code;
        p = DecodeUtf16(p, -1, &code);
        codes.push_back(code);
    }
    while (codes.size() < 120) codes.push_back(u'あ');
    return codes;
}

void TypeMessage(benchmark::State& state, uint32_t flags) {
    RefPtr<Font> font(new Font);
    LOGFONTW lf = font->GetLogFont();
    lf.lfHeight = kHeight;
    if (!font->CreateObjects(lf, kMincho)) {
        state.SkipWithError("the pinned font file is missing");
        return;
    }
    RefPtr<DxSurface> view(CreateSurface(32));
    view->Create(768, 140);
    view->Fill(nullptr, 0, 0);
    TextState ts;
    ts.Init();
    ts.m_pFont = font.Get();
    ts.m_rcBox = RECT{0, 0, 768, 140};
    ts.m_dwFlags = flags;
    const std::vector<uint32_t> message = Message();
    size_t next = 0;
    // One selection for the whole page, as the message view holds it.
    ts.Begin(view.Get());
    for (auto _ : state) {
        view->DrawChar(&ts, message[next]);
        if (++next == message.size()) {
            next = 0;
            ts.m_nPenX = ts.m_nPenY = 0;
        }
    }
    ts.End();
    state.SetItemsProcessed(state.iterations());
}

void BM_TypeAntialiasedWithShadow(benchmark::State& state) { TypeMessage(state, TS_ANTIALIAS | TS_SHADOW); }
void BM_TypePlainWithShadow(benchmark::State& state) { TypeMessage(state, TS_SHADOW); }

// The bare render: FreeType's bilevel glyph at four times the height into a scratch of
// the engine's size, nothing mixed in.
void BM_BareLargeGlyphRender(benchmark::State& state) {
    std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(kMincho, kHeight * 4);
    if (!face) {
        state.SkipWithError("the pinned font file is missing");
        return;
    }
    const int w = (kHeight + kHeight / 2) * 4, h = kHeight * 4;
    std::vector<uint8_t> scratch(static_cast<size_t>(w) * h);
    const std::vector<uint32_t> message = Message();
    size_t next = 0;
    for (auto _ : state) {
        face->DrawGlyphMask(message[next], scratch.data(), w, w, h, 0, 0, 15);
        benchmark::DoNotOptimize(scratch.data());
        if (++next == message.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TypeAntialiasedWithShadow);
BENCHMARK(BM_TypePlainWithShadow);
BENCHMARK(BM_BareLargeGlyphRender);

void PrintRatios(const velm_bench::RunTimes& t) {
    std::printf("\nper glyph:\n");
    t.PrintRatio("antialiased / plain (time)", "BM_TypeAntialiasedWithShadow", "BM_TypePlainWithShadow");
    t.PrintRatio("antialiased / bare large-glyph render (time)", "BM_TypeAntialiasedWithShadow",
                 "BM_BareLargeGlyphRender");
}

}  // namespace

int main(int argc, char** argv) { return velm_bench::RunWithRatios(argc, argv, PrintRatios); }
