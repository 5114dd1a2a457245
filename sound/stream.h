// Stream controls: one decoded sound stream keeping one channel's streaming buffer filled.
// CStreamControl holds the buffer logic every format shares; CStreamControl_Ogg decodes
// Ogg Vorbis to 16-bit PCM with vorbisfile, reading through an IStreamReader.
#pragma once

#include <cstdint>

#include "sound/sound.h"
#include "sound/streamreader.h"

struct IStreamControl : IUnknown {
    static constexpr GUID kIid = {0x5C1B7D41, 0x3E2A, 0x4F61, {0x9A, 0x27, 0x1D, 0x84, 0x6B, 0x0E, 0x52, 0xC3}};

    // Opens the reader and the decoder, sets the format and the total; 1 or 0.
    virtual int Open(const char16_t* name) = 0;
    // Silences and releases the channel; 1.
    virtual int Close(StreamChannel* channel) = 0;
    // Creates the channel's buffer, fills it and starts playing; 1 or 0.
    virtual int Start(StreamChannel* channel, int frequencyFactor, int attenuation, int pan, int loop) = 0;
    virtual int Reserved() = 0;
    // Back to the first sample; 1.
    virtual int Rewind(StreamChannel* channel) = 0;
    // Writes the next bytes of the stream, looping or padding with silence at its end;
    // the bytes of stream data written.
    virtual uint32_t Fill(StreamChannel* channel, void* destination, uint32_t bytes) = 0;
    virtual const WAVEFORMATEX& GetFormat() = 0;
    virtual uint32_t GetTotalBytes() = 0;
    virtual IStreamReader* GetReader() = 0;
    // Writes the next segment (finished 0), or stops a stream that has played out
    // (finished 1) or was asked to stop; 1, or 0 when the buffer does not lock.
    virtual int Refill(StreamChannel* channel, int finished) = 0;
    virtual ~IStreamControl() = default;
    // Sizes and counters of the channel; 1.
    virtual int PrepareBuffer(StreamChannel* channel) = 0;
    // The first fill: four segments from offset 0; 1 or 0.
    virtual int FillInitial(StreamChannel* channel) = 0;
    virtual void CloseDecoder() = 0;
};

class CStreamControl : public CStreamObject<IStreamControl> {
public:
    int Close(StreamChannel* channel) override;
    int Start(StreamChannel* channel, int frequencyFactor, int attenuation, int pan, int loop) override;
    int Reserved() override { return 1; }
    int Rewind(StreamChannel*) override { return 1; }
    const WAVEFORMATEX& GetFormat() override { return m_format; }
    IStreamReader* GetReader() override { return m_pReader; }
    int Refill(StreamChannel* channel, int finished) override;
    int FillInitial(StreamChannel* channel) override;
    void CloseDecoder() override {}
    ~CStreamControl() override;

protected:
    // Takes over the caller's reference to the reader.
    explicit CStreamControl(IStreamReader* reader) : m_pReader(reader) {}

    // What decoding formats share: the segment of StreamSize eighths of a second at the
    // stream's own rate, and the fill over Decode with looping and silence.
    void PrepareSegments(StreamChannel* channel);
    uint32_t FillDecoded(StreamChannel* channel, uint8_t* destination, uint32_t bytes);
    // Decodes up to bytes; fewer at the end of the data.
    virtual uint32_t Decode(void* /*destination*/, uint32_t /*bytes*/) { return 0; }
    uint8_t Silence() const { return m_format.wBitsPerSample == 8 ? 0x80 : 0; }

    WAVEFORMATEX m_format{};
    IStreamReader* m_pReader;

private:
    uint32_t DecodePadded(uint8_t* destination, uint32_t bytes);
};

struct OggDecoderRecord;

class CStreamControl_Ogg : public CStreamControl {
public:
    explicit CStreamControl_Ogg(IStreamReader* reader);
    ~CStreamControl_Ogg() override;

    int Open(const char16_t* name) override;
    int Rewind(StreamChannel* channel) override;
    uint32_t Fill(StreamChannel* channel, void* destination, uint32_t bytes) override;
    uint32_t GetTotalBytes() override { return m_nTotal; }
    int PrepareBuffer(StreamChannel* channel) override;
    void CloseDecoder() override;

protected:
    uint32_t Decode(void* destination, uint32_t bytes) override;

private:
    uint32_t m_nTotal = 0;
    OggDecoderRecord* m_pDecoder;
    bool m_bDecoderOpen = false;
};

// A new Ogg control with count 1 over the reader (it takes over the reference), or null
// (the reader released).
IStreamControl* CreateOggStreamControl(IStreamReader* reader);
