// The file stream reader over a POSIX file. Offsets pass as 32 bits, as the decoder's
// callbacks hand them on; sound files stay far below 2 GiB.
#include "sound/streamreader.h"

#include <new>

#include "lib/misc.h"

int CStreamFileReader::Open(const char16_t* name) {
    Close();
    if (!name || !m_file.Open(PathToUtf8(name), platform::File::Mode::Read)) return 0;
    int64_t size = m_file.Size();
    m_nSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    return 1;
}

int CStreamFileReader::Close() {
    m_file.Close();
    m_nSize = 0;
    return 1;
}

int CStreamFileReader::Read(void* buffer, int bytes) {
    if (!m_file.IsOpen() || bytes <= 0) return 0;
    int64_t n = m_file.Read(buffer, static_cast<size_t>(bytes));
    return n > 0 ? static_cast<int>(n) : 0;
}

int CStreamFileReader::Seek(int offset, int origin) {
    if (!m_file.IsOpen() || origin < 0 || origin > 2) return -1;
    int64_t position = m_file.Seek(offset, static_cast<platform::SeekOrigin>(origin));
    return static_cast<int>(static_cast<uint32_t>(position));
}

int CStreamFileReader::Tell() { return Seek(0, 1); }

IStreamReader* CreateStreamFileReader() { return new (std::nothrow) CStreamFileReader(); }
