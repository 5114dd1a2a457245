// The save readers over arbitrary bytes: a whole slot file, the tail of a slot file (blocks,
// backlog texts, variables) behind an intact header when the input begins with "S", and
// "save00.dat". What a reader accepts must build back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/data/save_slots.h"
#include "game/data/system_data.h"

namespace {

void CheckSlot(const uint8_t* data, size_t size) {
    SlotFileContents c;
    if (!ParseSlotFile(data, size, &c, nullptr)) return;
    std::vector<uint8_t> again = BuildSlotFile(c);
    SlotFileContents d;
    if (!ParseSlotFile(again.data(), again.size(), &d, nullptr)) std::abort();
    if (d.comment != c.comment || d.variables != c.variables || d.backlog != c.backlog || d.thumbnail != c.thumbnail ||
        d.resumePage != c.resumePage || std::memcmp(d.blocks, c.blocks, sizeof(d.blocks)) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    CheckSlot(data, size);
    SystemDataContents system;
    ParseSystemData(data, size, &system, nullptr);
    if (size > 0 && data[0] == 'S') {
        SlotFileContents header;
        header.time = {2026, 12, 6, 19, 7, 42, 5, 999};
        std::vector<uint8_t> file = BuildSlotFile(header);
        file.resize(kSlotHeaderSize);
        file.insert(file.end(), data + 1, data + size);
        CheckSlot(file.data(), file.size());
    }
    return 0;
}
