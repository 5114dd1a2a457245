// Ini files over arbitrary bytes: decode, look up, rewrite, and read back what was set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IniFile ini;
    ini.Parse(data, size);
    const char16_t* keys[] = {u"FullScreen", u"BaseColor", u"FontName", u"Options", u""};
    std::u16string value;
    for (const char16_t* key : keys) ini.Get(u"velm", key, &value);
    ini.Set(u"velm", u"FontName", u" \"set\" ");
    ini.Set(u"new", u"k", u"v\nw");
    std::string text = ini.Serialize();
    platform::IniFile again;
    again.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!again.Get(u"velm", u"FontName", &value) || value != u" \"set\" ") std::abort();
    return 0;
}
